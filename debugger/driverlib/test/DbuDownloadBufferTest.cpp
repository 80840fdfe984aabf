/*
 * Checks how download data is collected as blocks, sorted, merged and cut into pages, and that two
 * feature switches answer through argument variables. Blocks may arrive in any order; after
 * sorting and merging they are read back by index, or PreparePages lays them out for GetPage. Both
 * getters fill in the location and return null past the last index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/driverlib/DbuDownloadBuffer.h"
#include "common/shellkit/IfArgVarExpander.h"

namespace {

// Values count up from first and wrap at 256, so a byte's value tells where in its block it lay.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

TEST(DbuDownloadBuffer, MergesTouchingBlocksOfOneZoneInAddressOrder) {
    DbuDownloadBuffer buffer;
    const auto a = Bytes(16, 0x10), b = Bytes(16, 0x20), c = Bytes(4, 0x30), d = Bytes(2, 0x40);
    buffer.AddBlock({0, 0, 0x110}, 16, b.data());
    buffer.AddBlock({0, 0, 0x100}, 16, a.data());
    buffer.AddBlock({0, 0, 0x131}, 4, c.data());  // a byte's gap after 0x120..0x12f: stays apart
    buffer.AddBlock({1, 0, 0x120}, 2, d.data());  // another zone never merges
    buffer.SortAndMerge();
    // Zone 0 gives one run from 0x100 to 0x11F and the block at 0x131. The zone 1 block starts at
    // 0x120, right behind that run, and its zone alone keeps it apart. Zone sorts before address,
    // so it comes last although 0x120 is below 0x131.
    ASSERT_EQ(buffer.BlockCount(), 3u);
    DkLocationRecord at;
    std::uint32_t length = 0;
    const std::uint8_t* data = buffer.GetBlock(0, at, length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(at.address, 0x100u);
    ASSERT_EQ(length, 32u);
    EXPECT_EQ(data[15], 0x1F);
    EXPECT_EQ(data[16], 0x20);
    ASSERT_NE(buffer.GetBlock(1, at, length), nullptr);
    EXPECT_EQ(at.address, 0x131u);
    ASSERT_NE(buffer.GetBlock(2, at, length), nullptr);
    EXPECT_EQ(at.zone, 1u);
    EXPECT_EQ(buffer.GetBlock(3, at, length), nullptr);
}

TEST(DbuDownloadBuffer, SortKeepsTheArrivalOrderOfEqualKeys) {
    DbuDownloadBuffer buffer;
    const std::uint8_t first = 1, second = 2;
    buffer.AddBlock({0, 0, 0x50}, 1, &first);
    buffer.AddBlock({0, 0, 0x50}, 1, &second);
    buffer.AddBlock({0, 0, 0x10}, 1, &second);
    buffer.Sort();
    DkLocationRecord at;
    std::uint32_t length = 0;
    // Sort does not merge, so all three blocks can still be read one by one.
    EXPECT_EQ(buffer.GetBlock(0, at, length)[0], 2);
    EXPECT_EQ(buffer.GetBlock(1, at, length)[0], 1);
    EXPECT_EQ(buffer.GetBlock(2, at, length)[0], 2);
}

TEST(DbuDownloadBuffer, PagesHoldTheBlocksAndTheFillByte) {
    DbuDownloadBuffer empty;
    EXPECT_TRUE(empty.PreparePages(256, 0xFF));
    EXPECT_EQ(empty.PageCount(), 0u);
    DkLocationRecord at;
    EXPECT_EQ(empty.GetPage(0, at), nullptr);

    DbuDownloadBuffer buffer;
    const auto bytes = Bytes(4, 0xA0);
    // The four bytes from 0x1FE to 0x201 cross a page border: two land at the end of page 0x100
    // and two at the start of page 0x200.
    buffer.AddBlock({0, 0, 0x1FE}, 4, bytes.data());
    const auto big = Bytes(600, 0);  // spans three pages from 0x400
    buffer.AddBlock({0, 0, 0x480}, 600, big.data());
    buffer.SortAndMerge();
    EXPECT_FALSE(buffer.PreparePages(100, 0xFF));  // not a power of two
    ASSERT_TRUE(buffer.PreparePages(256, 0xFF));
    // Pages start at 0x100, 0x200, 0x400, 0x500 and 0x600; 0x300 holds no data and gets no page.
    ASSERT_EQ(buffer.PageCount(), 5u);
    const std::uint8_t* page = buffer.GetPage(0, at);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(at.address, 0x100u);
    EXPECT_EQ(page[0], 0xFF);
    EXPECT_EQ(page[0xFD], 0xFF);
    EXPECT_EQ(page[0xFE], 0xA0);
    EXPECT_EQ(page[0xFF], 0xA1);
    page = buffer.GetPage(1, at);
    EXPECT_EQ(at.address, 0x200u);
    EXPECT_EQ(page[0], 0xA2);
    EXPECT_EQ(page[1], 0xA3);
    EXPECT_EQ(page[2], 0xFF);
    page = buffer.GetPage(3, at);  // the middle page of the long block: its bytes 128 to 383
    EXPECT_EQ(at.address, 0x500u);
    EXPECT_EQ(page[0], 128);
    EXPECT_EQ(page[255], static_cast<std::uint8_t>(383));
    page = buffer.GetPage(4, at);
    EXPECT_EQ(at.address, 0x600u);
    // The long block ends at 0x480 + 600 - 1 = 0x6D7, so the fill byte starts at offset 0xD8 of
    // the last page.
    EXPECT_EQ(page[0xD7], static_cast<std::uint8_t>(599));
    EXPECT_EQ(page[0xD8], 0xFF);
    EXPECT_EQ(buffer.GetPage(5, at), nullptr);
}

TEST(DbuDownloadBuffer, FeatureVariablesAnswerThroughTheArgumentVariables) {
    std::string live = "$LIVE_READ_SUPPORTED$", reset = "$RESET_WHILE_EXECUTING_SUPPORTED$";
    // The defaults have to be read before the setters below run, because the switches belong to no
    // buffer and keep their new values.
    ASSERT_TRUE(IfArgVarExpander::ExpandWithChain(live));
    EXPECT_EQ(live, "TRUE");
    ASSERT_TRUE(IfArgVarExpander::ExpandWithChain(reset));
    EXPECT_EQ(reset, "FALSE");
    DbuSetLiveReadSupported(false);
    EXPECT_TRUE(DbuSetResetWhileExecutingSupported(true));
    live = "$LIVE_READ_SUPPORTED$";
    reset = "$RESET_WHILE_EXECUTING_SUPPORTED$";
    IfArgVarExpander::ExpandWithChain(live);
    IfArgVarExpander::ExpandWithChain(reset);
    EXPECT_EQ(live, "FALSE");
    EXPECT_EQ(reset, "TRUE");
}

}  // namespace
