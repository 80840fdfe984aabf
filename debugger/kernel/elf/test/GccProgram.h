#pragma once
// Programs built by the installed gcc for the kernel's oracle tests: a temporary folder holding one
// C source, the i386 build flags, and the shell commands (gcc, readelf, nm, gdb) whose answers
// the tests compare with the kernel's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace gcc_test {

// A freestanding 32-bit program with plain DWARF and its frames in .debug_frame only. The flags
// come before the caller's options, so that an option such as -m64 given there wins.
inline const char* const kFlags = "-m32 -gstrict-dwarf -fno-asynchronous-unwind-tables -nostdlib -static";

// What the command writes to its standard output; empty when it cannot be started.
inline std::string Output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Whether the command succeeds; everything it writes is discarded.
inline bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool Have(const std::string& tool) { return Succeeds("command -v " + tool); }

// A folder of its own under the system's temporary folder (named after the prefix and the process)
// with the source written as prog.c; the folder goes with the object.
class GccFolder {
public:
    GccFolder(const std::string& prefix, const std::string& source)
        : path_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / "prog.c") << source;
    }
    ~GccFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    GccFolder(const GccFolder&) = delete;
    GccFolder& operator=(const GccFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Builds prog.c into `name` with the flags above and `options`; gcc's messages go to
    // `messages` when one is given.
    bool Build(const std::string& name, const std::string& options, std::string* messages = nullptr) const {
        const std::string command = "cd '" + path_.string() + "' && gcc " + kFlags + " " + options +
                                    " prog.c -o '" + name + "' 2>&1 && echo @built@";
        std::string output = Output(command);
        const std::size_t done = output.rfind("@built@");
        if (done != std::string::npos) output.erase(done);
        if (messages) *messages = output;
        return done != std::string::npos;
    }

private:
    std::filesystem::path path_;
};

}  // namespace gcc_test
