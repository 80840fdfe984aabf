/*
 * Checks the record of a piece of code's steps on three sides: the source span collected from the
 * steps' ranges, the control flow noted between steps, and what a single step answers for its
 * kind. Steps are added in rising offset order, and the index each one gets is what later calls
 * use to name it, so successors and exits are noted only once the steps exist. The source
 * positions all refer to one stub line sequence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/compiler_core/src/output/object/OgStatementInfo.h"

// The statement information of a piece of code: steps with their offsets and ranges, the
// source range they span, and the control flow between them.

namespace {

// Entries 1 to 20, each a line of its own starting at column 1.
class Lines final : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t e) const override { return e; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    // Every row is a single entry, so the next row begins at the very next entry.
    std::uint32_t NextRowStart(std::uint32_t e) const override { return e + 1; }
    void Walk(Builder&) const override {}
};

// Positions are built with a pointer to the fixture's own sequence, so they are meant for use
// within one test. Both ends of a range lie on the same line.
struct StatementInfoTest : ::testing::Test {
    Lines lines;
    DiSourceRange Range(std::uint32_t line, std::uint32_t from, std::uint32_t to) const {
        return DiSourceRange(DiSourcePosition(line, from, &lines), DiSourcePosition(line, to, &lines));
    }
};

TEST_F(StatementInfoTest, StepsWidenTheSourceRange) {
    OgStatementInfo info(12, 1, nullptr, false, true, 3);
    EXPECT_EQ(info.StepCount(), 0u);
    // With no steps yet, the bounds hold opposite markers, end for the first and none for the
    // last, not source positions.
    EXPECT_TRUE(info.First().IsEnd());
    EXPECT_TRUE(info.Last().IsNone());
    EXPECT_EQ(info.AddStep(0, OgStatementStep(OgStatementStep::kFuncBegin, {Range(5, 1, 9)})), 0u);
    // The second range pulls the first position back from 5.1 to 3.2, and the third moves the last
    // from 5.9 on to 9.8: the line decides before the column, so 9.8 is later although its column
    // is smaller.
    EXPECT_EQ(info.AddStep(4, OgStatementStep(OgStatementStep::kStatement, {Range(7, 3, 4), Range(3, 2, 2), Range(9, 1, 8)})), 1u);
    // A step may have no ranges; it still takes an index and leaves the span as it was.
    EXPECT_EQ(info.AddStep(6, OgStatementStep(OgStatementStep::kReturn, {})), 2u);
    EXPECT_EQ(info.StepOffset(1), 4u);
    EXPECT_EQ(info.Step(1).RangeCount(), 3);
    EXPECT_EQ(info.Step(1).Range(2), Range(9, 1, 8));
    EXPECT_EQ(info.Step(2).RangeCount(), 0);
    // Asking for a range the step does not have yields an empty one.
    EXPECT_TRUE(info.Step(2).Range(0).IsNone());
    // An overlay widens as the main range does.
    EXPECT_EQ(info.First(), DiSourcePosition(3, 2, &lines));
    EXPECT_EQ(info.Last(), DiSourcePosition(9, 8, &lines));
    EXPECT_EQ(info.Length(), 12u);
    EXPECT_TRUE(info.IsPrimary());
    EXPECT_EQ(info.Outline(), 3);
}

TEST_F(StatementInfoTest, FlowBetweenSteps) {
    OgStatementInfo info(8, 1, nullptr, false, false, 0);
    info.AddStep(0, OgStatementStep(OgStatementStep::kAssembly, {Range(1, 1, 2)}));
    info.AddStep(2, OgStatementStep(OgStatementStep::kStatement, {Range(2, 1, 2)}));
    info.AddStep(4, OgStatementStep(OgStatementStep::kStatement, {Range(3, 1, 2)}));
    info.AddStep(6, OgStatementStep(OgStatementStep::kAssembly, {Range(4, 1, 2)}));
    // Added out of order and with 2 given twice, yet the list reads back sorted and without the
    // repeat.
    info.AddSuccessor(1, 3);
    info.AddSuccessor(1, 2);
    info.AddSuccessor(1, 2);
    info.AddExit(3);
    EXPECT_EQ(info.Successors(1), (std::vector<std::size_t>{2, 3}));
    EXPECT_TRUE(info.Successors(0).empty());
    EXPECT_TRUE(info.FallsThrough(0));   // assembly runs on into the next step
    EXPECT_TRUE(info.FallsThrough(1));   // by its successor
    // A statement, unlike assembly, needs a noted successor to run on, and step 2 has none.
    EXPECT_FALSE(info.FallsThrough(2));
    EXPECT_FALSE(info.FallsThrough(3));  // the last step never does by the assembly rule
    EXPECT_TRUE(info.IsExit(3));
    EXPECT_FALSE(info.IsExit(1));
}

TEST_F(StatementInfoTest, WhatEachKindCarries) {
    int symbol = 0, type = 0;
    // Only the address matters here: it is compared, and no symbol stands behind it.
    const auto* function = reinterpret_cast<const quillc::PaSymbol*>(&symbol);
    struct Case {
        std::int32_t kind;
        bool function, type;
        const char* name;
    };
    const Case cases[] = {
        {OgStatementStep::kDirectCall, true, false, "Direct call"},
        {OgStatementStep::kInlinedCall, true, false, "Inlined call"},
        {OgStatementStep::kVirtualCall, true, false, "Virtual call"},
        {OgStatementStep::kIndirectCall, false, true, "Indirect call"},
        {OgStatementStep::kPmfCall, false, true, "Pmf call"},
        {OgStatementStep::kStatement, false, false, "Statement"},
    };
    for (const Case& c : cases) {
        // One pointer serves both meanings, and the kind decides which getter returns it. The
        // plain statement is handed a pointer too, and both getters still answer null.
        const OgStatementStep step(c.kind, {}, c.function ? static_cast<const void*>(function) : &type);
        EXPECT_EQ(step.CalledFunction(), c.function ? function : nullptr) << c.name;
        EXPECT_EQ(step.CallType(), c.type ? static_cast<const void*>(&type) : nullptr) << c.name;
        EXPECT_STREQ(OgStatementStep::KindName(c.kind), c.name);
        EXPECT_EQ(step.OverlayIndex(), -1);
        EXPECT_EQ(step.OverlayGate(), nullptr);
    }
    // A gate step is built from its pair and an overlay index instead of a kind and ranges; its
    // kind follows from that.
    const OgStatementStep gate(OgStatementStep::Gate{0x21, 7}, 2);
    EXPECT_EQ(gate.Kind(), OgStatementStep::kOverlayGate);
    EXPECT_STREQ(OgStatementStep::KindName(gate.Kind()), "Source overlay gate");
    ASSERT_NE(gate.OverlayGate(), nullptr);
    EXPECT_EQ(gate.OverlayGate()->second, 7u);
    EXPECT_EQ(gate.OverlayIndex(), 2);
}

}  // namespace
