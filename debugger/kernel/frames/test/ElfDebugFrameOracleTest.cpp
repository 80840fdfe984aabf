/*
 * Builds a small C program with gcc, has readelf print its call-frame tables, and compares them
 * with the rows computed from the same file. ParseReadelf turns the printed tables into lists of
 * strings, while FindDebugFrame locates the section for the reader. Describe and DescribeCfa spell
 * the computed rules the way readelf does, so that both sides compare as plain text. Blocks and
 * printed FDEs are paired by their order in the section.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/frames/ElfDebugFrameReader.h"
#include "debugger/kernel/frames/ElfRegisterDescription.h"

// The rows that the .debug_frame reader and the call-frame model give for programs built by the
// installed gcc, checked against readelf's interpretation of the same section.

namespace {

class NoSegments : public OgCfiSegmentResolver {
public:
    // The rows checked here depend on neither a segment number nor a function name, so fixed
    // answers are enough for MakeCallFrameInfo.
    std::uint32_t SegmentNumber(std::uint32_t) const override { return 0; }
    std::string FunctionName(std::uint32_t) const override { return {}; }
};

// The position in this array is the i386 DWARF register number: esp is 4 and eip is 8. I386 and
// Describe both rely on that order.
const char* const kRegisterNames[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "eip"};

ElfRegisterDescription I386() {
    ElfRegisterDescription description;
    for (std::uint32_t i = 0; i < 9; ++i)
        description.registers[kRegisterNames[i]] = {32, i};
    description.stackPointerNumber = 4;
    description.stackSegmentType = 3;
    return description;
}

// A size of 0 means that no such section was found; the test asserts against it before reading.
struct Section {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The .debug_frame section of a 32-bit little-endian ELF file, from its section headers.
Section FindDebugFrame(const std::string& bytes) {
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the upper
    // bits. at() throws on a truncated file instead of reading past its end.
    auto u16 = [&](std::size_t at) { return std::uint32_t(std::uint8_t(bytes.at(at))) | std::uint32_t(std::uint8_t(bytes.at(at + 1))) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::uint32_t shoff = u32(0x20), shentsize = u16(0x2E), shnum = u16(0x30), shstrndx = u16(0x32);
    // A section header holds the name's offset in the string table at 0, the file offset at 16 and
    // the size at 20. The string table is itself a section, found through shstrndx.
    const std::uint32_t strings = u32(shoff + shstrndx * shentsize + 16);
    for (std::uint32_t i = 0; i < shnum; ++i) {
        const std::size_t header = shoff + i * shentsize;
        if (std::string(bytes.c_str() + strings + u32(header)) == ".debug_frame")
            return Section{u32(header + 16), u32(header + 20)};
    }
    return {};
}

struct ReadelfFde {
    std::uint32_t begin = 0, end = 0;
    std::vector<std::string> columns;                // register columns after LOC and CFA
    std::vector<std::vector<std::string>> rows;      // LOC, CFA, then one entry per column
};

std::vector<ReadelfFde> ParseReadelf(const std::string& text) {
    std::vector<ReadelfFde> fdes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto pc = line.find(" FDE cie=");
        if (pc != std::string::npos) {
            ReadelfFde fde;
            const auto range = line.find("pc=");
            fde.begin = static_cast<std::uint32_t>(std::stoul(line.substr(range + 3, 8), nullptr, 16));
            // In "pc=08049000..08049012" the begin starts 3 characters after the match, and the
            // end 3 + 8 + 2 = 13 characters after it.
            fde.end = static_cast<std::uint32_t>(std::stoul(line.substr(range + 13, 8), nullptr, 16));
            fdes.push_back(fde);
            continue;
        }
        // Drops the text before the first FDE, such as the table that readelf prints for the
        // leading CIE.
        if (fdes.empty())
            continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        // A heading line "LOC CFA ebp ra" leaves the columns ebp and ra. Later lines count as rows
        // only when a heading was seen and their first word has eight characters, as an address
        // has.
        if (fields.size() >= 2 && fields[0] == "LOC")
            fdes.back().columns.assign(fields.begin() + 2, fields.end());
        else if (!fields.empty() && fields[0].size() == 8 && !fdes.back().columns.empty())
            fdes.back().rows.push_back(fields);
    }
    return fdes;
}

// Gives the rule of one register in readelf's notation: a register saved at CFA-4 becomes "c-4",
// and one kept in register 5 becomes "r5". A register without any rule reads "u", the same as an
// undefined one.
std::string Describe(const OgCfiRow& row, const std::string& column) {
    std::uint32_t number = 8;  // "ra" is the return address column
    for (std::uint32_t i = 0; i < 9; ++i)
        if (column == kRegisterNames[i])
            number = i;
    const OgCfiResourceRule& rule = row.resources.at(number);
    switch (rule.kind) {
    case OgCfiResourceRule::kNotGiven:
    case OgCfiResourceRule::kUndefined: return "u";
    case OgCfiResourceRule::kSameValue: return "s";
    case OgCfiResourceRule::kAtFrame: {
        char text[32];
        std::snprintf(text, sizeof text, "c%+d", rule.offset);
        return text;
    }
    case OgCfiResourceRule::kInResource: return "r" + std::to_string(rule.resource.Index());
    // A rule kind without a spelling here shows up as a failed comparison and is not passed over.
    default: return "?";
    }
}

// Spells the CFA as register name and signed offset, for example "esp+4". The sign is printed for
// zero as well.
std::string DescribeCfa(const OgCfiRow& row) {
    const OgCfiCfaRule& rule = row.cfa.at(0);
    if (rule.kind != OgCfiCfaRule::kResourceOffset)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%s%+d", rule.resource.Name().c_str(), rule.offset);
    return text;
}

class ElfDebugFrameOracle : public ::testing::TestWithParam<const char*> {};

// The functions differ in locals, calls and 64-bit arithmetic, which gives them different frames.
// _start loops at its end because it has no caller to return to.
const char kProgram[] = R"(
int g;
static int leaf(int x) { return x * 3 + g; }
int sum(int *p, int n) { int s = 0; for (int i = 0; i < n; ++i) s += leaf(p[i]); return s; }
int many(int a, int b, int c, int d, int e) {
    int arr[10];
    for (int i = 0; i < 10; ++i) arr[i] = a + b * i + c * d + e / (i + 1);
    return sum(arr, 10) + sum(arr + 1, a) * sum(arr + 2, b);
}
long long wide(long long a, long long b) { return (a << 3) * b + (a & b) * many(1, 2, 3, 4, (int)a); }
void _start(void) { int v[3] = {1, 2, 3}; g = sum(v, 3) + many(1, 2, 3, 4, 5) + (int)wide(7, 3); for (;;) {} }
)";

TEST_P(ElfDebugFrameOracle, RowsEqualReadelf) {
    std::string bytes;
    std::vector<ReadelfFde> expected;
    {
        // The folder lives only in this block, so the file's bytes and the parsed tables are
        // copied out before it ends.
        const gcc_test::GccFolder folder("kcfi-elf", kProgram);
        // The reader accepts CIEs of version 1 and 3 only, so the DWARF version requested here
        // decides whether any block comes back.
        if (!folder.Build("p", "-gdwarf-2 " + std::string(GetParam()))) GTEST_SKIP() << "gcc -m32 is not installed";
        const std::string exe = (folder / "p").string();
        expected = ParseReadelf(gcc_test::Output("readelf --debug-dump=frames-interp " + exe));
        std::ifstream file(exe, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(expected.empty());

    ElfRegisterDescription registers = I386();
    const Section section = FindDebugFrame(bytes);
    ASSERT_NE(section.size, 0u);
    std::istringstream stream(bytes);
    ElfIstream in(stream, "p");
    in.SetLittleEndian(true);
    // The reader does not seek to the section itself; it starts wherever the stream stands.
    in.Seek(section.offset);
    ElfDebugFrameReader reader(registers.NamesBlock(), section.offset, section.size);

    std::size_t rowsChecked = 0;
    for (const ReadelfFde& fde : expected) {
        OgCfiRangeLabel start;
        const auto block = reader.NextBlock(in, start);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(start.word, 0x13u);
        EXPECT_EQ(start.offset, fde.begin);
        EXPECT_EQ(block->length, fde.end - fde.begin);
        const auto info = block->MakeCallFrameInfo(NoSegments());
        for (std::size_t i = 0; i < fde.rows.size(); ++i) {
            const std::vector<std::string>& expectedRow = fde.rows[i];
            const std::uint32_t loc = static_cast<std::uint32_t>(std::stoul(expectedRow[0], nullptr, 16));
            // A row ends where the next one begins, and the last row ends with the FDE.
            const std::uint32_t next = i + 1 < fde.rows.size()
                ? static_cast<std::uint32_t>(std::stoul(fde.rows[i + 1][0], nullptr, 16)) : fde.end;
            // The row holds from its location up to the next one.
            for (std::uint32_t at : {loc, next - 1}) {
                // RowAt takes an offset from the start of the function, while readelf prints
                // absolute addresses.
                const OgCfiRow row = RowAt(*info, at - fde.begin);
                EXPECT_EQ(DescribeCfa(row), expectedRow[1]) << "at " << std::hex << at;
                for (std::size_t c = 0; c < fde.columns.size(); ++c)
                    EXPECT_EQ(Describe(row, fde.columns[c]), expectedRow[2 + c])
                        << fde.columns[c] << " at " << std::hex << at;
                // Each printed row counts twice, for its first and its last address, so the final
                // check needs at least six rows.
                ++rowsChecked;
            }
        }
    }
    OgCfiRangeLabel start;
    // The reader must have no block left over once each FDE that readelf listed has been matched.
    EXPECT_EQ(reader.NextBlock(in, start), nullptr);
    EXPECT_GT(rowsChecked, 10u);
}

// Unoptimised code usually keeps the CFA on ebp, while code without a frame pointer tracks it from
// esp through many offset changes.
INSTANTIATE_TEST_SUITE_P(Optimisation, ElfDebugFrameOracle, ::testing::Values("-O0", "-O2", "-Os -fomit-frame-pointer"));

}  // namespace
