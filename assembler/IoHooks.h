#pragma once
#include <cstdio>
#include <functional>
#include <string>

// io_hooks: the process and stream operations through which the assembler does all of its
// input and output. Plain mode uses the files of the system; agent mode (--IDE, --IDE2)
// replaces the entries that must speak to the build engine instead of a console; a run in
// memory replaces the files.
namespace quilla {

// How an output ends: kept (it replaces the old file), dropped (the old file stays as it was),
// or dropped with the old file removed too (a failed run leaves no stale object behind).
enum class OutputEnd { Keep, Drop, DropAndRemoveOld };

struct IoHooks {
    // Opens an input for reading. On failure returns null and says why in `reason`, which stays
    // empty when the file does not exist (a search may then try the next folder).
    std::function<FILE*(const std::string& name, std::string& reason)> open;
    // Opens an output; what is written reaches the named file only when `finish` keeps it.
    std::function<FILE*(const std::string& name, std::string& reason)> create;
    std::function<int(FILE*)> close;  // an input
    // Ends an output; false with the reason when a kept output could not be written (it is
    // then dropped).
    std::function<bool(FILE*, OutputEnd, std::string& reason)> finish;
    // Whether two names are the same file, however spelt.
    std::function<bool(const std::string& a, const std::string& b)> sameFile;
    std::function<void(const std::string& text)> console;  // standard output
    std::function<int()> readStdin;                        // one character of standard input
};

// The plain-mode table: outputs go through a temporary file beside the target, and no output
// may be the same file as an input of the run.
IoHooks PlainIoHooks();

}  // namespace quilla
