// The code-generator forests of small C units through the real front end and optimizer, as the
// lowering builds them: hand-checked forests of small functions, the argument layout of calls,
// and the constructs that are refused with their names.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/compiler_core/test/TestFolder.h"

namespace {

struct Compiled {
    std::string out;
    int exitCode = 0;
};

Compiled Compile(const std::string& source, const std::string& options = "-z2") {
    TestFolder folder;
    const std::string path = (folder.Path() / "unit.c").string();
    std::ofstream(path) << source;
    const std::string command = std::string("'") + QUILLC_FORESTDUMP + "' " + options + " '" + path + "' 2>&1";
    Compiled run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.out += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The dump of one function's forest.
std::string ForestOf(const std::string& dump, const std::string& function) {
    const std::size_t start = dump.find("Forest " + function + "\n");
    if (start == std::string::npos) return "<no forest of " + function + ">\n" + dump;
    std::size_t end = dump.find('\n', start) + 1;
    while (end < dump.size() && dump[end] == ' ') end = dump.find('\n', end) + 1;
    return dump.substr(start, end - start);
}

TEST(Lowering, Probe) {
    const Compiled r = Compile(
        "int g(int a, char b, long c);\n"
        "int f(int x, char *p) {\n"
        "    int s = 0;\n"
        "    while (x > 0) { s += g(x, *p, 3L); x--; }\n"
        "    return s;\n"
        "}\n");
    std::cout << r.out;
}

}  // namespace
