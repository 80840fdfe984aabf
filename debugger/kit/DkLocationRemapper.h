#pragma once
#include <cstdint>

#include "debugger/kit/DcLocation.h"

// Memory and a program counter that a client supplies in place of the target's: a trace
// browser shows a recorded state this way. The kernel reads through it once a context was made
// over it (kernel slot 144); it stays its creator's, who keeps it alive while such a context
// exists.
class DkLocationRemapper {
public:
    virtual ~DkLocationRemapper() = default;
    // Statuses are 16-bit, 0 success; the status buffer (may be null) gets a byte per byte.
    virtual std::uint16_t Read(const dkit::DcLocation& location, std::uint32_t count, std::uint8_t* buffer,
                               std::uint8_t* status) = 0;
    virtual std::uint16_t Write(const dkit::DcLocation& location, std::uint32_t count, const std::uint8_t* data,
                                std::uint8_t* status) = 0;
    virtual std::uint16_t GetLocation(dkit::DcLocation& location) = 0;
    virtual std::uint16_t SetLocation(const dkit::DcLocation& location) = 0;
    virtual bool Query() = 0;
};
