#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The kernel's execution thread: every run and step of the target happens on it, one message at
// a time in arrival order, so that a host's thread stays free to stop the target. It ends after
// the messages posted before the end and is joined, never killed. Whether a request may be
// posted is the execution state's business, not the queue's.
class KrKernelThread {
public:
    using Message = std::function<void()>;

    ~KrKernelThread() { Stop(); }

    // 0, or 0xffff when the thread cannot start. `onStart` and `onEnd` run on the thread.
    std::uint16_t Start(std::function<void()> onStart, std::function<void()> onEnd);
    // Posts the end after the messages already queued and joins the thread.
    void Stop();
    // Starts false: no thread runs until Start has started one.
    bool Running() const { return running_; }
    bool IsThisThread() const { return running_ && std::this_thread::get_id() == id_; }
    // False when no thread takes messages.
    bool Post(Message message);

private:
    void Run(std::function<void()> onStart, std::function<void()> onEnd);

    std::thread thread_;
    std::thread::id id_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Message> queue_;
    bool quit_ = false;
};
