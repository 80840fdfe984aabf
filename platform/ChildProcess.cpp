/*
 * Starts a tool with posix_spawn, hands its output to the caller through a pipe and collects its
 * end. Start resolves the program, prepares signals, group and descriptors, and fills in pid_ only
 * on success; the other methods take a pid_ that is not positive as "never started". Wait and
 * Abort may run on different threads and share reaped_, aborted_ and result_ under the mutex. A
 * caller that captures output reads it to the end before calling Wait.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Paths.h"

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path)
{
    // The regular-file test is needed because a folder can pass the X_OK check too.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program to execute: a name without a folder is looked up on the child's own PATH (not
// the caller's, which posix_spawnp would use).
std::string FindProgram(const std::string& program, const ChildSpec& spec)
{
    // A name with a folder is returned unchecked; if it does not exist, posix_spawn reports the
    // error.
    if (program.find('/') != std::string::npos)
        return program;
    const std::optional<std::string> path =
        spec.environment ? spec.environment->Get("PATH") : GetEnvironmentValue("PATH");
    std::string_view rest = path ? std::string_view(*path) : std::string_view("/usr/bin:/bin");
    while (true) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry stands for the current folder: "/bin::/opt" is tried as "/bin", "."
        // and "/opt".
        if (dir.empty())
            dir.push_back('.');
        const std::string candidate = dir + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return std::string();
}

// Owns the spawn attribute and file-action objects for one start.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const ChildSpec& spec, std::string* error)
{
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    // Hands back the object with pid_ still -1 and the errno value stored, which is what Wait
    // later reports.
    auto fail = [&](int err, const std::string& what) {
        child->startErrno_ = err;
        if (error)
            *error = what + ": " + std::strerror(err);
        return std::move(child);
    };

    if (spec.arguments.empty() || spec.arguments.front().empty())
        return fail(EINVAL, "no program given");
    std::vector<std::string> args = spec.arguments;
    args.front() = ToPosixPath(args.front());
    const std::string program = FindProgram(args.front(), spec);
    if (program.empty())
        return fail(ENOENT, "cannot start '" + args.front() + "'");

    SpawnSetup setup;
    // The child leads a new process group (so Abort reaches everything it starts), with the
    // default signal handling and an empty signal mask whatever this process has set up.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Each attribute set below takes effect only if its flag is given here.
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child's group id equal to its own pid, which Abort relies on when it
    // signals -pid_.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);

    int pipeFds[2] = {-1, -1};
    if (spec.captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return fail(errno, "cannot create the output pipe");
        // The child carries out these actions in the order added. The dup2 copies do not inherit
        // close-on-exec, so standard output and error survive the exec while the original pipe
        // descriptors close.
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
    }
    if (!spec.workingDirectory.empty()) {
        const std::string dir = ToPosixPath(spec.workingDirectory);
        posix_spawn_file_actions_addchdir_np(&setup.actions, dir.c_str());
    }

    // argv and envp only point into args and envEntries, so those vectors must stay alive and
    // unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envEntries;
    std::vector<char*> envp;
    if (spec.environment) {
        envEntries = spec.environment->Entries();
        for (std::string& entry : envEntries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(),
                                 spec.environment ? envp.data() : environ);
    // The parent has to drop its write end, or Read would never see the end of the output.
    if (spec.captureOutput)
        ::close(pipeFds[1]);
    if (rc != 0) {
        if (spec.captureOutput)
            ::close(pipeFds[0]);
        return fail(rc, "cannot start '" + args.front() + "'");
    }
    child->pid_ = pid;
    child->outputFd_ = spec.captureOutput ? pipeFds[0] : -1;
    return child;
}

ChildProcess::~ChildProcess()
{
    // Waiting comes first so that no zombie is left behind; the pipe's read end stays open until
    // then.
    if (Started())
        Wait();
    if (outputFd_ >= 0)
        ::close(outputFd_);
}

long ChildProcess::Read(char* buffer, size_t size)
{
    if (outputFd_ < 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(outputFd_, buffer, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

std::string ChildProcess::ReadAll()
{
    std::string out;
    char buffer[4096];
    long n;
    // A read error ends the loop just as the end of output does, so the text gathered so far is
    // returned in both cases.
    while ((n = Read(buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Blocks without holding the mutex, then reaps and stores the result under it. The output should
// be drained beforehand: a child blocked on a full pipe does not end while the read end stays
// open.
ChildResult ChildProcess::Wait()
{
    if (!Started())
        return ChildResult{ChildResult::Kind::NotStarted, startErrno_};
    {
        std::lock_guard lock(mutex_);
        if (reaped_)
            return result_;
    }
    // Wait without reaping first: while the child is an unreaped zombie its process group id
    // cannot be reused, so an Abort racing with the end never signals a stranger.
    siginfo_t info {};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    // Another thread in Wait may have reaped the child between the two locked sections.
    if (reaped_)
        return result_;
    int status = 0;
    // The child has already ended here, so this does not hold the mutex for long. Reaping and
    // setting reaped_ under one lock keeps Abort from signalling a freed id.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // The real status decides, not the request: a child that exits with 3 just before the kill
    // arrives is Exited with 3 even though aborted_ is set.
    if (WIFEXITED(status))
        result_ = {ChildResult::Kind::Exited, WEXITSTATUS(status)};
    else if (aborted_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        result_ = {ChildResult::Kind::Aborted, SIGKILL};
    else
        result_ = {ChildResult::Kind::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    return result_;
}

void ChildProcess::Abort()
{
    std::lock_guard lock(mutex_);
    if (!Started() || reaped_)
        return;
    // Set under the same lock as the kill, so Wait sees it when it classifies a SIGKILL. The
    // negative pid addresses the whole group.
    aborted_ = true;
    ::kill(-pid_, SIGKILL);
}

}  // namespace platform
