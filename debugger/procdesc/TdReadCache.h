#pragma once
#include <cstdint>
#include <functional>

#include "debugger/kit/DkRecords.h"

// One block of target memory kept for the disassembler, which reads a few bytes at a time: a
// request inside the block is served from it, any other refills it from the request's address.
// Target notifications (a run ended, a reset, memory changed) make it stale.
class TdReadCache {
public:
    static constexpr std::uint32_t kBlock = 128;
    // Reads `count` bytes with one status byte each: the kernel's status.
    using Fill = std::function<std::uint16_t(const DkLocationRecord& at, std::uint32_t count, std::uint8_t* bytes,
                                             std::uint8_t* status)>;

    // `zoneLast` is the last address of the location's zone.
    std::uint16_t Read(const DkLocationRecord& at, std::uint32_t count, std::uint8_t* bytes, std::uint8_t* status,
                       std::uint64_t zoneLast, const Fill& fill);
    void Invalidate() { valid_ = false; }
    bool Valid() const { return valid_; }

private:
    bool valid_ = false;
    DkLocationRecord key_;
    std::uint32_t filled_ = 0;
    std::uint8_t data_[kBlock] = {};
    std::uint8_t status_[kBlock] = {};
};
