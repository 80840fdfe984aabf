#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgAllocator.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// A grammar small enough to follow by hand. Terminals: 0 a leaf, 1 a binary operator, 2 a
// statement over one operand, 3 a leaf with a broken descriptor. Nonterminals: 0 goal, 1 value,
// 2 wide value. States: 0 the leaf, 1 the operator, 2 the statement.
//   item 0 leaf pattern; item 1 pattern (1, 1); item 2 pattern (2, -1)
//   item 3 rule 10 over item 0 (value <- leaf); item 4 rule 11 over item 1 (value <- op)
//   item 5 rule 20 over item 3 (wide <- value, at the leaf); item 6 rule 21 over item 5
//   (wide <- wide, a second chain step); item 7 rule 30 over item 2 (goal <- stmt(wide))
//   item 8 rule 20 over item 4 (wide <- value, at the operator)
struct SmallGrammar {
    std::int16_t leafState[1] = {0};
    std::int16_t unaryLeft[3] = {0, 0, -1};  // the statement takes leaves and operators
    std::int16_t unaryNext[1] = {2};
    std::int16_t binaryLeft[3] = {0, 0, -1};
    std::int16_t binaryRight[3] = {0, 0, -1};
    std::int16_t binaryNext[1] = {1};
    std::int16_t brokenLeft[3] = {0, 0, 0};
    TaTransition transitions[4] = {
        {1, nullptr, nullptr, leafState},
        {1, binaryLeft, binaryRight, binaryNext},
        {1, unaryLeft, nullptr, unaryNext},
        {1, brokenLeft, nullptr, leafState},
    };
    std::int16_t rowOfState[3] = {0, 1, 2};
    std::int16_t itemOf[9] = {
        -1, 3, 6,  // leaf: value by rule 10, wide by rules 10, 20, 21
        -1, 4, 8,  // operator
        7, -1, -1,  // statement
    };
    TaGoalTable goals{3, rowOfState, nullptr, itemOf};
    TaItem items[9] = {{-1, -1}, {1, 1}, {2, -1}, {10, 0}, {11, 1}, {20, 3}, {21, 5}, {30, 2}, {20, 4}};
    TaGrammar tables{};

    SmallGrammar() {
        tables.stateCount = 3;
        tables.transitions = transitions;
        tables.goalTable = &goals;
        tables.items = items;
        tables.patternCount = 3;
        tables.terminalCount = 4;
        tables.itemCount = 9;
        tables.ruleCount = 31;
    }
};

// Terminal of each kind in the tests' trees.
class KindTerminals : public CgInterface {
public:
    KindTerminals() : CgInterface(nullptr, nullptr, nullptr) {}
    bool swap = false;
    std::intptr_t SpillRegister(int, int, int, int) override { return 0; }
    void UnSpillRegister(int, std::intptr_t, int, int, int, std::intptr_t*) override {}
    void TakeOverRecorder(VariableLocationRecorder*) override {}
    std::int32_t Terminal(const CgCvm& node) override {
        switch (node.Kind()) {
        case 38: return 0;
        case 12: case BeCvmConstants::kSequence: return 1;
        case BeCvmConstants::kExpressionStatement: return 2;
        default: return 3;
        }
    }
    int OperandOrder(std::int32_t, const CgCvm&) override { return swap ? 1 : 2; }
};

std::unique_ptr<CgCvm> Statement(std::int32_t operatorKind = 12) {
    auto* op = new CgCvm(operatorKind, 1, new CgCvm(38, 1), new CgCvm(38, 1));
    std::unique_ptr<CgCvm> root(new CgCvm(BeCvmConstants::kExpressionStatement, 1, op));
    root->LinkParents(nullptr);
    return root;
}

