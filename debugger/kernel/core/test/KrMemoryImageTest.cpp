// Memory image files: the writers checked against objcopy's Intel and S-record output, the
// readers' accepted forms and refusals, and what happens to the user's file on every path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrMemoryImage.h"

namespace {

namespace fs = std::filesystem;

// Target memory of one zone, 16 MB addressable, with a window where reads fail.
struct Memory : KrImageTarget {
    // Sparse contents: an address without an entry reads as zero. Because writes add entries,
    // comparing two of these maps checks which addresses were touched as well as their values.
    std::map<std::uint64_t, std::uint8_t> bytes;
    std::vector<std::string> log;
    // First address whose read fails; the default of all ones leaves the whole 16 MB readable.
    std::uint64_t unreadableFrom = ~0ull;
    // Counts calls, not bytes, so a test can tell block writes from one write per record.
    int writes = 0;
    // Fails as soon as the range reaches `unreadableFrom`; the bytes before that address have
    // already been copied to `out` by then.
    std::uint16_t Read(std::uint32_t, std::uint64_t address, std::uint32_t count, std::uint8_t* out) override {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (address + i >= unreadableFrom) return 0xffff;
            // Looks the address up with find, since operator[] would insert a zero entry and upset
            // later comparisons of the map.
            auto it = bytes.find(address + i);
            out[i] = it == bytes.end() ? 0 : it->second;
        }
        return 0;
    }
    std::uint16_t Write(std::uint32_t, std::uint64_t address, std::uint32_t count, const std::uint8_t* data) override {
        ++writes;
        for (std::uint32_t i = 0; i < count; ++i) bytes[address + i] = data[i];
        return 0;
    }
    bool IsValid(std::uint32_t, std::uint64_t address) override { return address < 0x1000000; }
    // Puts the severity in front, as in "3:text", so tests can check it from the first two
    // characters.
    void Log(std::uint32_t severity, const std::string& text) override {
        log.push_back(std::to_string(severity) + ":" + text);
    }
};

// Gives each test an empty scratch directory and removes it afterwards. The process id in its name
// keeps test processes that run at the same time apart.
class MemoryImage : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("krimage-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
    // string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces whatever the file held. The temporary stream closes at the end of the statement, so
    // the text is on disk before the next call.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // The lines of `text` that start with one of `kinds`.
    static std::vector<std::string> Lines(const std::string& text, const std::vector<std::string>& kinds) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // objcopy ends its lines so
            for (const std::string& k : kinds)
                if (line.rfind(k, 0) == 0) out.push_back(line);
        }
        return out;
    }
    fs::path dir_;
};

// Seventeen bytes, with the end address included, make one full record of 16 and one of a single
// byte. The checksum is the two's complement of the sum of the record's bytes: 01+00+10+00+10 is
// 21, which gives DF. The last record has no line end after it.
TEST_F(MemoryImage, IntelRecordsAsTheFormatGivesThem) {
    Memory m;
    for (int i = 0; i <= 0x10; ++i) m.bytes[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(KrSaveImage(m, 1, 0, 1, 0x10, "intel-extended", Path("a.hex"), nullptr), 0);
    EXPECT_EQ(Read(Path("a.hex")),
              ":020000040000FA\n"
              ":10000000000102030405060708090A0B0C0D0E0F78\n"
              ":0100100010DF\n"
              ":00000001FF");
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].substr(0, 2), "1:");
}

