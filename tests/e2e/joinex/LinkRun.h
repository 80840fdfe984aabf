#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

// Runs the installed tools (and outside programs such as objcopy) in a fresh folder and
// collects what they print and write.
namespace link_e2e {

inline std::string DistDir() {
    const char* env = std::getenv("ZT_DIST_DIR");
    return env ? env : ZT_DIST_DIR;
}

inline std::string Tool(const std::string& name) { return DistDir() + "/sam8/bin/" + name; }

struct Result {
    int code = -1;
    std::string out;
};

class Sandbox {
public:
    Sandbox() {
        char tmpl[] = "/tmp/link-e2e-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~Sandbox() { std::filesystem::remove_all(dir_); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // Runs `program` (a path, or a name looked up in PATH) with the arguments in this folder.
    Result Run(const std::string& program, const std::vector<std::string>& args) const {
        std::vector<std::string> argText{program};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argText) argv.push_back(s.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
        pid_t pid = 0;
        Result result;
        const int spawned = posix_spawnp(&pid, argText[0].c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        if (spawned != 0) return result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }
    Result Tool(const std::string& name, const std::vector<std::string>& args) const { return Run(link_e2e::Tool(name), args); }

private:
    std::string dir_;
};

}  // namespace link_e2e
