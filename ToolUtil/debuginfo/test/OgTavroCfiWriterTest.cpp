/*
 * Compares, byte for byte, what the call frame writer appends to a buffer for blocks built by hand
 * in each test. A block record names its common record by number, and a common record names its
 * names record, so writing a block first writes those of the two that the same writer has not
 * written before. A test therefore either compares the whole buffer, primes the writer and clears
 * the buffer, or looks only at the tail, where the instructions stand. Rows are built in ascending
 * location, and the writer stores what changes from row to row.
 */
#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/BackTraceCollection.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

// The parts are joined in the order given, which has to be the stream's order: a record comes
// after the records it refers to.
TvBuffer Concat(std::initializer_list<TvBuffer> parts) {
    TvBuffer all;
    for (const TvBuffer& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The second byte counts the bytes after itself, here 33. The bits of 0xF0 run from the highest
// down, one for each resource, and a set bit means the default size: R0 to R3 have no size after
// their names, while SP and PC are followed by 0x10.
const TvBuffer kNamesRecord = Bytes({
    0xD4, 0x21, 0x05, 0x00, 0x01, 0x00, 0x08,  // names 0, version 1, extends none, default size 8
    0x01, 0x00, 0x04, 0x02,                    // one stack frame on resource 4 (SP), DATA
    0x06, 0xF0, 0x00,                          // six resources, R0-R3 of default size, no virtuals
    0x02, 'R', '0', 0x02, 'R', '1', 0x02, 'R', '2', 0x02, 'R', '3',
    0x02, 'S', 'P', 0x10, 0x02, 'P', 'C', 0x10, 0x00,
});

// R0 and R1 keep their values and R2 and R3 are undefined, so neither rule has a majority and
// undefined becomes the default; R2 and R3 then need no instruction. The low six bits of 0x85 hold
// resource 5, the PC.
const TvBuffer kCommonRecord = Bytes({
    0xD4, 0x1B, 0x02, 0x00, 0x01, 0x08, 'N', 'o', 'r', 'v', 'i', 'k', ' ', '2',
    0x01, 0x01, 0x05, 0x01,  // code and data alignment 1, return address PC in CODE
    0x00, 0x00,              // default rule undefined (a tie), names 0
    0x0C, 0x04, 0x02,        // def_cfa SP, 2
    0x08, 0x00, 0x08, 0x01,  // same_value R0, R1
    0x85, 0x02,              // offset PC, 2
});

TEST(OgTavroCfiWriter, NamesCommonAndBlockRecords) {
    CfiFixture f;
    OgCallFrameInfo block(f.common, 70, std::string("f"));
    block.AdvanceTo(2);
    block.CfaResourceOffset(f.cfa, f.sp, 3);
    // A save offset is written as -(offset / data alignment), so -3 with alignment 1 becomes the
    // operand 3.
    block.AtFrame(f.r[0], f.cfa, -3);
    // The advance is the distance from the previous row: 66 - 2 = 64, one more than the six bits
    // of the short form can hold.
    block.AdvanceTo(66);
    block.CfaResourceOffset(f.cfa, f.sp, 2);
    // This is R0's rule in the initial row, so the writer uses the one-byte restore instead of a
    // two-byte same_value.
    block.SameValue(f.r[0]);

    OgTavroCfiWriter writer;
    TvBuffer buffer;
    // The function symbol is stored plus one: 7 becomes 0x08 and nullopt becomes 0x00, which keeps
    // symbol 0 distinct from no symbol.
    writer.WriteBlock(block, 7, buffer);
    const TvBuffer blockRecord = Bytes({
        0xD4, 0x0E, 0x03, 0x00, 0x46, 0x08,  // common 0, 70 bytes, function symbol 7
        0x42, 0x0E, 0x03, 0x80, 0x03,        // at 2: def_cfa_offset 3, offset R0, 3
        0x02, 0x40, 0x0E, 0x02, 0xC0,        // at 66 (advance_loc1): def_cfa_offset 2, restore R0
    });
    EXPECT_EQ(Hex(buffer), Hex(Concat({kNamesRecord, kCommonRecord, blockRecord})));

    // An equal common part of another function shares the records; a row equal to the initial row
    // writes no instructions.
    const auto equalCommon = MakeBaseCommon(f.names, 1, 1, f.pc, 1, f.InitialRow());
    // The common part is a separate object with equal content, so this checks that the writer
    // compares content and reuses common 0.
    OgCallFrameInfo second(equalCommon, 4, std::nullopt);
    TvBuffer more;
    writer.WriteBlock(second, std::nullopt, more);
    EXPECT_EQ(Hex(more), Hex(Bytes({0xD4, 0x04, 0x03, 0x00, 0x04, 0x00})));
}

TEST(OgTavroCfiWriter, AdvancesByCodeUnits) {
    CfiFixture f;
    struct Case { std::uint32_t location; std::uint32_t codeAlign; TvBuffer advance; };
    // The rows sit at the limits of each form: up to 63 units go into the low bits of 0x40, up to
    // 255 into one byte after 0x02, then come two bytes after 0x03 and four after 0x04, high byte
    // first. The location is divided by the code alignment before the form is chosen.
    const Case cases[] = {
        {63, 1, Bytes({0x7F})},
        {64, 1, Bytes({0x02, 0x40})},
        {255, 1, Bytes({0x02, 0xFF})},
        {256, 1, Bytes({0x03, 0x01, 0x00})},
        {65536, 1, Bytes({0x04, 0x00, 0x01, 0x00, 0x00})},
        {128, 2, Bytes({0x02, 0x40})},  // 64 code units
        {6, 2, Bytes({0x43})},
    };
    for (const Case& c : cases) {
        const auto common = MakeBaseCommon(f.names, c.codeAlign, 1, f.pc, 1, f.InitialRow());
        // The block must be longer than the largest location tested, 65536.
        OgCallFrameInfo block(common, 100000, std::nullopt);
        block.AdvanceTo(c.location);
        // R0 starts as same value, so this is a real change; a row without one would produce no
        // advance to look at.
        block.Undefined(f.r[0]);
        // A fresh writer for each case puts the names and common records into the buffer too, so
        // only the end is compared.
        OgTavroCfiWriter writer;
        TvBuffer buffer;
        writer.WriteBlock(block, std::nullopt, buffer);
        const TvBuffer expected = Concat({c.advance, Bytes({0x07, 0x00})});
        // Keeps the iterator subtraction below inside the buffer when the output is too short.
        ASSERT_GE(buffer.size(), expected.size());
        EXPECT_EQ(TvBuffer(buffer.end() - static_cast<long>(expected.size()), buffer.end()), expected) << c.location;
    }
}

// Resource numbers up to 63 fit into the low six bits of the opcode, and 64 is the first to need
// an extended opcode with its own operand. R63 is saved with 0xBF (0x80 + 63) and restored with
// 0xFF (0xC0 + 63), while R64 takes 0x05 0x40 and 0x06 0x40.
TEST(OgTavroCfiWriter, ShortAndExtendedResourceOperands) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    std::vector<OgCfiResourceRef> r;
    for (int i = 0; i < 65; ++i)
        r.push_back(names.AddResource("R" + std::to_string(i), 8));
    const OgCfiFrameRef cfa = names.AddStackFrame(r[0], 3);
    OgCallFrameInfoData initial(names);
    initial.CfaResourceOffset(cfa, r[0], 0);
    // With same value as the initial rule of R63 and R64, setting it again at location 1 is
    // written as a restore.
    for (int i = 1; i < 65; ++i)
        initial.SameValue(r[static_cast<std::size_t>(i)]);
    const auto common = MakeBaseCommon(names, 1, -1, r[1], 1, initial);

    OgCallFrameInfo block(common, 10, std::nullopt);
    block.AtFrame(r[63], cfa, 2);
    block.AtFrame(r[64], cfa, 4);
    block.AdvanceTo(1);
    block.SameValue(r[63]);
    block.SameValue(r[64]);
    OgTavroCfiWriter writer;
    TvBuffer buffer;
    writer.WriteBlock(block, std::nullopt, buffer);
    // Data alignment -1: save offsets are written as -(offset / -1).
    const TvBuffer instructions = Bytes({0xBF, 0x02, 0x05, 0x40, 0x04, 0x41, 0xFF, 0x06, 0x40});
    EXPECT_EQ(TvBuffer(buffer.end() - static_cast<long>(instructions.size()), buffer.end()), instructions);
}

// The remembered state at 4 equals the row before it, so 0x0A is written without an advance. The
// 0x44 for location 4 comes only with the first changed rule, undefined R0, and the second 0x44
// leads from 4 to 8, where 0x0B restores the state.
TEST(OgTavroCfiWriter, RememberStateWithoutChangeTakesNoAdvance) {
    CfiFixture f;
    OgCallFrameInfo block(f.common, 20, std::nullopt);
    block.AdvanceTo(4);
    block.RememberState();
    block.Undefined(f.r[0]);
    block.AdvanceTo(8);
    block.RestoreState();
    OgTavroCfiWriter writer;
    TvBuffer buffer;
    // Puts the names and common records out beforehand, so that after the clear the buffer
    // receives the block record alone.
    writer.WriteCommon(f.common, buffer);
    buffer.clear();
    writer.WriteBlock(block, std::nullopt, buffer);
    EXPECT_EQ(Hex(buffer), Hex(Bytes({0xD4, 0x0A, 0x03, 0x00, 0x14, 0x00, 0x0A, 0x44, 0x07, 0x00, 0x44, 0x0B})));
}

TEST(OgTavroCfiWriter, ExtensionNamesAndCommon) {
    CfiFixture f;
    OgCfiNamesPtr extension = OgCfiNames::CreateExtension(f.names);
    const OgCfiFrameRef based = extension.AddBaseAddress(3);
    const OgCfiResourceRef cell = extension.AddFrameCell(f.cfa, -2, 16);
    OgCallFrameInfoData initial(extension);
    initial.CfaUsed(based);
    // Undefined is the default rule of this common part, so the cell adds no instruction; only the
    // choice of the CFA (0x1F 0x01) is written.
    initial.Undefined(cell);
    const auto common = MakeExtendedCommon(f.common, extension, initial);

    OgTavroCfiWriter writer;
    TvBuffer buffer;
    // The result is the number of the extending common record; its base, written on the way, took
    // 0. Both names records precede both common records.
    EXPECT_EQ(writer.WriteCommon(common, buffer), 1u);
    // The number of the extended names is stored plus one, as 0 means none: names 0 appears as
    // 0x01. Offset -2 is the signed LEB128 byte 0x7E.
    const TvBuffer extensionNames = Bytes({
        0xD4, 0x0C, 0x05, 0x01, 0x01, 0x01, 0x10,  // names 1 extends names 0, default size 16
        0x01, 0x02, 0x02,                          // one base address in DATA
        0x01, 0x80, 0x00, 0x7E,                    // one frame cell: frame 0, offset -2
    });
    const TvBuffer extensionCommon = Bytes({0xD4, 0x07, 0x07, 0x01, 0x00, 0x00, 0x01, 0x1F, 0x01});
    EXPECT_EQ(Hex(buffer), Hex(Concat({kNamesRecord, extensionNames, kCommonRecord, extensionCommon})));
}

TEST(OgTavroCfiWriter, ExpressionsPickersAndConditions) {
    CfiFixture f;
    OgCallFrameInfo block(f.common, 8, std::nullopt);
    // The literal's 32 bits count as signed, so 0xFFFFFFFC is -4 and the sum collapses into a
    // single frame-relative operation of two bytes, the length given before it.
    block.ResourceExpression(f.r[2], OgLocationBinaryOp::Create(OgLocationBinaryOp::kAdd,
                                                                OgLocationFrameAddress::Create(f.cfa),
                                                                OgLocationLiteral::Create(0xFFFFFFFC, 0)));
    // The first argument packs the kind into the low three bits and the index above them: 17 is
    // index 2, kind 1. The value 300 is 2 * 128 + 44, hence the bytes 0xAC 0x02.
    block.AddCondition(8 * 2 + 1, 300);
    BackTraceCollection collection;
    TvBuffer buffer;
    // The collection takes -1 for no function symbol, stored as 0x00; symbol 0 of the picker below
    // is stored as 0x01.
    collection.Write(block, -1, buffer);
    const TvBuffer blockRecord = Bytes({
        0xD4, 0x0F, 0x06, 0x00, 0x08, 0x00, 0x03,  // conditional block
        0x01, 0x01, 0x02, 0xAC, 0x02,              // one condition: kind 1, index 2, value 300
        0x24, 0x02, 0x02, 0x91, 0x7C,              // NORVIK_expression R2, fbreg -4
    });
    EXPECT_EQ(Hex(buffer), Hex(Concat({kNamesRecord, kCommonRecord, blockRecord})));

    OgCallFrameInfo picker(f.common, 8, std::string("g"));
    picker.SetPicker();
    TvBuffer pickerBytes;
    // The same collection has already written the names and common records, so only the block
    // record follows.
    collection.Write(picker, 0, pickerBytes);
    EXPECT_EQ(Hex(pickerBytes), Hex(Bytes({0xD4, 0x05, 0x06, 0x00, 0x08, 0x01, 0x02})));
}

// A and B outnumber the undefined resources, of which there are none, so the default changes from
// the undefined seen in the tie of the shared common record.
TEST(OgTavroCfiWriter, SameValueMajorityMakesSameValueTheDefault) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef a = names.AddResource("A", 8);
    const OgCfiResourceRef b = names.AddResource("B", 8);
    const OgCfiResourceRef c = names.AddResource("C", 8);
    const OgCfiFrameRef cfa = names.AddStackFrame(c, 3);
    OgCallFrameInfoData initial(names);
    initial.CfaResourceOffset(cfa, c, 0);
    initial.SameValue(a);
    initial.SameValue(b);
    const auto common = MakeBaseCommon(names, 1, 1, a, 1, initial);
    OgTavroCfiWriter writer;
    TvBuffer buffer;
    writer.WriteCommon(common, buffer);
    // Default rule 2 (same value): only the CFA is written; C (kind 7) needs nothing.
    const TvBuffer tail = Bytes({0x02, 0x00, 0x0C, 0x02, 0x00});
    EXPECT_EQ(TvBuffer(buffer.end() - static_cast<long>(tail.size()), buffer.end()), tail);
}

}  // namespace

