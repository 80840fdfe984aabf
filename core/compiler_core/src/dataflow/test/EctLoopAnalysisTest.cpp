#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/compiler_core/src/dataflow/EctDominanceFrontiers.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/test/DataflowTestSupport.h"

namespace dataflowtest {
namespace {

using Ints = std::vector<std::uint32_t>;
using EctLoopAnalysisTest = DataflowTest;

// The block of a block's immediate dominator, or -1 at the root and outside the tree.
int Idom(const EctLoopAnalysis& loops, const EctBasicBlock* block) {
    const auto* node = loops.DominatorTreeNode(block);
    return node != nullptr && node->Parent() != nullptr ? static_cast<int>(node->Parent()->Value()->Number()) : -1;
}

EctBitSet Set(std::initializer_list<std::uint32_t> bits) {
    EctBitSet set;
    for (const std::uint32_t b : bits) set.Set(b);
    return set;
}

// if (c) goto A; op; goto C; A: op; C: return; op; return.
// Blocks: 0 entry, 1 then, 2 A, 3 C (returns), 4 unreached, 5 joined exit.
TEST_F(EctLoopAnalysisTest, DiamondDominatorsFrontiersAndUnreachableBlocks) {
    EbkGraph& g = NewGraph("f");
    Cond(g, "A");
    Plain(g);
    Jump(g, "C");
    Define(g, "A");
    Plain(g);
    Define(g, "C");
    Return(g);
    Plain(g);
    Return(g);
    const auto fg = Build(g);
    EctLoopAnalysis loops(*fg);
    loops.Compute();
    const auto block = [&](std::uint32_t n) { return fg->Block(n); };

    // The search reached C from the then-block; C moves up to the entry, where both ways meet.
    const std::vector<int> idoms = {-1, 0, 0, 0, -1, 3};
    for (std::uint32_t b = 0; b < 6; ++b) EXPECT_EQ(Idom(loops, block(b)), idoms[b]) << "block " << b;
    EXPECT_EQ(loops.DominatorTreeNode(nullptr)->Value(), fg->Entry());
    EXPECT_EQ(loops.DominatorTreeNode(block(4)), nullptr);
    EXPECT_TRUE(EctLoopAnalysis::Dominates(block(3), block(3)));
    EXPECT_TRUE(EctLoopAnalysis::Dominates(block(0), block(5)));
    EXPECT_FALSE(EctLoopAnalysis::Dominates(block(1), block(3)));
    EXPECT_FALSE(EctLoopAnalysis::Dominates(block(4), block(4)));
    EXPECT_FALSE(EctLoopAnalysis::Dominates(block(0), block(4)));

    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(1)), Ints{3});
    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(2)), Ints{3});
    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(0)), Ints{});
    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(3)), Ints{});
    EctBitSet iterated;
    loops.Frontier(Set({1, 2}), iterated);
    EXPECT_EQ(Numbers(iterated), Ints{3});

    EXPECT_TRUE(loops.IsUnreachable(block(4)));
    EXPECT_FALSE(loops.IsUnreachable(block(5)));
    EXPECT_EQ(Numbers(loops.ReachableFrom(block(0))), (Ints{1, 2, 3, 5}));
    EXPECT_EQ(Numbers(loops.ReachableFrom(block(5))), Ints{});

    // No loops: the root region holds every reached block, and the exit.
    EctLoopInfo* root = loops.RootRegion();
    EXPECT_FALSE(root->IsLoop());
    EXPECT_FALSE(root->IsInnermost());
    EXPECT_EQ(root->FirstChild(), nullptr);
    EXPECT_EQ(root->Header(), fg->Entry());
    EXPECT_EQ(Numbers(root->Blocks()), (Ints{0, 1, 2, 3, 5}));
    EXPECT_EQ(Numbers(root->Exits()), Ints{5});
    EXPECT_EQ(root->Depth(), 1u);
    EXPECT_EQ(root->Next(), nullptr);
    EXPECT_EQ(block(3)->TreeEntry()->loop, root);
    EXPECT_EQ(block(4)->TreeEntry(), nullptr);
}

