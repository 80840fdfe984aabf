/*
 * Builds Intel hex and S-record texts record by record, feeds them to the reader chosen by their
 * first character, and compares the status, the entry address and the bytes that reach a fake
 * target with expected values. The record builders compute valid checksums unless told to spoil
 * them, so a case can damage exactly one thing. Most tests drive the reader directly, where a
 * thrown error shows up as 100 plus its code; one goes through the loader, which turns errors into
 * its own statuses. The target is never passed along: it has to be constructed before the read and
 * stay alive until the checks are done.
 */
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

constexpr std::uint32_t kCode = 1;

// A byte-addressed code zone of 16 MiB that memory type 0 maps to.
struct HexTarget : FakeTarget {
    HexTarget() {
        AddZone({kCode, "CODE", 0, 0xFFFFFF, 8, true});
        memoryTypeZone[0] = kCode;
    }
};

using Data = std::vector<std::uint8_t>;

// Two upper-case digits per byte. The case matters: the reader refuses lower-case digits with
// error 3, so "%02x" would make every record holding a digit above 9 fail.
std::string Hex(const Data& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

// One Intel record; `count` < 0 takes the data length, `sumError` is added to the checksum.
std::string Intel(int type, std::uint32_t address, const Data& data, int count = -1, int sumError = 0) {
    // The address goes in high byte first and only its low 16 bits fit; anything higher needs a
    // preceding base record of type 2 or 4. A forced `count` changes only the count byte, not the
    // data that follow.
    Data record{static_cast<std::uint8_t>(count < 0 ? data.size() : count), static_cast<std::uint8_t>(address >> 8),
                static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(type)};
    record.insert(record.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (std::uint8_t byte : record) sum = static_cast<std::uint8_t>(sum + byte);
    // Two's complement of the sum, so that all bytes of an intact record add up to 0 modulo 256.
    // For type 0, address 0x1000 and data 1, 2, 3 the bytes 03 10 00 00 01 02 03 sum to 0x19, the
    // checksum is E7 and the record reads ":03100000010203E7".
    record.push_back(static_cast<std::uint8_t>(-sum + sumError));
    return ":" + Hex(record) + "\n";
}

// Carries address 0, so files ending with it report entry 0 unless a start record gave another
// one.
const std::string kIntelEnd = ":00000001FF\n";

// One S-record with an address of `addressBytes` bytes (high first) and a one's-complement sum.
std::string Motorola(char type, std::uint32_t address, int addressBytes, const Data& data, int sumError = 0) {
    // The count covers the address, the data and the checksum byte, but not itself. With address
    // 0x1234 in two bytes and data A1 B2 it is 5; the sum is 0x9E modulo 256, its complement 61,
    // and the S1 record reads "S1051234A1B261".
    Data record{static_cast<std::uint8_t>(addressBytes + data.size() + 1)};
    for (int i = addressBytes - 1; i >= 0; --i) record.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    record.insert(record.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    for (std::uint8_t byte : record) sum = static_cast<std::uint8_t>(sum + byte);
    record.push_back(static_cast<std::uint8_t>(~sum + sumError));
    return std::string("S") + type + Hex(record) + "\n";
}

// A status of -1 stands both for a file the reader refused and for a first character that no
// reader accepts.
struct Outcome {
    int status = 0;     // the reader's status, or 100 + the error code it threw
    std::string entry;  // "none" or the entry address in hex
};

// Runs the reader the loader would pick for `text`; the first character is consumed first.
Outcome ReadImage(const std::string& text, std::uint8_t option = 0) {
    std::istringstream file(text);
    DuReader reader("image.hex", file);
    // The same character selects the reader and is then handed to Read, because the stream has
    // already moved past it.
    const std::uint8_t first = reader.GetByte();
    std::unique_ptr<DuDebugInfo> model = DuHexImageReader(first);
    if (!model) return {-1, "none"};
    model->CreateParts();
    Outcome outcome;
    // Adding 100 keeps error codes apart from returned statuses such as 7 or -1. The cases below
    // meet 103 for a bad digit, 105 for a wrong checksum and 106 for input that ends too early.
    try {
        outcome.status = model->Read(first, reader, option);
    } catch (const DuReader::TavroError& error) {
        outcome.status = 100 + error.Code();
    }
    // Asked even after a failure, so that cases can check that a file refused halfway leaves no
    // entry behind.
    DcLocation entry;
    char address[32] = "none";
    if (model->GetEntryLocation(entry))
        std::snprintf(address, sizeof address, "%llX", static_cast<unsigned long long>(entry.address));
    outcome.entry = address;
    return outcome;
}

// Empty `data` means that the target must stay untouched, and `at` is then ignored.
struct Case {
    const char* name;
    std::string text;
    int status;
    const char* entry;
    std::uint64_t at;  // where `data` are expected in the code zone
    Data data;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh target for each case, so that bytes written by an earlier one cannot satisfy or
        // spoil the checks.
        HexTarget target;
        const Outcome outcome = ReadImage(c.text);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.entry, c.entry);
        // Nothing reaches the target unless the record's checksum was right.
        if (c.data.empty()) {
            EXPECT_TRUE(target.memory.empty());
        } else {
            EXPECT_EQ(target.Peek(DcLocation(kCode, c.at), c.data.size()), c.data);
        }
    }
}

// Base records shift later data: linear base 0x0012 with offset 0x3400 gives 0x123400, segment
// base 0x1000 with offset 0x10 gives 0x10010. The two kinds may not be mixed in either order. A
// start record wins over the address of the end record, as "start linear" shows with 123456. Data
// are written as records arrive, so a file without an end record fails with its bytes already in
// the target.
TEST(DuHexImage, IntelRecords) {
    const Data d{1, 2, 3};
    RunCases({
        {"data, end at 0x1234", Intel(0, 0x1000, d) + Intel(1, 0x1234, {}), 0, "1234", 0x1000, d},
        {"text between records", Intel(0, 0x1000, d) + "\r\n junk \n" + kIntelEnd, 0, "0", 0x1000, d},
        {"end checksum never read", Intel(0, 0x1000, d) + ":00000001", 0, "0", 0x1000, d},
        {"end checksum wrong", Intel(0, 0x1000, d) + ":0000000177", 0, "0", 0x1000, d},
        {"data checksum wrong", Intel(0, 0x1000, d, -1, 1) + kIntelEnd, 105, "none", 0, {}},
        {"lower-case digits", ":0110000042ad\n" + kIntelEnd, 103, "none", 0, {}},
        {"not a hex digit", ":01100000G2AD\n" + kIntelEnd, 103, "none", 0, {}},
        {"no end record", Intel(0, 0x1000, d), 106, "none", 0x1000, d},
        {"cut inside a record", ":0310000001", 106, "none", 0, {}},
        {"count longer than the file", ":FF100000010203", 106, "none", 0, {}},
        {"end record with data", Intel(1, 0, {0xFF}), -1, "none", 0, {}},
        {"unknown type", Intel(6, 0, {}), -1, "none", 0, {}},
        {"linear base", Intel(4, 0, {0x00, 0x12}) + Intel(0, 0x3400, d) + kIntelEnd, 0, "0", 0x123400, d},
        {"start linear", Intel(5, 0, {0, 0x12, 0x34, 0x56}) + kIntelEnd, 0, "123456", 0, {}},
        {"start segment", Intel(3, 0, {0, 0, 0x10, 0}) + kIntelEnd, 0, "1000", 0, {}},
        {"segment base", Intel(2, 0, {0x10, 0x00}) + Intel(0, 0x10, d) + kIntelEnd, 0, "0", 0x10010, d},
        {"segment after linear", Intel(4, 0, {0, 0}) + Intel(2, 0, {0x10, 0}) + kIntelEnd, -1, "none", 0, {}},
        {"start segment after linear", Intel(4, 0, {0, 0}) + Intel(3, 0, {0, 0, 0x10, 0}) + kIntelEnd, -1, "none", 0, {}},
        {"linear after segment", Intel(2, 0, {0x10, 0}) + Intel(4, 0, {0, 0}) + kIntelEnd, -1, "none", 0, {}},
        {"base of wrong count", Intel(4, 0, {0, 0, 0}) + kIntelEnd, -1, "none", 0, {}},
        {"base with an address", Intel(4, 0x10, {0, 0}) + kIntelEnd, -1, "none", 0, {}},
        {"start of wrong count", Intel(5, 0, {0, 0}) + kIntelEnd, -1, "none", 0, {}},
    });
}

// Segment base 0x1000 means 0x10000, and the 16-bit offset wraps on its own: offsets FFFE and FFFF
// land at 0x1FFFE and 0x1FFFF, the next two back at 0x10000 and 0x10001. Carrying on linearly
// would have put the third byte at 0x20000.
TEST(DuHexImage, IntelSegmentDataWrapWithinTheSegment) {
    HexTarget target;
    const std::string text = Intel(2, 0, {0x10, 0x00}) + Intel(0, 0xFFFE, {1, 2, 3, 4}) + kIntelEnd;
    EXPECT_EQ(ReadImage(text).status, 0);
    EXPECT_EQ(target.Peek(DcLocation(kCode, 0x1FFFE), 2), Data({1, 2}));
    EXPECT_EQ(target.Peek(DcLocation(kCode, 0x10000), 2), Data({3, 4}));
    EXPECT_EQ(target.memory.count({kCode, 0x20000}), 0u);
    // Two blocks: the wrapped bytes start a new write.
    EXPECT_EQ(std::count(target.driverCalls.begin(), target.driverCalls.end(), "WriteMemory"), 2);
}

// The entry comes from the S7, S8 or S9 record, whose checksum is verified, unlike that of the
// Intel end record; a wrong one leaves no entry although the data are already written. In
// "S1021234B7" the checksum is right, but a count of 2 leaves no room for it after the address, so
// the file is refused.
TEST(DuHexImage, MotorolaRecords) {
    const Data d{0xA1, 0xB2};
    const std::string s0 = Motorola('0', 0, 2, {'h', 'i'});
    RunCases({
        {"S1 and S9", s0 + Motorola('1', 0x1234, 2, d) + Motorola('9', 0x1234, 2, {}), 0, "1234", 0x1234, d},
        {"S2 and S8", Motorola('2', 0x123456, 3, d) + Motorola('8', 0xABCDEF, 3, {}), 0, "ABCDEF", 0x123456, d},
        // Four-byte addresses are taken modulo 2^24.
        {"S3 and S7", Motorola('3', 0xFF001000, 4, d) + Motorola('7', 0x12000100, 4, {}), 0, "100", 0x1000, d},
        {"text between records", Motorola('1', 0x10, 2, d) + "junk\n" + Motorola('9', 0, 2, {}), 0, "0", 0x10, d},
        {"data checksum wrong", Motorola('1', 0x10, 2, d, 1) + Motorola('9', 0, 2, {}), 105, "none", 0, {}},
        {"S0 checksum wrong", Motorola('0', 0, 2, {'h'}, 1) + Motorola('9', 0, 2, {}), 105, "none", 0, {}},
        {"end checksum wrong", Motorola('1', 0x10, 2, d) + Motorola('9', 0, 2, {}, 1), 105, "none", 0x10, d},
        {"S0 after data", Motorola('1', 0x10, 2, d) + s0 + Motorola('9', 0, 2, {}), -1, "none", 0x10, d},
        {"S5 count record", Motorola('5', 1, 2, {}) + Motorola('9', 0, 2, {}), -1, "none", 0, {}},
        {"unknown type", "SX00\n", -1, "none", 0, {}},
        {"count below the address", "S1021234B7\n" + Motorola('9', 0, 2, {}), -1, "none", 0, {}},
        {"no end record", Motorola('1', 0x10, 2, d), 106, "none", 0x10, d},
        {"lower-case digits", "S1050010a1b2e7\n", 103, "none", 0, {}},
    });
}

TEST(DuHexImage, ReadOnlyOptionDownloadsNothing) {
    for (const std::string& text : {Intel(0, 0x1000, {1, 2}) + Intel(1, 0x1000, {}),
                                    Motorola('1', 0x1000, 2, {1, 2}) + Motorola('9', 0x1000, 2, {})}) {
        HexTarget target;
        const Outcome outcome = ReadImage(text, 1);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.entry, "1000");
        EXPECT_TRUE(target.memory.empty());
        // The driver is still told of the download's beginning and end, with the entry 0x1000 in
        // decimal; only the memory writes between them are left out.
        EXPECT_EQ(target.driverCalls, std::vector<std::string>({"BeginDownload image.hex", "EndDownload 4096"}));
    }
}

