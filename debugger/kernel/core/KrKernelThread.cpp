/*
 * Runs queued messages one after another on a thread of its own. Post adds to the queue under the
 * mutex and wakes Run, which takes the messages from the front. Stop sets the quit flag and joins,
 * and Start clears flag and queue, so the object can be started again.
 */
#include "debugger/kernel/core/KrKernelThread.h"

#include <system_error>

std::uint16_t KrKernelThread::Start(std::function<void()> onStart, std::function<void()> onEnd) {
    if (thread_.joinable()) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = false;
        queue_.clear();
    }
    try {
        thread_ = std::thread(&KrKernelThread::Run, this, std::move(onStart), std::move(onEnd));
    } catch (const std::system_error&) {
        return 0xffff;
    }
    return 0;
}

void KrKernelThread::Run(std::function<void()> onStart, std::function<void()> onEnd) {
    // Stored before `running_` turns true, because IsThisThread reads the id only after seeing
    // that flag.
    id_ = std::this_thread::get_id();
    running_ = true;
    if (onStart) onStart();
    for (;;) {
        Message message;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (queue_.empty()) break;  // the end, and every earlier message was handled
            message = std::move(queue_.front());
            queue_.pop_front();
        }
        // Called with the mutex released, so a message may itself call Post.
        message();
    }
    if (onEnd) onEnd();
    running_ = false;
}

void KrKernelThread::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool KrKernelThread::Post(Message message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable() || quit_) return false;
        queue_.push_back(std::move(message));
    }
    wake_.notify_all();
    return true;
}
