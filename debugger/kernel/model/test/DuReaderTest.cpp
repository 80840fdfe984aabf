#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/objformat/TvRecordSchema.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

int ErrorCode(const std::function<void()>& read) {
    try {
        read();
    } catch (const DuReader::TavroError& error) {
        return error.Code();
    }
    return 0;
}

TEST(TvCrcExtractor, KeepsTheCrcOfEveryByteRead) {
    std::istringstream file("abc");
    DuReader reader("a.out", file);
    reader.GetByte();
    reader.Read16();
    EXPECT_EQ(reader.Crc(), 0x1CE9);
    reader.Crc() = 0;
    EXPECT_EQ(reader.Crc(), 0);
    // The same register step as the object format's checksum, from another implementation.
    std::uint16_t crc = 0;
    for (char c : std::string("123456789")) crc = TvCrcExtractor::Update(crc, static_cast<std::uint8_t>(c));
    EXPECT_EQ(crc, 0xBCDD);
}

TEST(DuReader, WordsFollowTheByteOrder) {
    std::istringstream file(Bytes({0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04}));
    DuReader reader("a.out", file);
    EXPECT_EQ(reader.Read16(), 0x1234);
    EXPECT_EQ(reader.Read32(), 0x01020304u);
    reader.SetBigEndian(false);
    EXPECT_EQ(reader.Read16(), 0x3412);
    EXPECT_EQ(reader.Read32(), 0x04030201u);
    EXPECT_EQ(ErrorCode([&] { reader.GetByte(); }), 6);
    // A word cut short by the end of the file is the same error, in either order.
    for (bool bigEndian : {true, false}) {
        std::istringstream shortFile(Bytes({0x01, 0x02, 0x03}));
        DuReader cut("a.out", shortFile);
        cut.SetBigEndian(bigEndian);
        EXPECT_EQ(ErrorCode([&] { cut.Read32(); }), 6);
    }
}

TEST(DuReader, VariableLengthNumbers) {
    struct Case {
        std::string bytes;
        std::int64_t signedValue;
        std::uint64_t unsignedValue;
    };
    const Case cases[] = {
        {Bytes({0x40}), -64, 64},
        {Bytes({0x80, 0x80, 0x80, 0x80, 0x40}), static_cast<std::int64_t>(0xFFFFFFFC00000000ull), 0x400000000ull},
        {Bytes({0xE5, 0x8E, 0x26}), 624485, 624485},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), -1, ~0ull},
    };
    for (const Case& c : cases) {
        std::istringstream first(c.bytes), second(c.bytes);
        DuReader a("f", first), b("f", second);
        EXPECT_EQ(a.ReadVarint(), c.signedValue);
        EXPECT_EQ(b.ReadVarintUnsigned(), c.unsignedValue);
    }
    std::istringstream cut(Bytes({0x80, 0x80}));
    DuReader reader("f", cut);
    EXPECT_EQ(ErrorCode([&] { reader.ReadVarintUnsigned(); }), 6);
}

TEST(DuReader, HexBytesKeepARunningSum) {
    std::istringstream file("0AFF1b");
    DuReader reader("a.hex", file);
    EXPECT_EQ(reader.ReadHexByte(), 0x0A);
    EXPECT_EQ(reader.ReadHexByte(), 0xFF);
    EXPECT_EQ(reader.HexSum(), 0x09);
    EXPECT_EQ(ErrorCode([&] { reader.ReadHexByte(); }), 3);  // lower-case digit
    std::istringstream shortFile("A");
    DuReader other("a.hex", shortFile);
    EXPECT_EQ(ErrorCode([&] { other.ReadHexByte(); }), 6);
}

TEST(DuReader, LengthsFromTheFileNeverOutgrowTheFile) {
    // A 32-bit length of almost 4 GiB in a file of a few bytes: the text holds what is there and
    // the next checked read reports the end of the file.
    std::istringstream file("tiny");
    DuReader reader("a.out", file);
    const std::string text = reader.ReadString32(0xFFFFFFF0u);
    EXPECT_EQ(text, "tiny");
    EXPECT_EQ(ErrorCode([&] { reader.GetByte(); }), 6);

    std::istringstream counted("0123456789");
    DuReader left("a.out", counted);
    left.Skip(3);
    EXPECT_EQ(left.BytesLeft(), 7u);
    EXPECT_EQ(left.GetByte(), '3');  // asking moves nothing

    std::istringstream cut("abcdef");
    DuReader narrow("a.out", cut);
    EXPECT_EQ(narrow.ReadString8(0x103), "abc");  // the length cut to 8 bits
    EXPECT_EQ(narrow.ReadString16(0x10002), "de");
}

