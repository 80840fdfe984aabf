#include "QuillcRun.h"

#include <sstream>
#include <stdexcept>

QuillcResult QuillcSandbox::Run(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) const {
    const std::string program = e2e::ToolPath("quillc");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const e2e::RunResult run =
        e2e::Run({.argv = argv, .dir = Dir(), .unset = {"ZEDOZE8"}, .set = environment, .splitErr = true});
    if (run.code < 0) throw std::runtime_error("cannot start " + program);
    return QuillcResult{run.code, run.out, run.err};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
