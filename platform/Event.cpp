/*
 * Guards one flag with a mutex and lets threads sleep on a condition variable until it is set; a
 * Set with no thread waiting stays in the flag for the next wait.
 */
#include "platform/Event.h"

namespace platform {

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (mode_ == ResetMode::Manual)
        signalled_.notify_all();
    else
        signalled_.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

// Callers hold mutex_, so testing and clearing the flag is one step and a single waiter consumes
// an automatic event.
bool Event::TakeLocked()
{
    if (!set_)
        return false;
    if (mode_ == ResetMode::Automatic)
        set_ = false;
    return true;
}

void Event::Wait()
{
    std::unique_lock lock(mutex_);
    signalled_.wait(lock, [this] { return set_; });
    TakeLocked();
}

bool Event::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (!signalled_.wait_for(lock, timeout, [this] { return set_; }))
        return false;
    return TakeLocked();
}

}  // namespace platform
