/*
 * Feeds hand-built DWARF 2 line programs to ElfLineInfoReader and checks the statement steps that
 * come out. LineUnit wraps a program in a header with its file table, and ReadUnit parses that
 * table before running the program, since the rows refer to files by number. The results collect
 * in a Read, which pairs the source files with the recorded functions and steps. Malformed units
 * must end in a FormatError with the exact message.
 */
#include <gtest/gtest.h>

#include "debugger/kernel/dwarf/DwarfCursor.h"
#include "debugger/kernel/dwarf/ElfLineInfoReader.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/elf/ElfRead.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A little-endian DWARF 2 line-program unit: one include directory, the given files (name,
// directory index, length), then the program.
Bytes LineUnit(const std::vector<std::tuple<const char*, int, int>>& files, const Bytes& program,
               std::uint8_t lineRange = 14) {
    // The opcode base of 13 promises twelve operand counts, which are the twelve values after it;
    // changing one without the other would shift the tables that follow.
    Bytes header{1, 1, static_cast<std::uint8_t>(-5), lineRange, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    for (char c : std::string("dir")) header.push_back(static_cast<std::uint8_t>(c));
    // The first zero ends the name "dir", the second ends the directory table.
    header.insert(header.end(), {0, 0});
    for (const auto& [name, directory, length] : files) {
        for (const char* p = name; *p; ++p) header.push_back(static_cast<std::uint8_t>(*p));
        // Directory and length are written as single bytes, so they must stay below 0x80 to be
        // valid LEB128 numbers.
        header.insert(header.end(), {0, static_cast<std::uint8_t>(directory), 0, static_cast<std::uint8_t>(length)});
    }
    header.push_back(0);
    Bytes unit{2, 0};
    // Counts only the bytes after this field, so it leads from there to the first opcode of the
    // program.
    for (int i = 0; i < 4; ++i) unit.push_back(static_cast<std::uint8_t>(header.size() >> (8 * i)));
    unit.insert(unit.end(), header.begin(), header.end());
    unit.insert(unit.end(), program.begin(), program.end());
    Bytes result;
    for (int i = 0; i < 4; ++i) result.push_back(static_cast<std::uint8_t>(unit.size() >> (8 * i)));
    result.insert(result.end(), unit.begin(), unit.end());
    return result;
}

// set_address 0x100; line 3 at 0x100 (copy); column 0 then a row at 0x104; end of sequence at 0x108.
const Bytes kProgram = {0, 5, 2, 0x00, 0x01, 0, 0, 3, 2, 1, 5, 0, 2, 4, 1, 2, 4, 0, 1, 1};

struct Read {
    ElfLineInfoReader::SourceInfo source;
    RecordingStatements statements;
};

void ReadUnit(const Bytes& unit, Read& read, std::vector<ElfLineInfoReader::FuncInfoItem> items = {}) {
    DwarfCursor cursor(unit.data(), unit.size(), "l.elf");
    cursor.SetLittleEndian(true);
    // The program's set_address operand is four bytes wide.
    cursor.SetAddressSize(4);
    read.source = ElfLineInfoReader::CreateSourceLineSequence(cursor, 0, unit.size(), 0, 0, {});
    ElfLineInfoReader::ReadLineInfo(cursor, 0, unit.size(), read.source, items, false, &read.statements);
}

TEST(ElfLineInfoReader, RowsBecomeStatementSteps) {
    Read read;
    ReadUnit(LineUnit({{"a.c", 1, 0}, {"b.h", 0, 20}}, kProgram), read);
    // File numbers start at 1, so two files make a list of three with index 0 in front.
    ASSERT_EQ(read.source.Files().size(), 3u);
    EXPECT_EQ(read.source.Files()[1]->Name(), "dir/a.c");
    EXPECT_EQ(read.source.Files()[2]->Name(), "b.h");
    EXPECT_EQ(read.source.Files()[2]->LineCount(), 20);
    ASSERT_EQ(read.statements.functions.size(), 1u);
    const auto& [start, function] = *read.statements.functions.begin();
    EXPECT_EQ(start, 0x100u);
    // No function ranges were passed, so the steps are grouped under the sequence's start address
    // without a symbol.
    EXPECT_EQ(function.symbol, nullptr);
    ASSERT_EQ(function.steps.size(), 3u);
    EXPECT_EQ(function.steps[0].offset, 0u);
    EXPECT_EQ(function.steps[0].line, 3u);
    EXPECT_EQ(function.steps[1].offset, 4u);
    EXPECT_EQ(function.steps[2].offset, 8u);
    // The row's column 0 is reported as column 1.
    EXPECT_EQ(read.source.Position(1, 3, 0).Column(), 1u);
    EXPECT_TRUE(read.source.Position(7, 3, 0).IsNone());
}

TEST(ElfLineInfoReader, StepsGoToTheInnermostFunction) {
    Read read;
    const PaSymbol* outer = reinterpret_cast<const PaSymbol*>(0x10);
    const PaSymbol* inner = reinterpret_cast<const PaSymbol*>(0x20);
    ReadUnit(LineUnit({{"a.c", 0, 0}}, kProgram), read,
             {{outer, false, TvLabel(3, 1, 0x100), TvLabel(3, 1, 0x110)},
              {inner, true, TvLabel(3, 1, 0x104), TvLabel(3, 1, 0x106)}});
    ASSERT_EQ(read.statements.functions.size(), 2u);
    EXPECT_EQ(read.statements.functions.at(0x100).symbol, outer);
    EXPECT_EQ(read.statements.functions.at(0x104).symbol, inner);
    // The size comes from the function's own range, 0x106 - 0x104, although the next row is at
    // 0x108.
    EXPECT_EQ(read.statements.functions.at(0x104).size, 2u);
    EXPECT_EQ(read.statements.labelWords.front(), 0x13u);
}

TEST(ElfLineInfoReader, ThreeBytePrograms) {
    Read read;
    // The program is a lone end of sequence, which produces no function.
    ReadUnit(LineUnit({{"a.c", 0, 0}}, {0, 1, 1}), read);
    EXPECT_TRUE(read.statements.functions.empty());
}

TEST(ElfLineInfoReader, Refusals) {
    struct Case {
        Bytes unit;
        const char* message;
    };
    // Opcode 0x0c takes one operand by the header's counts, but the program ends there. In the
    // last case the fifth byte adds 0x10 << 28, which is 2^32, the first value that needs 33 bits.
    const Case cases[] = {
        {LineUnit({{"a.c", 0, 0}}, kProgram, 0), "Line range of 0 in Line Number program header"},
        {LineUnit({{"a.c", 0, 0}}, {0x0c}), "Unexpected end of data"},
        {LineUnit({{"a.c", 0, 0}}, {2, 0x80, 0x80, 0x80, 0x80, 0x10}), "ULEB field too big to fit in 32 bits"},
    };
    for (const Case& c : cases) {
        Read read;
        try {
            ReadUnit(c.unit, read);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ElfRead::FormatError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

}  // namespace
