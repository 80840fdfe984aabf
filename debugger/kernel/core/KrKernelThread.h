#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The kernel's execution thread: every run of the target happens on it, one request at a time,
// so that a host's thread stays free to stop the target. It is stopped and joined at the end of
// the session, never killed.
class KrKernelThread {
public:
    using Request = std::function<void()>;

    ~KrKernelThread() { Stop(); }

    // 0, or 0xffff when the thread cannot start.
    std::uint16_t Start(std::function<void()> onStart, std::function<void()> onEnd);
    // Asks the thread to end after the requests already posted, and joins it.
    void Stop();
    bool Running() const { return running_; }
    bool IsThisThread() const { return running_ && std::this_thread::get_id() == id_; }

    // Posts a request unless one is in progress or queued; false then.
    bool Post(Request request);
    // True while no request is in progress or queued.
    bool Stopped() const { return stopped_; }

private:
    void Run(std::function<void()> onStart, std::function<void()> onEnd);

    std::thread thread_;
    std::thread::id id_;
    // Starts false: no thread runs until Start has started one.
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool quit_ = false;
};
