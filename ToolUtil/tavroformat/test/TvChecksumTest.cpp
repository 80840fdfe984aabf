#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvChecksum.h"

namespace {

// The check value taken bit by bit as defined: polynomial 0x8005, the data bits of each byte
// going in from the low bit up, shifted out from the top of the register.
std::uint16_t Bitwise(std::uint16_t reg, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        for (int bit = 0; bit < 8; ++bit) {
            const bool in = ((data[i] >> bit) & 1) != 0;
            const bool out = (reg & 0x8000) != 0;
            reg = static_cast<std::uint16_t>(reg << 1);
            if (in != out) reg ^= 0x8005;
        }
    return reg;
}

std::uint16_t OfText(const std::string& text) {
    return TvChecksum(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// CRC-16/ARC (polynomial 8005, bytes read low bit first, start 0) kept unreflected: the
// catalogue's check value of "123456789", BB3D, with its 16 bits reversed.
TEST(TvChecksum, CatalogueValues) {
    EXPECT_EQ(OfText("123456789"), 0xBCDD);
    EXPECT_EQ(OfText("abc"), 0x1CE9);
    EXPECT_EQ(OfText(""), 0);
    const std::uint8_t one = 0x01;
    EXPECT_EQ(TvChecksum(0, &one, 1), 0x8303);
}

// Every length up to a few whole blocks of the eight-byte loop, from several starting registers:
// the block form, the byte-at-a-time step and a split into two pieces all agree with the
// definition.
TEST(TvChecksum, BlockStepAndPiecesMatchTheBitwiseDefinition) {
    std::vector<std::uint8_t> data(300);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    for (std::uint16_t start : {0x0000, 0x1234, 0xFFFF})
        for (std::size_t n = 0; n <= data.size(); n += n < 40 ? 1 : 37) {
            const std::uint16_t expected = Bitwise(start, data.data(), n);
            EXPECT_EQ(TvChecksum(start, data.data(), n), expected) << "length " << n;
            std::uint16_t reg = start;
            for (std::size_t i = 0; i < n; ++i) reg = TvChecksumUpdate(reg, data[i]);
            EXPECT_EQ(reg, expected) << "length " << n;
            const std::size_t half = n / 3;
            EXPECT_EQ(TvChecksum(TvChecksum(start, data.data(), half), data.data() + half, n - half), expected);
        }
}

}  // namespace
