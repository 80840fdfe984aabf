/*
 * A mutex-guarded queue of codes in which Take hands out the front code and drops its repeats: 4,
 * 4, 9, 4 comes out as 4, 9, 4.
 */
#include "debugger/gui/session/DgCodeQueue.h"

void DgCodeQueue::Push(std::uint32_t code, const std::function<void()>& wake) {
    std::lock_guard<std::mutex> hold(lock_);
    codes_.push_back(code);
    // Runs with the mutex held, so it must not call back into this queue: std::mutex is not
    // recursive.
    if (wake) wake();
}

bool DgCodeQueue::Take(std::uint32_t& code) {
    std::lock_guard<std::mutex> hold(lock_);
    if (codes_.empty()) return false;
    code = codes_.front();
    while (!codes_.empty() && codes_.front() == code) codes_.pop_front();
    return true;
}

bool DgCodeQueue::Empty() {
    std::lock_guard<std::mutex> hold(lock_);
    return codes_.empty();
}

void DgCodeQueue::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    codes_.clear();
}
