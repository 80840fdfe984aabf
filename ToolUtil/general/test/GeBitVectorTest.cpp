/*
 * Checks a growing bit vector of 32-bit words: single bits, filling, resizing, combining and
 * iterating. Many checks build a vector with Of and read it back with Bits, so they also depend on
 * Set and the iterator; word counts and raw words are read directly where size or masking matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ToolUtil/general/GeBitVector.h"

namespace {

std::vector<std::uint32_t> Bits(const GeBitVector& v) {
    std::vector<std::uint32_t> bits;
    for (GeBitVector::Iterator it = v.Begin(); !it.AtEnd(); ++it) bits.push_back(*it);
    return bits;
}

GeBitVector Of(std::initializer_list<std::uint32_t> bits) {
    GeBitVector v;
    for (std::uint32_t bit : bits) v.Set(bit);
    return v;
}

TEST(GeBitVector, TestSetClearAndGrowth) {
    GeBitVector v;
    EXPECT_FALSE(v.Test(1000));
    EXPECT_EQ(v.WordCount(), 0u);  // testing does not grow
    EXPECT_TRUE(v.Set(1000));
    // Bit 1000 lies in word 1000 / 32 = 31, so 32 words are needed.
    EXPECT_EQ(v.WordCount(), 1000u / 32 + 1);
    // Set and Clear return whether the bit changed, so repeating either gives false, as does
    // clearing a bit beyond the vector.
    EXPECT_FALSE(v.Set(1000));
    EXPECT_TRUE(v.Test(1000));
    EXPECT_FALSE(v.Clear(5000));
    EXPECT_TRUE(v.Clear(1000));
    EXPECT_FALSE(v.Clear(1000));
    EXPECT_EQ(Bits(v), std::vector<std::uint32_t>{});
}

TEST(GeBitVector, SetAllAndComplementMaskTheLastWord) {
    GeBitVector v;
    // 33 bits fill word 0 and leave one bit in word 1. With 64 the last word is exactly full, and
    // a mask built from 64 % 32 = 0 bits must not empty it.
    v.SetAll(33);
    ASSERT_EQ(v.WordCount(), 2u);
    EXPECT_EQ(v.Words()[0], 0xFFFFFFFFu);
    EXPECT_EQ(v.Words()[1], 1u);
    v.SetAll(64);
    EXPECT_EQ(v.Words()[1], 0xFFFFFFFFu);
    v.SetAll(0);
    EXPECT_EQ(v.WordCount(), 0u);

    GeBitVector c;
    // Bits 32 to 39 have no word in the source and count as clear there, so they are set in the
    // result. Bits 40 to 63 must be masked off, or Bits would list them.
    c.AssignComplement(Of({0, 2}), 40);  // the other has one word, the result two
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 40; ++i) {
        if (i != 0 && i != 2) expected.push_back(i);
    }
    EXPECT_EQ(Bits(c), expected);
}

TEST(GeBitVector, AllocateKeepsContentsForTheSameCount) {
    GeBitVector v = Of({3, 40});
    // Bit 40 is in word 1, so the vector already has the two words asked for.
    v.Allocate(2);
    EXPECT_EQ(Bits(v), (std::vector<std::uint32_t>{3, 40}));
    v.Grow(4);
    EXPECT_EQ(Bits(v), (std::vector<std::uint32_t>{3, 40}));
    v.ClearAll(10);
    EXPECT_EQ(v.WordCount(), 1u);
    EXPECT_EQ(Bits(v), std::vector<std::uint32_t>{});
}

TEST(GeBitVector, CombiningReportsChanges) {
    GeBitVector a = Of({1, 70});
    EXPECT_TRUE(a.Union(Of({1, 100})));
    EXPECT_FALSE(a.Union(Of({100})));
    EXPECT_EQ(Bits(a), (std::vector<std::uint32_t>{1, 70, 100}));

    // A shorter vector clears the extra words; that is a change only when they held bits.
    GeBitVector b = Of({1, 70});
    EXPECT_TRUE(b.Intersect(Of({1})));
    EXPECT_EQ(Bits(b), std::vector<std::uint32_t>{1});
    GeBitVector c = Of({1});
    c.Grow(4);
    EXPECT_FALSE(c.Intersect(Of({1, 5})));

    GeBitVector d = Of({1, 2, 70});
    // Bit 200 lies beyond the three words of d and is ignored; losing bit 2 is the change.
    EXPECT_TRUE(d.Subtract(Of({2, 200})));
    EXPECT_FALSE(d.Subtract(Of({3})));
    EXPECT_EQ(Bits(d), (std::vector<std::uint32_t>{1, 70}));
}

TEST(GeBitVector, IteratesLikeASet) {
    EXPECT_TRUE(Bits(GeBitVector()).empty());
    EXPECT_EQ(Bits(Of({31, 32})), (std::vector<std::uint32_t>{31, 32}));
    // Against std::set on a spread of bits, across word boundaries and empty words.
    std::set<std::uint32_t> oracle;
    GeBitVector v;
    // The step is at least 1, so the loop ends. From 0 it jumps to 150, leaving words 1 to 3
    // empty, and then moves by 150 % 7 + 1 = 4 to 154.
    for (std::uint32_t i = 0; i < 2000; i += (i % 7) + (i % 97 == 0 ? 150 : 1)) {
        oracle.insert(i);
        v.Set(i);
    }
    EXPECT_EQ(Bits(v), std::vector<std::uint32_t>(oracle.begin(), oracle.end()));
    GeBitVector copy = v;
    copy.Set(5000);
    EXPECT_FALSE(v.Test(5000));
    EXPECT_EQ(Bits(copy).size(), oracle.size() + 1);
}

}  // namespace