// Our data records are objcopy's for the same bytes at the same addresses.
TEST_F(MemoryImage, WritersAgreeWithObjcopy) {
    if (std::system("objcopy --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy is not installed";
    struct Case {
        const char* format;
        std::uint64_t start, end;
        const char* objcopyFormat;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"intel-extended", 0x0FFF0, 0x1000F + 0x25, "ihex", {":"}},
        {"motorola-s19", 0x0100, 0x01A3, "srec", {"S1"}},
        {"motorola", 0x0FFE0, 0x10031, "srec", {"S2"}},
        {"motorola-s37", 0x123450, 0x1234A0, "srec --srec-forceS3", {"S3"}},
    };
    // A fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        Memory m;
        std::string raw;
        for (std::uint64_t a = c.start; a <= c.end; ++a) {
            m.bytes[a] = static_cast<std::uint8_t>(random());
            raw += static_cast<char>(m.bytes[a]);
        }
        ASSERT_EQ(KrSaveImage(m, 1, c.start, 1, c.end, c.format, Path("ours"), nullptr), 0) << c.format;
        // A raw binary carries no addresses, so objcopy is told to shift the data to the range's
        // start.
        Write(Path("raw.bin"), raw);
        char command[512];
        std::snprintf(command, sizeof command, "objcopy -I binary -O %s --change-addresses 0x%llx %s %s", c.objcopyFormat,
                      static_cast<unsigned long long>(c.start), Path("raw.bin").c_str(), Path("theirs").c_str());
        ASSERT_EQ(std::system(command), 0) << command;
        // For S-records the prefix keeps data records alone, leaving header and end records out of
        // the comparison.
        std::vector<std::string> ours = Lines(Read(Path("ours")), c.records);
        std::vector<std::string> theirs = Lines(Read(Path("theirs")), c.records);
        if (c.records[0] == ":") {
            // Data records only: objcopy announces upper addresses by segment, we by linear
            // address (whose record at 0x10000 the format fixes).
            EXPECT_NE(std::find(ours.begin(), ours.end(), ":020000040001F9"), ours.end());
            // The record type stands at characters 7 and 8, after the colon, two digits of length
            // and four of address; 00 marks data. The size check keeps compare inside the line.
            const auto keep = [](std::vector<std::string>& lines) {
                std::vector<std::string> out;
                for (const std::string& l : lines)
                    if (l.size() > 8 && l.compare(7, 2, "00") == 0) out.push_back(l);
                lines = out;
            };
            keep(ours);
            keep(theirs);
        }
        EXPECT_EQ(ours, theirs) << c.format;
        // Two empty lists would compare equal, so this makes sure that records were really
        // compared.
        EXPECT_FALSE(ours.empty());
    }
}

TEST_F(MemoryImage, FormatAndRangeRefusals) {
    Memory m;
    struct Case {
        const char* format;
        std::uint64_t start, end;
        const char* endLine;  // null: refused
    };
    // Plain "motorola" fits the record type to the end address: 0x10000 needs 24 bits and ends
    // with S8, while 0xFFFF still fits 16 and ends with S9. The fixed S19 format refuses the same
    // 0x10000. Format names are case-sensitive.
    const Case cases[] = {
        {"motorola", 0xFFF0, 0x10000, "S804000000FB"},
        {"motorola", 0xFFF0, 0xFFFF, "S9030000FC"},
        {"motorola-s19", 0xFFF0, 0x10000, nullptr},
        {"motorola-s28", 0xFFFFF0, 0x1000000, nullptr},
        {"Motorola", 0, 1, nullptr},
        {"intel-extended", 0x20, 0x10, nullptr},  // an end before the start
    };
    for (const Case& c : cases) {
        // Written afresh for each case, because an accepted save replaces the file.
        Write(Path("keep"), "the user's file");
        m.log.clear();
        const std::uint16_t status = KrSaveImage(m, 1, c.start, 1, c.end, c.format, Path("keep"), nullptr);
        if (c.endLine) {
            EXPECT_EQ(status, 0) << c.format;
            const std::string text = Read(Path("keep"));
            EXPECT_EQ(text.substr(text.size() - std::string(c.endLine).size()), c.endLine);
        } else {
            EXPECT_EQ(status, 0xffff) << c.format;
            EXPECT_EQ(Read(Path("keep")), "the user's file");
            ASSERT_EQ(m.log.size(), 1u);
            EXPECT_EQ(m.log[0].substr(0, 2), "3:");
        }
    }
    EXPECT_EQ(KrSaveImage(m, 1, 0, 2, 1, "intel-extended", Path("keep"), nullptr), 0xffff);  // two zones
}

TEST_F(MemoryImage, AFailedReadOrACancelLeavesTheFileAsItWas) {
    Memory m;
    // The range below starts at 0x1000, so its first half is readable and the failure comes part
    // way through.
    m.unreadableFrom = 0x2000;
    Write(Path("keep"), "old image");
    EXPECT_EQ(KrSaveImage(m, 1, 0x1000, 1, 0x2FFF, "intel-extended", Path("keep"), nullptr), 0xffff);
    EXPECT_EQ(Read(Path("keep")), "old image");
    m.unreadableFrom = ~0ull;
    // The lambda captures nothing, so its counter needs static storage; it is set to zero
    // separately because a static is initialised only once.
    static int calls;
    calls = 0;
    // Returns 0 on the first call and 1 on the second, which cancels. The save then returns 1,
    // distinct from the 0xffff of a failure.
    const KrImageProgress cancelSecond = [](std::uint32_t) -> std::uint8_t { return ++calls == 2; };
    EXPECT_EQ(KrSaveImage(m, 1, 0, 1, 0xFF, "motorola", Path("keep"), cancelSecond), 1);
    EXPECT_EQ(Read(Path("keep")), "old image");
}