namespace {

// Virtual resources, parts, and the parts' rules derived from their parted resource.
TEST(OgTavroCfiWriter, VirtualResourcesAndParts) {
    OgCfiNamesPtr names = OgCfiNames::Create();
    const OgCfiResourceRef a = names.AddResource("A", 8);
    const OgCfiResourceRef v = names.AddVirtualResource("V", 8);
    const OgCfiResourceRef rr = names.AddResource("RR", 16);
    const OgCfiResourceRef b = names.AddResource("B", 8);
    // Parts are recorded by resource number: RR is 2, A is 0 and B is 3, the order in which they
    // were added.
    names.AddResourcePart(rr, a);
    names.AddResourcePart(rr, b);
    OgCallFrameInfoData initial(names);
    initial.SameValue(rr);
    initial.Undefined(a);
    initial.Undefined(b);
    initial.SameValue(v);
    const auto common = MakeBaseCommon(names, 1, 1, a, 1, initial);

    OgCallFrameInfo block(common, 10, std::nullopt);
    block.Concat(rr);
    block.SameValue(a);
    block.AdvanceTo(2);
    // Undefined is A's initial rule here, so this row becomes a restore.
    block.Undefined(a);
    OgTavroCfiWriter writer;
    TvBuffer buffer;
    writer.WriteBlock(block, std::nullopt, buffer);

    // In 0xD0 the third bit from the top is clear, because RR has 16 bytes and not the default;
    // its size therefore follows its name.
    const TvBuffer namesRecord = Bytes({
        0xD4, 0x19, 0x05, 0x00, 0x01, 0x00, 0x08, 0x00,  // no frames
        0x04, 0xD0,                                      // A, V and B of the default size 8
        0x01, 0x01,                                      // one virtual resource: V
        0x01, 'A', 0x01, 'V', 0x02, 'R', 'R', 0x10, 0x01, 'B',
        0x02, 0x02, 0x00, 0x03, 0x00,                    // RR is made of A and B
    });
    ASSERT_GE(buffer.size(), namesRecord.size());
    EXPECT_EQ(Hex(TvBuffer(buffer.begin(), buffer.begin() + static_cast<long>(namesRecord.size()))), Hex(namesRecord));
    // The concatenation itself is never written; a part that is not undefined is: same_value A at 0;
    // at 2 A returns to its initial rule (restore A).
    const TvBuffer instructions = Bytes({0x08, 0x00, 0x42, 0xC0});
    EXPECT_EQ(Hex(TvBuffer(buffer.end() - 4, buffer.end())), Hex(instructions));
}

}  // namespace
