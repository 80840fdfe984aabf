#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgTavroCfi.h"
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "debugger/kernel/tavroinfo/NamesLookup.h"

namespace {

// The look-up answers the names blocks that its call-frame reader has read so far, and nothing
// for an index that no names record defined.
TEST(NamesLookup, AnswersTheNamesReadSoFar) {
    CfiFixture cfi;
    TvBuffer record;
    OgTavroCfiWriter writer;
    const std::uint32_t id = writer.WriteNames(cfi.names, record);
    ASSERT_GE(record.size(), 2u);
    ASSERT_EQ(record[0], 0xD4);
    std::size_t at = 1;
    std::size_t length = 0;
    std::uint8_t byte = 0;
    int shift = 0;
    do {
        byte = record.at(at++);
        length |= std::size_t{byte & 0x7Fu} << shift;
        shift += 7;
    } while (byte & 0x80);
    ASSERT_EQ(at + length, record.size());

    OgTavroCfi reader;
    const NamesLookup lookup(reader);
    EXPECT_FALSE(lookup.Lookup(id).IsSet());
    EXPECT_EQ(reader.ReadRecord(record.data() + at, record.data() + record.size()), nullptr);
    const OgCfiNamesPtr names = lookup.Lookup(id);
    ASSERT_TRUE(names.IsSet());
    EXPECT_EQ(names.ResourceCount(), cfi.names.ResourceCount());
    EXPECT_FALSE(lookup.Lookup(id + 1).IsSet());
}

}  // namespace