TEST(DuHexImage, DriverAndProcessorRefusals) {
    const std::string text = Intel(0, 0x1000, {1}) + kIntelEnd;
    {
        HexTarget target;
        target.driverStatus = 7;  // BeginDownload fails: nothing else is asked
        EXPECT_EQ(ReadImage(text).status, 7);
        EXPECT_EQ(target.driverCalls.size(), 1u);
    }
    {
        HexTarget target;
        target.driverStatus = -4;  // the kernel's mapping: a lost target reads as -1
        EXPECT_EQ(ReadImage(text).status, -1);
        EXPECT_EQ(target.broadcasts, std::vector<int>({19}));
    }
    {
        HexTarget target;
        target.memoryTypeZone.clear();  // the processor knows no memory type 0
        EXPECT_EQ(ReadImage(text).status, -1);
        // The second file has no data at all, so memory type 0 must be mapped even when only an
        // entry address is read.
        EXPECT_EQ(ReadImage(Motorola('9', 0, 2, {})).status, -1);
    }
}

TEST(DuHexImage, LoaderPicksTheReaderAndMapsErrors) {
    HexTarget target;
    InitDebugInfo();
    // The factory is shared by the whole process; the old one is kept and put back at the end so
    // that later tests find it unchanged.
    const DuReaderFactory old = DuSetReaderFactory(&DuHexImageReader);
    std::istringstream good(Motorola('1', 0x20, 2, {9}) + Motorola('9', 0x20, 2, {}));
    EXPECT_EQ(LoadDebugInfo("a.s19", good, 0), 0);
    DcLocation entry;
    EXPECT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry, DcLocation(kCode, 0x20));
    std::istringstream bad(Intel(0, 0x1000, {1}, -1, 3) + kIntelEnd);
    EXPECT_EQ(LoadDebugInfo("a.hex", bad, 0), -2);  // the checksum error
    EXPECT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry, DcLocation(kCode, 0x20));  // the S-record model still answers
    DuSetReaderFactory(old);
    FreeDebugInfo();
}

