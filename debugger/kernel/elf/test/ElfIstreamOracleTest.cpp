/*
 * Compiles a small C program, opens the object through ElfIstream and compares the unit header,
 * unit name and abbreviations with the text readelf prints for the same file. Sections are found
 * by walking the section headers with the stream under test, so those reads are exercised too. One
 * stream serves the whole test: its byte order has to be set before the first multi-byte read, and
 * finding a section moves the cursor, so a seek has to follow.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/kernel/elf/ElfIstream.h"

// Reads an object file that gcc wrote with DWARF 2 and checks what the stream reads against
// readelf's reading of the same file. Skipped where no 32-bit gcc or readelf is installed.
namespace {

// The redirection binds to the last command of a chain such as "cd x && gcc y", so only that one's
// error output is dropped. When the pipe cannot be opened, the status keeps the caller's value.
std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int result = pclose(pipe);
    if (status) *status = result;
    return output;
}

struct Section {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The named section, found through the ELF32 section headers.
Section FindSection(ElfIstream& in, const std::string& wanted) {
    // Offset 0x20 of the ELF header holds the file offset of the section headers; from 0x2E follow
    // their entry size, their count and the index of the name table, two bytes each.
    in.Seek(0x20);
    const std::uint32_t sectionHeaders = in.ReadU32();
    in.Seek(0x2E);
    const std::uint16_t entrySize = in.ReadU16();
    const std::uint16_t count = in.ReadU16();
    const std::uint16_t namesIndex = in.ReadU16();
    // Seeks on every call, so the caller's position is lost. Field 0 is the name offset, 0x10 the
    // file offset, 0x14 the size.
    auto header = [&](std::uint32_t index, std::uint32_t field) {
        in.Seek(sectionHeaders + index * entrySize + field);
        return in.ReadU32();
    };
    const std::uint32_t names = header(namesIndex, 0x10);
    for (std::uint16_t i = 0; i < count; ++i) {
        in.Seek(names + header(i, 0));
        if (in.ReadCString() == wanted) return {header(i, 0x10), header(i, 0x14)};
    }
    // Offset 0 stands for not found, since the ELF header lies there.
    return {};
}

TEST(ElfIstreamOracle, ReadsWhatReadelfReads) {
    const std::string folder = std::string(ZT_TEST_BINARY_DIR) + "/elf_oracle";
    std::filesystem::create_directories(folder);
    const std::string source = folder + "/unit.c", object = folder + "/unit.o";
    // The temporary stream closes at the end of the statement, so the source is complete before
    // gcc runs.
    std::ofstream(source) << "struct pair { int first; long second; };\n"
                             "static struct pair table[300];\n"
                             "int lookup(int i) { return table[i].first + (int)table[i].second; }\n"
                             "int main(void) { return lookup(3); }\n";
    // Starting at -1 makes a shell that could not be started count as a failed build.
    int status = -1;
    RunCommand("cd " + folder + " && gcc -m32 -gdwarf-2 -gstrict-dwarf -fno-asynchronous-unwind-tables -c unit.c -o unit.o",
               &status);
    if (status != 0 || RunCommand("readelf --version").empty()) GTEST_SKIP() << "no 32-bit gcc or no readelf";

    std::ifstream file(object, std::ios::binary);
    ElfIstream in(file, object);
    in.Seek(5);
    in.SetLittleEndian(in.ReadU8() == 1);  // EI_DATA

    // The unit header of .debug_info.
    const std::string info = RunCommand("readelf --debug-dump=info " + object);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Length:\s+0x([0-9a-f]+) \(32-bit\)\s+Version:\s+(\d+))")));
    const Section infoSection = FindSection(in, ".debug_info");
    ASSERT_NE(infoSection.offset, 0u);
    in.Seek(infoSection.offset);
    EXPECT_EQ(in.ReadInitialLength(), std::stoull(match[1], nullptr, 16));
    EXPECT_FALSE(in.Is64BitFormat());
    EXPECT_EQ(in.ReadU16(), std::stoul(match[2]));
    in.ReadU32();  // abbreviation offset (relocated in an object file)
    in.SetAddressSize(in.ReadU8());
    EXPECT_EQ(in.AddressSize(), 4);

    // The unit's name, inline or in .debug_str, at the offsets readelf names.
    ASSERT_TRUE(std::regex_search(
        info, match, std::regex(R"(<([0-9a-f]+)>\s+DW_AT_name\s+: (\(indirect string, offset: 0x([0-9a-f]+)\): )?unit\.c)")));
    // readelf counts these offsets from the start of .debug_info, the stream from the start of the
    // file.
    in.Seek(infoSection.offset + std::stoul(match[1], nullptr, 16));
    if (match[3].matched) {
        const std::uint32_t stringOffset = in.ReadU32();
        EXPECT_EQ(stringOffset, std::stoul(match[3], nullptr, 16));
        in.Seek(FindSection(in, ".debug_str").offset + stringOffset);
    }
    EXPECT_EQ(in.ReadCString(), "unit.c");

    // Every abbreviation of .debug_abbrev: code, tag, children flag and LEB128 attribute pairs.
    const std::string abbrev = RunCommand("readelf --debug-dump=abbrev " + object);
    std::vector<std::string> expected;
    const std::regex entry(R"(\n\s+(\d+)\s+DW_TAG_\w+\s+\[(has|no) children\])");
    for (auto it = std::sregex_iterator(abbrev.begin(), abbrev.end(), entry); it != std::sregex_iterator(); ++it)
        expected.push_back((*it)[1].str() + ((*it)[2] == "has" ? "+" : "-"));
    ASSERT_GT(expected.size(), 3u);
    const Section abbrevSection = FindSection(in, ".debug_abbrev");
    in.Seek(abbrevSection.offset);
    std::vector<std::string> read;
    std::uint64_t tags = 0;
    // Code 0 closes the unit's abbreviation table.
    for (std::uint64_t code; (code = in.ReadUleb128()) != 0;) {
        tags += in.ReadUleb128();
        read.push_back(std::to_string(code) + (in.ReadU8() ? "+" : "-"));
        // The single | keeps both reads: || would skip the form whenever the attribute is
        // non-zero. The list ends at the pair 0, 0.
        while (in.ReadUleb128() | in.ReadUleb128()) {}
    }
    EXPECT_EQ(read, expected);
    EXPECT_GT(tags, 0u);
    EXPECT_LE(in.Tell(), abbrevSection.offset + abbrevSection.size);
}

}  // namespace
