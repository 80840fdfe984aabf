/*
 * Writes register tuples as records, reads them back through the tuple reader and compares the
 * printed names, then feeds the reader damaged record bodies and compares the error texts. The
 * reader gets a body without tag and length, and resolves resource numbers through a names
 * provider.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgTavroRegisterListTable.h"
#include "ToolUtil/debuginfo/TvResourceTupleTavroReader.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

// Knows names block 0 with R0 to R7 and answers null for other numbers, which the reader reports
// as a missing block.
class OneBlock : public TvCfiNamesProvider {
public:
    OneBlock() {
        names = OgCfiNames::Create();
        for (int i = 0; i < 8; ++i)
            names.AddResource("R" + std::to_string(i), 8);
    }
    OgCfiNamesPtr NamesBlock(std::uint32_t index) const override { return index == 0 ? names : OgCfiNamesPtr(); }
    OgCfiNamesPtr names;
};

std::string Printed(const OgRegisterListPtr& tuple) {
    std::ostringstream out;
    TvResourceTupleTavroReader::Print(tuple, out);
    return out.str();
}

TEST(TvResourceTupleTavroReader, WrittenTuplesReadBack) {
    OneBlock block;
    OgRegisterPool pool;
    OgTavroRegisterListTable writer;
    TvBuffer buffer;
    const std::vector<std::vector<int>> lists = {{0, 1}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, {6}};
    for (const auto& list : lists) {
        std::vector<OgCfiResourceRef> registers;
        for (int r : list)
            registers.push_back(block.names.Resource(static_cast<std::uint32_t>(r)));
        writer.ToIndex(pool.Intern(registers), buffer, 0);
    }
    // The body is three bytes long; its first byte, 0x06, already carries the count of two and
    // leaves names block 0 implied, so only the registers 0 and 1 follow.
    EXPECT_EQ(Hex(TvBuffer(buffer.begin(), buffer.begin() + 5)), "d9 03 06 00 01");
    TvResourceTupleTavroReader reader(block);
    std::size_t at = 0;
    // Steps from record to record: the tag, one length byte, then the body. The first record has
    // length 3, so the next starts at 5; the tag check stops the test if a length is wrong.
    while (at < buffer.size()) {
        ASSERT_EQ(buffer[at], 0xD9);
        const std::size_t length = buffer[at + 1];
        reader.Read(buffer.data() + at + 2, buffer.data() + at + 2 + length);
        at += 2 + length;
    }
    ASSERT_EQ(reader.Count(), 4u);
    EXPECT_EQ(Printed(reader.Lookup(0)), "R0:R1");
    EXPECT_EQ(Printed(reader.Lookup(1)), "R0:R1:R2:R3:R4");
    EXPECT_EQ(reader.Lookup(2).Count(), 8u);
    EXPECT_EQ(Printed(reader.Lookup(3)), "R6");

    // Interning: the same sequence is the same tuple, whatever old value the second one has.
    const TvBuffer withOld = Bytes({0x05, 0x07, 0x00, 0x00, 0x01});
    // Here the old value 7 and names block 0 are fields of their own before the registers.
    const std::uint32_t first = reader.Read(withOld.data(), withOld.data() + withOld.size());
    EXPECT_EQ(reader.Lookup(first).Get(), reader.Lookup(0).Get());
    std::ostringstream dump;
    reader.Dump(withOld.data(), withOld.data() + withOld.size(), dump);
    EXPECT_EQ(dump.str(), "Old = 7, Names = 0, {R0, R1}");
}

TEST(TvResourceTupleTavroReader, RefusesBrokenBodies) {
    OneBlock block;
    TvResourceTupleTavroReader reader(block);
    TvThrowingChecks checks;
    struct Case { TvBuffer body; const char* message; };
    // The count 127 is refused before any register is read. The last body has enough bytes for its
    // two registers, but 0x81 announces a further byte that never comes.
    const Case cases[] = {
        {Bytes({0x1A}), "Unknown flag in Read operation."},
        {Bytes({0x16, 0x7F}), "Resource tuple record: count larger than its record: 127"},
        {Bytes({0x02, 0x09}), "Resource tuple record: unknown resource 9"},
        {Bytes({0x00, 0x03, 0x01}), "Resource tuple record: no names block 3"},
        {Bytes({0x06, 0x00}), "Resource tuple record: count larger than its record: 2"},
        {Bytes({0x06, 0x00, 0x81}), "Resource tuple record ends inside a field"},
    };
    for (const Case& c : cases) {
        try {
            reader.Read(c.body.data(), c.body.data() + c.body.size());
            // Reached only when the reader accepted the body; the loop goes on with the next case.
            ADD_FAILURE() << Hex(c.body);
        } catch (const TvInternalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // None of the refused bodies may have left a tuple behind.
    EXPECT_THROW(reader.Lookup(0), TvInternalError);
}

}  // namespace
