#include <gtest/gtest.h>

#include <memory>

#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

constexpr std::int32_t kVoid = 1;

std::vector<int> Indices(const std::vector<CgForestBlock*>& blocks) {
    std::vector<int> out;
    for (const CgForestBlock* b : blocks) out.push_back(b->index);
    return out;
}

CgCvm* Statement() { return new CgCvm(BeCvmConstants::kExpressionStatement, kVoid, new CgCvm(38, kVoid)); }

TEST(CgCvmForest, BlocksAndEdgesFromJumpsAndBlockEnds) {
    CgCvmForest forest;
    auto* top = new CgLabelCvm(kVoid, nullptr);
    auto* out = new CgLabelCvm(kVoid, nullptr);
    // block 0: statement; block 1: top, conditional jump to out, two jumps to top, statement
    forest.AddRoot(Statement());
    forest.EndBlock();
    forest.AddRoot(top);
    forest.AddRoot(new CgJumpCvm(BeCvmConstants::kJumpIfTrue, kVoid, out, new CgCvm(38, kVoid)));
    forest.AddRoot(new CgJumpCvm(BeCvmConstants::kJumpIfFalse, kVoid, top, new CgCvm(38, kVoid)));
    forest.AddRoot(Statement());
    // block 2: unconditional jump back; block 3: out, block end without successors
    forest.EndBlock();
    forest.AddRoot(new CgJumpCvm(BeCvmConstants::kJump, kVoid, top, nullptr));
    forest.EndBlock();
    forest.AddRoot(out);
    forest.AddRoot(new CgCvm(BeCvmConstants::kNoSuccessor, kVoid));
    forest.EndBlock();
    forest.AddRoot(Statement());  // block 4: unreachable, falls into the exit block
    forest.BuildControlFlow();

    const auto& blocks = forest.Blocks();
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(Indices(blocks[0]->successors), std::vector<int>({1}));
    EXPECT_EQ(Indices(blocks[1]->successors), std::vector<int>({3, 1, 2}));
    EXPECT_EQ(Indices(blocks[2]->successors), std::vector<int>({1}));
    EXPECT_EQ(Indices(blocks[3]->successors), std::vector<int>({5}));
    EXPECT_EQ(Indices(blocks[4]->successors), std::vector<int>({5}));
    EXPECT_TRUE(blocks[5]->successors.empty());
    EXPECT_EQ(Indices(blocks[1]->predecessors), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(Indices(blocks[5]->predecessors), std::vector<int>({3, 4}));

    // Exit first, then a block after all the successors it reaches first; block 4 is left out.
    EXPECT_EQ(Indices(forest.Postorder()), std::vector<int>({5, 3, 2, 1, 0}));
    // A block after its predecessors; every block once, the exit block last.
    EXPECT_EQ(Indices(forest.FlowOrder()), std::vector<int>({0, 2, 1, 3, 4, 5}));
}

TEST(CgCvmForest, SwitchEdgesGoToEveryCaseThenTheDefault) {
    const SsIntegralType type(16, true);
    // Labels are told apart by their address only; these are never read.
    const BeLabel* a = reinterpret_cast<const BeLabel*>(0x100);
    const BeLabel* b = reinterpret_cast<const BeLabel*>(0x200);
    const BeLabel* d = reinterpret_cast<const BeLabel*>(0x300);
    CgSwitchTableInsert table;
    table.InsertCase(b, SsValue(&type, 1));
    table.InsertCase(a, SsValue(&type, 2));
    table.InsertCase(b, SsValue(&type, 3));
    table.InsertDefault(d);
    CgCvmForest forest;
    auto* sw = new CgVSwitchCvm(kVoid, &table, new CgCvm(38, kVoid));
    sw->LinkParents(nullptr);
    forest.AddRoot(sw);
    forest.AddRoot(Statement());  // after the switch: no fall-through
    for (const BeLabel* label : {a, d, b}) {
        forest.EndBlock();
        forest.AddRoot(new CgLabelCvm(kVoid, label));
    }
    forest.BuildControlFlow();
    const auto& blocks = forest.Blocks();
    ASSERT_EQ(blocks.size(), 5u);
    // Block of b (3), of a (1), of b again (no second edge), then the default's (2).
    EXPECT_EQ(Indices(blocks[0]->successors), std::vector<int>({3, 1, 2}));
    EXPECT_EQ(Indices(blocks[3]->successors), std::vector<int>({4}));
}

TEST(CgCvmForest, StatementsTravelWithTheNextRoot) {
    CgCvmForest forest;
    DiStatement* first = reinterpret_cast<DiStatement*>(0x10);
    DiStatement* second = reinterpret_cast<DiStatement*>(0x20);
    forest.AddRoot(Statement());
    forest.Enter(first, {});
    forest.Enter(second, {});
    forest.AddRoot(new CgCvm(BeCvmConstants::kExpressionStatement, kVoid));
    const auto& roots = forest.Blocks()[0]->roots;
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_FALSE(roots[0].statements);
    ASSERT_TRUE(roots[1].statements);
    EXPECT_EQ(*roots[1].statements, std::vector<DiStatement*>({first, second}));
    EXPECT_TRUE(roots[1].IsEmptyMarker());
    EXPECT_FALSE(roots[0].IsEmptyMarker());
}

TEST(CgCvmForest, AccessChainsCollapseToTheInnerAccess) {
    CgCvmForest forest;
    auto* inner = new CgIndCvm(BeCvmConstants::kIndirectAddress, kVoid, 0, nullptr, new CgCvm(38, kVoid), new CgCvm(38, kVoid));
    auto* outer = new CgIndCvm(BeCvmConstants::kIndirectAddressAlternate, kVoid, 0, nullptr, new CgCvm(38, kVoid), inner);
    auto* load = new CgIndCvm(BeCvmConstants::kLoad, kVoid, 0, nullptr, outer);
    CgCvm* root = new CgCvm(BeCvmConstants::kExpressionStatement, kVoid, load);
    root->LinkParents(nullptr);
    forest.AddRoot(root);
    forest.CollapseAccessChains();
    EXPECT_EQ(load->Op1(), inner);
    EXPECT_EQ(inner->Parent(), load);
    ASSERT_EQ(forest.AccessChains().size(), 1u);
    EXPECT_EQ(forest.AccessChains()[0], outer);
}

TEST(CgCvmForest, EntryCopiesSortByWhereTheirValuesLive) {
    // A copy's destination and source are variable nodes; the test says which are registers.
    CgCvmForest forest;
    auto copy = [](std::int32_t destinationType, std::int32_t sourceType, bool convert) {
        CgCvm* value = new CgIndCvm(BeCvmConstants::kLoad, kVoid, 0, nullptr, new CgCvm(38, sourceType));
        if (convert) value = new CgCastCvm(kVoid, kVoid, value);
        return new CgCvm(BeCvmConstants::kExpressionStatement, kVoid,
                         new CgStoreIndCvm(BeCvmConstants::kStore, kVoid, 0, true, nullptr,
                                           new CgCvm(38, destinationType), value));
    };
    constexpr std::int32_t kReg = 100, kMem = 200;
    CgCvm* c4 = copy(kReg, kMem, false);  // only the destination in a register
    CgCvm* c5 = copy(kMem, kMem, false);  // already in place: removed
    CgCvm* c1 = copy(kMem, kReg, false);
    CgCvm* c2 = copy(kReg, kReg, false);
    CgCvm* c3 = copy(kMem, kMem, true);
    for (CgCvm* c : {c4, c5, c1, c2, c3}) forest.AddEntryCopy(c);
    // The first root of the body belongs to the sorted range too: it is not a copy (class 0).
    CgLabelCvm* body = new CgLabelCvm(kVoid, nullptr);
    forest.AddRoot(body);
    forest.SortEntryCopies([](const CgCvm* node) { return node->TypeId() == kReg; });
    const auto& roots = forest.Blocks()[0]->roots;
    const std::vector<CgCvm*> expected = {body, c1, c2, c3, c4, c5};
    ASSERT_EQ(roots.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(roots[i].root, expected[i]) << i;
    EXPECT_TRUE(roots[5].IsEmptyMarker());
}

}  // namespace
