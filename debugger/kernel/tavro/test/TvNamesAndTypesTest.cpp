/*
 * Reads small hand-written parts through TvNamesBuilder and checks what the module table and
 * TvNamesAndTypes answer afterwards. Build consumes the records, finishes the builder and returns
 * the table by value, while the caller keeps the TvNamesAndTypes object, into which several parts
 * can be read in turn. Input that ends inside a record must raise TvFormatError.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvNamesBuilder.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/test/TavroRecordWriter.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// Feeds the records of a names-and-types part to a builder as the loader does: the tag is
// read here, the rest of each record by the builder.
TvModuleTable Build(TvNamesAndTypes& names, const TvBuffer& bytes) {
    std::istringstream input(std::string(bytes.begin(), bytes.end()));
    TvNamesBuilder builder(names, input, TvNamesBuilder::Settings{10, false, ""});
    std::uint8_t out[5];
    for (int tag; (tag = input.get()) != EOF;) {
        switch (tag) {
        case 0xCD: builder.ReadScopedName(); break;
        case 0x4A: builder.ReadType(); break;
        case 0x4F: builder.ReadSizeType(out); break;
        case 0xC1: builder.ReadDefaultPointerTypes(out); break;
        case 0xC6: builder.ReadMemoryInfo(); break;
        case 0xD3: builder.ReadAttributeName(); break;
        // Throws where a damaged part would merely be given up, because an unknown tag here means
        // the test wrote wrong bytes.
        default: throw std::logic_error("unexpected record");
        }
    }
    builder.EndModule();
    builder.Finish();
    return builder.Table();
}

TEST(TvNamesAndTypes, TablesFromRecords) {
    TavroRecordWriter w;
    w.PlainName("S");
    w.PlainName("a");
    w.MemoryAttribute(5, 2, 6, 0, "NEAR");
    w.MemoryKeyword(2, 1, "__root");
    // Uses the same slot (2, 1) as the line before; the lookup below expects "__root", so the
    // first keyword keeps the slot.
    w.MemoryKeyword(2, 1, "__later");
    w.TargetCounts({1, 2, 3, 4, 5});
    w.Struct(100, 0, 1, 2, {{0, "", 1, 6, 0}});
    w.Pointer(101, 100);
    TvNamesAndTypes names(nullptr);
    const TvModuleTable table = Build(names, w.Bytes());
    ASSERT_EQ(table.NameCount(), 2u);
    EXPECT_STREQ(table.Name(0)->identifier, "S");
    // Two names fill indexes 0 and 1, so 2 is one past the end and gives null instead of failing.
    EXPECT_EQ(table.Name(2), nullptr);
    ASSERT_NE(table.Type(100), nullptr);
    EXPECT_NE(table.Type(100)->AsStructType(), nullptr);
    EXPECT_NE(table.Type(101)->AsPointerType(), nullptr);
    // Written types occupy 100 and 101 only. Indexes just outside that range and index 0 give
    // null, while 12 and 6 below are predefined types that need no record.
    EXPECT_EQ(table.Type(102), nullptr);
    EXPECT_EQ(table.Type(99), nullptr);
    EXPECT_EQ(table.Type(0), nullptr);
    EXPECT_NE(table.Type(12)->AsVoidType(), nullptr);
    EXPECT_NE(table.Type(6), nullptr);
    EXPECT_EQ(table.Type(47), nullptr);  // bool has no size in this file
    // The slots reach up to the highest index written: 5 makes six of them, and slot 4 is empty.
    EXPECT_EQ(table.MemoryDescriptionCount(), 6u);
    EXPECT_EQ(table.MemoryDescription(4), nullptr);
    EXPECT_STREQ(table.MemoryDescription(5)->name, "NEAR");
    EXPECT_STREQ(table.AttributeName(2, 1), "__root");
    // The memories keep the order of the TargetCounts bytes, so entry 3 is the fourth byte, 4.
    EXPECT_EQ(table.DefaultPointerMemories()[3], 4);
    const TvModuleTable copy = table;
    // A copied table refers to the same type objects, so types can still be compared by address.
    EXPECT_EQ(copy.Type(100), table.Type(100));

    // The registered types: the structure S.
    int count = 0;
    // The pointer type 101 is not among them, so the loop runs once.
    for (auto it = names.Types(); !it.AtEnd(); ++it, ++count) EXPECT_EQ(*it, table.Type(100));
    EXPECT_EQ(count, 1);
    auto end = names.Types();
    ++end;
    // A default-constructed iterator serves as the end: one stepped past the single type equals
    // it, and a fresh one does not.
    EXPECT_TRUE(end == TvNamesAndTypes::TypeIterator());
    EXPECT_FALSE(names.Types() == TvNamesAndTypes::TypeIterator());
    EXPECT_EQ(TvNamesAndTypes::OwnerOf(table.Name(0)), &names);

    TvModuleTable empty = Build(names, {});
    EXPECT_EQ(empty.Type(100), nullptr);
}

TEST(TvNamesAndTypes, BasicTypes) {
    TvNamesAndTypes names(nullptr);
    EXPECT_EQ(names.BasicType(6)->AsIntegerType()->CType(), 6);
    EXPECT_EQ(names.BasicType(1)->AsIntegerType()->CType(), 1);
    EXPECT_EQ(names.BasicType(13)->AsFloatType(), names.BasicType(13));
    // Must be in place before the calls that fail, since the text is captured by the handler and
    // not carried by the exception check.
    InternalErrors errors;
    EXPECT_THROW(names.BasicType(17), TvAbandoned);
    EXPECT_EQ(errors.Last(), "TvNamesAndTypes::BasicType: Fixed point types not supported");
    EXPECT_THROW(names.BasicType(23), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown predef type");
    // Equal texts from different buffers intern to one pointer, which is what lets interned texts
    // be compared by address.
    EXPECT_EQ(GeInternText(std::string("abc").c_str()), GeInternText("abc"));
}

TEST(TvNamesAndTypes, TruncatedRecordsFailTheRead) {
    TvNamesAndTypes names(nullptr);
    TvBuffer longName = {0xCD, 0, 0, 0, 9, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'x'};
    // The input stops after the 'x', inside the name record, so no partial name may come back.
    EXPECT_THROW(Build(names, longName), TvFormatError);
    TvBuffer shortType = {0x4A, 100, 52, 0, 0};
    EXPECT_THROW(Build(names, shortType), TvFormatError);
}

}  // namespace
