/*
 * Runs a tool as a child process in a process group of its own, reads its output without blocking
 * and ends it. Start returns the running process or an error text; the owner then polls
 * ReadAvailable and HasEnded and collects the child with Reap, or stops it with Terminate.
 * HasEnded only peeks, so the process id stays reserved until one of those two sets reaped_. After
 * that the id may be reused and is not signalled again.
 */
#include "ide/projectmanager/gui/PgToolProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/Paths.h"

extern char** environ;

namespace {

// The test for a regular file is needed because access also grants X_OK on folders that may be
// searched.
bool IsExecutable(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A name without a folder is looked up on PATH; one with a folder counts from the working
// directory the child gets, as the system resolves it.
std::string FindProgram(const std::string& program, const std::string& directory)
{
    if (program.find('/') != std::string::npos) {
        if (program.front() == '/' || directory.empty())
            return program;
        return platform::ResolvePath(directory, program);
    }
    const std::optional<std::string> path = platform::GetEnvironmentValue("PATH");
    std::string_view rest = path ? std::string_view(*path) : std::string_view("/usr/bin:/bin");
    while (true) {
        // Cuts PATH at each colon: "/usr/bin::/bin" gives "/usr/bin", an empty part taken as ".",
        // and "/bin". The part without a colon is the last, and an empty result means not found.
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty())
            dir = ".";
        if (const std::string candidate = dir + "/" + program; IsExecutable(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

// Ties both spawn objects to a scope, so that each early return in Start releases them.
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

// The first argument names the program and must not be empty. On failure the result is null and
// error holds the system's text; on success error is left untouched.
std::unique_ptr<PgToolProcess> PgToolProcess::Start(const Spec& spec, std::string& error)
{
    if (spec.arguments.empty() || spec.arguments.front().empty()) {
        error = std::strerror(EINVAL);
        return nullptr;
    }
    std::vector<std::string> args = spec.arguments;
    args.front() = platform::ToPosixPath(args.front());
    const std::string directory = spec.directory.empty() ? std::string() : platform::ToPosixPath(spec.directory);
    const std::string program = FindProgram(args.front(), directory);
    if (program.empty()) {
        error = std::strerror(ENOENT);
        return nullptr;
    }

    SpawnSetup setup;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Group 0 means a new group with the child's own id, which lets Terminate signal -pid_. The
    // empty mask and default handlers keep signals that the IDE blocks or ignores from being
    // blocked or ignored in the tool.
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);

    int pipeFds[2] = {-1, -1};
    // A tool that reads its input gets end of file at once and does not wait for it.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (spec.capture) {
        // Close-on-exec keeps the pipe out of other programs the IDE starts, and the non-blocking
        // mode is for ReadAvailable.
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        // The child's end blocks as an ordinary standard output does.
        ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) & ~O_NONBLOCK);
        // Both streams share one pipe, so their output arrives in the order written. Actions run
        // in the order added: these copies must precede the closing of descriptors from 3 up,
        // which includes the pipe's own.
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
    }
    // Libraries of the IDE open descriptors that are not close-on-exec: none reaches the tool.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, directory.c_str());

    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    // While the parent held this end open, reading would never report the end of the output.
    if (spec.capture)
        ::close(pipeFds[1]);
    // posix_spawn returns its error code and need not set errno.
    if (rc != 0) {
        if (spec.capture)
            ::close(pipeFds[0]);
        error = std::strerror(rc);
        return nullptr;
    }
    std::unique_ptr<PgToolProcess> process(new PgToolProcess());
    process->pid_ = pid;
    process->capture_ = spec.capture;
    process->output_ = spec.capture ? pipeFds[0] : -1;
    return process;
}

// A child not yet collected is stopped here, which can block for the grace period in Terminate.
PgToolProcess::~PgToolProcess()
{
    if (!reaped_) {
        std::string ignored;
        Terminate(ignored);
    }
    if (output_ >= 0)
        ::close(output_);
}

// Appends at most one chunk of up to limit bytes to out, so callers repeat it while it returns
// Data. limit must be above 0, because a read of zero bytes also returns 0 and would count as the
// end. Ended and Failed close the pipe, and later calls return Ended.
PgToolProcess::ReadResult PgToolProcess::ReadAvailable(std::string& out, size_t limit)
{
    if (output_ < 0)
        return ReadResult::Ended;
    std::string buffer(limit, '\0');
    for (;;) {
        const ssize_t n = ::read(output_, buffer.data(), limit);
        if (n > 0) {
            out.append(buffer.data(), static_cast<size_t>(n));
            return ReadResult::Data;
        }
        // Comes only when the last holder of the write end has closed it, which may be a process
        // the tool started, so it does not tell that the tool itself has ended.
        if (n == 0) {
            ::close(output_);
            output_ = -1;
            return ReadResult::Ended;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::Nothing;
        ::close(output_);
        output_ = -1;
        return ReadResult::Failed;
    }
}

bool PgToolProcess::HasEnded()
{
    if (reaped_)
        return true;
    // Must start zeroed: with WNOHANG and a child still running, waitid succeeds and si_pid stays
    // 0, so the result is false.
    siginfo_t info {};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return true;  // nothing to wait for: somebody else collected it
    }
    return info.si_pid == pid_;
}

// Collects the child if it has ended and returns false while it runs. A waitpid error other than
// EINTR also counts as collected, since nothing is left to wait for.
bool PgToolProcess::Reap()
{
    if (reaped_)
        return true;
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0)
        return false;
    reaped_ = true;
    return true;
}

// Asks the whole group to end, checks about every 5 ms for up to 500 ms, then kills what is left
// of it. The kill is sent even if the tool ended in time, as processes it started may live on in
// the group.
bool PgToolProcess::Terminate(std::string& error)
{
    if (reaped_)
        return true;
    // The child stays a zombie until the end of this, so the group id signalled is its own.
    if (::kill(-pid_, SIGTERM) != 0 && errno != ESRCH) {
        error = std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!HasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(-pid_, SIGKILL);
    // This wait may block, because the child has ended or has just been sent SIGKILL.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return true;
}
