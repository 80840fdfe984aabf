/*
 * Checks that TvDescrambler restores all 256 byte values it scrambled, and that the result depends
 * on the header. Both directions are given the byte's position, counted from 0x1000, so each byte
 * must be read back at the position it was scrambled for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "debugger/kernel/tavro/TvDescrambler.h"

namespace {

std::vector<std::uint8_t> Scrambled(const std::uint8_t header[6], const std::vector<std::uint8_t>& plain) {
    // A new object for each call, so two calls with equal headers start alike and their outputs
    // can be compared.
    TvDescrambler scrambler(header);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < plain.size(); ++i) out.push_back(scrambler.Scramble(plain[i], 0x1000u + static_cast<std::uint32_t>(i)));
    return out;
}

TEST(TvDescrambler, WriterAndReaderAgree) {
    const std::uint8_t header[6] = {0xA5, 0x0A, 0x12, 0x34, 0x56, 0x78};
    std::vector<std::uint8_t> plain(256);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> scrambled = Scrambled(header, plain);
    EXPECT_NE(scrambled, plain);

    // Built anew from the same header instead of reusing a scrambler that has already run.
    TvDescrambler reader(header);
    std::vector<std::uint8_t> back;
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        back.push_back(reader.Descramble(scrambled[i], 0x1000u + static_cast<std::uint32_t>(i)));
    }
    EXPECT_EQ(back, plain);

    // Another header gives another stream; the byte at position 5 takes no part in it.
    const std::uint8_t other[6] = {0xA5, 0x0A, 0x12, 0x34, 0x57, 0x78};
    EXPECT_NE(Scrambled(other, plain), scrambled);
    const std::uint8_t sixth[6] = {0xA5, 0x0A, 0x12, 0x34, 0x56, 0x00};
    EXPECT_EQ(Scrambled(sixth, plain), scrambled);
}

}  // namespace
