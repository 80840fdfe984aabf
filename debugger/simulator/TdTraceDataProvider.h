#pragma once
#include <cstdint>
#include <functional>

#include "debugger/simulator/TduTraceDataProvider.h"

// The simulator's trace provider: a record is a call or a return by the first opcode byte that
// memory holds now at the record's address, read through the driver.
class TdTraceDataProvider : public TduTraceDataProvider {
public:
    // The byte of target memory at the location; 0 when it cannot be read.
    using ByteReader = std::function<std::uint8_t(const dkit::DcLocation& location)>;

    TdTraceDataProvider(std::uint32_t codeZone, std::size_t capacity, ByteReader read);
    std::uint32_t ClassifyRecord(std::uint32_t index) override;

private:
    ByteReader read_;
};
