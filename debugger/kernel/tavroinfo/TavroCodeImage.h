#pragma once
#include <cstdint>
#include <ostream>

class DuReader;

// Writes the flash loaders' simple code image of a linked Tavro executable read through `input`
// (its first byte, 0x4D or 0xA5, has been read already): the file is read as a load without a
// target, and its code records, joined where they touch, become the image's records. 0
// success; -1 a malformed file or code outside the segments of the image (logged).
std::int16_t DuTavroConvertFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t option);
