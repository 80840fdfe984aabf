/*
 * Exercises the loading of debug models, the conversion of debug files and the writing of a code
 * image. A load passes the first byte of a stream to the installed reader factory, and the reader
 * it returns fills a model that becomes current only if the read succeeds. The model that was
 * current then becomes the previous one, while a failed load changes neither. The conversion tests
 * install their own converter in the same way and look at the output file afterwards. Factories,
 * converters and the error handler outlive a single test, so the fixtures put the earlier ones
 * back.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSimpleCodeImage.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

// The readers the tests install: 'G' reads the rest of the file as a mapped name and succeeds,
// 'B' fails with the status given by its second byte, 'X' throws from inside the read, 'I'
// reports an internal error. Every reader frames its read with the driver's download calls.
std::unique_ptr<DuDebugInfo> TestReaders(std::uint8_t firstByte) {
    switch (firstByte) {
    case 'G':
        return std::make_unique<FakeModel>([](FakeModel& model, std::uint8_t, DuReader& input) -> std::int16_t {
            DuDriver().BeginDownload(input.FileName().c_str());
            // The first byte is already consumed when the reader runs, so the next one is the
            // length: "G", 5, "first" maps the name to "first".
            const std::string text = input.ReadString8(input.GetByte());
            model.SetMappedName("loaded", text);
            model.SetEntryLocation(DcLocation(1, 0x100));
            DcLocation entry;
            // The entry is read back from the model instead of being passed on directly, so the
            // address that reaches EndDownload, logged as 256, has gone through the model.
            model.GetEntryLocation(entry);
            DuDriver().EndDownload(&entry);
            return 0;
        });
    case 'B':
        return std::make_unique<FakeModel>([](FakeModel&, std::uint8_t, DuReader& input) -> std::int16_t {
            // The cast makes the byte signed: 0xFF becomes -1 and 0xFD becomes -3, where a plain
            // conversion would give 255 and 253.
            return static_cast<std::int8_t>(input.GetByte());
        });
    case 'X':
        return std::make_unique<FakeModel>([](FakeModel&, std::uint8_t, DuReader& input) -> std::int16_t {
            input.Read32();  // beyond the end of the file
            return 0;
        });
    case 'I':
        // The lambda has no return after this call, so it depends on the call leaving by an
        // exception, which the load turns into status -2.
        return std::make_unique<FakeModel>([](FakeModel&, std::uint8_t, DuReader&) -> std::int16_t {
            DuInternalError("broken reader");
        });
    case 0x7F:
        // The ELF front of a reader: 32-bit class only, DWARF 2 or 3 only.
        return std::make_unique<FakeModel>([](FakeModel& model, std::uint8_t, DuReader& input) -> std::int16_t {
            // The string is read before the class byte, and the test stops at the first mismatch.
            // A 64-bit file, class 2, is refused here without a log entry; only a wrong version
            // gets as far as the message below.
            if (input.ReadString8(3) != "ELF" || input.GetByte() != 1) return -1;
            const int version = input.GetByte();
            if (version != 2 && version != 3) {
                const std::string text = "ELF/DWARF Error: Unsupported .debug_info format version:" + std::to_string(version);
                DuKernel().Log(3, text.c_str());
                return -1;
            }
            model.SetMappedName("loaded", "elf");
            return 0;
        });
    // With no reader for the first byte the load ends with -1, as the "Z" case shows.
    default: return nullptr;
    }
}

struct DuModelLoad : ::testing::Test {
    void SetUp() override {
        previousFactory = DuSetReaderFactory(&TestReaders);
        // An empty handler swallows the report, so an internal error reaches the test only as a
        // status or an exception.
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
    }
    void TearDown() override {
        // The session ends while the test's own factory and handler are still installed; only then
        // are the earlier ones put back.
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }
    // Loads a file held in memory. The name is only a label here: it comes back through FileName()
    // and shows up in the driver calls as "BeginDownload app.out".
    std::int16_t Load(const std::string& bytes) {
        std::istringstream file(bytes);
        return LoadDebugInfo("app.out", file, 0);
    }
    std::string Loaded() {
        const char* text = DuCurrentModel().MapName("loaded");
        // MapName gives null for an unknown name, and a std::string must not be built from null.
        return text ? text : "<none>";
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the debug info
    // has a target for its whole life.
    FakeTarget target;
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(DuModelLoad, ThePlaceholderAnswersBeforeAnyLoad) {
    DuDebugInfo& placeholder = DuCurrentModel();
    DcLocation entry(9, 9);
    EXPECT_FALSE(placeholder.GetEntryLocation(entry));
    EXPECT_EQ(placeholder.FirstSegment(), nullptr);
    EXPECT_EQ(placeholder.MapName("main"), nullptr);
    EXPECT_EQ(placeholder.ModuleName(nullptr), "NO_MODULE_NAME_AVAILABLE");
    std::vector<const DuStatInfo::Program*> programs;
    EXPECT_EQ(placeholder.StatementsAtLocation(DcLocation(1, 0), programs), 0);
    EXPECT_EQ(DuPreviousModel(), nullptr);
}

TEST_F(DuModelLoad, RefusedLoadsKeepTheModelThatAnswers) {
    // The literal is split because a hex escape takes in all the hex digits that follow:
    // "\x05first" would read the f as part of the number.
    ASSERT_EQ(Load("G\x05" "first"), 0);
    DuDebugInfo* first = &DuCurrentModel();
    DuDebugInfo* placeholderBefore = DuPreviousModel();
    ASSERT_NE(placeholderBefore, nullptr);

    // An ELF file of the wrong class, a DWARF version that no reader accepts, a foreign first
    // byte, an empty file, a reader that throws, one that reports an internal error: each load
    // fails and the first application's model still answers, with the same previous model.
    struct Case {
        std::string bytes;
        std::int16_t status;
    };
    const Case cases[] = {
        {"\x7f" "ELF\x02\x02", -1},  // a 64-bit ELF file
        {"\x7f" "ELF\x01\x04", -1},  // DWARF 4
        {"Z", -1},                     // a first byte no reader claims
        {"", -2},
        {"B\xff", -1},
        {"B\xfd", -3},
        {"X", -2},
        {"I", -2},
    };
    // The cases run one after another on the same state, so a refused load that disturbed either
    // model would also fail the cases after it.
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes), c.status) << c.bytes;
        EXPECT_EQ(&DuCurrentModel(), first);
        EXPECT_EQ(DuPreviousModel(), placeholderBefore);
        EXPECT_EQ(Loaded(), "first");
    }
    // Of the eight refusals only the DWARF 4 file leaves a log entry; the others are known by
    // their status alone.
    EXPECT_EQ(target.log, std::vector<std::string>{"3 ELF/DWARF Error: Unsupported .debug_info format version:4"});
    // A good load still works after the refusals and shifts the models by exactly one step:
    // "first" becomes the previous model in place of the placeholder.
    ASSERT_EQ(Load("\x7f" "ELF\x01\x03"), 0);
    EXPECT_EQ(Loaded(), "elf");
    EXPECT_EQ(DuPreviousModel(), first);
}

TEST_F(DuModelLoad, SuccessfulLoadsShiftTheCurrentModelToPrevious) {
    DuDebugInfo* placeholder = &DuCurrentModel();
    ASSERT_EQ(Load("G\x05" "first"), 0);
    EXPECT_EQ(DuPreviousModel(), placeholder);
    DuDebugInfo* first = &DuCurrentModel();
    ASSERT_EQ(Load("G\x06second"), 0);
    EXPECT_EQ(DuPreviousModel(), first);
    EXPECT_EQ(Loaded(), "second");
    DcLocation entry;
    EXPECT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry.address, 0x100u);
    // Both loads are framed by their own pair of calls; 256 is the entry address 0x100 in decimal.
    EXPECT_EQ(target.driverCalls, (std::vector<std::string>{"BeginDownload app.out", "EndDownload 256",
                                                            "BeginDownload app.out", "EndDownload 256"}));
}

TEST_F(DuModelLoad, FreeDebugInfoEndsTheSession) {
    ASSERT_EQ(Load("G\x01x"), 0);
    FreeDebugInfo();
    EXPECT_EQ(DuPreviousModel(), nullptr);
    EXPECT_THROW(DuCurrentModel(), DuInternalErrorException);
    // Starts a new session so that the FreeDebugInfo in TearDown has one to end.
    InitDebugInfo();
}

TEST(DuModelState, RangesReadyFlagAndBasicTypeCodes) {
    SetDebugInfoRanges({{"code", 1}, {"data", 7}});
    std::vector<std::pair<std::string, std::uint32_t>> ranges;
    EXPECT_EQ(GetDebugInfoRanges(ranges), 2);
    EXPECT_EQ(ranges[1], (std::pair<std::string, std::uint32_t>{"data", 7}));
    SetTargetReady(true);
    EXPECT_TRUE(IsTargetReady());
    SetTargetReady(false);
    EXPECT_FALSE(IsTargetReady());
    // Codes up to 22 pass unchanged in both directions. Larger ones and negative ones all become
    // 23, so 1000 does not survive a round trip.
    for (int code : {0, 6, 22}) {
        EXPECT_EQ(ToModelBasicType(code), code);
        EXPECT_EQ(FromModelBasicType(code), code);
    }
    for (int code : {23, 24, 1000, -1}) {
        EXPECT_EQ(ToModelBasicType(code), 23);
        EXPECT_EQ(FromModelBasicType(code), 23);
    }
}

}  // namespace

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int16_t CopyRest(std::uint8_t, DuReader& input, std::ostream& output, std::uint8_t) {
    // Reads exactly three characters after the first byte, so the file 0x7F "ELF" becomes
    // "image:ELF".
    output << "image:" << input.ReadString8(3);
    return 0;
}

std::int16_t ThrowingConverter(std::uint8_t, DuReader& input, std::ostream&, std::uint8_t) {
    // The two reads ask for eight bytes together, more than the test's two-byte file holds, so the
    // conversion is left by an exception.
    input.Read32();
    input.Read32();  // beyond the end of the file
    return 0;
}

struct DuConversion : ::testing::Test {
    void SetUp() override {
        folder = std::string(ZT_TEST_BINARY_DIR) + "/convert";
        // The folder has to exist before Write is called, since an ofstream creates files but no
        // directories.
        std::filesystem::create_directories(folder);
        previous = DuSetFileConverter(&CopyRest);
    }
    void TearDown() override { DuSetFileConverter(previous); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before ConvertFile opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    FakeTarget target;
    std::string folder;
    DuFileConverter previous = nullptr;
};

TEST_F(DuConversion, OnlyDebugFilesConvertAndOnlyWholeImagesReplaceTheOutput) {
    const std::string out = folder + "/out.sim";
    // An output left by an earlier run would make the check that nothing was written fail.
    std::filesystem::remove(out);
    EXPECT_EQ(ConvertFile(Write("app.hex", ":100000"), out, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(out));  // the converter is not asked, nothing is written
    EXPECT_EQ(ConvertFile(Write("app.out", "\x7f" "ELF"), out, 0), 0);
    EXPECT_EQ(ReadAll(out), "image:ELF");
    for (const char* tavro : {"\x4d"
                              "TVR",
                              "\xa5"
                              "TVR"}) {
        // The output still holds "image:ELF" on the first pass, so this also shows that a
        // successful conversion replaces an existing file.
        EXPECT_EQ(ConvertFile(Write("app.d18", tavro), out, 0), 0);
        EXPECT_EQ(ReadAll(out), "image:TVR");
    }
    DuSetFileConverter(&ThrowingConverter);
    EXPECT_EQ(ConvertFile(Write("short.out", "\x7f" "E"), out, 0), -2);
    EXPECT_EQ(ReadAll(out), "image:TVR");  // a failed conversion leaves the old image
    // Neither the refused file type nor the failed conversion is logged; they are reported by
    // status only, unlike the files that cannot be opened in the next test.
    EXPECT_TRUE(target.log.empty());
}

TEST_F(DuConversion, FilesThatCannotBeOpenedAreLogged) {
    EXPECT_EQ(ConvertFile(folder + "/missing.out", folder + "/x.sim", 0), -1);
    EXPECT_EQ(ConvertFile(Write("app.out", "\x7f"), folder, 0), -1);  // a folder is no output file
    EXPECT_EQ(target.log, (std::vector<std::string>{
                              "3 File conversion error: Failed to open input file " + folder + "/missing.out.",
                              "3 File conversion error: Failed to open output file " + folder + "."}));
}

// Records added in any order come out sorted by segment and address, those that touch joined,
// those of another segment or with a gap kept apart; the checksum zeroes the byte sum.
TEST(DuSimpleCodeImage, RecordsAreSortedAndJoinedWhereTheyTouch) {
    DuSimpleCodeImage image;
    // The data bytes all differ, so the output shows which record each byte came from.
    const std::uint8_t a[] = {0xA1, 0xA2}, b[] = {0xB1}, c[] = {0xC1}, d[] = {0xD1};
    EXPECT_TRUE(image.Add(1, 0x102, b, 1));
    EXPECT_TRUE(image.Add(2, 0x100, d, 1));  // touches nothing of its own segment
    // Covers 0x100 and 0x101 and ends where the record at 0x102 begins, so both become one record
    // A1 A2 B1 at 0x100.
    EXPECT_TRUE(image.Add(1, 0x100, a, 2));
    EXPECT_TRUE(image.Add(1, 0x104, c, 1));  // a gap of one byte
    // An empty record is accepted but leaves no trace in the output expected below.
    EXPECT_TRUE(image.Add(1, 0x200, a, 0));
    EXPECT_FALSE(image.Add(1, 0xFFFFFFFF, a, 2));  // beyond the address space
    // One byte at the last 32-bit address still fits; the two bytes refused above would have run
    // past it.
    EXPECT_TRUE(image.Add(1, 0xFFFFFFFF, c, 1));
    std::ostringstream out;
    image.Write(out);
    const std::string bytes = out.str();
    // Builds one expected record: a 0x01 tag, the segment and two zeros, the four address bytes
    // with the highest first, three zeros and the size, then the data. The zeros are given with
    // explicit lengths because a plain C string would end at the first of them.
    auto record = [](char segment, std::string address, std::string data) {
        return std::string("\x01", 1) + segment + std::string(2, '\0') + address + std::string(3, '\0') +
               static_cast<char>(data.size()) + data;
    };
    const std::string expected =
        std::string("\x7FQLX\0\0\0\0\0\0\0\x06\0\0", 14) + record(1, std::string("\0\0\x01\0", 4), "\xA1\xA2\xB1") +
        record(1, std::string("\0\0\x01\x04", 4), "\xC1") + record(1, "\xFF\xFF\xFF\xFF", "\xC1") +
        record(2, std::string("\0\0\x01\0", 4), "\xD1") + "\x03";
    // The four extra bytes are the checksum, which is not part of the expected text.
    ASSERT_EQ(bytes.size(), expected.size() + 4);
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    std::uint32_t sum = 0;
    // The cast matters where char is signed: 0xA1 would otherwise be added as a negative number.
    for (std::size_t i = 0; i < expected.size(); ++i) sum += static_cast<std::uint8_t>(bytes[i]);
    std::uint32_t checksum = 0;
    for (std::size_t i = expected.size(); i < bytes.size(); ++i)
        checksum = checksum << 8 | static_cast<std::uint8_t>(bytes[i]);
    // Unsigned addition wraps at 32 bits, so the stored value must be the negated sum: a byte sum
    // of 0x500 needs the checksum 0xFFFFFB00.
    EXPECT_EQ(checksum + sum, 0u);
}

}  // namespace
