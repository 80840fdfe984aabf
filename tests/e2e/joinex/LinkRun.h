#pragma once
#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"

// Runs the installed tools (and outside programs such as objcopy) in a fresh folder and
// collects what they print and write.
namespace link_e2e {

using Result = e2e::RunResult;

class Sandbox : public e2e::Folder {
public:
    Sandbox() : e2e::Folder("link-e2e") {}

    // Runs `program` (a path, or a name looked up in PATH) with the arguments in this folder.
    Result Run(const std::string& program, const std::vector<std::string>& args) const {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return e2e::Run({.argv = argv, .dir = Dir()});
    }
    Result Tool(const std::string& name, const std::vector<std::string>& args) const {
        return Run(e2e::ToolPath(name), args);
    }
};

}  // namespace link_e2e
