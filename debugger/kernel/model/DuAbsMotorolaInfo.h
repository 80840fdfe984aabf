#pragma once
#include "debugger/kernel/model/DuAbsInfo.h"

// Reads a Motorola S-record image: downloads its S1/S2/S3 data records and takes the entry
// point from the S7/S8/S9 end record. Addresses are kept to 24 bits.
class DuAbsMotorolaInfo : public DuAbsInfo {
public:
    std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) override;
};
