// Compiles small C units with quillc's driver and reads the optimizer's trees from the dump.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "TestFolder.h"

namespace treedump {

struct Compiled {
    std::string out;
    int exitCode = 0;
};

// Compiles `source` with quillc's driver and answers the dump and the exit code.
inline Compiled Compile(const std::string& source, const std::string& options = "") {
    TestFolder folder;
    const std::string path = (folder.Path() / "unit.c").string();
    std::ofstream(path) << source;
    const std::string command = std::string("'") + QUILLC_TREEDUMP + "' " + options + " '" + path + "' 2>&1";
    Compiled run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.out += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines of the dump from the line `from` up to (without) the next line that starts with
// neither a blank nor a label.
inline std::string Section(const std::string& dump, const std::string& from) {
    const std::size_t start = dump.find(from + "\n");
    if (start == std::string::npos) return "<no " + from + ">\n" + dump;
    std::size_t end = dump.find('\n', start) + 1;
    while (end < dump.size() && dump[end] == ' ') end = dump.find('\n', end) + 1;
    return dump.substr(start, end - start);
}

inline void ExpectContains(const std::string& text, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces)
        EXPECT_NE(text.find(piece), std::string::npos) << "missing: " << piece << "\nin:\n" << text;
}

}  // namespace treedump
