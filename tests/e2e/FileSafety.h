#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ToolRun.h"

// What the end-to-end tests of file safety share: a run with its standard streams chosen by the
// test, a checksum snapshot of a folder, and the wait for a run's temporary output.
namespace e2e_files {

namespace fs = std::filesystem;

// Runs `argv` in `dir` with standard output and error on `outFd` (-1: a pipe whose text is
// returned) and standard input from `stdinPath`; returns the exit code, 128 + the signal of a
// run ended by one. With `started`, answers 0 at once and leaves the process to the caller.
inline int RunIn(const std::string& dir, std::vector<std::string> argv, int outFd, std::string* text = nullptr,
                 const std::string& stdinPath = "/dev/null", pid_t* started = nullptr) {
    const e2e::RunResult run = e2e::Run({.argv = std::move(argv),
                                         .dir = dir,
                                         .unset = {"VOZOZA8", "QUILLA_INC", "ZEDOZE8"},
                                         .input = stdinPath,
                                         .outFd = outFd,
                                         .started = started});
    if (text) *text += run.out;
    return run.code;
}

// Every entry of the folder with a checksum of its content (FNV-1a), links by their target:
// equal snapshots mean no file was changed, removed or added, temporary files included.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        if (e.is_symlink()) {
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::ifstream f(e.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(f)), {});
            uint64_t h = 1469598103934665603ull;
            for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
            out[name] = std::to_string(bytes.size()) + ":" + std::to_string(h);
        } else {
            out[name] = e.is_directory() ? "dir" : "special";
        }
    }
    return out;
}

// Waits until a temporary output file (".~") shows in the folder, at most five seconds.
inline bool TemporaryFileAppears(const std::string& dir) {
    for (int i = 0; i < 5000; ++i) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".~") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace e2e_files
