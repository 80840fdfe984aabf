#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fields written by the writers' encoders read back to the same values, each leaving the reader
// just after it.
TEST(TvRecordReader, ReadsWhatTheEncodersWrite) {
    Bytes bytes;
    TvPutByte(0xA5, bytes);
    TvPut16(0x1234, bytes);
    TvPut32(0xDEADBEEF, bytes);
    TvPutULeb(0xFFFFFFFFFFFFFFFFull, bytes);
    TvPutSLeb(-65, bytes);
    TvPutNumber(300, 1, bytes);
    TvPutNumber(300, 0, bytes);
    TvPutString8("ab", bytes);
    TvPutString16("cde", bytes);
    TvPutString32("", bytes);
    TvPutStringLeb("fg", bytes);
    TvRecordReader in(bytes);
    EXPECT_EQ(in.Byte(), 0xA5);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.U32(), 0xDEADBEEFu);
    EXPECT_EQ(in.ULeb(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(in.SLeb(), -65);
    EXPECT_EQ(in.Num(true), 300u);
    EXPECT_EQ(in.Num(false), 300u);
    EXPECT_EQ(in.S8("a name"), "ab");
    EXPECT_EQ(in.S16("a name"), "cde");
    EXPECT_EQ(in.S32("a name"), "");
    EXPECT_EQ(in.SLebText("a name"), "fg");
    EXPECT_TRUE(in.AtEnd());
}

// A reader of part of a buffer stops at its end and reports offsets in the whole buffer.
TEST(TvRecordReader, ReadsAWindowOfTheBuffer) {
    const Bytes bytes = {9, 9, 1, 2, 3, 9};
    TvRecordReader in(bytes.data(), 2, 5);
    EXPECT_EQ(in.Remaining(), 3u);
    EXPECT_EQ(in.Bytes(2, "bytes"), (Bytes{1, 2}));
    EXPECT_EQ(in.Position(), 4u);
    try {
        in.U16();
        FAIL() << "read past the window";
    } catch (const TvFormatError& e) {
        EXPECT_STREQ(e.what(), "a record runs past the end of the module");
        EXPECT_EQ(e.Offset(), 4u);
    }
}

// Every length and count from the file is held against what remains before it is used; the
// error names what was read and where the reader stood.
TEST(TvRecordReader, RefusesLengthsBeyondTheBytesThatRemain) {
    struct Case {
        Bytes bytes;
        std::function<void(TvRecordReader&)> read;
        const char* error;
        std::size_t offset;
    };
    const Case cases[] = {
        {{}, [](TvRecordReader& in) { in.Byte(); }, "a record runs past the end of the module", 0},
        {{1, 2, 3}, [](TvRecordReader& in) { in.U32(); }, "a record runs past the end of the module", 0},
        {{0x80, 0x80}, [](TvRecordReader& in) { in.ULeb(); }, "a record runs past the end of the module", 2},
        {{3, 'a', 'b'}, [](TvRecordReader& in) { in.S8("a name"); }, "a name is longer than the bytes that remain", 1},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0}, [](TvRecordReader& in) { in.S32("a key"); },
         "a key is longer than the bytes that remain", 4},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0},
         [](TvRecordReader& in) { in.SLebText("a body"); }, "a body is longer than the bytes that remain", 10},
        {{1, 2}, [](TvRecordReader& in) { in.Skip(3, "a block"); }, "a block is longer than the bytes that remain", 0},
        {{1, 2}, [](TvRecordReader& in) { in.Need(3, "a list"); }, "a list runs past the end of the module", 0},
        {{1, 2, 3, 4}, [](TvRecordReader& in) { in.NeedItems(0x40000001, 4, "frames"); },
         "frames runs past the end of the module", 0},
        {{0x80, 0x80, 0x80, 0x80, 0x10}, [](TvRecordReader& in) { in.Num(true); },
         "an index number does not fit in 32 bits", 0},
    };
    for (const Case& c : cases) {
        TvRecordReader in(c.bytes);
        try {
            c.read(in);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const TvFormatError& e) {
            EXPECT_STREQ(e.what(), c.error);
            EXPECT_EQ(e.Offset(), c.offset) << c.error;
        }
    }
    // Exactly what remains is accepted.
    const Bytes four = {1, 2, 3, 4};
    TvRecordReader in(four);
    in.NeedItems(2, 2, "pairs");
    in.Skip(4, "a block");
    EXPECT_TRUE(in.AtEnd());
}

// The texts name the reader's own scope where it is not a module's.
TEST(TvRecordReader, NamesItsScope) {
    const Bytes bytes = {0x80};
    TvRecordReader in(bytes.data(), 0, bytes.size(), "the payload", "the payload ends inside a field");
    EXPECT_THROW(in.Need(2, "a list"), TvFormatError);
    try {
        in.Need(2, "a list");
    } catch (const TvFormatError& e) {
        EXPECT_STREQ(e.what(), "a list runs past the end of the payload");
    }
    try {
        in.ULeb();
        FAIL();
    } catch (const TvFormatError& e) {
        EXPECT_STREQ(e.what(), "the payload ends inside a field");
    }
}

}  // namespace