TEST(DuReader, SkipsUnknownRecordsBySizeCode) {
    // Size table: tag 0x10 fixed length 3, 0x11 one-byte length, 0x12 two-byte, 0x13 four-byte,
    // 0x14 LEB128, 0x15 an invalid code.
    std::string bytes = Bytes({6, 0x10, 3, 0x11, 253, 0x12, 254, 0x13, 255, 0x14, 252, 0x15, 200});
    bytes += Bytes({1, 2, 3});                 // tag 0x10
    bytes += Bytes({2, 9, 9});                 // tag 0x11
    bytes += Bytes({0, 1, 9});                 // tag 0x12
    bytes += Bytes({0, 0, 0, 2, 9, 9});        // tag 0x13
    bytes += Bytes({0x81, 0x00, 9});           // tag 0x14: LEB128 1
    bytes += Bytes({0x77});
    std::istringstream file(bytes);
    DuReader reader("a.out", file);
    reader.ReadSizeTable();
    for (int tag : {0x10, 0x11, 0x12, 0x13, 0x14}) reader.SkipUnknownRecord(static_cast<std::uint8_t>(tag));
    EXPECT_EQ(reader.GetByte(), 0x77);
    EXPECT_EQ(ErrorCode([&] { reader.SkipUnknownRecord(0x15); }), 2);
    EXPECT_EQ(ErrorCode([&] { reader.SkipUnknownRecord(0x16); }), 1);

    // A huge skip length in a short file ends in the end-of-file error, not a long loop.
    std::istringstream huge(Bytes({1, 0x20, 255, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}));
    DuReader big("a.out", huge);
    big.ReadSizeTable();
    EXPECT_EQ(ErrorCode([&] { big.SkipUnknownRecord(0x20); }), 6);
}

TEST(DuReader, SkipsKnownRecordsByTheirLayout) {
    ASSERT_EQ(DuReader::CheckTables(), 0);
    // Record 0: six bytes, then a one-byte count of one-byte items.
    std::istringstream file(Bytes({1, 2, 3, 4, 5, 6, 2, 7, 8, 0x55}));
    DuReader reader("a.out", file);
    reader.SkipRecord(false, 0);
    EXPECT_EQ(reader.GetByte(), 0x55);
    // A count of 200 items with only three left fails at the end of the file.
    std::istringstream cut(Bytes({1, 2, 3, 4, 5, 6, 200, 7, 8, 9}));
    DuReader shortReader("a.out", cut);
    EXPECT_EQ(ErrorCode([&] { shortReader.SkipRecord(false, 0); }), 6);
}

TEST(GeFilteringIstream, SyncReturnsAPeekedByteBeforeSeeking) {
    std::istringstream file("0123456789");
    {
        DuReader reader("a.out", file);
        EXPECT_EQ(reader.Stream().peek(), '0');
        reader.Stream().sync();
        EXPECT_EQ(file.tellg(), 0);
        reader.Seek(4);
        EXPECT_EQ(reader.GetByte(), '4');
        EXPECT_EQ(reader.Stream().peek(), '5');
        EXPECT_EQ(reader.Stream().tellg(), 5);  // a peeked byte is not yet read
    }
    // Destroying the reader leaves the kernel's stream where the reader stood.
    EXPECT_EQ(file.get(), '5');
}

}  // namespace

#include "debugger/kernel/model/DuRecordInput.h"

namespace {

TEST(DuRecordInput, BoundsRecordLengthsByTheFile) {
    std::istringstream file(Bytes({0x00, 0x03, 'a', 'b', 'c', 0x7F, 0xFF, 0xFF, 0xFF, 0xF0, 'x'}));
    DuReader reader("a.out", file);
    DuRecordInput input(reader);
    EXPECT_EQ(input.Remaining(), 11u);
    const std::uint16_t length = TvRead::U16(input);
    EXPECT_EQ(TvRead::Bytes(input, length), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(input.Peek(), 0x7F);
    EXPECT_EQ(input.Remaining(), 6u);
    EXPECT_EQ(TvRead::Byte(input), 0x7F);
    // A length of almost 4 GiB with one byte left is refused before anything is allocated.
    const std::uint32_t huge = TvRead::U32(input);
    EXPECT_THROW(TvRead::Bytes(input, huge), TvFormatError);
    EXPECT_EQ(reader.Crc(), [] {
        std::uint16_t crc = 0;
        for (int b : {0x00, 0x03, 0x61, 0x62, 0x63, 0x7F, 0xFF, 0xFF, 0xFF, 0xF0})
            crc = TvCrcExtractor::Update(crc, static_cast<std::uint8_t>(b));
        return crc;
    }());  // the records' bytes passed the CRC extractor
}

}  // namespace
