#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Runs the installed quilla in a fresh folder and collects what it wrote.
namespace quilla_e2e {

inline std::string DistDir() {
    const char* env = std::getenv("ZT_DIST_DIR");
    return env ? env : ZT_DIST_DIR;
}

inline std::string Quilla() { return DistDir() + "/sam8/bin/quilla"; }

struct Result {
    int code = -1;
    std::string out;
};

class Sandbox {
public:
    Sandbox() {
        char tmpl[] = "/tmp/quilla-e2e-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    ~Sandbox() { std::filesystem::remove_all(dir_); }

    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // Runs quilla with the arguments in this folder; `env` adds or replaces variables.
    Result Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) const {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            std::string key = v.substr(0, v.find('='));
            if (key == "VOZOZA8" || key == "QUILLA_INC" || env.count(key)) continue;
            envText.push_back(v);
        }
        for (auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : envText) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exe = Quilla();
        std::vector<std::string> argText{exe};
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
        pid_t pid;
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        Result r;
        if (rc != 0) {
            close(fds[0]);
            return r;
        }
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return r;
    }

private:
    std::string dir_;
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
