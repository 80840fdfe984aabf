/*
 * Pins down the bytes that TavroExeWriter produces. Most tests add records to a fresh writer,
 * build the file, cut out a part by the offsets in Extents() and compare it as hex text with a
 * literal byte list. RichFile gathers many record kinds in one program, which the schema walker
 * then parses independently of the writer and which the damage test builds twice to find the bytes
 * that changed. Extents() is read after Build() throughout; entry 0 is the header and module n is
 * entry n + 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/tavroformat/TvChecksum.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "tests/tavrowriter/TavroExeWriter.h"
#include "tests/tavrowriter/test/TavroSchema.h"
#include "tests/tavrowriter/test/TavroWalk.h"

namespace tavrotest {
namespace {

// Turns bytes into text such as "4A 00 64", so that a failed comparison prints both sequences in a
// form that can be lined up with the expected list.
std::string Hex(const Bytes& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two hex digits and the terminating null take three of the four chars; a byte can't print
        // wider than that.
        char text[4];
        std::snprintf(text, sizeof text, "%02X", bytes[i]);
        out << (i ? " " : "") << text;
    }
    return out.str();
}

// `end` is exclusive. Neither bound is checked, so callers must keep begin <= end <= bytes.size().
Bytes Slice(const Bytes& bytes, std::size_t begin, std::size_t end) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The bytes of the header part between the version record (which has an empty size table
// here) and the end record.
Bytes HeaderRecords(TavroExeWriter& writer) {
    // The file is built before the extents are read, since the offset of the check value depends
    // on how much was written before it.
    const Bytes file = writer.Build();
    const auto& header = writer.Extents().at(0);
    // The records start at 12: the 0xA5 tag and six header bytes take 0 to 6, and the version
    // record 0xBD, version, two trailer bytes and a zero size count takes 7 to 11. A declared
    // record size would lengthen that table and break this offset. The byte just before the check
    // value is the end tag.
    return Slice(file, 12, header.checkValue - 1);
}

// The bytes of module 0 between its begin record and its end record.
Bytes ModuleRecords(TavroExeWriter& writer, std::size_t nameLength) {
    const Bytes file = writer.Build();
    const auto& module = writer.Extents().at(1);
    // The begin record is 8 bytes plus the name: tag, six header fields and the name's length
    // byte. `nameLength` must therefore match the name given to AddModule, or the slice starts in
    // the wrong place.
    return Slice(file, module.begin + 8 + nameLength, module.checkValue - 1);
}

// Guards the schema tables that the walker relies on, so that a row lost or entered twice shows up
// here and not as a puzzling misfit in another test.
TEST(TavroSchemaTables, HoldTheFormatsCounts) {
    std::set<int> tags;
    for (const auto& row : tavroschema::RecordLayouts()) {
        // One row can cover several tags; the set's insert fails if two rows claim the same one.
        for (int tag : tavroschema::TagsOf(row.tags))
            EXPECT_TRUE(tags.insert(tag).second) << tag;
    }
    EXPECT_EQ(tags.size(), 199u);
    EXPECT_EQ(tags.count(64), 0u);
    int types = 0, scoped = 0;
    for (const auto& row : tavroschema::SubLayouts()) {
        // Each comparison adds 0 or 1, which counts the sub-layouts of the type record (74, 0x4A)
        // and the scoped name record (205, 0xCD).
        types += row.tag == 74;
        scoped += row.tag == 205;
    }
    EXPECT_EQ(types, 34);
    EXPECT_EQ(scoped, 7);
    // The layout of "t_file" parses into nested lists that each end with kind 1.
    EXPECT_EQ(tavroschema::Parse("20[19[][3]][20[][3]]"),
              (std::vector<int>{20, 19, 1, 3, 1, 1, 20, 1, 3, 1, 1, 1}));
}

// Spells out a whole file, including the framing that the slicing helpers cut away: header part,
// module part, each with a two-byte check value, and the closing 0xFF.
TEST(TavroExeWriter, SmallestFileByteForByte) {
    TavroExeWriter writer;
    writer.SetFileHeaderBytes({1, 2, 3, 4, 5, 6});
    writer.SetVersionTrailer(7, 8);
    writer.AddModule("m", ModuleHeader{1, std::nullopt, 2, 0x15, 5, 3, 107});
    const Bytes file = writer.Build();
    const Bytes header = {0xA5, 1, 2, 3, 4, 5, 6, 0xBD, 9, 7, 8, 0, 0x3F};
    const Bytes module = {0x01, 9, 2, 0x15, 5, 3, 107, 1, 'm', 0x3F};
    Bytes expected = header;
    // The check value covers everything from the given offset to the current end and is appended,
    // so the header's must be added before the module's bytes are.
    TvPutCheckValue(0, expected);
    const std::size_t moduleBegin = expected.size();
    expected.insert(expected.end(), module.begin(), module.end());
    // The module's check starts afresh at its own begin tag and does not take in the header.
    TvPutCheckValue(moduleBegin, expected);
    expected.push_back(0xFF);
    EXPECT_EQ(Hex(file), Hex(expected));
    ASSERT_EQ(writer.Extents().size(), 2u);
    // With a 13-byte header part the module begins at 15; its 10 bytes put the check value at 25
    // and the exclusive end at 27, where the 0xFF sits.
    EXPECT_EQ(writer.Extents()[1].begin, header.size() + 2);
    EXPECT_EQ(writer.Extents()[1].checkValue, header.size() + 2 + module.size());
    EXPECT_EQ(writer.Extents()[1].end, file.size() - 1);
}

// One record, the call that makes it and the bytes it must give; `what` labels a failure.
struct RecordCase {
    const char* what;
    std::function<void(TavroExeWriter&)> add;
    Bytes expected;
};

TEST(TavroExeWriter, HeaderRecordLayouts) {
    using namespace BasicType;
    // Type records carry their own index, and the first is 100, hence the 0, 100 after each 0x4A.
    // Length fields count only what follows them: the NAME record's 13 is one kind byte, a
    // four-byte text length, the four letters of "main" and a four-byte parent, which is all 0xFF
    // when no scope is given.
    const RecordCase cases[] = {
        {"scoped NAME", [](TavroExeWriter& w) { w.AddName("main"); },
         {0xCD, 0, 0, 0, 13, 1, 0, 0, 0, 4, 'm', 'a', 'i', 'n', 0xFF, 0xFF, 0xFF, 0xFF}},
        {"scoped BLOCK", [](TavroExeWriter& w) { w.AddBlockName(0, 2); },
         {0xCD, 0, 0, 0, 9, 3, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"scoped OVERLOAD", [](TavroExeWriter& w) { w.AddOverloadName(1, 100); },
         {0xCD, 0, 0, 0, 7, 2, 0, 0, 0, 1, 0, 100}},
        {"POINTER", [](TavroExeWriter& w) { w.AddPointer(kInt); }, {0x4A, 0, 100, 15, 0, 6}},
        {"REFERENCE", [](TavroExeWriter& w) { w.AddReference(kChar); }, {0x4A, 0, 100, 53, 0, 54}},
        {"DPTR3", [](TavroExeWriter& w) { w.AddMemoryPointer(26, kInt); }, {0x4A, 0, 100, 26, 0, 6}},
        {"ARRAY", [](TavroExeWriter& w) { w.AddArray(kChar, 10, 10); },
         {0x4A, 0, 100, 16, 0, 54, 0, 0, 0, 10, 0, 10}},
        {"ARRAY1", [](TavroExeWriter& w) { w.AddArray(kChar, 10, 10, true); },
         {0x4A, 0, 100, 41, 0, 54, 0, 0, 0, 10, 0, 0, 0, 10}},
        {"STRUCT_UNION", [](TavroExeWriter& w) { w.AddStruct(0, 1, 4, {{0, 1, kInt, 0}, {2, 2, kChar, 1}}); },
         {0x4A, 0, 100, 52, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2,
          0, 0, 0, 0, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0,
          0, 0, 0, 2, 0, 0, 0, 2, 0, 54, 0, 0, 0, 1}},
        {"ENUM1", [](TavroExeWriter& w) { w.AddEnum(kInt, 0, {{1, -1}}); },
         {0x4A, 0, 100, 51, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"FUNCTION", [](TavroExeWriter& w) { w.AddFunctionType(kInt, {kInt, kChar}); },
         {0x4A, 0, 100, 20, 0, 6, 0, 2, 0, 6, 0, 54}},
        {"FUNCTION1", [](TavroExeWriter& w) { w.AddFunctionType(kVoid, {}, 8, 0x22); },
         {0x4A, 0, 100, 35, 0, 12, 8, 0, 0, 0, 0x22, 0}},
        {"TYPEDEF", [](TavroExeWriter& w) { w.AddTypedef(kInt, 3); }, {0x4A, 0, 100, 49, 0, 6, 0, 0, 0, 3}},
        {"BITS", [](TavroExeWriter& w) { w.AddBits(3, 5, kUnsignedInt); }, {0x4A, 0, 100, 19, 3, 5, 0, 5}},
        {"ATTRIBUTE", [](TavroExeWriter& w) { w.AddAttribute(0x42, kInt); }, {0x4A, 0, 100, 21, 0x42, 0, 6}},
        {"ATTRIBUTE1", [](TavroExeWriter& w) { w.AddAttribute1(0x4002, kInt); },
         {0x4A, 0, 100, 36, 0, 0, 0x40, 0x02, 0, 6}},
        {"DATA_ATTRIBUTE", [](TavroExeWriter& w) { w.AddDataAttribute(3, kInt, 1, {0x80}); },
         {0x4A, 0, 100, 42, 3, 0, 6, 0, 0, 0, 1, 1, 0x80}},
        {"FUNC_ATTRIBUTE", [](TavroExeWriter& w) { w.AddFunctionAttribute(255, 100, 0x0C); },
         {0x4A, 0, 100, 43, 0xFF, 0, 100, 0, 0, 0, 0x0C, 0}},
        {"PTR_TO_MEMBER", [](TavroExeWriter& w) { w.AddPointerToMember(kInt, 101, kAddress); },
         {0x4A, 0, 100, 50, 0, 6, 0, 101, 0, 14}},
        {"t_size_type", [](TavroExeWriter& w) { w.AddSizeType(54, 0x81); }, {0x4F, 54, 0x81}},
        {"t_def_ptr_types", [](TavroExeWriter& w) { w.SetDefaultPointerTypes({1, 2, 3, 4, 5}); },
         {0xC1, 1, 2, 3, 4, 5}},
        {"t_mem_info", [](TavroExeWriter& w) { w.AddMemoryInfo({3, 2, 5, 1, "DATA3"}); },
         {0xC6, 0, 13, 3, 2, 5, 0, 0, 0, 1, 5, 'D', 'A', 'T', 'A', '3'}},
        {"t_attr_name", [](TavroExeWriter& w) { w.AddAttributeName(2, 0, "near"); },
         {0xD3, 0, 7, 2, 0, 4, 'n', 'e', 'a', 'r'}},
        {"name map", [](TavroExeWriter& w) { w.AddMappedName("a", "bc"); },
         {0xC9, 0, 0, 0, 1, 'a', 0, 0, 0, 2, 'b', 'c'}},
        {"t_seg_info", [](TavroExeWriter& w) { w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x20}}}}); },
         {0xC0, 0, 0, 0, 22, 0, 1, 1, 0, 0, 0, 0, 4, 'C', 'O', 'D', 'E', 0, 1, 0, 0, 1, 0, 0, 0, 0, 0x20}},
        {"t_seg_info without length",
         [](TavroExeWriter& w) { w.AddSegmentInfo({{MemoryType::kData, 2, "D", {}}}, false); },
         {0xC0, 0, 1, 2, 0, 0, 0, 2, 1, 'D', 0, 0}},
        {"t_grp", [](TavroExeWriter& w) { w.AddMacroGroup(7, {{"A", "1"}}); },
         {0xBE, 0, 0, 0, 8, 0, 7, 0x4E, 1, 'A', 0, 1, '1'}},
        {"t_resource_tuple", [](TavroExeWriter& w) { w.AddResourceTuple({1, 2}); }, {0xD9, 2, 1, 2}},
    };
    for (const RecordCase& c : cases) {
        // A new writer for each case restarts the type indices at 100 and keeps the slice down to
        // the one record under test.
        TavroExeWriter writer;
        c.add(writer);
        EXPECT_EQ(Hex(HeaderRecords(writer)), Hex(c.expected)) << c.what;
    }
}

TEST(TavroExeWriter, ResourceTupleBodies) {
    // The first byte depends on the number of values and on the optional arguments, so the cases
    // vary both. Values are variable-length: in the last case 200 becomes 0xC8, 1.
    EXPECT_EQ(Hex(ResourceTupleBody({4})), Hex({2, 4}));
    EXPECT_EQ(Hex(ResourceTupleBody({1, 2}, 1, 5)), Hex({5, 5, 1, 1, 2}));
    EXPECT_EQ(Hex(ResourceTupleBody({1, 2, 3, 4, 5, 6, 7, 8})), Hex({18, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Hex(ResourceTupleBody({1, 2, 3, 4, 5}, 0, 0)), Hex({23, 0, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Hex(ResourceTupleBody({200}, 2)), Hex({0, 2, 0xC8, 1}));
}

// Version 9 writes type indices as two bytes, high byte first, and version 10 as ULEB128. Both
// writers get the same calls, so differences come from the version alone.
TEST(TavroExeWriter, IndexNumbersFollowTheVersion) {
    TavroExeWriter v9(9), v10(10);
    for (TavroExeWriter* w : {&v9, &v10}) {
        w->AddName("x");
        w->AddOverloadName(0, 300);
        // These pointers take indices 100 to 299, and the last needs both bytes in either
        // encoding. The overload above names index 300 as a bare number, without a type of that
        // index being added.
        for (int i = 0; i < 200; ++i)
            w->AddPointer(BasicType::kInt);
        w->AddModule("m").AddFrameVariable(0, 299, 0);
    }
    const Bytes nine = HeaderRecords(v9), ten = HeaderRecords(v10);
    // The overload's type index 300 and the last pointer record, index 299.
    EXPECT_EQ(Hex(Slice(nine, 15, 27)), Hex({0xCD, 0, 0, 0, 7, 2, 0, 0, 0, 0, 0x01, 0x2C}));
    // 300 is 2 * 128 + 44, so ULEB128 gives 44 with the top bit set, 0xAC, then 2. The overload
    // starts at 15 because the NAME record for "x" takes 15 bytes.
    EXPECT_EQ(Hex(Slice(ten, 15, 27)), Hex({0xCD, 0, 0, 0, 7, 2, 0, 0, 0, 0, 0xAC, 0x02}));
    EXPECT_EQ(Hex(Slice(nine, nine.size() - 6, nine.size())), Hex({0x4A, 0x01, 0x2B, 15, 0, 6}));
    // Index 299 still takes two bytes, 0xAB and 2, but the target type 6 shrinks to one, so the
    // record is five bytes long and not six.
    EXPECT_EQ(Hex(Slice(ten, ten.size() - 5, ten.size())), Hex({0x4A, 0xAB, 0x02, 15, 6}));
    // Only the type index changes its form inside a symbol; the length, value and name index stay
    // four bytes wide.
    EXPECT_EQ(Hex(ModuleRecords(v10, 1)),
              Hex({0xCE, 0, 0, 0, 16, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0x02, 0, 0, 0}));
}

TEST(TavroExeWriter, ModuleRecordLayouts) {
    using namespace BasicType;
    // Fills the optional parts of a symbol too. The range list lies inside the 0xCE record, while
    // the other optional parts follow as records of their own in a fixed order: 0xB0, 0xC4, 0xD8,
    // 0xC3, 0xD7.
    SymbolRecord full;
    full.storageClass = StorageClass::kLocalAbsolute;
    full.place = 2;
    full.value = 0x10;
    full.name = 2;
    full.type = kInt;
    // One range adds 13 bytes, which raises the record's length from the plain symbol's 16 to 29.
    full.ranges = {{MemoryType::kCode, 4, StorageClass::kConstant, 0, 0, 5}};
    full.functionAttributes = 0x400;
    full.frameSizes = {{1, 6, 2}};
    full.attributeWord = 0x10;
    // Flags are packed from the high bit down: true, false, true is binary 101 followed by zeros,
    // 0xA0.
    full.attributeBits = {true, false, true};
    full.range = SourceRange{1, 2, 3, 4};

    TavroStatementProgram program(0, 6, 1);
    // The row state starts at zero, so address 0 needs no advance, and the opcodes are 3, 10 for
    // the line, 5, 1 and 6, 5 for the columns, then 1 to copy.
    program.Row(0, 10, 1, 5);
    // Only differences are written: 2, 4 for the address, 3, 2 for the line, 6, 4 for the end
    // column, 8, 4 for the step kind, then 1. The start column stays at 1, so there is no opcode
    // 5.
    program.Row(4, 12, 1, 9, 4);

    TavroSourceLines lines;
    const std::uint32_t dir = lines.AddDirectory("/src/");
    // AddDirectory returns an index from 0, but a file's directory number counts from 1, hence the
    // + 1.
    lines.AddFile({"a.c", dir + 1, {0, 0, 12, 1, 1, 126}, 7});
    lines.Enter(1, 0);
    lines.Leave();

    using Module = TavroExeWriter::Module;
    // The lambdas that take `full`, `program` and `lines` hold them by reference, so these must
    // outlive the loop below. A block left open, as in the lone BeginBlock case, gets no end
    // record from the writer.
    const std::vector<std::pair<std::function<void(Module&)>, Bytes>> cases = {
        {[](Module& m) { m.SetLocation(MemoryType::kData, 0x1234); }, {0x51, 2, 0, 0, 0x12, 0x34}},
        {[](Module& m) { m.SetLocationCode(0x42, 1); }, {0x51, 0x42, 0, 0, 0, 1}},
        {[](Module& m) { m.AddCode({1, 2, 3}); }, {0x39, 3, 1, 2, 3}},
        {[](Module& m) { m.AddCode({}); }, {0x39, 0}},
        {[](Module& m) { m.SetDebug(5); }, {0x52, 5}},
        {[](Module& m) { m.SetAux(1); }, {0x53, 0, 1}},
        {[](Module& m) { m.SetAux1(0x0800, "x"); }, {0x54, 8, 0, 1, 'x'}},
        {[](Module& m) { m.AddAbsVar({1, 2, 0x83, 4}); }, {0xBC, 1, 2, 0x83, 4}},
        {[](Module& m) { m.AddMacro("N", "v"); }, {0x4E, 1, 'N', 0, 1, 'v'}},
        {[](Module& m) { m.AddMacroGroupRef(7); }, {0xBF, 0, 7}},
        {[](Module& m) { m.SetDefaultPointerTypes({5, 4, 3, 2, 1}); }, {0xC1, 5, 4, 3, 2, 1}},
        {[](Module& m) { m.AddFunction(0, 100, MemoryType::kCode, 0x200); },
         {0xCE, 0, 0, 0, 16, 1, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0}},
        {[](Module& m) { m.AddVariable(1, kInt, MemoryType::kData, 0x20, false); },
         {0xCE, 0, 0, 0, 16, 3, 0, 2, 0, 0, 0, 0x20, 0, 0, 0, 1, 0, 6, 0, 0, 0}},
        {[](Module& m) { m.AddLabel(1, MemoryType::kCode, 0x20); },
         {0xCE, 0, 0, 0, 16, 1, 0, 1, 0, 0, 0, 0x20, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {[](Module& m) { m.AddFrameVariable(1, kInt, -2); },
         {0xCE, 0, 0, 0, 16, 7, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 0, 6, 0, 0, 0}},
        {[](Module& m) { m.AddRegisterVariable(1, kChar, 3); },
         {0xCE, 0, 0, 0, 16, 8, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 54, 0, 0, 0}},
        {[&](Module& m) { m.AddSymbol(full); },
         {0xCE, 0, 0, 0, 29, 3, 0, 2, 0, 0, 0, 0x10, 0, 0, 0, 2, 0, 6, 0, 1,
          0, 1, 0, 0, 0, 4, 22, 0, 0, 0, 0, 0, 5, 0,
          0xB0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x04, 0, 0, 0,
          0xC4, 0, 0, 0, 1,
          0xD8, 3, 1, 6, 2,
          0xC3, 0, 6, 0, 0, 0, 0x10, 1, 0xA0,
          0xD7, 4, 1, 2, 3, 4}},
        {[](Module& m) { m.BeginBlock(9, SourceRange{1, 0, 5, 0}); m.EndBlock(); },
         {0xD0, 0, 0, 0, 9, 0xD7, 4, 1, 0, 5, 0, 0x49}},
        {[](Module& m) { m.BeginBlock(9); }, {0xD0, 0, 0, 0, 9}},
        {[](Module& m) { m.AddAsmModeChange(2); }, {0xDE, 2}},
        {[](Module& m) { m.AddSourceRange({1, 200, 3, 4}); }, {0xD7, 5, 1, 0xC8, 1, 3, 4}},
        {[](Module& m) { m.AddStatementCommon(StatementCommon{}); },
         {0xD5, 25, 1, 0, 1, 1, 0, 5, 0x78, 0x11, 0x6C, 0x29, 14, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1}},
        {[&](Module& m) { m.AddStatementProgram(program); },
         {0xD5, 26, 2, 0, 6, 1, 0, 0, 0, 0, 0, 0, 3, 10, 5, 1, 6, 5, 1, 2, 4, 3, 2, 6, 4, 8, 4, 1}},
        {[&](Module& m) { m.AddSourceLines(lines); },
         {0xD6, 25, 1, 5, '/', 's', 'r', 'c', '/', 1, 0, 3, 'a', '.', 'c', 1, 0, 0, 12, 1, 1, 126, 7, 1, 1, 0, 2}},
        {[](Module& m) { m.AddCallFrameRecord({1, 2}); }, {0xD4, 2, 1, 2}},
        {[](Module& m) { m.AddRaw({0x77}); }, {0x77}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TavroExeWriter writer;
        // The name "mod" goes with the 3 passed to ModuleRecords in the next line.
        cases[i].first(writer.AddModule("mod"));
        EXPECT_EQ(Hex(ModuleRecords(writer, 3)), Hex(cases[i].second)) << "case " << i;
    }
}

TEST(TavroExeWriter, StatementOpcodesAndLongCode) {
    // The arguments land in the payload's first ten bytes: sub-tag 2, common id 3, size 40,
    // function 0, flags 2, overlay 1 and the four extent numbers.
    TavroStatementProgram program(3, 40, 0, 2, 1, SourceRange{1, 2, 0, 9});
    program.AddSourceRangeExtension({1, 0, 1, 2});
    // Extended opcodes start with 0 and a length that counts the sub-opcode and its operands: here
    // 1 + 8 label bytes + 1 overlay byte, so 10.
    program.SetLabelAndOverlay({0x13, 0, 0, 0, 0, 0, 1, 0}, 2);
    // 0x1234 is 36 * 128 + 52, which makes the value bytes 0xB4, 0x24.
    program.SetLabelAndOverlay(3, 1, 0x1234, 0);
    program.SetExtraLines(2);
    program.ConstAddPc();
    program.ClearReachable();
    // A signed delta: -1 fits one signed LEB128 byte, 0x7F.
    program.AddReachable(-1);
    program.SetType(100);
    program.SetFunction(3);
    program.DirectCall(4);
    program.Special(14, 0);
    EXPECT_EQ(Hex(program.Payload()),
              Hex({2, 3, 40, 0, 2, 1, 1, 2, 0, 9,
                   0, 5, 3, 1, 0, 1, 2,
                   0, 10, 4, 0x13, 0, 0, 0, 0, 0, 1, 0, 2,
                   0, 6, 4, 3, 1, 0xB4, 0x24, 0,
                   4, 2, 7, 9, 10, 0x7F, 11, 100, 12, 3, 13, 4, 14, 0}));
    // Rows never go back in the code.
    EXPECT_THROW(program.Row(10, 0, 0, 0), std::invalid_argument);

    TavroExeWriter writer;
    // The code record has a one-byte length, so 300 bytes must be split into a record of 255 and
    // one of 45, each with its own tag and length.
    writer.AddModule("m").AddCode(Bytes(300, 0xAB));
    const Bytes records = ModuleRecords(writer, 1);
    ASSERT_EQ(records.size(), 2u + 255u + 2u + 45u);
    EXPECT_EQ(records[0], 0x39);
    EXPECT_EQ(records[1], 255);
    // The second record's tag comes right after the first record's 2 + 255 bytes.
    EXPECT_EQ(records[257], 0x39);
    EXPECT_EQ(records[258], 45);
}

// A file that uses every kind of record the writer makes, in either index width.
Bytes RichFile(TavroExeWriter& w) {
    using namespace BasicType;
    // The schema has no need to know tag 0xE0 in advance: its size of 3 goes into the version
    // record's size table, and the raw record after it carries just that many bytes.
    w.DeclareRecordSize(0xE0, 3);
    w.AddHeaderRaw({0xE0, 1, 2, 3});
    const std::uint32_t mainName = w.AddName("main");
    const std::uint32_t sName = w.AddName("s");
    const std::uint32_t aName = w.AddName("a", sName);
    const std::uint32_t xName = w.AddName("x");
    const std::uint32_t block = w.AddBlockName(mainName, 1);
    w.AddSizeType(54, 0x81);
    w.SetDefaultPointerTypes({255, 255, 255, 3, 11});
    w.AddMemoryInfo({3, 2, 5, 1, "DATA3"});
    w.AddAttributeName(2, 0, "near");
    const std::uint32_t function = w.AddFunctionType(kInt, {kInt, kChar});
    w.AddOverloadName(mainName, function);
    const std::uint32_t pointer = w.AddPointer(kChar);
    const std::uint32_t array = w.AddArray(pointer, 20, 10);
    // 70000 is more than the two-byte count of the short array record can hold.
    w.AddArray(kChar, 70000, 70000);
    const std::uint32_t structure = w.AddStruct(sName, 1, 4, {{0, aName, kInt, 0}, {2, xName, array, 0}});
    w.AddEnum(kInt, xName, {{aName, 1}, {sName, -2}});
    w.AddTypedef(structure, xName);
    w.AddBits(3, 5, kUnsignedInt);
    w.AddAttribute(0x53, kInt);
    w.AddAttribute1(0x4002, kInt);
    w.AddDataAttribute(3, kInt, 1, {0x80, 0x01});
    w.AddFunctionAttribute(255, function, 0x08);
    w.AddFunctionType(kVoid, {kEllipsis}, 0, 0x100);
    w.AddMemoryPointer(38, kInt);
    w.AddReference(kInt);
    w.AddPointerToMember(kInt, structure, kAddress);
    w.AddMappedName("T_AUX_1", "text");
    w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x20}, {0x200, 2}}}, {MemoryType::kData, 2, "DATA", {}}});
    w.AddMacroGroup(7, {{"A", "1"}, {"B", "two"}});
    w.AddResourceTuple(ResourceTupleBody({1, 2, 3}));

    CfiFixture cfi;
    OgCallFrameInfo frames(cfi.common, 8, std::string("main"));
    frames.AdvanceTo(2);
    frames.CfaResourceOffset(cfi.cfa, cfi.sp, 3);

    TavroSourceLines lines;
    // No directory was added here, so directory number 0 goes with a name that holds the whole
    // path.
    lines.AddFile({"/src/main.c", 0, {0, 0, 12, 1, 1, 126}, 1});
    lines.Enter(1, 0);

    ModuleHeader library;
    // Gives this module the other begin tag, 0, while the second module keeps the default 1.
    library.beginTag = 0;
    TavroExeWriter::Module& m = w.AddModule("main", library);
    m.SetDebug(5);
    m.SetAux(1);
    m.SetAux1(0x0800, "opt");
    m.AddAbsVar({0, 0, 0x80, 0});
    m.AddAbsVar({0, 0, 0x80, 0});
    m.AddMacro("N", "v");
    m.AddMacroGroupRef(7);
    m.SetDefaultPointerTypes({1, 2, 3, 4, 5});
    m.AddSourceLines(lines);
    m.AddSourceRange({1, 0, 2, 0});
    SymbolRecord full;
    full.name = mainName;
    full.type = function;
    full.place = 1;
    full.value = 0x100;
    full.ranges = {{MemoryType::kCode, 4, StorageClass::kFrame, 0, 0, 5}};
    full.functionAttributes = 0;
    full.frameSizes = {{1, 6, 2}, {2, 0, 0}};
    full.attributeWord = 0x10;
    // Nine flags spill over into a second byte.
    full.attributeBits = std::vector<bool>(9, true);
    full.range = SourceRange{1, 2, 3, 4};
    m.AddSymbol(full);
    m.AddVariable(xName, kInt, MemoryType::kData, 0x20);
    m.SetLocation(MemoryType::kCode, 0x100);
    m.BeginBlock(mainName, SourceRange{1, 0, 5, 0});
    m.AddFrameVariable(aName, kInt, -2);
    m.AddRegisterVariable(sName, kChar, 3);
    m.BeginBlock(block);
    m.AddCode({0x01, 0x02, 0x03, 0x04});
    m.EndBlock();
    m.AddAsmModeChange(1);
    m.AddCode({0xAF, 0xAF, 0xAF, 0xAF});
    m.EndBlock();
    // The same frames go in twice on purpose: the names and the common record must still be
    // written once only in this module.
    m.AddCallFrameInfo(frames, mainName);
    m.AddCallFrameInfo(frames, mainName);
    m.AddCallFrameRecord({3, 0});
    m.AddStatementCommon(StatementCommon{});
    // The function argument is the name index plus one, because 0 stands for assembler code.
    TavroStatementProgram program(0, 8, mainName + 1);
    program.Row(0, 1, 1, 5);
    program.Row(4, 2, 1, 5, 12);
    m.AddStatementProgram(program);
    // An entry point changes the module's last tag to 0x3D; the second module has none and ends
    // with 0x3F.
    m.SetEntry(0x100);

    TavroExeWriter::Module& second = w.AddModule("?ABS_ENTRY_MOD");
    // The name is added after both modules were begun, yet it belongs to the header part, so the
    // writer can't fix the header's bytes before Build().
    second.AddLabel(w.AddName("start"), MemoryType::kCode, 0x100);
    second.AddCallFrameInfo(frames, std::nullopt);
    return w.Build();
}

TEST(TavroExeWriter, EveryRecordFitsTheFormatsLayouts) {
    for (std::uint8_t version : {9, 10}) {
        // The cast makes the version print as a number, since a std::uint8_t would be streamed as
        // a character.
        SCOPED_TRACE(static_cast<int>(version));
        TavroExeWriter writer(version);
        const Bytes file = RichFile(writer);
        // The walker must be told the index width, as the width decides where each record ends.
        const auto parts = tavroschema::WalkExecutable(file, writer.UsesLeb());
        ASSERT_EQ(parts.size(), 3u);
        ASSERT_EQ(writer.Extents().size(), 3u);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto& extent = writer.Extents()[i];
            EXPECT_EQ(parts[i].begin, extent.begin) << i;
            EXPECT_EQ(parts[i].checkValue, extent.checkValue) << i;
            // The check value is worked out again from the file's own bytes, from the part's begin
            // up to, but not including, the stored value.
            EXPECT_EQ(parts[i].stored, TvChecksum(0, file.data() + extent.begin, extent.checkValue - extent.begin)) << i;
        }
        // The call-frame names and common records go out once per module, before the first
        // block that uses them.
        const std::vector<int>& first = parts[1].tags;
        // Five 0xD4 records are the names, the common record, one block for each of the two
        // AddCallFrameInfo calls and the raw record. Writing the shared two again for the second
        // call would make it seven.
        const std::vector<int> tail = {0xD4, 0xD4, 0xD4, 0xD4, 0xD4, 0xD5, 0xD5, 0x3D};
        ASSERT_GE(first.size(), tail.size());
        EXPECT_EQ(std::vector<int>(first.end() - static_cast<std::ptrdiff_t>(tail.size()), first.end()), tail);
        EXPECT_EQ(parts[2].tags, (std::vector<int>{1, 0xCE, 0xD4, 0xD4, 0xD4, 0x3F}));
    }
}

// Records come out in the order of the calls, so the frame variable added between BeginBlock and
// EndBlock lies between tags 0xD0 and 0x49 and thereby belongs to that block.
TEST(TavroExeWriter, DocumentedExample) {
    TavroExeWriter w;
    const std::uint32_t mainName = w.AddName("main");
    const std::uint32_t mainType = w.AddFunctionType(BasicType::kInt, {});
    const std::uint32_t iName = w.AddName("i");
    TavroExeWriter::Module& m = w.AddModule("main");
    m.AddFunction(mainName, mainType, MemoryType::kCode, 0x100);
    m.SetLocation(MemoryType::kCode, 0x100);
    m.BeginBlock(mainName);
    m.AddFrameVariable(iName, BasicType::kInt, -2);
    m.AddCode({0x4F, 0xAF});
    m.EndBlock();
    const Bytes file = w.Build();
    const auto parts = tavroschema::WalkExecutable(file, false);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].tags, (std::vector<int>{0xCD, 0x4A, 0xCD, 0x3F}));
    EXPECT_EQ(parts[1].tags, (std::vector<int>{1, 0xCE, 0x51, 0xD0, 0xCE, 0x39, 0x49, 0x3F}));
}

// Builds the same program with and without deliberate damage and checks that each setting alters
// just the bytes it is meant to.
TEST(TavroExeWriter, DamageKnobs) {
    TavroExeWriter plain;
    const Bytes good = RichFile(plain);

    TavroExeWriter damaged;
    damaged.SetVersionMarkerByte(0xBC);
    // Overrides the stored byte alone; the indices keep the width of the writer's real version, or
    // the byte-by-byte comparison below would fail.
    damaged.SetVersionByteOverride(11);
    damaged.FlipCheckValueBit(TavroExeWriter::Part::OfModule(1), 3);
    damaged.FlipCheckValueBit(TavroExeWriter::Part::Header(), 15);
    damaged.OmitFileEnd();
    const Bytes bad = RichFile(damaged);
    ASSERT_EQ(bad.size(), good.size() - 1);
    const auto& header = damaged.Extents()[0];
    const auto& second = damaged.Extents()[2];
    // Both bytes of the header's check value may differ because it also covers the altered bytes 7
    // and 8. In the second module only the low byte changes, as bit 3 lies there and its records
    // are untouched.
    const std::set<std::size_t> touched = {7, 8, header.checkValue, header.checkValue + 1, second.checkValue + 1};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        if (touched.count(i) == 0) {
            EXPECT_EQ(bad[i], good[i]) << "offset " << i;
        }
    }
    EXPECT_EQ(bad[7], 0xBC);
    EXPECT_EQ(bad[8], 11);
    // The header's check value is over the damaged bytes, then bit 15 inverted.
    const std::uint16_t headerCheck = TvChecksum(0, bad.data(), header.checkValue) ^ 0x8000;
    EXPECT_EQ(bad[header.checkValue], headerCheck >> 8);
    EXPECT_EQ(bad[header.checkValue + 1], headerCheck & 0xFF);
    // Module 1 is the second module, counted from 0, and bit 3 is 0x08.
    EXPECT_EQ(bad[second.checkValue + 1] ^ good[second.checkValue + 1], 0x08);
    // The check value has 16 bits, so 15 is the highest bit that can be flipped.
    EXPECT_THROW(damaged.FlipCheckValueBit(TavroExeWriter::Part::Header(), 16), std::invalid_argument);
}

TEST(TavroExeWriter, RefusesWhatTheFormatCannotHold) {
    TavroExeWriter writer;
    // Each call is one step outside what can be encoded: a type kind that is no memory pointer,
    // 256 parameters and a 256-letter name where the count is a single byte, and segment type 17
    // where the types end at 16.
    EXPECT_THROW(writer.AddMemoryPointer(22, 6), std::invalid_argument);
    EXPECT_THROW(writer.AddFunctionType(6, std::vector<std::uint32_t>(256, 6)), std::invalid_argument);
    EXPECT_THROW(writer.AddModule(std::string(256, 'm')), std::invalid_argument);
    EXPECT_THROW(writer.AddModule("m").SetLocation(17, 0), std::invalid_argument);
}

TEST(TavroExeWriter, WritesTheFile) {
    TavroExeWriter writer;
    writer.AddModule("m").AddCode({1});
    const std::string path = std::string(ZT_TEST_BINARY_DIR) + "/written.tvx";
    ASSERT_TRUE(writer.WriteFile(path));
    std::ifstream in(path, std::ios::binary);
    // Binary mode above and the stream buffer iterator here keep each byte as it is, with no
    // newline translation or skipped white space.
    const Bytes read((std::istreambuf_iterator<char>(in)), {});
    // Building again after WriteFile must give the same bytes, so Build() may not use up or change
    // the writer's records.
    EXPECT_EQ(read, writer.Build());
    // A path that can't be opened is reported by the return value, not by an exception.
    EXPECT_FALSE(writer.WriteFile("/nonexistent-dir/x.tvx"));
}

}  // namespace
}  // namespace tavrotest
