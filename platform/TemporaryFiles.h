#pragma once
#include <csignal>

namespace platform {

// The temporary files a run has created and not yet renamed into place, kept where a signal
// handler can reach them without allocating: an interrupted run (SIGINT, SIGTERM, SIGHUP) or a
// hardware fault removes them, so that no partial output is ever left behind.

// Records a temporary file; returns its slot, or -1 when the list is full (the file is then
// removed only by its owner).
int RememberTemporaryFile(const char* path) noexcept;
// Forgets a slot once its file has been renamed or removed.
void ForgetTemporaryFile(int slot) noexcept;
// Removes every remembered file. Async-signal-safe: for signal and fault handlers.
void RemoveTemporaryFiles() noexcept;

// Holds back the terminating signals for its lifetime, so that creating a temporary file and
// remembering it (or renaming it and forgetting it) is one step for the signal handler.
class TerminatingSignalsHeld {
public:
    TerminatingSignalsHeld() noexcept;
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Installs handlers that remove the temporary files when SIGINT, SIGTERM, SIGHUP or SIGQUIT
// ends the process (which then ends by the same signal), and ignores SIGPIPE and SIGXFSZ so that
// a closed pipe or a file-size limit is a write error the run reports instead of a silent death.
void RemoveTemporaryFilesOnSignals();

// For a program without a fault handler of its own: a hardware fault (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL) removes the temporary files before the fault ends the process as it would have.
void RemoveTemporaryFilesOnFaults();

}  // namespace platform
