/*
 * Covers the pool that keeps one object per register sequence and the table that numbers those
 * lists and writes their records. A table test interns a list, passes it to ToIndex, and compares
 * the bytes added to the buffer and, where it matters, the returned index. The table remembers
 * what it has numbered even when the buffer is cleared, so indices run on from one buffer to the
 * next.
 */
#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "ToolUtil/debuginfo/OgTavroRegisterListTable.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

struct Registers {
    Registers() {
        names = OgCfiNames::Create();
        for (int i = 0; i < 12; ++i)
            r.push_back(names.AddResource("R" + std::to_string(i), 8));
    }
    // n may not exceed the 12 registers, since the end iterator would pass the end of r.
    std::vector<OgCfiResourceRef> First(std::size_t n) const { return {r.begin(), r.begin() + static_cast<long>(n)}; }
    OgCfiNamesPtr names;
    std::vector<OgCfiResourceRef> r;
};

TEST(OgRegisterPool, InternsBySequence) {
    Registers regs;
    OgRegisterPool pool;
    const OgRegisterListPtr a = pool.Intern({regs.r[0], regs.r[1]});
    const OgRegisterListPtr b = pool.Intern({regs.r[0], regs.r[1]});
    const OgRegisterListPtr reversed = pool.Intern({regs.r[1], regs.r[0]});
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), reversed.Get());
    EXPECT_FALSE(a == reversed);
    EXPECT_FALSE(a.Get()->Flag());
    EXPECT_EQ(a.Get()->Word(), -1);
    // A proper prefix orders first.
    EXPECT_TRUE(pool.Intern({regs.r[0]}) < a);
}

TEST(OgTavroRegisterListTable, RecordsAndIndices) {
    Registers regs;
    OgRegisterPool pool;
    OgTavroRegisterListTable table;
    TvBuffer buffer;
    EXPECT_EQ(table.ToIndex(pool.Intern(regs.First(2)), buffer, 0), 0u);
    // The bytes are the tag, length 3, the flags and one byte per register. Flags 06 combine 04,
    // the code for two registers, with 02, which marks names block 0; for another block that bit
    // is clear and the block number follows, as in 00 03 below.
    EXPECT_EQ(buffer, Bytes({0xD9, 0x03, 0x06, 0x00, 0x01}));
    // A list already written is not written again.
    EXPECT_EQ(table.ToIndex(pool.Intern(regs.First(2)), buffer, 0), 0u);
    EXPECT_EQ(buffer.size(), 5u);
    buffer.clear();
    // Another names block: the index follows the flags.
    EXPECT_EQ(table.ToIndex(pool.Intern(regs.First(1)), buffer, 3), 1u);
    EXPECT_EQ(buffer, Bytes({0xD9, 0x03, 0x00, 0x03, 0x00}));
    buffer.clear();
    EXPECT_EQ(table.ToIndex(pool.Intern(regs.First(8)), buffer, 0), 2u);
    EXPECT_EQ(buffer, Bytes({0xD9, 0x09, 0x12, 0, 1, 2, 3, 4, 5, 6, 7}));
}

// The reader takes a count whenever the count code says "other count", so every such list carries
// its count, in names block 0 (flags 22) as well as in another one (flags 20).
TEST(OgTavroRegisterListTable, OtherCountsAlwaysCarryTheirCount) {
    Registers regs;
    OgRegisterPool pool;
    struct Case { std::size_t count; std::uint32_t names; std::vector<std::uint8_t> head; };
    const Case cases[] = {
        {5, 0, Bytes({0x16, 0x05})},
        {7, 0, Bytes({0x16, 0x07})},
        {9, 0, Bytes({0x16, 0x09})},
        {5, 4, Bytes({0x14, 0x04, 0x05})},
    };
    for (const Case& c : cases) {
        // A fresh table makes each list new, so a record is written in every case.
        OgTavroRegisterListTable table;
        TvBuffer buffer;
        table.ToIndex(pool.Intern(regs.First(c.count)), buffer, c.names);
        ASSERT_GE(buffer.size(), 2 + c.head.size());
        EXPECT_EQ(buffer[0], 0xD9);
        // The length covers the head and the registers: five registers in names block 4 give 3 + 5
        // = 8.
        EXPECT_EQ(buffer[1], c.head.size() + c.count);
        EXPECT_EQ(TvBuffer(buffer.begin() + 2, buffer.begin() + 2 + static_cast<long>(c.head.size())), c.head);
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(buffer[2 + c.head.size() + i], i);
    }
}

}  // namespace
