#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// What every end-to-end test needs: the installed tree, a fresh folder to work in, and a run of
// a program there with its exit code and what it printed.
namespace e2e {

// The installation tree the build wrote; ZT_DIST_DIR in the environment overrides it.
inline std::string DistDir() {
    const char* env = std::getenv("ZT_DIST_DIR");
    return env ? env : ZT_DIST_DIR;
}

// A program of the tool kit's bin folder.
inline std::string ToolPath(const std::string& name) { return DistDir() + "/sam8/bin/" + name; }

// A fresh folder under /tmp, removed with everything in it.
class Folder {
public:
    explicit Folder(const std::string& prefix = "e2e") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes a file, making the folders on its way.
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

private:
    std::string dir_;
};

struct RunResult {
    int code = -1;    // the exit code, 128 + the signal of a run ended by one, -1 when it did not start
    std::string out;  // standard output, and standard error unless split
    std::string err;  // standard error when split
};

struct RunSpec {
    std::vector<std::string> argv{};            // argv[0]: a path, or a name looked up in PATH
    std::string dir{};                          // the working folder
    std::set<std::string> unset{};              // variables the run does not inherit
    std::map<std::string, std::string> set{};   // variables added or replaced
    std::string input = "/dev/null";            // standard input
    bool splitErr = false;                      // standard error apart from standard output
    int outFd = -1;                             // both streams to this descriptor instead of the result
    pid_t* started = nullptr;                   // answer at once with the process, which the caller
                                                // reaps (give outFd: nothing reads a pipe then)
};

inline RunResult Run(RunSpec spec) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (!spec.unset.count(key) && !spec.set.count(key)) envText.push_back(v);
    }
    for (const auto& [key, value] : spec.set) envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& s : spec.argv) argv.push_back(s.data());
    argv.push_back(nullptr);

    RunResult result;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (spec.outFd < 0 && ::pipe(outPipe) != 0) return result;
    if (spec.splitErr && spec.outFd < 0 && ::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    const int outFd = spec.outFd >= 0 ? spec.outFd : outPipe[1];
    const int errFd = errPipe[1] >= 0 ? errPipe[1] : outFd;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, spec.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    for (int fd : {outPipe[0], errPipe[0]})
        if (fd >= 0) posix_spawn_file_actions_addclose(&fa, fd);
    if (!spec.dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, spec.dir.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    for (int fd : {outPipe[1], errPipe[1]})
        if (fd >= 0) ::close(fd);
    if (spawned == 0 && spec.started) {
        *spec.started = pid;
        result.code = 0;
    }
    // Both pipes are drained together so that a child filling one of them never blocks.
    auto drain = [](int fd, std::string& text) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        return n > 0;
    };
    bool outOpen = outPipe[0] >= 0 && !spec.started;
    bool errOpen = errPipe[0] >= 0 && !spec.started;
    while (outOpen || errOpen) {
        fd_set ready;
        FD_ZERO(&ready);
        if (outOpen) FD_SET(outPipe[0], &ready);
        if (errOpen) FD_SET(errPipe[0], &ready);
        if (::select(std::max(outPipe[0], errPipe[0]) + 1, &ready, nullptr, nullptr, nullptr) < 0) break;
        if (outOpen && FD_ISSET(outPipe[0], &ready)) outOpen = drain(outPipe[0], result.out);
        if (errOpen && FD_ISSET(errPipe[0], &ready)) errOpen = drain(errPipe[0], result.err);
    }
    for (int fd : {outPipe[0], errPipe[0]})
        if (fd >= 0) ::close(fd);
    if (spawned != 0 || spec.started) return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The address of a label in a joinex map file's text, in hexadecimal digits as the map shows
// it; empty when the map has no such label.
inline std::string MapAddress(const std::string& map, const std::string& label) {
    std::istringstream lines(map);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, address;
        if (words >> first >> address && first == label) return address;
    }
    return {};
}

}  // namespace e2e
