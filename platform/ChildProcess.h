#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Environment.h"

namespace platform {

// How a child process ended. An abort through ChildProcess::Abort is reported apart from
// an ordinary exit or a crash, so each caller maps it to its own code.
struct ChildResult {
    enum class Kind {
        Exited,       // the child ended on its own; `code` is its exit code
        Signalled,    // the child was ended by a signal it did not get from Abort; `code` is the signal
        Aborted,      // the child's process group was ended by Abort
        NotStarted,   // the program could not be started; `code` is the errno value
    };
    Kind kind = Kind::NotStarted;
    int code = 0;
};

// What to start and how.
struct ChildSpec {
    // argv; the first entry is the program (stored form allowed), looked up on the child's PATH
    // when it has no '/'; a relative path with a folder counts from the working directory.
    std::vector<std::string> arguments;
    // The child's working directory; empty: the caller's.
    std::string workingDirectory;
    // The child's environment; absent: the caller's.
    std::optional<Environment> environment;
    // true: standard output and error go into one pipe that the caller reads, standard input
    // comes from /dev/null. false: the child shares the caller's standard handles (for tools
    // that get no handles of their own).
    bool captureOutput = true;
};

// A tool started by the build engine or the debugger. The child gets a process group of its
// own, so an abort ends the whole tool with everything it started. All descriptors are opened
// close-on-exec, so concurrent starts from several threads leak nothing into other children.
class ChildProcess {
public:
    // Starts the child. When it cannot be started, the result says so with the errno value and
    // `error` holds a text (the object is still returned, and Wait answers NotStarted).
    static std::unique_ptr<ChildProcess> Start(const ChildSpec& spec, std::string* error = nullptr);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Waits for the child when it is still running; call Abort first to end it.
    ~ChildProcess();

    bool Started() const { return pid_ > 0; }

    // Reads up to `size` bytes of the child's output: the count, 0 once every writer has
    // closed the pipe (or when output is not captured), -1 on an error.
    long Read(char* buffer, size_t size);
    // Reads the output to its end.
    std::string ReadAll();

    // Waits for the child to end and reports how it ended; later calls give the same result.
    ChildResult Wait();

    // Ends the child's whole process group (from any thread). Does nothing once the child
    // has been waited for.
    void Abort();

private:
    ChildProcess() = default;

    int pid_ = -1;
    int outputFd_ = -1;
    int startErrno_ = 0;
    std::mutex mutex_;  // guards reaped_, aborted_ and result_ against Abort from other threads
    bool reaped_ = false;
    bool aborted_ = false;
    ChildResult result_;
};

}  // namespace platform
