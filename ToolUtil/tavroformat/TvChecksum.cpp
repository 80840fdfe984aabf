#include "ToolUtil/tavroformat/TvChecksum.h"

namespace {

// The CRC is computed in its reflected form (each byte enters bit 0 first, which is the
// reflected register's natural order) and the register is reflected at both ends. table[0]
// takes one byte; table[k] a byte followed by k zero bytes, so that eight bytes are taken with
// eight independent look-ups.
struct Tables {
    std::uint16_t table[8][256];
};

constexpr Tables MakeTables() {
    Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned reg = i;
        for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1) ? 0xA001u : 0u);  // 0x8005 reflected
        t.table[0][i] = static_cast<std::uint16_t>(reg);
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            const std::uint16_t previous = t.table[k - 1][i];
            t.table[k][i] = static_cast<std::uint16_t>((previous >> 8) ^ t.table[0][previous & 0xFF]);
        }
    return t;
}

constexpr Tables kTables = MakeTables();

constexpr std::uint16_t Reflect16(std::uint16_t value) {
    std::uint16_t reflected = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (value & (1u << bit)) reflected = static_cast<std::uint16_t>(reflected | (0x8000u >> bit));
    return reflected;
}

}  // namespace

std::uint16_t TvChecksum(std::uint16_t start, const std::uint8_t* data, std::size_t length) {
    const auto& t = kTables.table;
    std::uint32_t r = Reflect16(start);
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const std::uint32_t w = r ^ (data[i] | static_cast<std::uint32_t>(data[i + 1]) << 8);
        r = t[7][w & 0xFF] ^ t[6][w >> 8] ^ t[5][data[i + 2]] ^ t[4][data[i + 3]] ^ t[3][data[i + 4]] ^
            t[2][data[i + 5]] ^ t[1][data[i + 6]] ^ t[0][data[i + 7]];
    }
    for (; i < length; ++i) r = (r >> 8) ^ t[0][(r ^ data[i]) & 0xFF];
    return Reflect16(static_cast<std::uint16_t>(r));
}

