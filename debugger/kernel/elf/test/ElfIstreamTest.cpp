/*
 * Feeds ElfIstream and ElfBlockReader short byte strings held in memory and checks values, cursor
 * positions and the kind of error raised. Malformed data has to surface as ElfRead::FormatError,
 * while an unsupported address size or a failed stream surfaces as DuInternalErrorException, whose
 * text InternalError() captures. The stream tests run in a fixture that silences the internal
 * error handler; the tests of the error text and the block reader do without it.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/elf/ElfIstream.h"
#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

// The old handler is kept and put back, so later tests in the same process find the one they had.
struct ElfIstreamInput : ::testing::Test {
    void SetUp() override { previous = GeSetInternalErrorHandler([](const char*) {}); }
    void TearDown() override { GeSetInternalErrorHandler(previous); }
    GeInternalErrorHandler previous = nullptr;
};

// An empty result means nothing was thrown, so a missing error fails the comparison; exceptions of
// other types pass through to the test.
std::string InternalError(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const DuInternalErrorException& error) {
        return error.what();
    }
    return "";
}

TEST_F(ElfIstreamInput, Leb128Numbers) {
    struct Case {
        std::string bytes;
        bool isSigned;
        std::uint64_t value;
    };
    // First row: 0x65 + (0x0E << 7) + (0x26 << 14) = 101 + 1792 + 622592 = 624485. Second row: the
    // groups add up to 1973696, and bit 6 of 0x78 is set, so 2^21 is taken off, giving -123456. In
    // the last row the eleventh byte sits at shift 70 and adds nothing.
    const Case cases[] = {
        {Bytes({0xE5, 0x8E, 0x26}), false, 624485},
        {Bytes({0xC0, 0xBB, 0x78}), true, static_cast<std::uint64_t>(-123456)},
        {Bytes({0x7F}), true, ~0ull},
        // Ten bytes: the shift reaches 70, no sign extension; group bits above 63 are dropped.
        {Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}), true, 0x8000000000000000ull},
        // Five bytes with bit 6 of the last set: extended from bit 35, bits 0-34 as read.
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x40}), true, 0xFFFFFFFC0FFFFFFFull},
        {Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), false, 0},
    };
    for (const Case& c : cases) {
        std::istringstream file(c.bytes);
        ElfIstream in(file, "prog.elf");
        const std::uint64_t value = c.isSigned ? static_cast<std::uint64_t>(in.ReadSleb128()) : in.ReadUleb128();
        EXPECT_EQ(value, c.value) << std::hex << c.value;
        EXPECT_EQ(in.Tell(), c.bytes.size());
    }
}

TEST_F(ElfIstreamInput, Uleb32RefusesValuesAbove32Bits) {
    // 0x10 << 28 is 2^32, the first value that does not fit; the reported offset 5 lies just
    // behind the last byte read.
    std::istringstream file(Bytes({0x80, 0x80, 0x80, 0x80, 0x10}));
    ElfIstream in(file, "prog.elf");
    try {
        in.ReadUleb32();
        FAIL();
    } catch (const ElfRead::FormatError& error) {
        EXPECT_STREQ(error.what(), "In prog.elf around offset 0x5: ULEB field too big to fit in 32 bits");
    }
}

TEST_F(ElfIstreamInput, FixedWidthValuesInBothByteOrders) {
    const std::string bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    std::istringstream big(bytes), little(bytes);
    ElfIstream b(big, "x"), l(little, "x");
    l.SetLittleEndian(true);
    EXPECT_EQ(b.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(l.ReadU64(), 0x0807060504030201ull);

    std::istringstream words(bytes);
    ElfIstream w(words, "x");
    w.SetLittleEndian(true);
    EXPECT_EQ(w.ReadU16(), 0x0201);
    EXPECT_EQ(w.ReadU32(), 0x06050403u);
    w.SetAddressSize(2);
    EXPECT_EQ(w.GetAddress(), 0x0807u);
}

TEST_F(ElfIstreamInput, InitialLengthsSwitchTheFormat) {
    // Four bytes of 0xFF, the eight-byte length 1, then a plain four-byte 16. The second read has
    // to clear the flag, or a 32-bit unit after a 64-bit one would be misread.
    std::istringstream file(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}));
    ElfIstream in(file, "x");
    in.SetLittleEndian(true);
    EXPECT_EQ(in.ReadInitialLength(), 1u);
    EXPECT_TRUE(in.Is64BitFormat());
    EXPECT_EQ(in.ReadInitialLength(), 16u);
    EXPECT_FALSE(in.Is64BitFormat());
}

TEST_F(ElfIstreamInput, AddressSizesAndStreamStateAreInternalErrors) {
    std::istringstream file(Bytes({1, 2, 3, 4}));
    ElfIstream in(file, "x");
    in.SetAddressSize(3);
    EXPECT_EQ(InternalError([&] { in.GetAddress(); }), "GetAddress(): Unsupported address size");
    in.SetAddressSize(4);
    // Starts at the first byte: the refused address size consumed nothing.
    EXPECT_EQ(in.GetAddress(), 0x01020304u);
    // A text without its terminator ends at the end of the file; the stream is then failed and
    // the next repositioning reports it.
    std::istringstream text("abc");
    ElfIstream t(text, "x");
    EXPECT_EQ(t.ReadCString(), "abc");
    EXPECT_EQ(InternalError([&] { t.Seek(0); }), "ElfRead: Stream in bad state");
    std::istringstream cut(Bytes({0x80, 0x80}));
    ElfIstream c(cut, "x");
    c.ReadUleb128();
    EXPECT_EQ(InternalError([&] { c.Seek(0); }), "ElfRead: Stream in bad state");
}

TEST_F(ElfIstreamInput, BlocksNeverOutgrowTheFile) {
    std::istringstream file(Bytes({'a', 'b', 'c', 0, 'd', 'e', 'f'}));
    ElfIstream in(file, "prog.elf");
    EXPECT_EQ(in.ReadCString(), "abc");
    std::vector<std::uint8_t> block;
    in.ReadBlock(2, block);
    EXPECT_EQ(block, (std::vector<std::uint8_t>{'d', 'e'}));
    EXPECT_THROW(in.ReadBlock(1ull << 32, block), ElfRead::FormatError);
    // A length just under 4 GiB from a seven-byte file is refused before anything is allocated.
    EXPECT_THROW(in.ReadBlock(0xFFFFFFF0u, block), ElfRead::FormatError);
    // Both refusals leave the block and the cursor alone, so the next read still finds 'f'.
    EXPECT_EQ(block.size(), 2u);
    in.ReadBlock(1, block);
    EXPECT_EQ(block, (std::vector<std::uint8_t>{'f'}));
}

TEST(ElfReadFormatError, Text) {
    EXPECT_STREQ(ElfRead::FormatError("prog.elf", 0, "bad").what(), "In prog.elf: bad");
    EXPECT_STREQ(ElfRead::FormatError("prog.elf", 420, "bad").what(), "In prog.elf around offset 0x1a4: bad");
    EXPECT_STREQ(ElfRead::FormatError("", 420, "bad").what(), "bad");
    // Binding to the base reference extends the temporary's life, so what() is called on a live
    // object.
    const std::runtime_error& base = ElfRead::FormatError("f", 1, "m");
    EXPECT_STREQ(base.what(), "In f around offset 0x1: m");
}

TEST(ElfBlockReader, ReadsPastTheEndYieldOnes) {
    const std::uint8_t one[] = {0x34};
    ElfBlockReader little(one, one + 1, true, 4);
    EXPECT_EQ(little.ReadU16(), 0xFF34);
    EXPECT_TRUE(little.AtEnd());
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ElfBlockReader big(bytes, bytes + 8, false, 4);
    EXPECT_EQ(big.GetAddress(), 0x01020304u);
    // Only four bytes are left; the missing four fill the low half, since the first byte read is
    // the highest.
    EXPECT_EQ(big.ReadU64(), 0x05060708FFFFFFFFull);
}

}  // namespace
