#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// What the end-to-end tests of file safety share: a run with its standard streams chosen by the
// test, a checksum snapshot of a folder, and the wait for a run's temporary output.
namespace e2e_files {

namespace fs = std::filesystem;

// Runs `argv` in `dir` with standard output and error on `outFd` (-1: a pipe whose text is
// returned) and standard input from `stdinPath`; returns the exit code, 128 + the signal of a
// run ended by one.
inline int RunIn(const std::string& dir, std::vector<std::string> argv, int outFd, std::string* text = nullptr,
          const std::string& stdinPath = "/dev/null", pid_t* started = nullptr) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key != "VOZOZA8" && key != "QUILLA_INC" && key != "ZEDOZE8") envText.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (outFd < 0) {
        if (pipe(fds) != 0) return -1;
        outFd = fds[1];
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, outFd, 2);
    if (fds[0] >= 0) posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (fds[1] >= 0) close(fds[1]);
    if (rc != 0) {
        if (fds[0] >= 0) close(fds[0]);
        return -1;
    }
    if (started) {
        *started = pid;
        return 0;
    }
    if (fds[0] >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            if (text) text->append(buf, static_cast<size_t>(n));
        close(fds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
