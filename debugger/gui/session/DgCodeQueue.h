#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// Notification codes on their way from the kernel's thread to the GUI thread: any thread appends,
// the GUI thread takes. A run of equal codes is taken as one. The lock is never held while a
// code is delivered.
class DgCodeQueue {
public:
    // Appends the code; `wake` (when given) runs under the lock, so the GUI thread cannot miss it.
    void Push(std::uint32_t code, const std::function<void()>& wake = {});
    // The oldest code, with the equal ones right behind it; false when the queue is empty.
    bool Take(std::uint32_t& code);
    bool Empty();
    void Clear();

private:
    std::mutex lock_;
    std::deque<std::uint32_t> codes_;
};
