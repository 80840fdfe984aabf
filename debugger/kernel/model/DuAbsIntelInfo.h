#pragma once
#include "debugger/kernel/model/DuAbsInfo.h"

// Reads an Intel (extended) hex image: downloads its data records and takes the entry point
// from its start record. Segment and linear addressing may not be mixed in one file.
class DuAbsIntelInfo : public DuAbsInfo {
public:
    std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) override;
};
