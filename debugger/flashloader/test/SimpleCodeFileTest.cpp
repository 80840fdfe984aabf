/*
 * Checks how SimpleCodeFile reads an image and cuts address ranges from it into new files. The
 * tests assemble images in memory with the Image builder, write them to a temporary folder through
 * the fixture and read them back with a SimpleCodeFile whose messages land in the fixture's log.
 * Builder calls must follow the file's order: Header first, because it replaces the bytes, and End
 * last, because its checksum covers what was appended before it. Expected range files come from
 * the same builder and are compared byte for byte.
 */
#include "debugger/flashloader/SimpleCodeFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// An image written byte by byte as the format lays it out, with its checksum.
struct Image {
    std::string bytes;
    void Byte(std::uint8_t b) { bytes += static_cast<char>(b); }
    void Word(std::uint32_t v, int size) {
        // Highest byte first: Word(0x5566, 2) appends 0x55, then 0x66. The shift has to be signed,
        // since the loop ends when it drops to -8.
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) Byte(static_cast<std::uint8_t>(v >> shift));
    }
    // Assigns the bytes instead of appending, so anything added earlier is lost. The header takes
    // 4 + 4 + 4 + 2 = 14 bytes.
    Image& Header(std::uint32_t a = 0x11223344, std::uint32_t total = 0, std::uint16_t b = 0x5566) {
        bytes = std::string("\x7FQLX", 4);
        Word(a, 4);
        Word(total, 4);
        Word(b, 2);
        return *this;
    }
    // Twelve bytes precede the data: tag 1, segment, a 2-byte word, then the address and length of
    // 4 bytes each.
    Image& Data(std::uint8_t segment, std::uint32_t address, const std::vector<std::uint8_t>& data,
                std::uint16_t word = 0) {
        Byte(1);
        Byte(segment);
        Word(word, 2);
        Word(address, 4);
        Word(static_cast<std::uint32_t>(data.size()), 4);
        for (std::uint8_t d : data) Byte(d);
        return *this;
    }
    Image& Type2(std::uint32_t word, std::uint8_t byte) {
        Byte(2);
        Word(word, 4);
        Byte(byte);
        return *this;
    }
    // Stores the negated byte sum modulo 2^32, tag 3 included, so that sum and stored word add up
    // to zero: a sum of 0x300 is stored as 0xFFFFFD00. A nonzero `adjust` makes the checksum wrong
    // on purpose.
    Image& End(std::uint32_t adjust = 0) {
        Byte(3);
        std::uint32_t sum = 0;
        // Without the cast, bytes from 0x80 up would be subtracted where char is signed.
        for (char c : bytes) sum += static_cast<std::uint8_t>(c);
        Word(0u - sum + adjust, 4);
        return *this;
    }
};

// Counts up from `from`, so a byte's value tells its offset: Bytes(0x20, 0x10) runs from 0x20 to
// 0x2F.
std::vector<std::uint8_t> Bytes(std::uint8_t from, std::size_t count) {
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(from + i);
    return v;
}

struct SimpleCode : ::testing::Test {
    SimpleCode() {
        // mkdtemp overwrites the six X in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/simplecodeXXXXXX";
        dir = ::mkdtemp(folder);
    }
    ~SimpleCode() override { fs::remove_all(dir); }
    std::string Write(const Image& image, const std::string& name = "app.sim") {
        const std::string path = (dir / name).string();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(path, std::ios::binary) << image.bytes;
        return path;
    }
    SimpleCodeFile File() {
        // The callback captures the fixture, so the returned object must not outlive it. All files
        // made here share one log.
        return SimpleCodeFile([this](std::uint32_t severity, const std::string& text) {
            log.push_back({severity, text});
        });
    }
    fs::path dir;
    std::vector<std::pair<std::uint32_t, std::string>> log;
};

TEST_F(SimpleCode, FormatErrorsAreLoggedWithTheirTexts) {
    Image corrupt;
    // Tag 4 is none of the builder's record tags (1 to 3). End still adds a matching checksum, so
    // the tag is the only thing wrong.
    corrupt.Header().Byte(4);
    corrupt.End();
    Image crc;
    crc.Header().Data(1, 0x100, Bytes(0, 3)).End(1);
    Image cut;
    cut.Header().Data(1, 0x100, Bytes(0, 3));
    Image huge;  // a record claiming 4 GiB
    huge.Header().Byte(1);
    huge.Byte(1);
    huge.Word(0, 2);
    huge.Word(0x100, 4);
    // No data follows the length, so the expected error is the same as for the image that lacks
    // its end record.
    huge.Word(0xFFFFFFFF, 4);
    Image version;
    version.bytes = "\x7FNOR";
    struct Case {
        Image image;
        std::string text;
    };
    const std::vector<Case> cases = {
        {version, "Unsupported simple code format version"},
        {crc, "'%' CRC error"},
        {cut, "Unexpected EOF reading '%'"},
        {corrupt, "The file '%' is corrupt"},
        {huge, "Unexpected EOF reading '%'"},
    };
    for (const Case& c : cases) {
        // The cases share the log, and each must leave exactly one message in it.
        log.clear();
        SimpleCodeFile file = File();
        const std::string path = Write(c.image);
        EXPECT_EQ(file.Read(path), -1);
        std::string text = c.text;
        // The version text has no placeholder, and replace() throws when given npos as its
        // position.
        if (text.find('%') != std::string::npos) text.replace(text.find('%'), 1, path);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].first, 3u);
        EXPECT_EQ(log[0].second, "Flash download error: " + text);
        // Also holds for the cases whose data record was complete before the error came up.
        EXPECT_TRUE(file.Records().empty());
    }
    log.clear();
    SimpleCodeFile file = File();
    EXPECT_EQ(file.Read((dir / "missing.sim").string()), -1);
    EXPECT_EQ(log.at(0).second, "Flash download error: Failed to open file '" + (dir / "missing.sim").string() + "'");
}