TEST(CgTreeRewriter, ReducesOperandsFirstAndChainsInnermostFirst) {
    SmallGrammar g;
    RecordingPhase phase(g.tables);
    KindTerminals terminals;
    auto root = Statement();
    root->AssignTerminals(terminals);
    ASSERT_EQ(root->LabelStates(phase), 2);
    phase.Rewrite(root.get(), nullptr);
    const std::vector<std::string> expected = {
        "pre k38", "rule 10", "post k38", "between k12",
        "pre k38", "rule 10", "post k38", "after k12",
        "pre k12", "rule 11", "rule 20", "post k12",
        "pre k46", "rule 30", "post k46", "root k46"};
    EXPECT_EQ(phase.log, expected);
}

TEST(CgTreeRewriter, SwappedOperandsAndSequencesChangeTheOrder) {
    SmallGrammar g;
    KindTerminals terminals;
    terminals.swap = true;
    auto root = Statement(BeCvmConstants::kSequence);
    root->AssignTerminals(terminals);
    EXPECT_TRUE(root->Op1()->Swapped());
    RecordingPhase phase(g.tables);
    root->LabelStates(phase);
    phase.Rewrite(root.get(), nullptr);
    ASSERT_GE(phase.log.size(), 4u);
    EXPECT_EQ(phase.log[0], "before k60");
    EXPECT_EQ(phase.log[4], "between k60");
}

TEST(CgTreeRewriter, ArityAndMissingStatesAreReported) {
    CheckCapture capture;
    SmallGrammar g;
    RecordingPhase phase(g.tables);
    EXPECT_EQ(phase.LeafTransition(3), -1);
    EXPECT_TRUE(CheckCapture::Saw("Wrong arity (0)"));
    EXPECT_EQ(phase.UnaryTransition(1, 0), -1);
    EXPECT_TRUE(CheckCapture::Saw("Wrong arity (1)"));
    EXPECT_EQ(phase.BinaryTransition(2, 0, 0), -1);
    EXPECT_TRUE(CheckCapture::Saw("Wrong arity (2)"));
    // An operand without state leaves its parents without state, and the root fails.
    EXPECT_EQ(phase.UnaryTransition(2, 2), -1);
    EXPECT_EQ(phase.BinaryTransition(1, -1, 0), -1);

    CheckCapture::Texts().clear();
    KindTerminals terminals;
    std::unique_ptr<CgCvm> root(new CgCvm(BeCvmConstants::kExpressionStatement, 1,
                                          new CgCvm(BeCvmConstants::kExpressionStatement, 1, new CgCvm(38, 1))));
    root->LinkParents(nullptr);
    root->AssignTerminals(terminals);
    EXPECT_EQ(root->LabelStates(phase), -1);
    EXPECT_THROW(phase.Rewrite(root.get(), nullptr), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Cannot reduce to 'goal'"));
}

TEST(CgAllocator, ServesUpToOneBlockAndRefusesMore) {
    CheckCapture capture;
    CgAllocator arena;
    EXPECT_NE(arena.Allocate(10), nullptr);
    EXPECT_NE(arena.Allocate(CgAllocator::kLargestRequest), nullptr);
    EXPECT_EQ(arena.BlockCount(), 2u);
    EXPECT_TRUE(CheckCapture::Texts().empty());
    EXPECT_EQ(arena.Allocate(CgAllocator::kLargestRequest + 1), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("Too large request (32681)"));
    arena.Free();
    EXPECT_EQ(arena.BlockCount(), 0u);
}

// The arena keeps its blocks for the next function's records; they come zeroed all the same.
TEST(CgAllocator, RecordsInAKeptBlockComeZeroed) {
    CgAllocator arena;
    auto* first = static_cast<unsigned char*>(arena.Allocate(64));
    std::memset(first, 0xAB, 64);
    arena.Allocate(CgAllocator::kLargestRequest);
    arena.Free();
    auto* again = static_cast<unsigned char*>(arena.Allocate(64));
    EXPECT_EQ(again, first);
    EXPECT_EQ(arena.BlockCount(), 1u);
    EXPECT_TRUE(std::all_of(again, again + 64, [](unsigned char b) { return b == 0; }));
    EXPECT_NE(arena.Allocate(CgAllocator::kLargestRequest), nullptr);
    EXPECT_EQ(arena.BlockCount(), 2u);
}

}  // namespace
