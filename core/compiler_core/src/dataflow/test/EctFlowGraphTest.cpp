/*
 * Builds small code graphs by hand, turns them into blocks and edges, and compares the result with
 * block numbers and orders worked out in advance. A typical test adds nodes in program order,
 * because that order decides fall-through edges and block numbers, then calls Build and reads the
 * graph back by number. The order-number and position tests skip Build and fill blocks directly.
 * The edit tests check that the node list, the node-to-block lookup and the observers' log change
 * in step with the elements.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctRecordPool.h"
#include "core/compiler_core/src/dataflow/test/DataflowTestSupport.h"

namespace dataflowtest {
namespace {

using Ints = std::vector<std::uint32_t>;
using EctFlowGraphTest = DataflowTest;

Ints Successors(const EctFlowGraph& fg, std::uint32_t b) { return DataflowTest::Numbers(fg.Successors(fg.Block(b))); }
Ints Predecessors(const EctFlowGraph& fg, std::uint32_t b) {
    return DataflowTest::Numbers(fg.Predecessors(fg.Block(b)));
}
// Follows the element links from the front, so the result shows list order and order numbers at
// once; a block without elements gives an empty list.
Ints Orders(const EctBasicBlock* block) {
    Ints orders;
    for (EctBlockElement* e = block->First(); e != nullptr; e = e->next) orders.push_back(e->order);
    return orders;
}

// L: op; branch to L if; op; return — the entry is an empty block before the label's block.
TEST_F(EctFlowGraphTest, GraphStartingWithALabel) {
    EbkGraph& g = NewGraph("f");
    Define(g, "L");
    Plain(g);
    Cond(g, "L");
    Plain(g);
    Return(g);
    const auto fg = Build(g);
    ASSERT_EQ(fg->BlockCount(), 3u);
    EXPECT_EQ(fg->Entry(), fg->Block(0));
    EXPECT_EQ(fg->Exit(), fg->Block(2));
    EXPECT_FALSE(fg->HasArtificialExit());
    EXPECT_TRUE(fg->Block(0)->IsEmpty());
    EXPECT_EQ(Predecessors(*fg, 0), Ints{});
    EXPECT_EQ(Successors(*fg, 0), Ints{1});
    // The branch to L leads back to block 1 itself, and its fall-through leads to block 2.
    EXPECT_EQ(Successors(*fg, 1), (Ints{1, 2}));
    EXPECT_EQ(fg->FindBlock(Label("L")), fg->Block(1));
    EXPECT_EQ(fg->Block(1)->First()->kind, EctBlockElementKind::Label);
    EXPECT_EQ(Orders(fg->Block(1)), (Ints{0, 10, 20}));
    EXPECT_EQ(fg->BlockOf(fg->Block(2)->LastNode()), fg->Block(2));
    EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextForward), (Ints{0, 1, 2}));
    EXPECT_EQ(Walk(fg->Exit(), &EctBasicBlock::NextBackward), (Ints{2, 1, 0}));
}

// if (c) goto A; op; goto C; A: op; C: return; op; return — a forward branch, a diamond, code
// after a return that nothing reaches and a second return joined with the first.
TEST_F(EctFlowGraphTest, DiamondUnreachableCodeAndTwoReturns) {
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
    ASSERT_EQ(fg->BlockCount(), 6u);
    // Indexed by block number: block 0 falls into 1 or branches to A in 2, block 1 jumps over A to
    // C in 3, and block 2 falls into 3. Both returning blocks, 3 and 4, lead to the joined exit 5.
    const std::vector<Ints> successors = {{1, 2}, {3}, {3}, {5}, {5}, {}};
    for (std::uint32_t b = 0; b < 6; ++b) EXPECT_EQ(Successors(*fg, b), successors[b]) << "block " << b;
    EXPECT_EQ(Predecessors(*fg, 3), (Ints{1, 2}));
    // Block 4 follows a return, so nothing flows into it, although it has its own edge to the
    // exit.
    EXPECT_EQ(Predecessors(*fg, 4), Ints{});
    EXPECT_EQ(fg->Exit(), fg->Block(5));
    EXPECT_TRUE(fg->HasArtificialExit());
    // The joined exit holds one label element of no node.
    ASSERT_NE(fg->Exit()->First(), nullptr);
    EXPECT_EQ(fg->Exit()->First(), fg->Exit()->Last());
    EXPECT_EQ(fg->Exit()->First()->kind, EctBlockElementKind::Label);
    EXPECT_EQ(fg->Exit()->LastNode(), nullptr);
    // What the second search reaches comes before the exit, unreached blocks after it.
    EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextForward), (Ints{0, 2, 1, 3, 5, 4}));
    // Block 4 appears right after the exit here: going backward from 5 its edge can be followed,
    // even though no path from the entry arrives at it.
    EXPECT_EQ(Walk(fg->Exit(), &EctBasicBlock::NextBackward), (Ints{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextInList), (Ints{0, 1, 2, 3, 4, 5}));

    // Removing the unreached block erases its code and takes it out of the edges and orders.
    const std::int32_t nodes = g.NodeCount();
    EXPECT_TRUE(fg->RemoveBlock(fg->Block(4)));
    // The removed block can still be fetched by number and the other blocks keep theirs, so a
    // stored block number stays valid after a removal.
    EXPECT_TRUE(fg->Block(4)->IsEmpty());
    EXPECT_EQ(g.NodeCount(), nodes - 2);
    EXPECT_EQ(Predecessors(*fg, 5), Ints{3});
    EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextForward), (Ints{0, 2, 1, 3, 5}));
    EXPECT_EQ(Walk(fg->Exit(), &EctBasicBlock::NextBackward), (Ints{5, 3, 2, 1, 0}));
    EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextInList), (Ints{0, 1, 2, 3, 5}));
}

TEST_F(EctFlowGraphTest, RemovingABlockStopsAtItsUnreachableEntryAndTakesItsSyncNodes) {
    EbkGraph& g = NewGraph("f");
    Return(g);
    g.NewStatementSyncNode(std::make_unique<EbkSyncDebugInfo>(std::vector<DiSourceStep*>{}), nullptr);
    EbkNode* dead = Plain(g);
    Jump(g, "X");
    Define(g, "X");
    const auto fg = Build(g);
    // return | exit (joined, the return is in the entry) | op; jump X | X:
    ASSERT_EQ(fg->BlockCount(), 4u);
    EctBasicBlock* unreached = fg->Block(2);
    // The block begins with the op, so the sync node in front of it is in the code but is not an
    // element of this block. Removal has to find it through the node list.
    ASSERT_EQ(unreached->First()->node, dead);
    // The marker has no node. With it at the front, RemoveBlock still returns true but leaves this
    // one element and the outgoing edge, whereas the unmarked block in the diamond test ends up
    // empty and without edges.
    unreached->Insert(unreached->Begin(), nullptr, EctBlockElementKind::UnreachableEntry);
    EXPECT_TRUE(fg->RemoveBlock(unreached));
    EXPECT_EQ(unreached->First(), unreached->Last());
    EXPECT_EQ(unreached->First()->kind, EctBlockElementKind::UnreachableEntry);
    EXPECT_EQ(Successors(*fg, 2), Ints{3});  // the edges stay
    EXPECT_EQ(g.NodeCount(), 2);             // the return and the label; the sync node went too
    EXPECT_EQ(g.FirstNode()->Next(), g.LastNode());
}

// A table jump has an edge for each distinct case label; a return in the entry block makes the
// joined exit; a function that never returns gets an exit block nobody reaches.
TEST_F(EctFlowGraphTest, SwitchReturnInEntryAndNoReturn) {
    {
        EbkGraph& g = NewGraph("s");
        g.NewCodeNode(new TestInstr(TestInstr::kJump, 2));
        // A is listed twice but gives one edge, so block 0 has two successors for three table
        // entries.
        g.NewSwitchNode(std::vector<BeLabel*>{Label("A"), Label("B"), Label("A")}, 0);
        Define(g, "A");
        Return(g);
        Define(g, "B");
        Return(g);
        const auto fg = Build(g);
        ASSERT_EQ(fg->BlockCount(), 4u);
        EXPECT_EQ(Successors(*fg, 0), (Ints{1, 2}));
        EXPECT_EQ(Predecessors(*fg, 3), (Ints{1, 2}));
        EXPECT_TRUE(fg->HasArtificialExit());
    }
    {
        EbkGraph& g = NewGraph("r");
        Plain(g);
        Return(g);
        const auto fg = Build(g);
        ASSERT_EQ(fg->BlockCount(), 2u);
        // There is just one return here, yet it does not make block 0 the exit: entry and exit
        // stay separate blocks, joined by the edge 0 to 1.
        EXPECT_EQ(fg->Exit(), fg->Block(1));
        EXPECT_TRUE(fg->HasArtificialExit());
        EXPECT_EQ(Successors(*fg, 0), Ints{1});
    }
    {
        EbkGraph& g = NewGraph("n");
        Define(g, "L");
        Plain(g);
        Jump(g, "L");
        const auto fg = Build(g);
        ASSERT_EQ(fg->BlockCount(), 3u);
        // The flag stays false although the exit has no predecessors: it reports an exit made to
        // join returns, and this function has none.
        EXPECT_FALSE(fg->HasArtificialExit());
        EXPECT_EQ(fg->Exit(), fg->Block(2));
        EXPECT_EQ(Predecessors(*fg, 2), Ints{});
        EXPECT_EQ(Successors(*fg, 1), Ints{1});
        EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextForward), (Ints{0, 1, 2}));
        // No edge leads into the exit, so following predecessors from it would find nothing; the
        // backward order must still take in blocks 1 and 0.
        EXPECT_EQ(Walk(fg->Exit(), &EctBasicBlock::NextBackward), (Ints{2, 1, 0}));
    }
    {
        EbkGraph& g = NewGraph("e");
        const auto fg = Build(g);
        ASSERT_EQ(fg->BlockCount(), 1u);
        // Without nodes a single block serves as both entry and exit, and each walk visits it
        // once.
        EXPECT_EQ(fg->Entry(), fg->Exit());
        EXPECT_EQ(Walk(fg->Entry(), &EctBasicBlock::NextForward), Ints{0});
        EXPECT_EQ(Walk(fg->Exit(), &EctBasicBlock::NextBackward), Ints{0});
    }
}

TEST_F(EctFlowGraphTest, BrokenGraphsEndTheCompilation) {
    EbkGraph& g = NewGraph("f");
    Cond(g, "nowhere");
    Jump(g, "nowhere");
    BeLabel* nowhere = Label("nowhere");
    // Both branches name a label that is never defined, so Build cannot resolve them. The message
    // must identify the label by name and must not contain a hexadecimal address.
    const std::string text = InternalError([&] { Build(g); });
    EXPECT_NE(text.find("Unsolved references to label " + nowhere->Name(&g)), std::string::npos) << text;
    EXPECT_EQ(text.find("0x"), std::string::npos) << text;
    // The label was never placed in the graph with Define, and its name has already been read for
    // the expected text, so the test deletes it here.
    delete nowhere;

    EbkGraph& h = NewGraph("h");
    // A conditional instruction is the lone node, with neither a target nor code after it, so its
    // flow leads nowhere.
    h.NewCodeNode(new TestInstr(TestInstr::kCond, 2));
    EXPECT_NE(InternalError([&] { Build(h); }).find("NULL-flow from node"), std::string::npos);

    EbkGraph& k = NewGraph("k");
    const auto fg = Build(k);
    // Build has already set the entry and exit, so a second call fails even when it passes the
    // same two blocks.
    EXPECT_NE(InternalError([&] { fg->SetEntryExit(fg->Entry(), fg->Exit(), false); }).find("Called multiple times."),
              std::string::npos);
}

// Writes each notification as a line of text into a log that several recorders share, so one list
// shows both the events and which observer heard them first. The log is held by reference and must
// outlive the recorder.
class Recorder : public EctFlowGraph::Callback {
public:
    Recorder(EctFlowGraph& graph, std::string name, std::vector<std::string>& log)
        : Callback(graph), name_(std::move(name)), log_(log) {}
    void Inserted(const EctBasicBlock::Position&, const EctBasicBlock::Position& added) override {
        log_.push_back(name_ + " inserted " + std::to_string(added.Element()->order));
    }
    // Called while the element can still be read, so its order can be logged; Erased records the
    // event without reading its position.
    void Erasing(const EctBasicBlock::Position& at) override {
        log_.push_back(name_ + " erasing " + std::to_string(at.Element()->order));
    }
    void Erased(const EctBasicBlock::Position&) override { log_.push_back(name_ + " erased"); }
    // Both elements are readable at this point. The old order may differ from the one before the
    // call, because putting in the new element can renumber the old one.
    void Replaced(const EctBasicBlock::Position& old, const EctBasicBlock::Position& added) override {
        log_.push_back(name_ + " replaced " + std::to_string(old.Element()->order) + " by " +
                       std::to_string(added.Element()->order));
    }
    void BlockRemoved(EctBasicBlock* block) override {
        log_.push_back(name_ + " removed " + std::to_string(block->Number()));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Order numbers: gaps of 10, midpoints, and steps of 5 where there is no gap.
TEST_F(EctFlowGraphTest, ElementOrderNumbers) {
    EbkGraph& g = NewGraph("f");
    EctFlowGraph fg(g, rules_);
    EctBasicBlock* b = fg.NewBlock(nullptr);
    // Appending starts at 0 and adds 10 to the last order.
    for (int i = 0; i < 3; ++i) b->Insert(b->End(), Plain(g), EctBlockElementKind::Instruction);
    EXPECT_EQ(Orders(b), (Ints{0, 10, 20}));
    // The new first element takes 0. The old first, also 0, is not above 0 + 5 and becomes 5; 10
    // and 20 can stay.
    b->Insert(b->Begin(), Plain(g), EctBlockElementKind::Instruction);
    EXPECT_EQ(Orders(b), (Ints{0, 5, 10, 20}));
    b->Erase(b->Begin());
    // Between 5 and 10 the midpoint is 7, rounded down. The running value is then 12, so 10
    // becomes 12; the next value is 17, and 20 is already above it.
    b->Insert(EctBasicBlock::Position(b->First()->next, b), Plain(g), EctBlockElementKind::Instruction);
    // The walk moves the next element up as long as it is not above the running value.
    EXPECT_EQ(Orders(b), (Ints{5, 7, 12, 20}));
    // Orders are overwritten by hand to put two neighbours one apart, which leaves no whole number
    // between them.
    b->First()->order = 7;
    b->First()->next->order = 8;
    b->Last()->order = 40;
    // 7, 8, 12, 40: no gap after 7.
    b->Insert(EctBasicBlock::Position(b->First()->next, b), Plain(g), EctBlockElementKind::Instruction);
    // Without a midpoint the new element takes 7 + 10 = 17. The followers 8 and 12 become 22 and
    // 27, and 40 stays because it is above 32.
    EXPECT_EQ(Orders(b), (Ints{7, 17, 22, 27, 40}));

    EctBasicBlock* c = fg.NewBlock(nullptr);
    const EctBasicBlock::Position only = c->Insert(c->End(), Plain(g), EctBlockElementKind::Instruction);
    // Erasing the sole element returns the end position and must clear both ends of the list.
    EXPECT_EQ(c->Erase(only), c->End());
    EXPECT_EQ(c->First(), nullptr);
    EXPECT_EQ(c->Last(), nullptr);
}

TEST_F(EctFlowGraphTest, PositionsCompareByBlockThenOrder) {
    EbkGraph& g = NewGraph("f");
    EctFlowGraph fg(g, rules_);
    EctBasicBlock* low = fg.NewBlock(nullptr);
    EctBasicBlock* high = fg.NewBlock(nullptr);
    const auto a = low->Insert(low->End(), Plain(g), EctBlockElementKind::Instruction);
    const auto a2 = low->Insert(low->End(), Plain(g), EctBlockElementKind::Instruction);
    const auto b = high->Insert(high->End(), Plain(g), EctBlockElementKind::Instruction);
    EXPECT_TRUE(a < a2);
    EXPECT_FALSE(a2 < a);
    EXPECT_TRUE(a2 < b);  // 10 against 0, but block 0 against block 1
    EXPECT_FALSE(b < a2);
    // An end position sorts after real elements, even those of a block with a higher number.
    EXPECT_TRUE(b < low->End());
    EXPECT_FALSE(low->End() < b);
    EXPECT_FALSE(low->End() < high->End());
    EXPECT_FALSE(high->End() < low->End());
    // The two ends differ, yet neither is less than the other, so a container ordered by this
    // comparison would treat them as the same key.
    EXPECT_NE(low->End(), high->End());
    EctBasicBlock::Position p = low->End();
    --p;
    EXPECT_EQ(p, a2);
    // The first step goes from the last element to the end; stepping on from there has no effect.
    ++(++p);
    EXPECT_EQ(p, low->End());
    ++p;
    EXPECT_EQ(p, low->End());
}

// Edits change the code and the block together, and every observer hears of them in the order
// the observers were made.
TEST_F(EctFlowGraphTest, EditsReachTheCodeAndTheObservers) {
    EbkGraph& g = NewGraph("f");
    EbkNode* first = Plain(g);
    Plain(g);
    Return(g);
    const auto fg = Build(g);
    std::vector<std::string> log;
    auto one = std::make_unique<Recorder>(*fg, "one", log);
    Recorder two(*fg, "two", log);
    EctBasicBlock* b = fg->Entry();
    ASSERT_EQ(Orders(b), (Ints{0, 10, 20}));

    const auto added = b->InsertBefore(EctBasicBlock::Position(b->First()->next, b), graphtest::Op(4));
    EXPECT_EQ(first->Next(), added.Element()->node);
    EXPECT_EQ(fg->BlockOf(added.Element()->node), b);
    const auto appended = b->InsertBefore(b->End(), graphtest::Op(5));
    // The end position lies behind the return, so the new node becomes the last one in the code as
    // well.
    EXPECT_EQ(g.LastNode(), appended.Element()->node);

    // The node pointer is saved before Replace drops its element, so the lookup below can show
    // that the old node no longer belongs to a block.
    EbkNode* old = added.Element()->node;
    const auto replaced = b->Replace(added, graphtest::Op(6));
    EXPECT_EQ(first->Next(), replaced.Element()->node);
    EXPECT_EQ(fg->BlockOf(replaced.Element()->node), b);
    EXPECT_EQ(fg->BlockOf(old), nullptr);
    // Replace puts the new element in front of the old one and then drops the old. From 0, 5, 10,
    // 20, 30 the new element gets 2, the old one moves from 5 to 7 and 10 moves to 12; removing 7
    // leaves this list.
    EXPECT_EQ(Orders(b), (Ints{0, 2, 12, 20, 30}));

    const auto after = b->Erase(b->Begin());
    EXPECT_EQ(after.Element()->node, replaced.Element()->node);
    EXPECT_EQ(g.FirstNode(), replaced.Element()->node);
    // Three nodes at the start, two inserted, one swapped for another and one erased leave four.
    EXPECT_EQ(g.NodeCount(), 4);

    // A destroyed observer must drop out of the graph's notifications, so the removal that follows
    // is logged by "two" alone.
    one.reset();
    fg->RemoveBlock(fg->Exit());
    // A replacement reports Replaced and then Erased, with no Inserted or Erasing. Removing a
    // block reports the block first and its elements afterwards, here the exit's label with order
    // 0.
    const std::vector<std::string> expected = {
        "one inserted 5",      "two inserted 5", "one inserted 30", "two inserted 30", "one replaced 7 by 2",
        "two replaced 7 by 2", "one erased",     "two erased",      "one erasing 0",   "two erasing 0",
        "one erased",          "two erased",     "two removed 1",   "two erasing 0",   "two erased"};
    EXPECT_EQ(log, expected);
}

TEST(EctRecordPool, ReusesFreedRecordsAndGrowsByChunks) {
    struct Record {
        char bytes[24];
    };
    using Pool = EctRecordPool<Record>;
    // Counts are compared with this starting value, so the test depends on growth and not on an
    // absolute number of chunks.
    const std::size_t chunks = Pool::Pool().ChunkCount();
    Record* a = Pool::New();
    Pool::Delete(a);
    // A freed record is handed out again by the next New, ahead of unused ones.
    EXPECT_EQ(Pool::New(), a);
    std::vector<Record*> records{a};
    for (std::size_t i = 1; i < EctRecordPoolBase::kChunkRecords + 1; ++i) records.push_back(Pool::New());
    // With a counted, one record more than a chunk holds is live at once: the first allocation
    // brings in one chunk and the last one needs a second.
    EXPECT_EQ(Pool::Pool().ChunkCount(), chunks + 2);
    for (Record* r : records) Pool::Delete(r);
}

}  // namespace
}  // namespace dataflowtest
