#include "debugger/simulator/TduAccessLock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

// The library's arbitration state: the driver mutex a dispatch keeps while it works, and the
// counters of the claims, guarded by the state mutex. Both are recursive for their thread, so a
// dispatch nested in another on the same thread gets the driver mutex at once.
struct Arbitration {
    std::recursive_timed_mutex driver;
    std::recursive_mutex state;
    int runners = 0;
    int counters[11] = {};
};
Arbitration& Shared() {
    static Arbitration arbitration;
    return arbitration;
}
std::atomic<int> waitMilliseconds{10000};

std::uint32_t Bit(int counter) { return counter < 3 ? 0x4u << counter : 0x100u << (counter - 3); }

}  // namespace

void TduAccessLock::SetWaitMilliseconds(int milliseconds) { waitMilliseconds = milliseconds; }

std::uint16_t TduAccessLock::Acquire(std::uint32_t need, std::uint32_t claim) {
    Arbitration& a = Shared();
    std::unique_lock<std::recursive_mutex> state(a.state);
    if (!locked_) locked_ = a.driver.try_lock();
    if (!locked_) {
        // A run holds the driver: nothing waits for it to end.
        if (a.runners > 0) return kBusy;
        state.unlock();
        locked_ = a.driver.try_lock_for(std::chrono::milliseconds(waitMilliseconds.load()));
        if (!locked_ && (need & kDriverMutex)) return kBusy;
        state.lock();
    }
    for (int c = 0; c < kCounters; ++c) {
        if (!(need & Bit(c))) continue;
        if (a.counters[c] >= (held_[c] ? 2 : 1)) {
            if (locked_ && !kept_) {
                a.driver.unlock();
                locked_ = false;
            }
            return kBusy;
        }
    }
    if (locked_ && !kept_) {
        // Without the claim the mutex only served to wait until its holder finished.
        if (claim & kDriverMutex) {
            kept_ = true;
        } else {
            a.driver.unlock();
            locked_ = false;
        }
    }
    if ((claim & kRunner) && !runner_) {
        runner_ = true;
        ++a.runners;
    }
    for (int c = 0; c < kCounters; ++c) {
        if (!(claim & Bit(c)) || held_[c]) continue;
        held_[c] = true;
        ++a.counters[c];
    }
    return 0;
}

void TduAccessLock::GiveBack(std::uint32_t mask) {
    Arbitration& a = Shared();
    if ((mask & kDriverMutex) && kept_) {
        kept_ = false;
        locked_ = false;
        a.driver.unlock();
    }
    if ((mask & (kDriverMutex | kRunner)) && runner_) {
        runner_ = false;
        --a.runners;
    }
    for (int c = 0; c < kCounters; ++c) {
        if (!(mask & Bit(c)) || !held_[c]) continue;
        held_[c] = false;
        --a.counters[c];
    }
}

void TduAccessLock::Release(std::uint32_t mask) {
    std::lock_guard<std::recursive_mutex> state(Shared().state);
    GiveBack(mask);
}

TduAccessLock::~TduAccessLock() {
    Arbitration& a = Shared();
    std::lock_guard<std::recursive_mutex> state(a.state);
    GiveBack(~0u);
    if (locked_) a.driver.unlock();
}
