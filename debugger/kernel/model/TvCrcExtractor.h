#pragma once
#include <cstdint>
#include <streambuf>

// The filter of the application-file input: keeps the running 16-bit CRC of every byte that
// passes (polynomial 0x8005, register shifted most significant bit first, each byte entering
// with its bit order reversed, initial value 0, no final XOR), so that the object-file reader
// can check the CRC stored per module.
class TvCrcExtractor {
public:
    std::streambuf::int_type operator()(std::streambuf& source);

    std::uint16_t& Crc() { return crc_; }
    static std::uint16_t Update(std::uint16_t crc, std::uint8_t byte);

private:
    std::uint16_t crc_ = 0;
};
