#include <gtest/gtest.h>

#include "debugger/simulator/engine/TduLocationFlagSet.h"

namespace {

DkLocationRecord At(std::uint32_t zone, std::uint64_t address) { return DkLocationRecord{zone, 0, address}; }

TEST(TduLocationFlagSet, PrimesAfterTheRule) {
    const std::uint32_t cases[][2] = {{101, 101}, {202, 211}, {0, 3}, {1, 3}, {4, 5}, {9, 11}, {24, 29}};
    for (const auto& c : cases) EXPECT_EQ(TduNextPrime(c[0]), c[1]) << c[0];
}

TEST(TduLocationFlagSet, BitsPerLocationByZoneAndAddress) {
    TduLocationFlagSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.SetBit(At(2, 0x100), 0);
    set.SetBit(At(2, 0x100), 3);
    set.SetBit(At(4, 0x100), 1);  // the same address in another zone
    std::uint32_t flags = 0;
    ASSERT_TRUE(set.GetFlags(At(2, 0x100), flags));
    EXPECT_EQ(flags, 0x9u);
    ASSERT_TRUE(set.GetFlags(At(4, 0x100), flags));
    EXPECT_EQ(flags, 0x2u);
    EXPECT_FALSE(set.GetFlags(At(2, 0x100 + 101), flags));  // same hash, not there
    EXPECT_TRUE(set.GetFlags(DkLocationRecord{4, 7, 0x100}, flags));  // the filler is no part of the key
    EXPECT_EQ(set.ClearBit(At(2, 0x100), 5), 0xFFFF);
    EXPECT_EQ(set.ClearBit(At(2, 0x100), 0), 0);
    EXPECT_EQ(set.ClearBit(At(2, 0x100), 3), 0);
    EXPECT_FALSE(set.GetFlags(At(2, 0x100), flags));  // the last bit took the entry
    EXPECT_EQ(set.ClearBit(At(2, 0x100), 3), 0xFFFF);
    set.SetBit(At(2, 0x100), 7);  // the deleted slot is used again
    ASSERT_TRUE(set.GetFlags(At(2, 0x100), flags));
    EXPECT_EQ(flags, 0x80u);
}

TEST(TduLocationFlagSet, GrowsAtHalfAndRebuildsAfterManyRemovals) {
    TduLocationFlagSet set;
    EXPECT_EQ(set.TableSize(), 101u);
    // Colliding addresses (multiples of the size) make long probe chains.
    for (std::uint64_t i = 0; i < 49; ++i) set.SetBit(At(2, i * 101), 1);
    EXPECT_EQ(set.TableSize(), 101u);
    set.SetBit(At(2, 0), 2);  // the 50th addition, to a location already there
    EXPECT_EQ(set.TableSize(), 211u);
    std::uint32_t flags = 0;
    for (std::uint64_t i = 0; i < 49; ++i) {
        ASSERT_TRUE(set.GetFlags(At(2, i * 101), flags)) << i;
        EXPECT_EQ(flags, i == 0 ? 0x6u : 0x2u);
    }
    for (std::uint64_t i = 0; i < 49; ++i) EXPECT_EQ(set.ClearBit(At(2, i * 101), 1), 0) << i;
    EXPECT_EQ(set.TableSize(), 211u);
    ASSERT_TRUE(set.GetFlags(At(2, 0), flags));
    EXPECT_EQ(flags, 0x4u);
    for (std::uint64_t i = 1; i < 49; ++i) EXPECT_FALSE(set.GetFlags(At(2, i * 101), flags)) << i;
}

}  // namespace
