// The maker's own line section: statement programs in the object format's encoding, placed by
// code labels and naming functions through the unit's reference tables.
#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "debugger/kernel/dwarf/DwarfCursor.h"
#include "debugger/kernel/dwarf/ElfLineInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Put32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A statement COMMON block with id 7 (code factor 2, line range 5), as a 0xD5 record.
Bytes CommonRecord() {
    TvBuffer b;
    TvPutByte(1, b);
    TvPutULeb(7, b);
    TvPutByte(1, b);
    TvPutULeb(2, b);
    TvPutSLeb(0, b);
    TvPutULeb(5, b);
    TvPutSLeb(-8, b);
    TvPutULeb(17, b);
    TvPutSLeb(-20, b);
    TvPutULeb(41, b);
    TvPutByte(14, b);
    for (int i = 0; i < 14; ++i) TvPutByte(0, b);
    Bytes record{0xD5};
    TvPutULeb(static_cast<std::uint32_t>(b.size()), record);
    Append(record, b);
    return record;
}

// A program over 10 code units of function number `function` with two rows, as a 0xD5 record.
// A program's function number n asks the translator for index n - 1, and the unit's translator
// gives entry i - 1 of its reference table for index i: number 2 names the first reference.
Bytes ProgramRecord(std::uint32_t function) {
    TvBuffer b;
    TvPutByte(2, b);
    TvPutULeb(7, b);
    TvPutULeb(10, b);
    TvPutULeb(function, b);
    TvPutULeb(3, b);
    TvPutULeb(0, b);
    for (int i = 0; i < 4; ++i) TvPutULeb(1, b);
    b.insert(b.end(), {1, 1});
    Bytes record{0xD5};
    TvPutULeb(static_cast<std::uint32_t>(b.size()), record);
    Append(record, b);
    return record;
}

// A code label record: object-format memory code `code`, offset from the unit's base.
Bytes LabelRecord(std::uint8_t code, std::uint32_t offset) {
    Bytes record{0x51, code};
    TvBuffer leb;
    TvPutULeb(offset, leb);
    Append(record, leb);
    return record;
}

// A little-endian unit: version, base 0x1000, symbol references (kind, reference), type
// references, then the records.
Bytes NorvikUnit(const std::vector<std::pair<std::uint8_t, std::uint32_t>>& symbols, const Bytes& records,
                 std::uint16_t version = 1) {
    Bytes body;
    Put16(body, version);
    Put32(body, 0x1000);
    Put32(body, static_cast<std::uint32_t>(symbols.size()));
    for (const auto& [kind, reference] : symbols) {
        body.push_back(kind);
        Put32(body, reference);
    }
    Put32(body, 1);
    Put32(body, 0x40);
    Append(body, records);
    Bytes unit;
    Put32(unit, static_cast<std::uint32_t>(body.size()));
    Append(unit, body);
    return unit;
}

const PaSymbol* const kByAddress = reinterpret_cast<const PaSymbol*>(0x100);
const PaSymbol* const kByOffset = reinterpret_cast<const PaSymbol*>(0x200);

class TableResolver : public ElfLineInfoReader::RefResolver {
public:
    const PaSymbol* SymbolAtOffset(std::uint32_t offset) const override { return offset == 0x2C ? kByOffset : nullptr; }
    const PaType* TypeAtOffset(std::uint32_t) const override { return nullptr; }
    const PaSymbol* SymbolAtAddress(std::uint32_t address) const override {
        return address == 0x1010 ? kByAddress : nullptr;
    }
};

void Read(const Bytes& unit, RecordingStatements& statements) {
    DwarfCursor cursor(unit.data(), unit.size(), "n.elf");
    cursor.SetLittleEndian(true);
    ElfLineInfoReader::ReadNorvikLineInfo(cursor, 0, unit.size(), ElfLineInfoReader::SourceInfo(), TableResolver(),
                                          &statements);
}

TEST(NorvikLineInfo, ProgramsAtTheirLabelsWithTheirFunctions) {
    Bytes records = CommonRecord();
    Append(records, LabelRecord(1, 0x10));
    Append(records, ProgramRecord(2));
    // Memory code 7 is memory type 2.
    Append(records, LabelRecord(7, 0x40));
    Append(records, ProgramRecord(3));
    Append(records, LabelRecord(1, 0x80));
    Append(records, ProgramRecord(4));  // a reference of kind 3: no function
    Append(records, LabelRecord(1, 0xC0));
    Append(records, ProgramRecord(9));  // beyond the table
    Append(records, LabelRecord(1, 0xE0));
    Append(records, ProgramRecord(1));  // index 0: nothing
    RecordingStatements statements;
    Read(NorvikUnit({{1, 0x1010}, {2, 0x2C}, {3, 0x2C}}, records), statements);

    ASSERT_EQ(statements.functions.size(), 5u);
    EXPECT_EQ(statements.functions.at(0x1010).symbol, kByAddress);
    EXPECT_EQ(statements.functions.at(0x1040).symbol, kByOffset);
    EXPECT_EQ(statements.functions.at(0x1080).symbol, nullptr);
    EXPECT_EQ(statements.functions.at(0x10C0).symbol, nullptr);
    EXPECT_EQ(statements.functions.at(0x10E0).symbol, nullptr);
    EXPECT_EQ(statements.functions.at(0x1010).steps.size(), 2u);
    EXPECT_EQ(statements.functions.at(0x1010).size, 20u);  // 10 units of 2
    EXPECT_EQ(statements.labelWords, (std::vector<std::uint32_t>{0x13, 0x23, 0x13, 0x13, 0x13}));
}

