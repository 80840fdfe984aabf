#include <gtest/gtest.h>

#include <vector>

#include "debugger/simulator/engine/TduMemoryBlock.h"

namespace {

std::vector<std::uint8_t> Read(TduMemoryBlock& block, std::uint64_t address, std::uint32_t count, bool keep = false) {
    std::vector<std::uint8_t> bytes(count, 0xAA);
    EXPECT_EQ(block.Read(address, count, bytes.data(), keep), 0);
    return bytes;
}

TEST(TduMemoryBlock, FreshBlocksReadTheirFillAndWrapAtTheMask) {
    TduMemoryBlock code(0xFFFF, 0x10000, 0xFF, false);
    TduMemoryBlock xram(0xFFFF, 0x10000, 0x00, false);
    EXPECT_EQ(Read(code, 0x1234, 3), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Read(xram, 0xFFFE, 2), (std::vector<std::uint8_t>{0, 0}));
    const std::uint8_t ends[] = {0x11, 0x22};
    code.Write(0xFFFF, 2, ends);  // the second byte wraps to address 0
    EXPECT_EQ(Read(code, 0xFFFF, 2), (std::vector<std::uint8_t>{0x11, 0x22}));
    EXPECT_EQ(Read(code, 0, 1)[0], 0x22);
    EXPECT_EQ(Read(code, 0x1FFFF, 1)[0], 0x11);  // the address is masked
    EXPECT_EQ(code.PageCount(), 1u);
    EXPECT_EQ(code.FirstPage()[0xFFFF], 0x11);  // the core's direct view is the same bytes
}

TEST(TduMemoryBlock, AFlatBlockReadsZeroBeyondItsEndAndDropsWritesThere) {
    TduMemoryBlock pages(0xFFFF, 0x1000, 0x00, true);
    const std::uint8_t bytes[] = {1, 2, 3};
    pages.Write(0x0FFF, 3, bytes);
    EXPECT_EQ(Read(pages, 0x0FFE, 4), (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(Read(pages, 0x10000, 1)[0], 0);  // masks to 0
    pages.Write(0x10000, 1, bytes);
    EXPECT_EQ(Read(pages, 0, 1)[0], 1);
    EXPECT_EQ(pages.PageCount(), 1u);
}

TEST(TduMemoryBlock, PagesAreMadeByWritesOnly) {
    TduMemoryBlock block(0xFFFFF, 0x1000, 0xEE, false);
    EXPECT_EQ(Read(block, 0x5FFE, 4), (std::vector<std::uint8_t>{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(block.PageCount(), 1u);  // reading an unwritten page creates nothing
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    block.Write(0x5FFE, 4, bytes);  // across two pages
    EXPECT_EQ(block.PageCount(), 3u);
    EXPECT_EQ(Read(block, 0x5FFD, 6), (std::vector<std::uint8_t>{0xEE, 1, 2, 3, 4, 0xEE}));
    EXPECT_EQ(block.GetPage(0x6000)[0], 3);
    // A read kept out of the cache, then a write elsewhere: both read right afterwards.
    Read(block, 0x5000, 1, true);
    block.Write(0x9000, 1, bytes);
    EXPECT_EQ(Read(block, 0x9000, 1)[0], 1);
    EXPECT_EQ(Read(block, 0x5FFF, 1)[0], 2);
    // A read that passes the top of the mask goes on at address 0.
    block.Write(0, 1, bytes + 3);
    EXPECT_EQ(Read(block, 0xFFFFF, 2), (std::vector<std::uint8_t>{0xEE, 4}));
}

TEST(TduMemoryBlock, RefusesAPageSizeThatIsNoPowerOfTwo) {
    EXPECT_THROW(TduMemoryBlock(0xFFFF, 0x1800, 0, false), std::invalid_argument);
    EXPECT_THROW(TduMemoryBlock(0xFFFF, 1, 0, false), std::invalid_argument);
}

}  // namespace
