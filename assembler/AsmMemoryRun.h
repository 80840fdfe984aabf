#pragma once
#include <map>
#include <string>
#include <vector>

// A run of the assembler with every file held in memory: the inputs are texts by file name, and
// what the run writes (object, list) comes back the same way. The engine runs exactly as quilla
// does with the same command line; only the io_hooks differ. For the fuzz target and for tests
// that need no disk.
namespace quilla {

struct MemoryRun {
    int code = 3;                                // quilla's exit code
    std::string console;                         // standard output
    std::map<std::string, std::string> written;  // files written and kept, by name
};

// `args` are the command-line words after the program name. Names are matched as given to the
// engine after it has composed them (default extensions added, "\" kept).
MemoryRun AssembleInMemory(const std::map<std::string, std::string>& inputs, const std::vector<std::string>& args);

}  // namespace quilla
