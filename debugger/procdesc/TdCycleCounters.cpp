/*
 * Derives two settable timers and a step length from the caller's cycle count by keeping
 * differences in wrapping unsigned arithmetic.
 */
#include "debugger/procdesc/TdCycleCounters.h"

std::int32_t TdCycleCounters::Read(std::uint32_t item, std::uint64_t count, std::uint64_t& value) {
    switch (item) {
    case kCycleCounter: value = count; return 0;
    case kTimer1: value = count - base1_; return 0;
    case kTimer2: value = count - base2_; return 0;
    case kStep:
        // The step moves only when the count does: reads at 100, 130 and 130 give 30 both last
        // times.
        if (count != last_) {
            step_ = count - last_;
            last_ = count;
        }
        value = step_;
        return 0;
    default: return -1;
    }
}

std::int32_t TdCycleCounters::Write(std::uint32_t item, std::uint64_t count, std::uint64_t value) {
    switch (item) {
    case kTimer1: base1_ = count - value; return 0;
    case kTimer2: base2_ = count - value; return 0;
    case kCycleCounter:
    case kStep: return 0xffff;
    default: return -1;
    }
}
