/*
 * Checks the step table that maps code offsets to source steps, the labels that mark addresses,
 * the assembler mode lookup and the variable context. Values are built in memory and judged
 * through lookups or through their printed text, which the Text helper collects. Cases that
 * provoke an internal error run under a fixture that silences the global handler, and
 * InternalError turns the exception into text to compare. The step tests share one fixture that
 * owns an empty table and a fake source file, and steps are added before they are looked up. The
 * context test also watches a global count of live contexts.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DiVariableContext.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/model/TvAsmModeKeeper.h"
#include "debugger/kernel/model/test/TestSequence.h"

using namespace dbginfo;

namespace {

// The handler is global state, so TearDown puts back the one that SetUp replaced; otherwise later
// tests in the same process would run with the silent handler.
struct OgStepQuiet : ::testing::Test {
    void SetUp() override { previous = GeSetInternalErrorHandler([](const char*) {}); }
    void TearDown() override { GeSetInternalErrorHandler(previous); }
    GeInternalErrorHandler previous = nullptr;
};

// Gives the message of the internal error that the operation raises. An operation that finishes
// normally fails the comparison with an expected message, and exceptions of other types pass
// through to the test framework.
std::string InternalError(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const DuInternalErrorException& error) {
        return error.what();
    }
    return "";
}

// Uses a fresh stream for each call, so number formats left by one value cannot affect the next.
template <class T>
std::string Text(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

using TvLabelText = OgStepQuiet;

TEST_F(TvLabelText, PrintsEveryKind) {
    EXPECT_EQ(Text(TvLabel()), "<->");
    // The index prints in decimal and the value in lowercase hex without a prefix: 3 and 0x1F give
    // 3:1f.
    EXPECT_EQ(Text(TvLabel(TvLabel::kLoc, 3, 0x1F)), "<Loc 3:1f>");
    EXPECT_EQ(Text(TvLabel(TvLabel::kSfe, 12, 255)), "<Sfe 12:ff>");
    // For kAbs the index is replaced by a name where one exists: 1 gives CODE and 15 gives BIT,
    // while 16 has none and prints as a number.
    EXPECT_EQ(Text(TvLabel(TvLabel::kAbs, 1, 0x100)), "<Abs CODE:100>");
    EXPECT_EQ(Text(TvLabel(TvLabel::kAbs, 15, 0)), "<Abs BIT:0>");
    EXPECT_EQ(Text(TvLabel(TvLabel::kAbs, 16, 0)), "<Abs 16:0>");
    EXPECT_EQ(InternalError([] { Text(TvLabel(7, 0, 0)); }), "TvLabel - illegal kind");
    // The stream's own format is restored afterwards.
    std::ostringstream stream;
    // The number 26 would come out as 1a if the label left the stream in hex.
    stream << TvLabel(TvLabel::kLoc, 1, 0x10) << ' ' << 26;
    EXPECT_EQ(stream.str(), "<Loc 1:10> 26");
}

TEST(TvLabel, OrdersByKindIndexValueWithSignedKinds) {
    const ElfKeyLess less;
    // The kind decides first: kLoc sorts before kExt although its index and value are both larger.
    EXPECT_TRUE(less(TvLabel(TvLabel::kLoc, 9, 9), TvLabel(TvLabel::kExt, 0, 0)));
    // The index outranks the value, so the largest 32-bit value under index 1 still precedes 0
    // under index 2.
    EXPECT_TRUE(less(TvLabel(TvLabel::kAbs, 1, 0xFFFFFFFF), TvLabel(TvLabel::kAbs, 2, 0)));
    // Values compare as unsigned; read as a signed number, 0x80000000 would be negative and sort
    // before 1.
    EXPECT_TRUE(less(TvLabel(TvLabel::kAbs, 1, 1), TvLabel(TvLabel::kAbs, 1, 0x80000000)));
    EXPECT_TRUE(less(TvLabel(-1, 0, 0), TvLabel(TvLabel::kNone, 0, 0)));  // kind 15 is -1
    EXPECT_EQ(TvLabel(-1, 5, 0).Kind(), -1);
    // A negative kind must not spill its sign bits into the index.
    EXPECT_EQ(TvLabel(-1, 5, 0).Index(), 5u);
}

struct OgStepTable : OgStepQuiet {
    // Declared before the table, so it is destroyed after it; positions take the address of this
    // sequence.
    TestSequence lines{"main.c", 40};
    OgStatementInfo info{0x40, 1, nullptr, false, true, 0};
};

TEST_F(OgStepTable, FindsStepsAndStatementsByOffset) {
    info.AddStep(0x4, OgStatementStep(OgStatementStep::kFuncBegin, lines.Range(1, 0, 1, 0)));
    info.AddStep(0x8, OgStatementStep(OgStatementStep::kStatement, lines.Range(2, 0, 2, 0)));
    info.AddStep(0x8, OgStatementStep(OgStatementStep::kStatement, lines.Range(3, 0, 3, 0)));
    // The cast gives the null pointer a type, which selects the constructor that takes a symbol.
    info.AddStep(0xC, OgStatementStep(OgStatementStep::kDirectCall, lines.Range(3, 0, 3, 0), static_cast<const PaSymbol*>(nullptr)));
    info.AddStep(0x10, OgStatementStep(OgStatementStep::kReturn, DiSourceRange()));
    EXPECT_EQ(info.StepIndexAt(0), 0u);       // before the first step
    EXPECT_EQ(info.StepIndexAt(0x8), 2u);     // the last of equal offsets
    // An offset past the last step, which starts at 0x10, belongs to that step.
    EXPECT_EQ(info.StepIndexAt(0x3F), 4u);
    EXPECT_EQ(info.StatementIndexAt(0x3F), 2u);  // back over the return and the call
    // Offset 0xC finds step 3, the call, and the search moves back one to the statement at index
    // 2.
    EXPECT_EQ(info.StatementIndexAt(0xC), 2u);
}

TEST_F(OgStepTable, InternalErrorsOnEmptyTablesAndLeadingCalls) {
    EXPECT_EQ(InternalError([&] { info.StepIndexAt(0); }),
              "..\\..\\..\\ToolUtil\\TavroStatementInfo\\OgStatementInfo, line 522: No step points available");
    // With one step the table is no longer empty, but the backward search reaches index 0 without
    // meeting a statement and fails with a different message.
    info.AddStep(0, OgStatementStep(OgStatementStep::kReturn, DiSourceRange()));
    EXPECT_EQ(InternalError([&] { info.StatementIndexAt(0); }),
              "..\\..\\..\\ToolUtil\\TavroStatementInfo\\OgStatementInfo, line 542: First step point is not a statement");
    // A sub-statement is neither accepted nor refused by IsStatement: it raises an error.
    EXPECT_EQ(InternalError([] { OgStatementInfo::IsStatement(OgStatementStep(OgStatementStep::kSubStatement, DiSourceRange())); }),
              "Unknown OgStatementInfo step kind");
}

TEST_F(OgStepTable, IndexesRangesAndFindsCoveringSteps) {
    // A statement over lines 2-9 around sub-statements on lines 3 and 5.
    info.AddStep(0, OgStatementStep(OgStatementStep::kStatement, lines.Range(2, 0, 9, 0)));
    info.AddStep(2, OgStatementStep(OgStatementStep::kStatement, lines.Range(3, 0, 3, 0)));
    info.AddStep(4, OgStatementStep(OgStatementStep::kStatement, lines.Range(5, 0, 5, 0), {lines.Range(12, 0, 12, 0)}, nullptr));
    // AddStep returns the index of the new step. An empty source range is not stored, so this step
    // has zero ranges and appears in none of the covering sets below.
    const std::uint32_t silent = info.AddStep(6, OgStatementStep(OgStatementStep::kReturn, DiSourceRange()));
    EXPECT_EQ(info.StepAt(silent).RangeCount(), 0u);

    using Set = std::set<std::uint32_t>;
    EXPECT_EQ(info.StepsCovering(DiSourcePosition(3, 0, &lines)), (Set{0, 1}));
    EXPECT_EQ(info.StepsCovering(DiSourcePosition(7, 0, &lines)), (Set{0}));  // the enclosing range alone
    EXPECT_EQ(info.StepsCovering(DiSourcePosition(12, 0, &lines)), (Set{2}));  // an extra range
    EXPECT_EQ(info.StepsCovering(DiSourcePosition(20, 0, &lines)), Set{});
    EXPECT_EQ(info.SourceExtent(), lines.Range(2, 0, 12, 0));
}

TEST_F(OgStepTable, SuccessorsExitsAndFallThrough) {
    for (std::uint32_t offset : {0u, 2u, 4u}) info.AddStep(offset, OgStatementStep(OgStatementStep::kAssembly, DiSourceRange()));
    info.AddStep(6, OgStatementStep(OgStatementStep::kStatement, DiSourceRange()));
    // Adding steps does not mark the table as changed; the flag is tested again after the flow
    // edits.
    EXPECT_FALSE(info.IsChanged());
    info.AddSuccessor(3, 0);
    info.AddSuccessor(3, 1);
    info.AddExit(2);
    EXPECT_TRUE(info.IsChanged());
    EXPECT_EQ(info.Successors(3), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_TRUE(info.IsExit(2));
    EXPECT_FALSE(info.IsExit(3));
    // An assembly step with no successors listed continues into the next one.
    EXPECT_TRUE(info.FallsThrough(0));
    EXPECT_FALSE(info.FallsThrough(3));  // a statement whose successors skip the next step
    // Index 4 is one past the last step, and it is accepted as the next step of step 3, which
    // makes that step fall through.
    info.AddSuccessor(3, 4);
    EXPECT_TRUE(info.FallsThrough(3));
}

TEST_F(OgStepTable, StepsCopyDeeplyAndPrint) {
    auto gate = std::make_unique<OgStatementStep>(TvLabel(TvLabel::kAbs, 1, 0x200), 3);
    const OgStatementStep copy = *gate;
    // Destroying the source before the copy is read shows that the copy owns its label; a shared
    // pointer would dangle here.
    gate.reset();
    ASSERT_NE(copy.GateLabel(), nullptr);
    EXPECT_EQ(Text(copy), "Source overlay gate to <Abs CODE:200> o3");
    EXPECT_EQ(copy.OverlayIndex(), 3);

    const OgStatementStep withExtras(OgStatementStep::kStatement, {lines.Range(2, 0, 2, 4), lines.Range(4, 0, 5, 0)}, nullptr);
    EXPECT_EQ(withExtras.RangeCount(), 2u);
    // A range within one line prints its line once, 2:0-4, while one that crosses lines prints
    // both ends, 4:0-5:0.
    EXPECT_EQ(Text(withExtras), "Statement([2:0-4],[4:0-5:0])");
    // An unknown step kind prints as a placeholder with its number, unlike an unknown label kind,
    // which raises an error.
    EXPECT_EQ(Text(OgStatementStep(13, DiSourceRange())), "??? 13([])");

    OgStatementInfo gates(8, 1, nullptr, false, true, 2);
    gates.AddStep(0, OgStatementStep(TvLabel(TvLabel::kLoc, 4, 0x10), 1));
    // The callback's result replaces the gate's label, here 0x10 + 0x100 = 0x110, and the overlay
    // index stays 1.
    gates.ResolveOverlayGates([](const TvLabel& label) { return TvLabel(TvLabel::kAbs, 1, label.Value() + 0x100); });
    EXPECT_EQ(*gates.StepAt(0).GateLabel(), TvLabel(TvLabel::kAbs, 1, 0x110));
    EXPECT_EQ(gates.StepAt(0).OverlayIndex(), 1);
}

TEST_F(OgStepQuiet, AsmModesAreLookedUpByLabel) {
    TvAsmModeBuilder empty;
    EXPECT_EQ(empty.ExtractKeeper().ModeAt(TvLabel(TvLabel::kAbs, 1, 5)), 0);

    TvAsmModeBuilder builder;
    // The changes go in out of address order, so the lookups below also prove that the keeper
    // orders them.
    builder.InsertModeChange(TvLabel(TvLabel::kAbs, 1, 0x200), 2);
    builder.InsertModeChange(TvLabel(TvLabel::kAbs, 1, 0x100), 1);
    builder.InsertModeChange(TvLabel(TvLabel::kAbs, 1, 0x300), 3);
    const TvAsmModeKeeper keeper = builder.ExtractKeeper();
    struct Case {
        std::uint32_t value;
        std::int32_t mode;
    };
    // A mode holds from its own label up to the next one: 0x1FF still gives 1 and 0x200 gives 2.
    // Below the first label the answer is 0, and beyond the last one its mode stays in force.
    for (const Case& c : {Case{0x50, 0}, Case{0x100, 1}, Case{0x1FF, 1}, Case{0x200, 2}, Case{0x250, 2}, Case{0x9999, 3}})
        EXPECT_EQ(keeper.ModeAt(TvLabel(TvLabel::kAbs, 1, c.value)), c.mode) << std::hex << c.value;
    EXPECT_EQ(InternalError([&] { builder.InsertModeChange(TvLabel(), 1); }),
              "TvAsmModeBuilder::InsertModeChange: Cannot insert more information after extracting keeper");
}

// The own flag selects the braced form from Print over the bare name from WriteName, and the
// second flag shows up as a trailing P in the reference's text.
struct Variable : DiVariableObject {
    explicit Variable(std::string n, bool own = false, bool flag = false) : name(std::move(n)), own(own), flag(flag) {}
    bool PrintsItself() const override { return own; }
    void Print(std::ostream& stream) const override { stream << "{" << name << "}"; }
    void WriteName(std::ostream& stream) const override { stream << name; }
    bool SecondFlag() const override { return flag; }
    std::string name;
    bool own, flag;
};

struct Counted : GeRcObjectShare {};

TEST(DiVariableContext, PairsObjectsAndLookups) {
    // Contexts are counted relative to this start value, so any that are already alive do not
    // disturb the test.
    const std::int32_t live = DiVariableContext::LiveCount();
    {
        // The context is given the addresses of these variables, so they are declared first and
        // outlive it.
        const Variable x("x"), y("y", true), z("z", false, true);
        GeRcPtr<DiVariableContext> context = DiVariableContext::Create();
        EXPECT_EQ(context->Extend(&x, 0).index, 0);
        EXPECT_EQ(context->Extend(&y, 3).index, 1);
        EXPECT_EQ(context->Extend(&z, 0).index, 2);
        // Counted objects are numbered downwards from -1, apart from the variables, which count up
        // from 0.
        EXPECT_EQ(context->AddObject(GeRcPtr<GeRcObjectShare>(new Counted)).index, -1);
        EXPECT_EQ(context->Find(&y, 3).index, 1);
        // A lookup needs both the object and its number to match; y was added with 3, so 4 finds
        // nothing.
        EXPECT_FALSE(context->Find(&y, 4).context);
        context->Extend(&x, 7);  // a later pair is found after the order is rebuilt
        EXPECT_EQ(context->Find(&x, 7).index, 3);

        std::vector<std::string> texts;
        for (const DiVariableRef& reference : context->References()) texts.push_back(Text(reference));
        // References come in index order, with the counted object at -1 first. Its index prints as
        // unsigned 32 bits, hence 4294967295. A nonzero number adds an i suffix.
        EXPECT_EQ(texts, (std::vector<std::string>{"?4294967295", "x", "{y} i3", "z P", "x i7"}));
        EXPECT_NE(context->References().front().CountedObject(), nullptr);
        EXPECT_EQ(DiVariableContext::LiveCount(), live + 1);
    }
    // Leaving the block drops the last pointer to the context, which must bring the count back.
    EXPECT_EQ(DiVariableContext::LiveCount(), live);
}

}  // namespace
