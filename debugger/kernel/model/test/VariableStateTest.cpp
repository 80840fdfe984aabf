/*
 * Checks how variable states, the two tables that look them up, and function records keep and
 * share their contents. States hold counted pointers to expressions, so the reference counts show
 * that copying and assigning share expressions instead of cloning them. The tables answer a lookup
 * with the last entry at or before the asked position, and the cases probe the edges of that rule.
 * The record test covers shifted offsets and a copy that outlives its source.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DiLocationStores.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

using namespace dbginfo;

namespace {

std::string KindText(std::int32_t kind) {
    std::ostringstream stream;
    WriteStateKind(stream, kind);
    return stream.str();
}

TEST(DiVariableState, CopiesShareExpressions) {
    DiVariableState empty;
    const DiVariableState emptyCopy = empty;
    EXPECT_EQ(emptyCopy.StateKind(), DiVariableState::kIllegal);
    EXPECT_TRUE(emptyCopy.Expressions().empty());

    DiVariableExpressionPtr constant = DiVariableExpression::Unsigned(42);
    {
        DiVariableState state(DiVariableState::kReadWrite);
        state.Add(constant);
        state.Add(constant);
        EXPECT_EQ(state.Expressions().size(), 2u);
        // The local pointer holds one reference and the two equal entries in the state one each,
        // so duplicates are kept.
        EXPECT_EQ(constant->RefCount(), 3);
        DiVariableState other(DiVariableState::kRead);
        other = state;
        // Self-assignment must neither drop nor double the entries: the count stays at 3 + 2 = 5.
        other = other;
        EXPECT_EQ(other.StateKind(), DiVariableState::kReadWrite);
        EXPECT_EQ(constant->RefCount(), 5);
    }
    EXPECT_EQ(constant->RefCount(), 1);
}

TEST(DiVariableState, KindTexts) {
    EXPECT_EQ(KindText(0), "Illegal");
    EXPECT_EQ(KindText(1), "R/W");
    EXPECT_EQ(KindText(2), "R/?W");
    EXPECT_EQ(KindText(3), "R");
    EXPECT_EQ(KindText(4), "-");
    // The silent handler replaces the installed one for this check only, and the last line of the
    // test puts the old one back.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    std::ostringstream stream;
    try {
        WriteStateKind(stream, 5);
        FAIL();
    } catch (const DuInternalErrorException& error) {
        EXPECT_STREQ(error.what(), "Unknown state kind: 5");
    }
    // The kind is rejected before any text reaches the stream.
    EXPECT_EQ(stream.str(), "");
    GeSetInternalErrorHandler(previous);
}

TEST(DiPieceTable, LookupsByOffset) {
    // The pieces of a location list [0x100, 0x110) and [0x120, 0x130) in a function 0x100-0x140.
    DiPieceTableHandle table(0x40u);
    table->Add(0x20, DiVariableState(1));
    table->Add(0x00, DiVariableState(1));
    table->Add(0x10, DiVariableState(4));
    table->Add(0x30, DiVariableState(4));
    // Entries were added out of order, yet 0x18 falls to the entry at 0x10, not to the one added
    // last.
    EXPECT_EQ(table->StateAt(0x18).StateKind(), 4);
    EXPECT_EQ(table->StateAt(0x2F).StateKind(), 1);
    // The extent itself, 0x40, still yields the last entry.
    EXPECT_EQ(table->StateAt(0x40).StateKind(), 4);

    DiPieceTable later(0x10);
    later.Add(0x8, DiVariableState(3));
    later.Add(0x8, DiVariableState(2));  // the last of equal offsets wins
    // Before the first entry there is no state to extend, so the result is the illegal kind.
    EXPECT_EQ(later.StateAt(0x7).StateKind(), 0);
    EXPECT_EQ(later.StateAt(0x8).StateKind(), 2);
}

TEST(DiLocationTable, InitialStateBeforeTheFirstEntry) {
    DiVariableState initial(1);
    initial.Add(DiVariableExpression::Signed(-3));
    DiLocationTableHandle table(initial);
    table->Add(TvLabel(TvLabel::kAbs, 1, 0x10), DiVariableState(1));
    table->Add(TvLabel(TvLabel::kAbs, 1, 0x20), DiVariableState(4));
    EXPECT_EQ(table->StateAt(TvLabel(TvLabel::kAbs, 1, 0x8)).Expressions().size(), 1u);
    EXPECT_EQ(table->StateAt(TvLabel(TvLabel::kAbs, 1, 0x18)).StateKind(), 1);
    // The initial state has kind 1 too; only its missing expression shows that the entry at 0x10
    // answered.
    EXPECT_EQ(table->StateAt(TvLabel(TvLabel::kAbs, 1, 0x18)).Expressions().size(), 0u);
    EXPECT_EQ(table->StateAt(TvLabel(TvLabel::kAbs, 1, 0x20)).StateKind(), 4);
}

TEST(DiFunctionRecord, ShiftsVariablesAndSharesItsContext) {
    // Only the pointer value matters here, as a lookup key; the test never dereferences it.
    const PaSymbol* x = reinterpret_cast<const PaSymbol*>(std::uintptr_t{0x100});
    GeRcPtr<DiVariableContext> context = DiVariableContext::Create();
    auto record = std::make_unique<DiFunctionRecordHandle>(0x40u, DiSourcePosition(), nullptr, context);
    DiPieceTable pieces(0x20);
    pieces.Add(0x0, DiVariableState(1));
    pieces.Add(0x8, DiVariableState(4));
    (*record)->AddVariable(x, pieces, 0x10);
    (*record)->AddRange(nullptr, 0x4, 0x8);

    const DiFunctionRecordHandle copy = *record;
    record.reset();
    EXPECT_EQ(context->RefCount(), 2);  // the test and the copy
    const DiPieceTable* shifted = copy->PieceTable(x);
    ASSERT_NE(shifted, nullptr);
    // The shift of 0x10 moves the extent as well as the offsets: 0x20 + 0x10 = 0x30.
    EXPECT_EQ(shifted->Extent(), 0x30u);
    ASSERT_EQ(shifted->Entries().size(), 2u);
    EXPECT_EQ(shifted->Entries()[0].first, 0x10u);
    EXPECT_EQ(shifted->Entries()[1].first, 0x18u);
    EXPECT_EQ(copy->PieceTable(nullptr), nullptr);
    EXPECT_EQ(copy->Context().Get(), context.Get());
    EXPECT_EQ(copy->Ranges().size(), 1u);
    EXPECT_EQ(copy->Size(), 0x40u);
}

}  // namespace
