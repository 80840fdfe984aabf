#pragma once
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkLocationRemapper.h"

// The state the debugger browses while it shows a trace record: the record's location as the
// program counter, and the target's memory as it is now, read through the global context.
// Memory cannot be written through it.
class DbuSimpleTraceRemapper : public DkLocationRemapper {
public:
    DbuSimpleTraceRemapper();
    std::uint16_t Read(const dkit::DcLocation& location, std::uint32_t count, std::uint8_t* buffer,
                       std::uint8_t* status) override;
    std::uint16_t Write(const dkit::DcLocation& location, std::uint32_t count, const std::uint8_t* data,
                        std::uint8_t* status) override;
    std::uint16_t GetLocation(dkit::DcLocation& location) override;
    std::uint16_t SetLocation(const dkit::DcLocation& location) override;
    bool Query() override;

private:
    dkit::DcLocation location_;
    DkContext context_;
};
