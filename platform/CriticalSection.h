#pragma once
#include <mutex>

namespace platform {

// A critical section as the system's code uses one: the owning thread may enter again (it is
// recursive), and every Enter is matched by a Leave. It also meets the standard Lockable
// requirements, so std::lock_guard and std::scoped_lock work with it.
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace platform
