#include <gtest/gtest.h>

#include <string>

#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "tests/tavrowriter/TavroRecords.h"

namespace tavrotest {
namespace {

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The same check computed another way: the reflected CRC with the reflected polynomial 0xA001,
// bit by bit, whose register read backwards is the register of the unreflected CRC fed with
// bit-reversed bytes.
std::uint16_t ReflectedThenReversed(const Bytes& data) {
    std::uint16_t crc = 0;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    std::uint16_t reversed = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if ((crc & (1u << bit)) != 0)
            reversed = static_cast<std::uint16_t>(reversed | (0x8000u >> bit));
    }
    return reversed;
}

TEST(TavroCrc16, CheckValues) {
    EXPECT_EQ(TavroCrc16(Text("123456789")), 0xBCDD);
    EXPECT_EQ(TavroCrc16(Text("abc")), 0x1CE9);
    EXPECT_EQ(TavroCrc16(Bytes{}), 0x0000);
}

TEST(TavroCrc16, AgreesWithOtherFormulationsAndChains) {
    Bytes data;
    std::uint32_t seed = 12345;
    for (std::size_t length = 0; length < 300; length += 7) {
        data.clear();
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            data.push_back(static_cast<std::uint8_t>(seed >> 16));
        }
        const std::uint16_t crc = TavroCrc16(data);
        EXPECT_EQ(crc, ReflectedThenReversed(data)) << "length " << length;
        EXPECT_EQ(crc, TvChecksum(0, data.data(), data.size())) << "length " << length;
        // A running check over two pieces equals the check over the whole.
        const std::size_t half = length / 2;
        EXPECT_EQ(crc, TavroCrc16(data.data() + half, length - half, TavroCrc16(data.data(), half)));
    }
}

TEST(TavroSegmentCode, AgreesWithTheWritersTable) {
    EXPECT_EQ(TavroSegmentCode(MemoryType::kCode), 1);
    EXPECT_EQ(TavroSegmentCode(MemoryType::kData), 2);
    for (std::int32_t type = 0; type < 17; ++type)
        EXPECT_EQ(TavroSegmentCode(type), OgSegmentConstants::KindCode(type)) << type;
    EXPECT_EQ(TavroSegmentCode(-1), -1);
    EXPECT_EQ(TavroSegmentCode(17), -1);
}

}  // namespace
}  // namespace tavrotest