// L: op; if (c) goto L; op; if (c) goto L; return — one header, two back edges.
// Blocks: 0 entry, 1 L, 2 the second test, 3 return.
TEST_F(EctLoopAnalysisTest, AHeaderWithTwoBackEdgesHasTwoNestedLoops) {
    EbkGraph& g = NewGraph("f");
    Define(g, "L");
    Plain(g);
    Cond(g, "L");
    Plain(g);
    Cond(g, "L");
    Return(g);
    const auto fg = Build(g);
    EctLoopAnalysis loops(*fg);
    loops.Compute();
    EctLoopInfo* root = loops.RootRegion();
    EctLoopInfo* outer = root->FirstChild();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->NextSibling(), nullptr);
    EctLoopInfo* inner = outer->FirstChild();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->FirstChild(), nullptr);
    for (EctLoopInfo* loop : {outer, inner}) {
        EXPECT_TRUE(loop->IsLoop());
        EXPECT_EQ(loop->Header(), fg->Block(1));
        EXPECT_EQ(Numbers(loop->Blocks()), (Ints{1, 2}));
        EXPECT_EQ(Numbers(loop->Exits()), Ints{2});
    }
    EXPECT_EQ(fg->Block(1)->TreeEntry()->loop, outer);
    EXPECT_EQ(fg->Block(2)->TreeEntry()->loop, inner);
    EXPECT_TRUE(inner->IsInnermost());
    EXPECT_FALSE(outer->IsInnermost());
    EXPECT_EQ(inner->Depth(), 3u);
    EXPECT_EQ(outer->Depth(), 2u);
    EXPECT_EQ(inner->Next(), outer);
    EXPECT_EQ(outer->Next(), root);
    EXPECT_EQ(Numbers(root->Blocks()), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(Numbers(root->Exits()), Ints{3});
    EXPECT_EQ(Numbers(loops.ReachableFrom(fg->Block(1))), (Ints{1, 2, 3}));
    // The header is where the loop's definitions meet the entry's.
    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(2)), Ints{1});
    EXPECT_EQ(Numbers(loops.Frontiers().Frontier(1)), Ints{1});
}

// A: op; if (c) goto A; B: op; if (c) goto B; return — two loops side by side.
TEST_F(EctLoopAnalysisTest, SiblingLoopsInPostOrder) {
    EbkGraph& g = NewGraph("f");
    Define(g, "A");
    Plain(g);
    Cond(g, "A");
    Define(g, "B");
    Plain(g);
    Cond(g, "B");
    Return(g);
    const auto fg = Build(g);
    EctLoopAnalysis loops(*fg);
    loops.Compute();
    EctLoopInfo* root = loops.RootRegion();
    EctLoopInfo* first = root->FirstChild();
    ASSERT_NE(first, nullptr);
    EctLoopInfo* second = first->NextSibling();
    ASSERT_NE(second, nullptr);
    // Children go to the head of the list: the loop of B, adopted last, comes first.
    EXPECT_EQ(first->Header(), fg->Block(2));
    EXPECT_EQ(second->Header(), fg->Block(1));
    EXPECT_EQ(Numbers(first->Blocks()), Ints{2});
    EXPECT_EQ(Numbers(second->Blocks()), Ints{1});
    EXPECT_EQ(first->Next(), second);
    EXPECT_EQ(second->Next(), root);
    EXPECT_TRUE(first->IsInnermost() && second->IsInnermost());
    EXPECT_EQ(first->Depth(), 2u);
}

// S loops on itself and is entered again from P, which loops on itself: the first loop of S takes
// P's loop in, the second finds only blocks of deeper loops and must still enclose the first.
// Blocks: 0 entry, 1 S, 2 P (a table jump to P, S or E), 3 E.
TEST_F(EctLoopAnalysisTest, EveryLoopOfAHeaderStaysInTheTree) {
    EbkGraph& g = NewGraph("f");
    Define(g, "S");
    Cond(g, "S");
    Define(g, "P");
    g.NewCodeNode(new TestInstr(TestInstr::kJump, 2));
    g.NewSwitchNode(std::vector<BeLabel*>{Label("P"), Label("S"), Label("E")}, 0);
    Define(g, "E");
    Return(g);
    const auto fg = Build(g);
    ASSERT_EQ(fg->BlockCount(), 4u);
    EctLoopAnalysis loops(*fg);
    loops.Compute();
    std::vector<EctLoopInfo*> order;
    for (EctLoopInfo* loop = fg->Block(2)->TreeEntry()->loop; loop != nullptr; loop = loop->Next())
        order.push_back(loop);
    // P's loop, the self loop of S, the loop of S from P, the root.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0]->Header(), fg->Block(2));
    EXPECT_EQ(order[1]->Header(), fg->Block(1));
    EXPECT_EQ(order[2]->Header(), fg->Block(1));
    EXPECT_EQ(order[3], loops.RootRegion());
    EXPECT_EQ(order[0]->Parent(), order[1]);
    EXPECT_EQ(order[1]->Parent(), order[2]);
    EXPECT_EQ(order[2]->Parent(), order[3]);
    EXPECT_EQ(Numbers(order[1]->Blocks()), (Ints{1, 2}));
    EXPECT_EQ(Numbers(order[2]->Blocks()), (Ints{1, 2}));
    EXPECT_EQ(fg->Block(1)->TreeEntry()->loop, order[2]);
}

}  // namespace
}  // namespace dataflowtest
