// Every kind of application file loads through the kernel's one entry once the reader table is
// installed; a first byte that no reader claims fails and keeps the model that answered before.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elf/test/ElfTestFile.h"
#include "debugger/kernel/model/DuAbsIntelInfo.h"
#include "debugger/kernel/model/DuAbsMotorolaInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/readers/DuReaderTable.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "tests/tavrowriter/TavroExeWriter.h"

namespace {

namespace fs = std::filesystem;
// Zone number the fixture registers its one zone under; the Peek in the load test reads back
// through the same number.
constexpr std::uint32_t kCode = 1;

// Gives each test a fake target and the reader table, and puts the process-wide hooks back
// afterwards, so other tests in the same process keep the hooks they had.
struct ReaderTable : ::testing::Test {
    void SetUp() override {
        // Memory types 0 (hex images) and 1 (ELF and Tavro code) share one code zone.
        target.AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, true});
        target.memoryTypeZone = {{0, kCode}, {1, kCode}};
        // The empty handler takes the place of the previous one for the whole test, because some
        // loads and conversions here are meant to fail.
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        // Setting null first yields the earlier hook for TearDown. It has to come before
        // DuInstallReaderTable; done afterwards, it would take away the hooks under test and save
        // those as the earlier ones.
        previousFactory = DuSetReaderFactory(nullptr);
        previousConverter = DuSetFileConverter(nullptr);
        DuInstallReaderTable();
        SetDebugInfoRanges({});
        InitDebugInfo();
    }
    // Debug info is freed before the hooks go back, so it is torn down under the setup that made
    // it. The target is a member of the fixture and is still alive at this point.
    void TearDown() override {
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        DuSetFileConverter(previousConverter);
        GeSetInternalErrorHandler(previousHandler);
    }
    // The name is "app" for every format, so a reader can be chosen only by the bytes. The result
    // is 0 on success.
    std::int16_t Load(const std::string& bytes) {
        std::istringstream file(bytes);
        return LoadDebugInfo("app", file, 0);
    }

    FakeTarget target;
    GeInternalErrorHandler previousHandler = nullptr;
    DuReaderFactory previousFactory = nullptr;
    DuFileConverter previousConverter = nullptr;
};

// One module with two code bytes at 0x300. ELF uses 0x100, Intel hex 0x200 and Motorola 0x400, so
// in the shared zone no case can pass on the bytes of another.
std::string TavroFile() {
    tavrotest::TavroExeWriter writer(10);
    tavrotest::TavroExeWriter::Module& module = writer.AddModule("app");
    module.SetLocation(tavrotest::MemoryType::kCode, 0x300);
    module.AddCode({0xC1, 0xC2});
    const tavrotest::Bytes bytes = writer.Build();
    return std::string(bytes.begin(), bytes.end());
}

std::string ElfFile() {
    ElfTestFile elf;
    elf.entry = 0x100;
    elf.segments = {{5, 0x100, 2, {0xE1, 0xE2}}};
    return elf.Build();
}

TEST_F(ReaderTable, EachFormatLoadsThroughTheOneEntry) {
    struct Case {
        const char* what;
        std::string file;
        std::uint64_t address;
        std::vector<std::uint8_t> code;
        bool (*isModel)(DuDebugInfo&);
    };
    // The hex checksums are real. Intel: 02+02+00+00+A1+A2 is 0x147, and the two's complement of
    // 0x47 is B9. Motorola: 05+04+00+B1+B2 is 0x16C, and the ones' complement of 0x6C is 93. A
    // change to data or address needs a new checksum.
    const Case cases[] = {
        {"ELF", ElfFile(), 0x100, {0xE1, 0xE2},
         [](DuDebugInfo& m) { return dynamic_cast<DuElfInfo*>(&m) != nullptr; }},
        {"Tavro", TavroFile(), 0x300, {0xC1, 0xC2},
         [](DuDebugInfo& m) { return dynamic_cast<DuTavroInfo*>(&m) != nullptr; }},
        {"Intel hex", ":02020000A1A2B9\n:00000001FF\n", 0x200, {0xA1, 0xA2},
         [](DuDebugInfo& m) { return dynamic_cast<DuAbsIntelInfo*>(&m) != nullptr; }},
        {"Motorola", "S1050400B1B293\nS9030000FC\n", 0x400, {0xB1, 0xB2},
         [](DuDebugInfo& m) { return dynamic_cast<DuAbsMotorolaInfo*>(&m) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT ends the test at the first failed load, since the checks below would otherwise
        // look at the model of the previous case.
        ASSERT_EQ(Load(c.file), 0);
        EXPECT_TRUE(c.isModel(DuCurrentModel()));
        EXPECT_EQ(target.Peek({kCode, c.address}, c.code.size()), c.code);
    }
}

TEST_F(ReaderTable, UnknownFirstByteKeepsThePreviousModel) {
    ASSERT_EQ(Load(TavroFile()), 0);
    DuDebugInfo* loaded = &DuCurrentModel();
    // Forgets the calls made by the good load, so the final check sees only what the failed loads
    // did to the target.
    target.driverCalls.clear();
    // The empty text covers a file with no first byte at all.
    for (const char* file : {"Zzz", "\x4C\x01", ""}) {
        EXPECT_NE(Load(file), 0) << file;
        EXPECT_EQ(&DuCurrentModel(), loaded);
    }
    EXPECT_TRUE(target.driverCalls.empty());
}

TEST_F(ReaderTable, ElfAndTavroFilesConvert) {
    const fs::path dir = fs::temp_directory_path() / ("reader-table-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto convert = [&](const std::string& bytes) {
        // The stream is a temporary, closed and flushed at the end of this statement, before
        // ConvertFile opens the file.
        std::ofstream(dir / "in", std::ios::binary) << bytes;
        // Without this, a conversion that writes nothing would return the image of the call before
        // it.
        fs::remove(dir / "out");
        const std::int16_t status = ConvertFile((dir / "in").string(), (dir / "out").string(), 0);
        std::ifstream image(dir / "out", std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
        return std::make_pair(status, written);
    };
    // A record of two bytes of code at 0x..00: the type, the segment (CODE), a zero word, the
    // address, the length and the bytes.
    auto record = [](char address, char b0, char b1) {
        // The explicit lengths keep the zero bytes, at which a plain literal would end. The
        // numbers are big-endian: '\x01' completes 00 00 01 00, which is 0x100. The parts add up
        // to 6+1+5+1+1 = 14 bytes, the length taken by substr below.
        return std::string("\x01\x01\0\0\0\0", 6) + address + std::string("\0\0\0\0\x02", 5) + b0 + b1;
    };
    const auto elf = convert(ElfFile());
    EXPECT_EQ(elf.first, 0);
    EXPECT_EQ(elf.second.substr(0, 4), "\x7FQLX");
    EXPECT_EQ(elf.second.substr(14, 14), record('\x01', '\xE1', '\xE2'));
    const auto tavro = convert(TavroFile());
    EXPECT_EQ(tavro.first, 0);
    EXPECT_EQ(tavro.second.substr(0, 4), "\x7FQLX");
    EXPECT_EQ(tavro.second.substr(14, 14), record('\x03', '\xC1', '\xC2'));
    // Intel hex loads but does not convert: the expected status is -1.
    EXPECT_EQ(convert(":00000001FF\n").first, -1);
    fs::remove_all(dir);
}

}  // namespace