TEST_F(MemoryImage, RoundTripsThroughEveryFormat) {
    for (const char* format : kKrImageFormats) {
        Memory from, to;
        // 0x203 bytes: 32 rows of 16 and a short one of three. All addresses lie below 0x10000, so
        // even the 16-bit format can hold them.
        for (std::uint64_t a = 0x7F00; a < 0x8100 + 3; ++a) from.bytes[a] = static_cast<std::uint8_t>(a * 7);
        ASSERT_EQ(KrSaveImage(from, 1, 0x7F00, 1, 0x8102, format, Path("image"), nullptr), 0) << format;
        // The load is given a zone but no range: the addresses come from the file.
        ASSERT_EQ(KrLoadImage(to, 1, Path("image"), nullptr), 0) << format;
        EXPECT_EQ(to.bytes, from.bytes) << format;
        EXPECT_LE(to.writes, 2) << format;  // written in blocks, not record by record
    }
}

TEST_F(MemoryImage, ReadersAcceptAndRefuse) {
    struct Case {
        const char* text;
        std::uint16_t status;
        std::map<std::uint64_t, std::uint8_t> bytes;
    };
    // In the first case segment 0x1000 gives base 0x10000. Offset 0xFFF8 puts eight bytes at
    // 0x1FFF8 to 0x1FFFF, and the ninth goes back to 0x10000 instead of on to 0x20000. In the
    // S-records, length 05 covers two address bytes, two data bytes and the checksum, so the short
    // record lacks one byte.
    const Case cases[] = {
        // A segment: the offset wraps inside it.
        {":020000021000EC\n:10FFF8000102030405060708091011121314151647\n:00000001FF\n", 0,
         {{0x1FFF8, 1}, {0x1FFF9, 2}, {0x1FFFA, 3}, {0x1FFFB, 4}, {0x1FFFC, 5}, {0x1FFFD, 6}, {0x1FFFE, 7},
          {0x1FFFF, 8}, {0x10000, 9}, {0x10001, 0x10}, {0x10002, 0x11}, {0x10003, 0x12}, {0x10004, 0x13},
          {0x10005, 0x14}, {0x10006, 0x15}, {0x10007, 0x16}}},
        {":020000040001F9\r\n:0100100010DF\r\n:00000001FF\r\n", 0, {{0x10010, 0x10}}},  // CRLF lines
        {":0100100010df\n:00000001FF\n", 0xffff, {}},                                  // lower case
        {":020000040001F9\n:020000021000EC\n:00000001FF\n", 0xffff, {}},               // 02 after 04
        {":0100100010DE\n:00000001FF\n", 0xffff, {}},                                   // checksum
        {":0100100010DF\n", 0xffff, {}},                                                // no end record
        {"S1050010AB00", 0xffff, {}},                                                   // cut short
        {"S1050010ABCD72\nS9030000FC", 0, {{0x10, 0xAB}, {0x11, 0xCD}}},                // no S0 header
        {"S0030000FC\nS1050010ABCD72\nS5030001FB\nS9030000FC", 0xffff, {}},             // an S5 record
        {"#0100100010DF\n", 0xffff, {}},
    };
    for (const Case& c : cases) {
        Memory m;
        Write(Path("in"), c.text);
        EXPECT_EQ(KrLoadImage(m, 1, Path("in"), nullptr), c.status) << c.text;
        if (c.status == 0) {
            EXPECT_EQ(m.bytes, c.bytes) << c.text;
        } else {
            // A refused file is judged by its status and its last message, which must be an error;
            // what had reached memory by then is not checked.
            ASSERT_FALSE(m.log.empty());
            EXPECT_EQ(m.log.back().substr(0, 2), "3:") << c.text;
        }
    }
    // A file that doesn't exist gives the same status as a malformed one.
    Memory m;
    EXPECT_EQ(KrLoadImage(m, 1, Path("missing"), nullptr), 0xffff);
}

}  // namespace
