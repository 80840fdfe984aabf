#pragma once
#include <atomic>

namespace platform {

// Cooperative cancellation: threads are never terminated from outside. The requesting thread
// raises the flag; the worker polls it at safe points and ends on its own, and is joined.
class CancellationFlag {
public:
    void Cancel() { cancelled_.store(true, std::memory_order_release); }
    void Clear() { cancelled_.store(false, std::memory_order_release); }
    bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