TEST(NorvikLineInfo, OtherVersionsAreSkipped) {
    RecordingStatements statements;
    Bytes records = CommonRecord();
    Append(records, ProgramRecord(1));
    Read(NorvikUnit({}, records, 2), statements);
    EXPECT_TRUE(statements.functions.empty());
}

TEST(NorvikLineInfo, Refusals) {
    struct Case {
        const char* what;
        Bytes unit;
        const char* message;
    };
    Bytes unknown = CommonRecord();
    unknown.push_back(0x52);
    Bytes twoCommons = CommonRecord();
    Append(twoCommons, CommonRecord());
    Bytes manyReferences;
    Put32(manyReferences, 14);
    Put16(manyReferences, 1);
    Put32(manyReferences, 0x1000);
    Put32(manyReferences, 0xFFFFFFFF);
    Put32(manyReferences, 0);
    const Case cases[] = {
        {"unknown record", NorvikUnit({}, unknown), "Unexpected record type in .norvik.debug_line section"},
        {"COMMON twice", NorvikUnit({}, twoCommons), "Multiple statement info COMMON blocks with id 7"},
        {"reference count", manyReferences, "Symbol references run past their unit"},
        {"program cut short", NorvikUnit({}, Bytes{0xD5, 0x20, 1}), "Unexpected end of data"},
    };
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    for (const Case& c : cases) {
        RecordingStatements statements;
        try {
            Read(c.unit, statements);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const ElfRead::FormatError& error) {
            EXPECT_EQ(error.Message(), c.message) << c.what;
        }
    }
    GeSetInternalErrorHandler(previous);
}

// A unit with the maker's statement list and one function "f" at 0x1010-0x1030, read through
// the whole DWARF reader: the programs name "f" by its entry offset and by its address.
TEST(NorvikLineInfo, UnitsReadTheirProgramsThroughTheDwarfReader) {
    // Abbreviation 1: compile unit (name, maker's statement list as data4), with children;
    // 2: subprogram (name, low and high address, external).
    Bytes abbrev{1, 0x11, 1, 0x03, 0x08, 0xE6, 0x4E, 0x06, 0, 0, 2, 0x2E, 0, 0x03, 0x08, 0x11, 0x01, 0x12, 0x01,
                 0x3F, 0x0C, 0, 0, 0};
    Bytes entries{1, 'u', '.', 'c', 0};
    Put32(entries, 0);  // the unit's statements start the section
    entries.insert(entries.end(), {2, 'f', 0});
    Put32(entries, 0x1010);
    Put32(entries, 0x1030);
    entries.insert(entries.end(), {1, 0});
    Bytes unit;
    Put16(unit, 2);
    Put32(unit, 0);
    unit.push_back(4);
    Append(unit, entries);
    Bytes info;
    Put32(info, static_cast<std::uint32_t>(unit.size()));
    Append(info, unit);
    const std::uint32_t functionEntry = 4 + 2 + 4 + 1 + 5 + 4;  // header, then the unit entry

    Bytes records = CommonRecord();
    Append(records, LabelRecord(1, 0x10));
    Append(records, ProgramRecord(2));
    Append(records, LabelRecord(1, 0x20));
    Append(records, ProgramRecord(3));
    const Bytes norvik = NorvikUnit({{2, functionEntry}, {1, 0x1010}}, records);

    Bytes file = abbrev;
    Append(file, info);
    Append(file, norvik);
    ElfDebugInfoReader::Sections sections;
    sections.abbrev = {0, static_cast<std::uint32_t>(abbrev.size())};
    sections.info = {abbrev.size(), static_cast<std::uint32_t>(info.size())};
    sections.norvikLine = {abbrev.size() + info.size(), static_cast<std::uint32_t>(norvik.size())};
    TestTranslation translation;
    RecordingStatements statements;
    ElfDebugInfoReader reader(file.data(), file.size(), "n.elf", true, sections, OgCfiNamesPtr(), &translation,
                              TestMemory(), &statements);

    ASSERT_EQ(statements.functions.size(), 2u);
    const PaSymbol* byEntry = statements.functions.at(0x1010).symbol;
    ASSERT_NE(byEntry, nullptr);
    EXPECT_EQ(byEntry->Name(), "f");
    EXPECT_EQ(statements.functions.at(0x1020).symbol, byEntry);

    // A statement list beyond the section is refused.
    file[abbrev.size() + 4 + 2 + 4 + 1 + 5] = 0xF0;
    try {
        ElfDebugInfoReader damaged(file.data(), file.size(), "n.elf", true, sections, OgCfiNamesPtr(), &translation,
                                   TestMemory(), &statements);
        ADD_FAILURE() << "accepted a statement list outside the section";
    } catch (const ElfRead::FormatError& error) {
        EXPECT_EQ(error.Message(), "Statement list outside .norvik.debug_line");
    }
}

}  // namespace
