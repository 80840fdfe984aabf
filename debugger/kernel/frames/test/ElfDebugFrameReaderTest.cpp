/*
 * Checks the frame reader, the register names block and the memory zone table on data made up in
 * the tests. Section assembles .debug_frame bytes in either byte order, and Reading wires such
 * bytes to a stream and a reader over the whole string. Starts then boils a full pass down to one
 * string, either the start addresses or the error text, which the table-driven cases compare.
 * Expected offsets follow from the record sizes: a plain CIE takes 18 bytes and an FDE 21.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/frames/ElfDebugFrameReader.h"
#include "debugger/kernel/frames/ElfMemoryZoneTable.h"
#include "debugger/kernel/frames/ElfRegisterDescription.h"

namespace {

// Nine registers, r0 to r8, match the bytes that Cie writes: r4 carries the CFA and r8 is the
// return address column. Any return address number from 9 up is thus out of range.
ElfRegisterDescription Registers() {
    ElfRegisterDescription description;
    for (std::uint32_t i = 0; i < 9; ++i)
        description.registers["r" + std::to_string(i)] = {32, i};
    description.stackPointerNumber = 4;
    description.stackSegmentType = 3;
    return description;
}

// A .debug_frame section built record by record, in either byte order.
class Section {
public:
    explicit Section(bool littleEndian) : little_(littleEndian) {}

    Section& Word(std::uint32_t value) {
        // Little-endian output starts with the lowest byte, so 0x100 becomes 00 01 00 00;
        // big-endian output starts with the highest, giving 00 00 01 00. The cast keeps the low
        // eight bits of the shifted value.
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>(little_ ? value >> (8 * i) : value >> (8 * (3 - i)));
        return *this;
    }
    Section& Raw(std::initializer_list<int> values) {
        for (int v : values)
            bytes_ += static_cast<char>(v);
        return *this;
    }
    // A CIE: version, augmentation, caf 1, daf -4, return address 8, def_cfa r4+4, offset r8 1.
    Section& Cie(int version, const char* augmentation = "") {
        std::string body;
        body += static_cast<char>(version);
        body += augmentation;
        body += '\0';
        body += "\x01\x7C\x08\x0C\x04\x04\x88\x01";
        // The length counts the id and the body but not itself. Without augmentation the body has
        // 1 + 1 + 8 = 10 bytes, so the length is 14 and the whole record 18.
        Word(static_cast<std::uint32_t>(body.size() + 4)).Word(0xFFFFFFFF);
        bytes_ += body;
        return *this;
    }
    // An FDE for the CIE at `cie`: advance_loc2 0x0102, then def_cfa_offset 8.
    Section& Fde(std::uint32_t cie, std::uint32_t start, std::uint32_t length) {
        // Id, start and length take four bytes each and the instructions five, so the length is 17
        // and the record takes 21 bytes.
        Word(4 + 4 + 4 + 5).Word(cie).Word(start).Word(length);
        // The two-byte operand of advance_loc2 follows the byte order of the section, so the bytes
        // of 0x0102 swap places.
        bytes_ += little_ ? std::string("\x03\x02\x01\x0E\x08", 5) : std::string("\x03\x01\x02\x0E\x08", 5);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    bool little_;
    std::string bytes_;
};

class NoSegments : public OgCfiSegmentResolver {
public:
    std::uint32_t SegmentNumber(std::uint32_t) const override { return 0; }
    std::string FunctionName(std::uint32_t) const override { return {}; }
};

// Members are initialised in the order of their declaration: the registers must exist before the
// reader asks for their names block, and the stream before the ElfIstream built on it. The byte
// order is set in the constructor body, before any record is read.
struct Reading {
    explicit Reading(const std::string& bytes, bool littleEndian = true, const std::string& name = "f.elf")
        : stream(bytes), in(stream, name), reader(registers.NamesBlock(), 0, bytes.size()) {
        in.SetLittleEndian(littleEndian);
    }
    // The starts of the blocks up to the end, or the error text.
    std::string Starts() {
        std::ostringstream text;
        try {
            OgCfiRangeLabel start;
            while (const auto block = reader.NextBlock(in, start))
                text << std::hex << start.offset << " ";
        } catch (const ElfRead::FormatError& error) {
            // The message is appended to the starts already collected, so a case with a block
            // before the error would show both.
            text << error.what();
        }
        return text.str();
    }
    ElfRegisterDescription registers = Registers();
    std::istringstream stream;
    ElfIstream in;
    ElfDebugFrameReader reader;
};

TEST(ElfDebugFrameReader, ReadsRecordsInBothByteOrders) {
    for (bool little : {true, false}) {
        const std::string bytes = Section(little).Cie(1).Fde(0, 0x100, 0x20).Bytes();
        Reading r(bytes, little);
        OgCfiRangeLabel start;
        std::uint64_t position = 0;
        const auto block = r.reader.NextBlock(r.in, start, &position);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(start.word, 0x13u);
        EXPECT_EQ(start.offset, 0x100u);
        EXPECT_EQ(block->length, 0x20u);
        EXPECT_EQ(position, 18u + 8u);  // the CIE takes 18 bytes
        EXPECT_EQ(block->littleEndian, little);
        // def_cfa r4+4 and ra at CFA-4 from the CIE; at 0x102 (advance_loc2 in the file's order)
        // the CFA offset becomes 8, unfactored.
        const auto info = block->MakeCallFrameInfo(NoSegments());
        // The advance of 0x0102 puts the row change exactly between these two offsets. A reader
        // that took the operand in the wrong byte order would advance by 0x0201, and the second
        // row would still show offset 4.
        const OgCfiRow before = RowAt(*info, 0x101);
        const OgCfiRow after = RowAt(*info, 0x102);
        EXPECT_EQ(before.cfa[0].offset, 4);
        EXPECT_EQ(after.cfa[0].offset, 8);
        EXPECT_EQ(after.cfa[0].resource.Name(), "r4");
        EXPECT_EQ(after.resources[8].kind, OgCfiResourceRule::kAtFrame);
        // The CIE's operand 1 times the data factor -4 gives -4.
        EXPECT_EQ(after.resources[8].offset, -4);
        EXPECT_EQ(r.reader.NextBlock(r.in, start), nullptr);
    }
}

TEST(ElfDebugFrameReader, SkipsWhatItDoesNotAccept) {
    struct Case { std::string bytes; const char* starts; };
    // An FDE names its CIE by section offset. The second CIE of the first long case stands at 18 +
    // 21 = 39. With the FDE in front, the CIE stands at 21, and only the FDE after it is returned.
    // Offset 4 lies inside the CIE, where no record begins.
    const Case cases[] = {
        {"", ""},
        {Section(true).Cie(1).Fde(0, 0x100, 1).Cie(3).Fde(39, 0x200, 1).Bytes(), "100 200 "},
        {Section(true).Cie(1, "z").Fde(0, 0x100, 1).Bytes(), ""},           // augmentation
        {Section(true).Cie(2).Fde(0, 0x100, 1).Bytes(), ""},                // version
        {Section(true).Fde(21, 0x100, 1).Cie(1).Fde(21, 0x200, 1).Bytes(), "200 "},  // FDE before its CIE
        {Section(true).Cie(1).Fde(4, 0x100, 1).Bytes(), ""},                // no CIE at that offset
    };
    for (const Case& c : cases) {
        Reading r(c.bytes);
        EXPECT_EQ(r.Starts(), c.starts);
    }
}

TEST(ElfDebugFrameReader, FormatErrors) {
    struct Case { std::string bytes; const char* name; const char* message; };
    // The offsets show where reading stopped: 0x12 after an 18-byte CIE with two bytes left, 0x4
    // after a length word, and 0xd after the header and the five bytes up to return address 20.
    // The five SLEB bytes encode 0x10 << 28 = 2^32, one bit too wide, and end at 0x10. An empty
    // file name leaves the "In ... around offset" prefix out.
    const Case cases[] = {
        {Section(true).Cie(1).Raw({0, 0}).Bytes(), "f.elf",
         "In f.elf around offset 0x12: Unexpected bytes at end of .debug_frame section"},
        {Section(true).Word(0).Word(0).Bytes(), "f.elf", "In f.elf around offset 0x4: Illegal record length"},
        {Section(true).Word(100).Word(0).Bytes(), "", "Illegal record length"},
        {Section(true).Word(0x18).Word(0xFFFFFFFF).Raw({1, 0, 1, 0x7C, 20}).Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Bytes(),
         "f.elf", "In f.elf around offset 0xd: Return address register 20 is not a register of the target"},
        {Section(true).Word(0x10).Word(0xFFFFFFFF).Raw({1, 0, 1, 0x80, 0x80, 0x80, 0x80, 0x10, 8, 0, 0, 0}).Bytes(), "f.elf",
         "In f.elf around offset 0x10: SLEB field too big to fit in 32 bits"},
    };
    for (const Case& c : cases) {
        Reading r(c.bytes, true, c.name);
        EXPECT_EQ(r.Starts(), c.message);
    }
}

TEST(ElfDebugFrameReader, SixtyFourBitRecords) {
    // Only an id whose two words both have all bits set marks a CIE.
    std::string cie = Section(true).Cie(1).Bytes().substr(8);
    // The word 0xFFFFFFFF announces an eight-byte length, here 10 + 8 = 18 with the low word
    // first, and an eight-byte id follows. The body is that of the 32-bit CIE, cut loose from its
    // length and id.
    std::string bytes = Section(true).Word(0xFFFFFFFF).Word(static_cast<std::uint32_t>(cie.size() + 8)).Word(0).Word(0xFFFFFFFF).Word(0xFFFFFFFF).Bytes();
    bytes += cie;
    // The id grows to eight bytes, but start and length stay at four each, which gives 8 + 8 + 5 =
    // 21. The id 0 names the CIE at the section start.
    const std::string fde = Section(true).Word(0xFFFFFFFF).Word(8 + 8 + 5).Word(0).Word(0).Word(0).Word(0x400).Word(4)
                                .Raw({0x03, 0x02, 0x01, 0x0E, 0x08}).Bytes();
    Reading r(bytes + fde);
    EXPECT_EQ(r.Starts(), "400 ");
    // Here the id is 0x00000000FFFFFFFF, which is looked up as a CIE offset, is not found, and
    // makes the reader skip the record.
    const std::string notCie = Section(true).Word(0xFFFFFFFF).Word(static_cast<std::uint32_t>(cie.size() + 8)).Word(0).Word(0xFFFFFFFF).Word(0).Bytes() + cie;
    Reading s(notCie);
    EXPECT_EQ(s.Starts(), "");
}

TEST(ElfRegisterDescription, PlaceholdersFillTheGaps) {
    ElfRegisterDescription description;
    // Numbers 2 and 3 are unused, so the block has five resources, two of them virtual with size
    // 0.
    description.registers = {{"a", {8, 0}}, {"b", {16, 1}}, {"sp", {16, 4}}};
    description.stackPointerNumber = 4;
    description.stackSegmentType = 6;
    const OgCfiNamesPtr names = description.NamesBlock();
    ASSERT_EQ(names.ResourceCount(), 5u);
    EXPECT_EQ(names.Resource(2).RawName(), "??PlaceHolder2");
    EXPECT_TRUE(names.Resource(3).IsVirtual());
    EXPECT_EQ(names.Resource(3).Size(), 0);
    EXPECT_EQ(names.Resource(4).RawName(), "sp");
    EXPECT_EQ(names.Frame(0).Resource().Index(), 4u);
    EXPECT_EQ(names.Frame(0).MemoryType(), 6);
    // The second call must return the same block, not an equal copy.
    EXPECT_EQ(description.NamesBlock().Get(), names.Get());

    ElfRegisterDescription late;
    // A gap before the first register is filled too: placeholders 0 to 2 come before x at index 3.
    late.registers = {{"x", {8, 3}}};
    late.stackPointerNumber = 3;
    EXPECT_EQ(late.NamesBlock().Resource(0).RawName(), "??PlaceHolder0");
    ElfRegisterDescription twice;
    twice.registers = {{"x", {8, 1}}, {"y", {8, 1}}};
    twice.stackPointerNumber = 1;
    EXPECT_THROW(twice.NamesBlock(), std::invalid_argument);
    ElfRegisterDescription noStack;
    // The stack pointer number keeps its default of -1, which matches no register, so the block is
    // refused.
    noStack.registers = {{"x", {8, 1}}};
    EXPECT_THROW(noStack.NamesBlock(), std::invalid_argument);
}

TEST(ElfMemoryZoneTable, SetReplacesAllThree) {
    ElfMemoryZoneTable zones;
    zones.Set(2, "DATA", 2, "unsigned short");
    // The second Set for a zone replaces the whole entry, so nothing of "DATA" may remain.
    zones.Set(2, "FAR", 3, "__int24");
    EXPECT_TRUE(zones.Has(2));
    EXPECT_EQ(zones.Name(2), "FAR");
    EXPECT_EQ(zones.PointerSize(2), 3);
    EXPECT_EQ(zones.PointerTypeName(2), "__int24");
    EXPECT_FALSE(zones.Has(7));
    // An absent zone answers with the defaults of an empty entry, hence a pointer size of 0.
    EXPECT_EQ(zones.PointerSize(7), 0);
}

}  // namespace
