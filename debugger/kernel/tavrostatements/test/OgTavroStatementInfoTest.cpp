/*
 * Builds statement information blocks and source line sequence records byte by byte, reads them
 * and checks the resulting tables. The helpers write a COMMON block and a program that names it,
 * and RunProgram takes both through ReadBlock and Run with a small translator of three functions.
 * Malformed input is expected to end in one of two ways: TvAbandoned with a recorded message, or
 * TvFormatError. The last test feeds repeatable random bytes to both readers and accepts only
 * those two exceptions.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "ToolUtil/tavroformat/TvPut.h"
#include "debugger/kernel/tavrostatements/OgTavroSourceLineSequenceA.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"
#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/test/TavroTestSupport.h"

using namespace dbginfo;

namespace {

// A COMMON block with the default parameters (code factor 2) and the given id.
TvBuffer CommonBlock(std::uint32_t id, std::uint8_t version = 1, std::uint32_t lineRange = 5) {
    TvBuffer b;
    // Sub tag 1 marks a COMMON block. The writes below must keep the order in which ReadBlock and
    // Parse consume them.
    TvPutByte(1, b);
    TvPutULeb(id, b);
    TvPutByte(version, b);
    TvPutULeb(2, b);
    TvPutSLeb(0, b);
    TvPutULeb(lineRange, b);
    TvPutSLeb(-8, b);
    TvPutULeb(17, b);
    TvPutSLeb(-20, b);
    TvPutULeb(41, b);
    TvPutByte(14, b);
    // One length byte for each of the 14 opcodes that the opcode base announces; Parse reads
    // exactly that many.
    for (int i = 0; i < 14; ++i) TvPutByte(0, b);
    return b;
}

// A program for COMMON block `id` over 10 code units: header (function 1, flags 3, overlay 0,
// extent), then the opcodes.
TvBuffer Program(std::uint32_t id, const TvBuffer& opcodes) {
    TvBuffer b;
    TvPutByte(2, b);
    TvPutULeb(id, b);
    // The size is in code units, so with the code factor of 2 a program reports 20 bytes.
    TvPutULeb(10, b);
    TvPutULeb(1, b);
    TvPutULeb(3, b);
    TvPutULeb(0, b);
    // The extent takes four numbers, which Run reads and drops; they have to be there or the
    // opcodes would be taken for them.
    for (int i = 0; i < 4; ++i) TvPutULeb(1, b);
    b.insert(b.end(), opcodes.begin(), opcodes.end());
    return b;
}

// A translator with functions f, g and h at indices 0, 1 and 2 and no types. The table takes the
// address of names, so names has to be declared before it.
struct Functions : OgTavroStatementInfoReaderFromIndices {
    TvNamesAndTypes names{nullptr};
    TvModuleTable table{&names};
    std::vector<const PaSymbol*> symbols;
    Functions() {
        for (const char* name : {"f", "g", "h"}) {
            symbols.push_back(names.SymbolSet().CreateFunction(&table, intern_name(names.Universe(), name, nullptr),
                                                               nullptr, {}, 1, true, 0, {}, {}));
        }
    }
    const PaSymbol* Symbol(std::uint32_t index) const override {
        return index < symbols.size() ? symbols[index] : nullptr;
    }
    const PaType* Type(std::uint32_t) const override { return nullptr; }
};

// Runs opcodes against a fresh context. The translator is local to this call, so a test that
// compares symbols keeps its own Functions object and runs the program itself.
OgStatementInfo RunProgram(const TvBuffer& opcodes) {
    OgTavroStatementInfoContext context;
    EXPECT_EQ(OgTavroStatementInfo::ReadBlock(context, CommonBlock(7)), nullptr);
    auto program = OgTavroStatementInfo::ReadBlock(context, Program(7, opcodes));
    Functions functions;
    return program->Run(functions, nullptr);
}

TEST(OgTavroStatementInfo, RowsSuccessorsAndExits) {
    // The header alone yields no rows, but size, function and flags still come through.
    const OgStatementInfo empty = RunProgram({});
    EXPECT_EQ(empty.StepCount(), 0u);
    EXPECT_EQ(empty.CodeSize(), 20u);
    EXPECT_TRUE(empty.IsInlined());
    EXPECT_TRUE(empty.IsPrimary());

    const OgStatementInfo two = RunProgram({1, 1});
    ASSERT_EQ(two.StepCount(), 2u);
    EXPECT_EQ(two.OffsetAt(1), 0u);
    EXPECT_EQ(two.Successors(0), std::vector<std::uint32_t>{1});
    // Row 1 is the last, yet its default successor 2 stays: the position just after the table is
    // allowed.
    EXPECT_EQ(two.Successors(1), std::vector<std::uint32_t>{2});

    // Row 0 gets -1 in addition to its default successor, so it is an exit and also leads to row
    // 1. Opcode 9 then empties the list of row 1, which leaves it with neither a successor nor an
    // exit.
    TvBuffer exits = {10};
    TvPutSLeb(-1, exits);
    exits.insert(exits.end(), {1, 9, 1});
    const OgStatementInfo e = RunProgram(exits);
    EXPECT_TRUE(e.IsExit(0));
    EXPECT_EQ(e.Successors(0), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(e.Successors(1).empty());
    EXPECT_FALSE(e.IsExit(1));

    // A far jump names no row: it is dropped rather than left pointing past the table.
    TvBuffer far = {10};
    TvPutSLeb(1000, far);
    // The row still has to be emitted for its successors to be recorded; 0 + 1000 lies beyond the
    // single row.
    far.push_back(1);
    EXPECT_EQ(RunProgram(far).Successors(0), std::vector<std::uint32_t>{1});
}

TEST(OgTavroStatementInfo, StepKindsAndAdvances) {
    Functions functions;
    // direct_call 2 (function h), copy, copy, advance_pc 3, set_step_kind 12 (return), copy,
    // const_add_pc, special 14 0.
    TvBuffer ops = {13, 2, 1, 1, 2, 3, 8, 12, 1, 7, 14, 0};
    OgTavroStatementInfoContext context;
    // A COMMON block yields null, so there is no result to keep; what matters is that the context
    // now knows id 1.
    OgTavroStatementInfo::ReadBlock(context, CommonBlock(1));
    const OgStatementInfo info = OgTavroStatementInfo::ReadBlock(context, Program(1, ops))->Run(functions, nullptr);
    ASSERT_EQ(info.StepCount(), 4u);
    EXPECT_EQ(info.Function(), functions.symbols[0]);
    EXPECT_EQ(info.StepAt(0).StepKind(), OgStatementStep::kDirectCall);
    EXPECT_EQ(info.StepAt(0).CallTarget(), functions.symbols[2]);
    // The direct call held for one row only: emitting it set the step kind back to a plain
    // statement.
    EXPECT_EQ(info.StepAt(1).StepKind(), OgStatementStep::kStatement);
    EXPECT_EQ(info.StepAt(2).StepKind(), OgStatementStep::kReturn);
    // Three code units of two bytes each; the kind set by opcode 8 does not move the address.
    EXPECT_EQ(info.OffsetAt(2), 6u);
    EXPECT_EQ(info.OffsetAt(3), 6u + 17u * 2u);
    const DiSourceRange last = info.StepAt(3).PrimaryRange();
    EXPECT_EQ(last.Start().Entry(), 0u);
    EXPECT_EQ(last.Start().Column(), static_cast<std::uint32_t>(-8));
    EXPECT_EQ(last.End().Column(), static_cast<std::uint32_t>(-20));
    EXPECT_EQ(OgTavroStatementInfoCommon::DefaultMaxAdvance(), 17u);

    // An overlay gate takes the stored label and overlay index; an extra range joins the step.
    TvBuffer gate = {0, 7, 4, 0x13};
    TvPutULeb(5, gate);
    TvPutULeb(0x100, gate);
    TvPutULeb(2, gate);
    gate.insert(gate.end(), {8, 11, 1, 0, 5, 3, 4, 1, 0, 2, 3, 2, 1});
    // The context already holds id 1, and adding it again would be fatal, so the second block gets
    // another id.
    OgTavroStatementInfo::ReadBlock(context, CommonBlock(2));
    const OgStatementInfo g = OgTavroStatementInfo::ReadBlock(context, Program(2, gate))->Run(functions, nullptr);
    ASSERT_EQ(g.StepCount(), 2u);
    ASSERT_NE(g.StepAt(0).GateLabel(), nullptr);
    // The stored kind byte 0x13 comes back as 3, as only its low four bits count.
    EXPECT_EQ(*g.StepAt(0).GateLabel(), TvLabel(3, 5, 0x100));
    EXPECT_EQ(g.StepAt(0).OverlayIndex(), 2);
    EXPECT_EQ(g.StepAt(1).RangeCount(), 2u);
}

TEST(OgTavroStatementInfo, MalformedBlocksAreReported) {
    InternalErrors errors;
    struct Case {
        TvBuffer first;
        TvBuffer second;
        const char* error;
    };
    const Case cases[] = {
        {CommonBlock(1, 2), {}, "Cannot read statement info in format version other than 1"},
        {CommonBlock(1), CommonBlock(1), "Multiple statement info COMMON blocks with id 1"},
        {CommonBlock(1), Program(9, {}), "No Common block defined for id 9"},
        {{3}, {}, "Unknown statement info sub tag"},
    };
    for (const Case& c : cases) {
        // Each case has its own context, so the ids of one case cannot collide with those of the
        // next.
        OgTavroStatementInfoContext context;
        EXPECT_THROW(
            {
                OgTavroStatementInfo::ReadBlock(context, c.first);
                if (!c.second.empty()) OgTavroStatementInfo::ReadBlock(context, c.second);
            },
            TvAbandoned);
        EXPECT_EQ(errors.Last(), c.error);
    }
    // The final copy is needed: an unknown kind is noticed only when a row is emitted.
    EXPECT_THROW(RunProgram({8, 13, 1}), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown step kind");
    EXPECT_THROW(RunProgram({0, 1, 9}), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown statement info extended instruction");
    // The address advance lacks its operand, so the cursor runs past the end and the error is a
    // format error, not a fatal one.
    EXPECT_THROW(RunProgram({2}), TvFormatError);
    OgTavroStatementInfoContext context;
    // A line range of 0 is refused while the block is read, before a special opcode could divide
    // by it.
    EXPECT_THROW(OgTavroStatementInfo::ReadBlock(context, CommonBlock(1, 1, 0)), TvFormatError);
}

TEST(OgTavroSourceLineSequenceA, FilesAndRows) {
    TvBuffer b;
    TvPutULeb(1, b);
    TvPutStringLeb("/src/", b);
    // Two files follow. The first has an absolute name and directory 0; the second names directory
    // 1 and is expected to come out joined to it as /src/inc.h.
    TvPutULeb(2, b);
    TvPutULeb(0, b);
    TvPutStringLeb("/abs/main.c", b);
    TvPutULeb(0, b);
    // Six bytes of modification time, ending in hour, day, month and year. The month counts from 1
    // here but from 0 in std::tm, so the expected value below leaves tm_mon at 0; the year counts
    // from 1900 in both.
    for (std::uint8_t x : {0, 0, 12, 15, 1, 107}) TvPutByte(x, b);
    TvPutULeb(3, b);
    TvPutULeb(0, b);
    TvPutStringLeb("inc.h", b);
    TvPutULeb(1, b);
    for (std::uint8_t x : {0, 0, 12, 15, 1, 107}) TvPutByte(x, b);
    TvPutULeb(4, b);
    for (std::uint8_t x : {1, 0, 0, 1, 3, 1, 2}) TvPutByte(x, b);
    std::vector<GeRcPtr<DiFile>> files;
    std::unique_ptr<OgSourceLineSequence> sequence = OgTavroSourceLineSequenceA::ReadBytes(b, &files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->Name(), "/abs/main.c");
    EXPECT_EQ(files[1]->Name(), "/src/inc.h");
    EXPECT_EQ(files[1]->LineCount(), 4);
    std::tm january{};
    january.tm_mday = 15;
    january.tm_hour = 12;
    january.tm_year = 107;
    // A negative value lets mktime find out whether daylight saving applies. The expected time is
    // computed in local time, so the test does not depend on the time zone of the machine.
    january.tm_isdst = -1;
    EXPECT_EQ(files[0]->ModificationTime(), static_cast<std::int64_t>(std::mktime(&january)));
    EXPECT_FALSE(sequence->Rows().empty());

    InternalErrors errors;
    // Both records begin with empty directory and file tables, so no file index can be in range;
    // the second fails on the tag itself.
    TvBuffer badFile = {0, 0, 1, 0, 5};
    EXPECT_THROW(OgTavroSourceLineSequenceA::ReadBytes(badFile), TvAbandoned);
    EXPECT_EQ(errors.Last(), "File index out of range in source lines sequence info");
    TvBuffer badTag = {0, 0, 7};
    EXPECT_THROW(OgTavroSourceLineSequenceA::ReadBytes(badTag), TvAbandoned);
    EXPECT_EQ(errors.Last(), "Unknown source line sequence tag");
}

TEST(OgTavroStatementInfo, RandomPayloadsFailCleanly) {
    InternalErrors errors;
    // The fixed seed makes each run of the test see the same payloads, so a failure can be
    // repeated.
    std::mt19937 random(99);
    Functions functions;
    for (int round = 0; round < 2000; ++round) {
        TvBuffer bytes(random() % 40);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        try {
            OgTavroStatementInfoContext context;
            OgTavroStatementInfo::ReadBlock(context, CommonBlock(1));
            // Sub tag 2, id 1 and size 5 make the bytes a program of the block just read, so the
            // random part reaches Run. The insert must happen in every round, because the second
            // read below skips three bytes.
            bytes.insert(bytes.begin(), {2, 1, 5});
            if (auto program = OgTavroStatementInfo::ReadBlock(context, bytes)) program->Run(functions, nullptr);
        } catch (const TvFormatError&) {
        } catch (const TvAbandoned&) {
        }
        try {
            // Without the three prefix bytes the sequence reader gets the random payload alone.
            OgTavroSourceLineSequenceA::ReadBytes(TvBuffer(bytes.begin() + 3, bytes.end()));
        } catch (const TvFormatError&) {
        } catch (const TvAbandoned&) {
        }
    }
}

}  // namespace
