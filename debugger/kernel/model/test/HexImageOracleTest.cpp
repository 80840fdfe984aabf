// Hex images made by objcopy from small programs linked by gcc: the bytes the readers download
// must be the bytes objcopy extracts from each section, and the entry the linker's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint32_t kCode = 1;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Section {
    std::string name;
    std::uint32_t address;
    std::uint32_t size;
};

std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// The loaded sections (allocated, with file contents) of a 32-bit little-endian ELF executable.
std::vector<Section> LoadedSections(const std::string& elf) {
    const std::uint32_t table = Le(elf, 32, 4), entrySize = Le(elf, 46, 2), count = Le(elf, 48, 2);
    const std::uint32_t names = Le(elf, table + Le(elf, 50, 2) * entrySize + 16, 4);
    std::vector<Section> sections;
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::size_t header = table + i * entrySize;
        const bool progbits = Le(elf, header + 4, 4) == 1;
        const bool alloc = (Le(elf, header + 8, 4) & 2) != 0;
        if (!progbits || !alloc || Le(elf, header + 20, 4) == 0) continue;
        sections.push_back({elf.c_str() + names + Le(elf, header, 4), Le(elf, header + 12, 4), Le(elf, header + 20, 4)});
    }
    return sections;
}

class HexImageOracle : public testing::Test {
protected:
    void SetUp() override {
        if (!Shell("command -v gcc") || !Shell("command -v objcopy")) GTEST_SKIP() << "gcc or objcopy is not installed";
        dir_ = fs::temp_directory_path() / ("hex-oracle-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "f.c") << "int counter = 5;\n"
                                       "int table[4] = {1, 2, 3, 4};\n"
                                       "void _start(void) { for (;;) counter += table[counter & 3]; }\n";
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Links the fixture with the extra options; false (after a skip) when this gcc cannot link
    // 32-bit programs.
    bool Link(const std::string& name, const std::string& options) {
        const std::string command = "cd " + dir_.string() + " && gcc -m32 -nostdlib -static -O1 " +
                                    "-fno-asynchronous-unwind-tables -Wl,--build-id=none -Wl,-N -Wl,-Ttext=0x1000 " +
                                    options + " -o " + name + " f.c";
        return Shell(command);
    }

    // Loads `image` through the kernel's loader and checks every loaded section and the entry.
    void Check(const std::string& elfName, const std::string& objcopyOptions) {
        SCOPED_TRACE(objcopyOptions);
        const fs::path image = dir_ / "image";
        ASSERT_TRUE(Shell("objcopy " + objcopyOptions + " " + (dir_ / elfName).string() + " " + image.string()));
        const std::string elf = Slurp(dir_ / elfName);
        FakeTarget target;
        target.AddZone({kCode, "CODE", 0, 0xFFFFFF, 8, false});
        target.memoryTypeZone[0] = kCode;
        InitDebugInfo();
        const DuReaderFactory old = DuSetReaderFactory(&DuHexImageReader);
        std::ifstream file(image, std::ios::binary);
        EXPECT_EQ(LoadDebugInfo("image", file, 0), 0);
        DcLocation entry;
        EXPECT_TRUE(DuCurrentModel().GetEntryLocation(entry));
        EXPECT_EQ(entry, DcLocation(kCode, Le(elf, 24, 4)));
        std::size_t total = 0;
        for (const Section& section : LoadedSections(elf)) {
            SCOPED_TRACE(section.name);
            const fs::path bytes = dir_ / "section.bin";
            ASSERT_TRUE(Shell("objcopy -O binary -j " + section.name + " " + (dir_ / elfName).string() + " " +
                            bytes.string()));
            const std::string expected = Slurp(bytes);
            ASSERT_EQ(expected.size(), section.size);
            const std::vector<std::uint8_t> got = target.Peek(DcLocation(kCode, section.address), section.size);
            EXPECT_EQ(std::string(got.begin(), got.end()), expected);
            total += section.size;
        }
        EXPECT_GT(total, 0u);
        EXPECT_EQ(target.memory.size(), total);  // nothing beyond the sections
        DuSetReaderFactory(old);
        FreeDebugInfo();
    }

    fs::path dir_;
};

TEST_F(HexImageOracle, SmallProgram) {
    if (!Link("small.elf", "")) GTEST_SKIP() << "gcc cannot link 32-bit programs (gcc-multilib missing)";
    Check("small.elf", "-O ihex");
    Check("small.elf", "-O srec");
    Check("small.elf", "-O srec --srec-forceS3");
}

// Data above 64 KB: extended linear records, S2 and S3 records with 24-bit addresses.
TEST_F(HexImageOracle, DataAbove64K) {
    if (!Link("wide.elf", "-Wl,-Tdata=0x123400")) GTEST_SKIP() << "gcc cannot link 32-bit programs (gcc-multilib missing)";
    Check("wide.elf", "-O srec");
    Check("wide.elf", "-O srec --srec-forceS3");
    // objcopy ends with a start-segment record after the extended linear ones; the reader
    // does not mix the two addressing modes and refuses such a file.
    FakeTarget target;
    target.AddZone({kCode, "CODE", 0, 0xFFFFFF, 8, false});
    target.memoryTypeZone[0] = kCode;
    ASSERT_TRUE(Shell("objcopy -O ihex " + (dir_ / "wide.elf").string() + " " + (dir_ / "wide.hex").string()));
    const std::string text = Slurp(dir_ / "wide.hex");
    ASSERT_NE(text.find(":02000004"), std::string::npos);
    if (text.find(":04000003") != std::string::npos) {
        std::istringstream file(text);
        DuReader reader("wide.hex", file);
        const std::uint8_t first = reader.GetByte();
        auto model = DuHexImageReader(first);
        model->CreateParts();
        EXPECT_EQ(model->Read(first, reader, 0), -1);
    }
}

}  // namespace
