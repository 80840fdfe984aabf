/*
 * Remembers the paths of temporary files in a fixed table so that they can be deleted even from a
 * signal handler. Remembering claims a slot and forgetting frees it; the handlers, once installed,
 * unlink whatever is live. Slot states are atomic because a handler can interrupt the code that is
 * filling one.
 */
#include "platform/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSlots = 64;
// kFilling marks a slot that is claimed but whose path is still being copied; RemoveTemporaryFiles
// skips it, so it never unlinks a half-written name.
enum SlotState : int { kFree, kFilling, kLive };

// Fixed storage: the signal handler may neither allocate nor lock.
char g_paths[kSlots][PATH_MAX];
std::atomic<int> g_states[kSlots];

void OnTerminatingSignal(int sig)
{
    const int saved = errno;
    RemoveTemporaryFiles();
    // The signal is blocked while its handler runs, so the raised one arrives on return and ends
    // the process with the proper signal status.
    std::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

TerminatingSignalsHeld::TerminatingSignalsHeld() noexcept
{
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kTerminatingSignals)
        sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the saved mask, rather than unblocking, lets holds nest.
TerminatingSignalsHeld::~TerminatingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int RememberTemporaryFile(const char* path) noexcept
{
    // A length equal to PATH_MAX is refused too, as the terminating zero needs a place.
    if (std::strlen(path) >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        int expected = kFree;
        if (!g_states[slot].compare_exchange_strong(expected, kFilling))
            continue;
        std::strcpy(g_paths[slot], path);
        g_states[slot].store(kLive);
        return slot;
    }
    return -1;
}

void ForgetTemporaryFile(int slot) noexcept
{
    // The -1 of a failed RememberTemporaryFile may be passed here and is ignored.
    if (slot >= 0 && slot < kSlots)
        g_states[slot].store(kFree);
}

void RemoveTemporaryFiles() noexcept
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (g_states[slot].load() == kLive)
            ::unlink(g_paths[slot]);
}

void RemoveTemporaryFilesOnFaults()
{
    struct sigaction sa {};
    // Reset to the default action: the faulting instruction runs again and ends the process.
    sa.sa_handler = [](int) { RemoveTemporaryFiles(); };
    // SA_NODEFER leaves the signal unblocked, so a second fault inside the handler meets the
    // default action.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(sig, &sa, nullptr);
}

void RemoveTemporaryFilesOnSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnTerminatingSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kTerminatingSignals) {
        struct sigaction old {};
        // A signal the parent set to be ignored (a background job's SIGINT) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(sig, &sa, nullptr);
    }
    // With these two ignored, a write to a closed pipe or past the file size limit fails with
    // EPIPE or EFBIG instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