// Damaged files end with a status or an error, never a crash or a hang.
TEST(DuHexImage, DamagedFilesEndCleanly) {
    // The Intel data start at 0x1FFF0 and run 32 bytes, across the 64 KB boundary at 0x20000, so
    // damage also hits a record that crosses it.
    const std::string files[] = {
        Intel(4, 0, {0, 1}) + Intel(0, 0xFFF0, Data(32, 0x5A)) + Intel(5, 0, {0, 1, 0, 0}) + kIntelEnd,
        Motorola('0', 0, 2, {'x'}) + Motorola('3', 0x10000, 4, Data(40, 0xA5)) + Motorola('7', 0x10000, 4, {}),
    };
    const char replacements[] = {'0', 'F', 'S', ':', '\n', 'a', '\0'};
    for (const std::string& file : files) {
        for (std::size_t i = 0; i < file.size(); ++i) {
            for (char replacement : replacements) {
                std::string damaged = file;
                damaged[i] = replacement;
                HexTarget target;
                const int status = ReadImage(damaged).status;
                EXPECT_TRUE(status == 0 || status == -1 || (status > 100 && status <= 106)) << status;
            }
            // The prefix keeps at least one character, which ReadImage needs to choose a reader,
            // and the last round is the whole file. The bytes that remain are intact, so a
            // checksum error is not among the accepted results here.
            HexTarget target;
            const int status = ReadImage(file.substr(0, i + 1)).status;
            EXPECT_TRUE(status == 0 || status == -1 || status == 106 || status == 103) << status;
        }
    }
}

}  // namespace
