#include <gtest/gtest.h>

#include <cstdint>

#include "ToolUtil/tavroformat/TvFields.h"

namespace {

TEST(TvFields, WordsInEitherByteOrder) {
    const std::uint8_t bytes[] = {0x12, 0x34, 0xAB, 0xCD, 0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(TvGet16(bytes), 0x1234);
    EXPECT_EQ(TvGet16(bytes, false), 0x3412);
    EXPECT_EQ(TvGet16(bytes + 2), 0xABCD);
    EXPECT_EQ(TvGet32(bytes), 0x1234ABCDu);
    EXPECT_EQ(TvGet32(bytes, false), 0xCDAB3412u);
    EXPECT_EQ(TvGet32(bytes + 4), 0x80000001u);
    EXPECT_EQ(TvGet32(bytes + 4, false), 0x01000080u);
}

TEST(TvFields, LengthsAndCountsAgainstWhatRemains) {
    struct Case {
        std::uint64_t count, itemSize, remaining;
        bool fits;
    };
    const Case cases[] = {
        {0, 1, 0, true},
        {5, 1, 5, true},
        {6, 1, 5, false},
        {3, 4, 12, true},
        {4, 4, 15, false},
        // A count whose product with the item size wraps around 64 bits is still refused.
        {UINT64_MAX / 2 + 1, 2, 100, false},
        {UINT64_MAX, 8, UINT64_MAX, false},
        // Items of no size take no bytes.
        {UINT64_MAX, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TvItemsFit(c.count, c.itemSize, c.remaining), c.fits) << c.count << " x " << c.itemSize;
        if (c.itemSize == 1) EXPECT_EQ(TvLengthFits(c.count, c.remaining), c.fits) << c.count;
    }
    EXPECT_TRUE(TvLengthFits(UINT64_MAX, UINT64_MAX));
    EXPECT_FALSE(TvLengthFits(UINT64_MAX, UINT64_MAX - 1));
}

}  // namespace
