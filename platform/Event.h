#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A signalling event between threads, in the two flavours the kernel and the build threads
// rely on: a manual-reset event stays signalled until Reset and releases every waiter; an
// auto-reset event releases one waiter and then clears itself.
class Event {
public:
    enum class ResetMode { Manual, Automatic };

    explicit Event(ResetMode mode, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until the event is signalled.
    void Wait();
    // Waits at most `timeout`; true when the event was signalled.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    bool TakeLocked();

    const ResetMode mode_;
    mutable std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_;
};

}  // namespace platform
