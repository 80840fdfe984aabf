/*
 * Feeds range and block texts to ParseFlashRange from tables and checks the fields it fills in.
 * One test covers the range text alone, the other the blocks placed from the range's start
 * address.
 */
#include "debugger/flashloader/FlashLoaderDescription.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ParseFlashRange, ReadsTheSegmentAndHexadecimalBounds) {
    struct Case {
        const char* range;
        bool ok;
        const char* segment;
        std::uint32_t start, end;
    };
    // Bounds are hexadecimal with or without 0x, blanks and tabs separate the words, and text
    // after the second bound is ignored. FFFFFFFF is the largest bound; 100000000 needs a 33rd bit
    // and is refused.
    const Case cases[] = {
        {"CODE 0x1000 0x1FFF", true, "CODE", 0x1000, 0x1FFF},
        {"  XDATA\t8000 ffff trailing", true, "XDATA", 0x8000, 0xFFFF},
        {"CODE 0 FFFFFFFF", true, "CODE", 0, 0xFFFFFFFF},
        {"CODE", false, "", 0, 0},
        {"CODE 0x1000", false, "", 0, 0},
        {"CODE zz 10", false, "", 0, 0},
        {"CODE -1 10", false, "", 0, 0},
        {"CODE 0 100000000", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        FlashLoaderDescription description;
        // Set beforehand so that a refused text has to clear the flag; with the default the check
        // could pass without the parser doing anything.
        description.hasRange = true;
        EXPECT_EQ(ParseFlashRange(description, c.range), c.ok);
        EXPECT_EQ(description.hasRange, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(description.segmentName, c.segment);
        EXPECT_EQ(description.rangeStart, c.start);
        EXPECT_EQ(description.rangeEnd, c.end);
    }
    FlashLoaderDescription none;
    none.hasRange = true;
    // An empty text is accepted and means no range, unlike a malformed one, which returns false.
    EXPECT_TRUE(ParseFlashRange(none, ""));
    EXPECT_FALSE(none.hasRange);
}

TEST(ParseFlashRange, LaysBlocksEndToEndFromTheRangeStart) {
    struct Case {
        const char* name;
        const char* range;
        std::vector<std::string> blocks;
        std::optional<std::vector<FlashBlock>> want;  // none: refused
    };
    // Counts are decimal, sizes hexadecimal, so "1 400" is one block of 0x400 bytes. From
    // FFFFFF00, two blocks of 0x80 end exactly at the top of the 32-bit space and a third would
    // pass it. A size of 0 is refused even though the total would fit, as the count could
    // otherwise ask for four billion empty blocks.
    const Case cases[] = {
        {"across texts", "CODE 1000 1FFF", {"2 0x100", "1 400"}, {{{0x1000, 0x100}, {0x1100, 0x100}, {0x1200, 0x400}}}},
        {"a count of 0 adds nothing", "CODE 1000 1FFF", {"0 100", "1 80"}, {{{0x1000, 0x80}}}},
        {"up to the top of memory", "CODE FFFFFF00 FFFFFFFF", {"2 80"}, {{{0xFFFFFF00, 0x80}, {0xFFFFFF80, 0x80}}}},
        {"no range starts at 0", "", {"1 100"}, {{{0, 0x100}}}},
        {"past the top of memory", "CODE FFFFFF00 FFFFFFFF", {"3 80"}, std::nullopt},
        {"a corrupt count", "CODE 0 FFFF", {"4000000000 2"}, std::nullopt},
        {"size 0", "CODE 0 FFFF", {"4000000000 0"}, std::nullopt},
        {"no size", "CODE 0 FFFF", {"1 100", "2"}, std::nullopt},
        {"count not decimal", "CODE 0 FFFF", {"x2 100"}, std::nullopt},
        {"negative count", "CODE 0 FFFF", {"-1 100"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashLoaderDescription description;
        ASSERT_EQ(ParseFlashRange(description, c.range, &c.blocks), c.want.has_value());
        if (!c.want) {
            // A refusal leaves nothing half done: in the "no size" case the first text is valid,
            // yet its block must not remain.
            EXPECT_FALSE(description.hasRange);
            EXPECT_TRUE(description.blocks.empty());
            continue;
        }
        ASSERT_EQ(description.blocks.size(), c.want->size());
        for (std::size_t i = 0; i < c.want->size(); ++i) {
            EXPECT_EQ(description.blocks[i].start, (*c.want)[i].start) << i;
            EXPECT_EQ(description.blocks[i].size, (*c.want)[i].size) << i;
        }
    }
}

}  // namespace
