#pragma once
#include <cstdint>

// The simulated cycle registers of the "CycleTimers" zone: the cycle counter itself, two timers
// that count from a base the user sets by writing them, and the cycles of the last step.
class TdCycleCounters {
public:
    enum Item : std::uint32_t { kCycleCounter = 0, kTimer1 = 1, kTimer2 = 2, kStep = 3 };
    static constexpr std::uint32_t kItems = 4;

    // The item's value for the target's cycle count `count`: 0, or -1 for no such item.
    std::int32_t Read(std::uint32_t item, std::uint64_t count, std::uint64_t& value);
    // A timer then reads `value`: 0; the counter and the step refuse (0xffff); -1 for no such item.
    std::int32_t Write(std::uint32_t item, std::uint64_t count, std::uint64_t value);
    // After a reset of the target everything counts from 0 again.
    void Reset() { last_ = step_ = base1_ = base2_ = 0; }

private:
    std::uint64_t last_ = 0, step_ = 0, base1_ = 0, base2_ = 0;
};
