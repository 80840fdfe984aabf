/*
 * Exercises EctBitSet, a set of bit numbers held in 32-bit words, through construction, growth,
 * the set operators, complement and iteration. Three measures are kept apart: WordCount is the
 * storage, BitLength is the highest set bit plus one, and Count is the number of set bits. Set,
 * Reset and the compound operators answer whether the contents changed, and the tests pin that
 * answer as well as the bits. Bits reads a set back through its iterator, so a fault in iteration
 * also shows in the growth and operator tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/compiler_core/src/regset/EctBitSet.h"

namespace {

std::vector<std::uint32_t> Bits(const EctBitSet& set) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t b : set) bits.push_back(b);
    return bits;
}

TEST(EctBitSet, FilledSetKeepsBitsAboveTheCountClear) {
    EctBitSet set(40, true);
    // Forty bits take two words and leave 24 bits of the second unused. If the fill set those too,
    // Count would give 64 and Test(40) would be true.
    EXPECT_EQ(set.WordCount(), 2u);
    EXPECT_EQ(set.BitLength(), 40u);
    EXPECT_EQ(set.Count(), 40u);
    EXPECT_TRUE(set.Test(39));
    EXPECT_FALSE(set.Test(40));
    EXPECT_EQ(EctBitSet(0, true).WordCount(), 0u);
    EXPECT_EQ(EctBitSet(64, true).Count(), 64u);
}

TEST(EctBitSet, GrowsOntoTheHeapAndKeepsItsBits) {
    EctBitSet set(64);
    set.Set(0);
    set.Set(63);
    EXPECT_TRUE(set.Set(100));
    EXPECT_FALSE(set.Set(100));
    // Bit 100 lies in word 100 / 32 = 3, so the set grows from two words to four.
    EXPECT_EQ(set.WordCount(), 4u);
    EXPECT_EQ(Bits(set), (std::vector<std::uint32_t>{0, 63, 100}));
    EctBitSet copy(set);
    EXPECT_EQ(copy, set);
    EctBitSet small(10);
    small = set;  // grows to the larger count
    EXPECT_EQ(small.WordCount(), 4u);
    EXPECT_EQ(Bits(small), Bits(set));
    // Reset beyond the words neither grows nor reports a change.
    EctBitSet two(64);
    EXPECT_FALSE(two.Reset(200));
    EXPECT_EQ(two.WordCount(), 2u);
    EXPECT_TRUE(set.Reset(63));
    EXPECT_FALSE(set.Test(63));
}

TEST(EctBitSet, SetsOfDifferentLengthsCompareAndCombine) {
    EctBitSet one(32);
    one.Set(5);
    EctBitSet three(96);
    three.Set(5);
    // Equality goes by the bits, not the storage: one word equals three when the extra two are
    // zero.
    EXPECT_EQ(one, three);
    three.Set(70);
    EXPECT_NE(one, three);

    // &= with a shorter set clears the extra words, a change only when they held bits.
    EctBitSet wide(96);
    wide.Set(5);
    EXPECT_FALSE(wide &= one);
    wide.Set(80);
    EXPECT_TRUE(wide &= one);
    EXPECT_EQ(Bits(wide), (std::vector<std::uint32_t>{5}));

    EctBitSet a(42);
    a.Set(1);
    a.Set(33);
    EctBitSet b(160);
    b.Set(33);
    b.Set(150);
    EXPECT_EQ(Bits(a | b), (std::vector<std::uint32_t>{1, 33, 150}));
    EXPECT_EQ(Bits(a & b), (std::vector<std::uint32_t>{33}));
    EXPECT_EQ(Bits(a - b), (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(a.IsDisjoint(b));
    EXPECT_TRUE((a - b).IsDisjoint(b));
    // The union brings in bit 150, so the set becomes {1, 33, 150}; a repeat adds nothing and
    // answers false. The subtraction then leaves {1}.
    EXPECT_TRUE(a |= b);
    EXPECT_FALSE(a |= b);
    EXPECT_TRUE(a -= b);
    EXPECT_FALSE(a -= b);
}

TEST(EctBitSet, ComplementAndLengths) {
    EctBitSet other(32);
    other.Set(0);
    EctBitSet set;
    set.AssignComplement(other, 40);  // the missing second word counts as zero
    EXPECT_EQ(set.Count(), 39u);
    EXPECT_FALSE(set.Test(0));
    EXPECT_TRUE(set.Test(39));
    EXPECT_FALSE(set.Test(40));

    EctBitSet bit0(8);
    bit0.Set(0);
    EXPECT_EQ(bit0.BitLength(), 1u);
    EctBitSet bit31(8);
    bit31.Set(31);
    EXPECT_EQ(bit31.BitLength(), 32u);
    EXPECT_EQ(EctBitSet(64).BitLength(), 0u);
    EXPECT_TRUE(EctBitSet(64).IsEmpty());
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.WordCount(), 2u);
}

TEST(EctBitSet, IterationEndsAtTheWordCountAndSeesBitsSetAhead) {
    EctBitSet empty(64);
    // With no bit set, begin() already stands at the end position, two words times 32 = 64.
    EXPECT_EQ(*empty.begin(), 64u);
    EctBitSet set(64);
    set.Set(3);
    set.Set(40);
    auto it = set.begin();
    EXPECT_EQ(*it, 3u);
    ++it;
    EXPECT_EQ(*it, 40u);
    ++it;
    EXPECT_EQ(*it, 64u);
    EXPECT_TRUE(it == set.end());

    // A bit set above the position during the loop is visited; one cleared below is not revisited.
    std::vector<std::uint32_t> seen;
    for (auto i = set.begin(); i != set.end(); ++i) {
        seen.push_back(*i);
        // Bit 20 shares word 0 with bit 3, so the increment has to look at the set's current
        // words, not at a copy taken by begin().
        if (*i == 3) set.Set(20);
        set.Reset(*i);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{3, 20, 40}));
    EXPECT_TRUE(set.IsEmpty());
}

}  // namespace
