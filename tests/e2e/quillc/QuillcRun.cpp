#include "QuillcRun.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string Quillc() {
    const char* dist = std::getenv("ZT_DIST_DIR");
    return std::string(dist != nullptr ? dist : ZT_DIST_DIR) + "/sam8/bin/quillc";
}

}  // namespace

QuillcSandbox::QuillcSandbox() {
    char pattern[] = "/tmp/quillc-e2e-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

QuillcSandbox::~QuillcSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void QuillcSandbox::Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios_base::binary) << text;
}

std::string QuillcSandbox::Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios_base::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool QuillcSandbox::Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

QuillcResult QuillcSandbox::Run(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) const {
    const std::string program = Quillc();
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ZEDOZE8=", 8) != 0)
            env.emplace_back(*e);
    }
    for (const auto& [name, value] : environment)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = dir_ + "/.stdout", errPath = dir_ + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    ::waitpid(pid, &status, 0);

    QuillcResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Read(".stdout");
    result.err = Read(".stderr");
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
