#include "debugger/kernel/model/TvCrcExtractor.h"

#include <array>

namespace {

constexpr std::uint8_t Reversed(std::uint8_t byte) {
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (byte & (1u << bit)) result = static_cast<std::uint8_t>(result | (0x80u >> bit));
    return result;
}

// T[i]: the register contribution of the high byte i, shifted out most significant bit first.
constexpr std::array<std::uint16_t, 256> MakeHighByteTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t reg = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<std::uint16_t>((reg & 0x8000) ? (reg << 1) ^ 0x8005 : reg << 1);
        table[i] = reg;
    }
    return table;
}

// The same table indexed by the data byte as it comes (the byte enters reversed).
constexpr std::array<std::uint16_t, 256> MakeDataByteTable(const std::array<std::uint16_t, 256>& high) {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) table[i] = high[Reversed(static_cast<std::uint8_t>(i))];
    return table;
}

constexpr std::array<std::uint16_t, 256> kHighByte = MakeHighByteTable();
constexpr std::array<std::uint16_t, 256> kDataByte = MakeDataByteTable(kHighByte);

}  // namespace

std::uint16_t TvCrcExtractor::Update(std::uint16_t crc, std::uint8_t byte) {
    // T is linear, so T[(crc >> 8) ^ r(b)] = T[crc >> 8] ^ T[r(b)].
    return static_cast<std::uint16_t>(((crc << 8) & 0xFFFF) ^ kHighByte[crc >> 8] ^ kDataByte[byte]);
}

std::streambuf::int_type TvCrcExtractor::operator()(std::streambuf& source) {
    const std::streambuf::int_type byte = source.sbumpc();
    if (byte != std::streambuf::traits_type::eof()) crc_ = Update(crc_, static_cast<std::uint8_t>(byte));
    return byte;
}