TEST_F(SimpleCode, RecordsAreSortedAndRangesCutFromThem) {
    Image image;
    // The header's total of 99 is deliberately not the 52 data bytes present; reading succeeds all
    // the same. The records are out of order so that sorting shows.
    image.Header(0xA1A2A3A4, 99, 0xB1B2)
        .Data(2, 0x0000, Bytes(0xD0, 4))
        .Data(1, 0x1010, Bytes(0x40, 0x10), 0x7777)
        .Data(1, 0x1000, Bytes(0x20, 0x10))
        .Data(1, 0x1030, Bytes(0x60, 0x10))
        .Type2(0xCAFEF00D, 0x42)
        .End();
    image.bytes += "ignored after the end record";
    SimpleCodeFile file = File();
    ASSERT_EQ(file.Read(Write(image)), 0);
    ASSERT_EQ(file.Records().size(), 4u);
    EXPECT_EQ(file.Records()[0].address, 0x1000u);
    EXPECT_EQ(file.Records()[1].address, 0x1010u);
    EXPECT_EQ(file.Records()[2].address, 0x1030u);
    // Segment 2 comes last although its address 0 is the lowest: the segment is compared before
    // the address.
    EXPECT_EQ(file.Records()[3].segmentType, 2);

    // CODE [0x1008, 0x1033]: the end of the first record, the second whole, the start of the third.
    const std::string range = file.WriteRangeFile("CODE", 0x1008, 0x1033);
    EXPECT_EQ(range, file.BasePath() + "._1");
    Image expected;
    // Both bounds are inclusive: 0x1008 to 0x100F gives 8 bytes, the second record 16, and 0x1030
    // to 0x1033 gives 4. The cut first record starts at value 0x20 + 8 = 0x28, and the total is
    // recomputed as 28.
    expected.Header(0xA1A2A3A4, 8 + 16 + 4, 0xB1B2)
        .Data(1, 0x1008, Bytes(0x28, 8))
        .Data(1, 0x1010, Bytes(0x40, 0x10), 0x7777)
        .Data(1, 0x1030, Bytes(0x60, 4))
        .Type2(0xCAFEF00D, 0x42)
        .End();
    std::ifstream in(range, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected.bytes);
    EXPECT_EQ(file.Records()[0].taken, 8u);
    EXPECT_EQ(file.Records()[1].taken, 16u);
    EXPECT_EQ(file.Records()[2].taken, 4u);
    // The range file reads back as an image of its own.
    SimpleCodeFile back = File();
    EXPECT_EQ(back.Read(range), 0);
    // The type-2 record is in the file but does not count among the data records.
    EXPECT_EQ(back.Records().size(), 3u);

    // A range between the records: the header and the end record only, and the warning.
    EXPECT_FALSE(file.Warnings());
    const std::string empty = file.WriteRangeFile("CODE", 0x1020, 0x102F);
    EXPECT_EQ(empty, file.BasePath() + "._2");
    EXPECT_TRUE(file.Warnings());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, 2u);
    EXPECT_EQ(log[0].second, "Flash download warning: No bytes in range CODE:[0x00001020,0x0000102F] in the '" +
                                 file.BasePath() + "' file\n");
    // The type-2 record is written even though no data bytes are.
    Image none;
    none.Header(0xA1A2A3A4, 0, 0xB1B2).Type2(0xCAFEF00D, 0x42).End();
    std::ifstream emptyIn(empty, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(emptyIn)), std::istreambuf_iterator<char>()), none.bytes);
    // Another segment by name; an unknown name is segment 0, which holds nothing here.
    SimpleCodeFile again = File();
    ASSERT_EQ(again.Read(Write(image)), 0);
    // Skipping uses up a number, so the first file written afterwards ends in _2.
    again.SkipRangeFile();
    EXPECT_EQ(again.WriteRangeFile("DATA", 0, 0xFFFF), again.BasePath() + "._2");
    EXPECT_EQ(again.Records()[3].taken, 4u);
    EXPECT_FALSE(again.Warnings());
    again.WriteRangeFile("code", 0, 0xFFFFFFFF);
    EXPECT_TRUE(again.Warnings()) << "segment names are matched exactly";
}

}  // namespace
