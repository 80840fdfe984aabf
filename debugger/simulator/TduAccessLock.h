#pragma once
#include <cstdint>

// Arbitrates a driver entered from two sides at once: the kernel's execution thread runs Go and
// Step while host threads read memory, set breakpoints and take notifications. Each dispatch
// builds a guard on its stack and asks it for what the dispatch needs; a target that cannot serve
// requests during a run is protected this way, one that can (the simulator) never asks.
//
// Masks: 0x1 the driver mutex (needed: refuse without it; claimed: kept until release), 0x2 a
// run is announced (claim only: other guards are refused at once), 0x4, 0x8, 0x10 the classes
// A, B, C, and 0x100 << i the sub-resources S0 to S7.
class TduAccessLock {
public:
    static constexpr std::uint32_t kDriverMutex = 0x1;
    static constexpr std::uint32_t kRunner = 0x2;
    static constexpr std::uint32_t kClassA = 0x4;
    static constexpr std::uint32_t kClassB = 0x8;
    static constexpr std::uint32_t kClassC = 0x10;
    static constexpr std::uint32_t SubResource(int i) { return 0x100u << i; }
    // 10: the driver is busy.
    static constexpr std::uint16_t kBusy = 10;

    TduAccessLock() = default;
    ~TduAccessLock();
    TduAccessLock(const TduAccessLock&) = delete;
    TduAccessLock& operator=(const TduAccessLock&) = delete;

    // 0 when the claims were taken, kBusy when a run is announced, the driver mutex stays taken
    // for the wait time while it is needed, or a needed class is another guard's.
    std::uint16_t Acquire(std::uint32_t need, std::uint32_t claim);
    void Release(std::uint32_t mask);

    // How long a guard waits for the driver mutex; tests shorten it.
    static void SetWaitMilliseconds(int milliseconds);

private:
    // Each claim counted once per guard; index 0 to 2 the classes, 3 to 10 the sub-resources.
    static constexpr int kCounters = 11;
    void GiveBack(std::uint32_t mask);

    bool locked_ = false;   // this guard holds the driver mutex (for now or for good)
    bool kept_ = false;     // it keeps it until release
    bool runner_ = false;
    bool held_[kCounters] = {};
};
