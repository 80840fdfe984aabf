#pragma once
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ToolRun.h"

// Runs the installed quilla in a fresh folder and collects what it wrote.
namespace quilla_e2e {

inline std::string Quilla() { return e2e::ToolPath("quilla"); }

using Result = e2e::RunResult;

class Sandbox : public e2e::Folder {
public:
    Sandbox() : e2e::Folder("quilla-e2e") {}

    // Runs quilla with the arguments in this folder, without the assembler's own variables of
    // the test's environment; `env` adds or replaces variables.
    Result Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) const {
        std::vector<std::string> argv{Quilla()};
        argv.insert(argv.end(), args.begin(), args.end());
        return e2e::Run({.argv = argv, .dir = Dir(), .unset = {"VOZOZA8", "QUILLA_INC"}, .set = env});
    }
};

// The code column of each listed source line: line number -> hexadecimal text.
inline std::map<int, std::string> CodeColumns(const std::string& list) {
    std::map<int, std::string> out;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 19 || line[9] == '.' || line[5] == '.') continue;
        int number = 0;
        try {
            number = std::stoi(line.substr(0, 5));
        } catch (...) {
            continue;
        }
        std::string code = line.substr(14, 8);
        while (!code.empty() && code.back() == ' ') code.pop_back();
        out[number] = code;
    }
    return out;
}

}  // namespace quilla_e2e
