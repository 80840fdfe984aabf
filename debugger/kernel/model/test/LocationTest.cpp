/*
 * Checks location arithmetic, zone lookups and memory access against three zones registered on a
 * fake target. The zones differ in unit size, byte order and address range, so the same address
 * gives different results depending on its zone. The fixture adds them before each test; the
 * memory test also needs InitContexts before its accesses and FreeContexts after them.
 */
#include <gtest/gtest.h>

#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

struct DcLocations : ::testing::Test {
    void SetUp() override {
        target.AddZone({1, "CODE", 0, 0xFFFF, 8, true});
        // The one zone with 16-bit units and the one that is not big-endian; its range ends where
        // HIGH begins.
        target.AddZone({2, "WIDE", 0, 0x7FFF, 16, false});
        target.AddZone({3, "HIGH", 0x8000, 0xFFFF, 8, true});
    }
    FakeTarget target;
};

TEST_F(DcLocations, ArithmeticFollowsTheZonesUnits) {
    EXPECT_EQ(DcLocation(2, 0x10).Advance(3).address, 0x11u);  // 16-bit units: 3 bytes are 1 unit
    EXPECT_EQ(DcLocation(1, 0x10).Advance(3).address, 0x13u);
    // Four 16-bit units lie between the two addresses: BytesFrom gives 4 * 2 = 8 bytes, Difference
    // the 4 units.
    EXPECT_EQ(DcLocation(2, 0x14).BytesFrom(DcLocation(2, 0x10)), 8u);
    EXPECT_EQ(DcLocation(2, 0x14).Difference(DcLocation(2, 0x10)), 4u);
    // CODE 0x20 cannot be expressed in HIGH (0x8000 up): no distance.
    EXPECT_EQ(DcLocation(1, 0x20).BytesFrom(DcLocation(3, 0x8000)), 0u);
    EXPECT_EQ(DcLocation(1, 0x8010).BytesFrom(DcLocation(3, 0x8000)), 0x10u);
    EXPECT_EQ(DcLocation(1, 0x10).Plus(2).address, 0x12u);
    EXPECT_EQ(DcLocation(1, 0x10).Minus(2).address, 0x0Eu);
}

TEST_F(DcLocations, ComparisonsAndTextGoToTheProcessor) {
    EXPECT_TRUE(DcLocation(1, 5) == DcLocation(1, 5));
    EXPECT_TRUE(DcLocation(1, 5) != DcLocation(2, 5));
    EXPECT_TRUE(DcLocation(1, 5) < DcLocation(1, 6));
    EXPECT_TRUE(DcLocation(1, 6) > DcLocation(1, 5));
    EXPECT_TRUE(DcLocation(3, 0x8000).IsValid());
    EXPECT_FALSE(DcLocation(3, 0x10).IsValid());
    DcLocation converted(1, 0x20);
    // 0x20 lies below HIGH's first address, 0x8000, so the conversion fails and must leave the
    // location as it was; WIDE starts at 0 and accepts it.
    EXPECT_FALSE(converted.ConvertToZone(3));
    EXPECT_EQ(converted.zone, 1u);
    EXPECT_TRUE(converted.ConvertToZone(2));
    EXPECT_EQ(converted.zone, 2u);
    EXPECT_EQ(DcLocation(1, 0xAB).ToString(), "CODE:0xAB");
}

TEST_F(DcLocations, ZonesByNameAndHandle) {
    EXPECT_TRUE(ZoneExists("WIDE"));
    EXPECT_FALSE(ZoneExists("NOPE"));
    EXPECT_EQ(ZoneHandleByName("HIGH"), 3u);
    EXPECT_EQ(ZoneName(2), "WIDE");
    EXPECT_EQ(ZoneFirstAddress(3), 0x8000u);
    EXPECT_EQ(ZoneLastAddress(2), 0x7FFFu);
    EXPECT_EQ(ZoneUnitBits(2), 16u);
    EXPECT_EQ(ZoneUnitBytes(2), 2u);
    EXPECT_TRUE(ZoneIsBigEndian(1));
    EXPECT_FALSE(ZoneIsBigEndian(2));
    EXPECT_TRUE(ZoneIsMemory(1));

    // Zone 7 is not registered, so a failed lookup that still wrote its result would show.
    DcLocation location(7, 7);
    EXPECT_FALSE(DeFindMemoryZone("NOPE", 0x10, location));
    EXPECT_EQ(location.zone, 7u);
    EXPECT_TRUE(DeFindMemoryZone("CODE", 0x10, location));
    EXPECT_EQ(location.zone, 1u);
    EXPECT_FALSE(DeFindMemoryZone("HIGH", 0x10, location));  // found but not valid
}

TEST(DuUnitBytes, Table) {
    // Sizes round up to 1, 2, 4 or 8 bytes, not to the next whole byte: 17 bits need 4 and 33 need
    // 8. Both 0 and 65 bits give 0.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {12, 2}, {16, 2},
                                                             {17, 4}, {32, 4}, {33, 8}, {40, 8}, {64, 8}, {65, 0}};
    for (const auto& [bits, bytes] : cases) EXPECT_EQ(UnitBytes(bits), bytes) << bits;
}

TEST_F(DcLocations, GlobalMemoryAccessReadsTheTargetInZoneByteOrder) {
    InitContexts();
    target.Poke(DcLocation(1, 0x40), {0x12, 0x34, 0x56, 0x78});
    std::uint16_t half = 0;
    EXPECT_EQ(ReadMemory16(DcLocation(1, 0x40), 1, &half, 16, nullptr), 0);
    EXPECT_EQ(half, 0x1234);
    std::uint32_t word = 0xCAFEF00D;
    EXPECT_EQ(WriteMemory32(DcLocation(1, 0x80), 1, &word, 32, nullptr), 0);
    EXPECT_EQ(target.Peek(DcLocation(1, 0x80), 4), (std::vector<std::uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
    // The write counts once for all four bytes; the Poke and the read before it leave both
    // counters alone.
    EXPECT_EQ(target.beforeWrites, 1);
    EXPECT_EQ(target.memoryChanges, 1);
    FreeContexts();
}

}  // namespace
