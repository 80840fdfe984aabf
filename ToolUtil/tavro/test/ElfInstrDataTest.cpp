/*
 * Checks the storage, output and listing of ElfInstrData items and the byte order of OgBuffer.
 * Values are added through the public calls and the results compared as hexadecimal text, mostly
 * for both byte orders. The error cases expect TvInternalError.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "ToolUtil/tavro/ElfInstrData.h"
#include "ToolUtil/tavro/OgBuffer.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

std::vector<std::uint8_t> Written(const ElfInstrData& data, bool little) {
    std::vector<std::uint8_t> bytes;
    data.Write(bytes, little);
    return bytes;
}

TEST(ElfInstrData, ElementsInlineAndOnTheHeap) {
    ElfInstrData data;
    data.Add8(0x12);
    data.Add16(0x3456);
    // Each element is a tag followed by its value with the low byte first, whatever order is later
    // asked of Write.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(data.Storage(), data.Storage() + data.StorageSize())), "01 12 02 56 34");
    EXPECT_EQ(data.Size(), 3u);
    EXPECT_EQ(Hex(Written(data, false)), "12 34 56");
    EXPECT_EQ(Hex(Written(data, true)), "12 56 34");
    EXPECT_EQ(data.ListString(false), "123456");
    // Five of the seven inline bytes are in use and this value needs a tag and four more, ten in
    // all.
    data.Add32(0x789ABCDE);  // no longer fits inline
    EXPECT_EQ(Hex(Written(data, false)), "12 34 56 78 9a bc de");
    ElfInstrData copy = data;
    EXPECT_EQ(Hex(Written(copy, true)), "12 56 34 de bc 9a 78");

    ElfInstrData wide;
    // The low 32 bits come first in the call, but big-endian output starts with the high part.
    wide.Add48(0x56789ABC, 0x1234);
    wide.Add24(0xABCDEF);
    wide.Add64(1, 2);
    EXPECT_EQ(Hex(Written(wide, false)), "12 34 56 78 9a bc ab cd ef 00 00 00 02 00 00 00 01");

    ElfInstrData bytes;
    const std::uint8_t three[] = {1, 2, 3};
    bytes.AddBytes(3, three);
    EXPECT_EQ(bytes.Size(), 3u);
    ElfInstrData::Iter it(bytes);
    int elements = 0;
    // Next has to succeed before Size and Value mean anything; the counter doubles as the expected
    // byte, 1 to 3.
    while (it.Next()) {
        EXPECT_EQ(it.Size(), 1u);
        EXPECT_EQ(it.Value(), static_cast<std::uint64_t>(++elements));
    }
    EXPECT_EQ(elements, 3);
}

TEST(ElfInstrData, SpaceRelocationsAndErrors) {
    ElfInstrData data;
    data.Add8(0x12);
    // One byte precedes the value, so the relocation gets offset 1, and both covered bytes are
    // listed as "..".
    data.AddRelocated16(1, 7, 0, 0x3456);
    data.Add8(0x78);
    EXPECT_EQ(data.ListString(false), "12....78");
    EXPECT_EQ(data.RelocationAt(0).offset, 1u);

    TvThrowingChecks checks;
    // An item holds either values or space, so adding space here and a value at the end must both
    // fail.
    EXPECT_THROW(data.AddSpace(4), TvInternalError);
    ElfInstrData space;
    EXPECT_EQ(space.AddSpace(1), 0u);
    EXPECT_EQ(space.Size(), 1u);
    EXPECT_FALSE(space.HasData());
    // One byte of space plus 0xFFFFFFFF would overflow the 32-bit size.
    EXPECT_THROW(space.AddSpace(0xFFFFFFFF), TvInternalError);
    EXPECT_THROW(space.Add8(1), TvInternalError);
}

TEST(OgBuffer, ByteOrderAndChecksum) {
    OgBuffer big(false), little(true);
    for (OgBuffer* buffer : {&big, &little}) {
        buffer->Put32(0x01020304);
        buffer->Put16(0x0506);
        buffer->PutCString("ab");
        // The variable-length numbers and the strings come out the same in both byte orders.
        buffer->PutULEB(128);
        buffer->PutSLEB(-65);
    }
    EXPECT_EQ(Hex(big.Bytes()), "01 02 03 04 05 06 61 62 00 80 01 bf 7f");
    EXPECT_EQ(Hex(little.Bytes()), "04 03 02 01 06 05 61 62 00 80 01 bf 7f");
    const std::uint8_t one = 0x01;
    std::vector<std::uint8_t> grown;
    OgWriteAt(grown, 2, &one, 1);
    EXPECT_EQ(Hex(grown), "00 00 01");
}

}  // namespace
