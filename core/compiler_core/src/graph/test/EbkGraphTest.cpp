/*
 * Exercises a graph as an editable list of code, labels, comments and debug marks, and the two
 * things derived from that list: control flows between nodes and byte offsets. Nodes enter at the
 * graph's insertion point; SetDone then works out the flows and offsets that the checks read.
 * Nodes added after that have no flows until BuildFlow runs, so the order of calls matters in the
 * tests that extend a finished graph. Misuse is checked by running the call through InternalError
 * and searching the text it returns for the expected message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

using EbkGraphTest = GraphTest;

// Patching moves the insertion point from the end of the graph to a chosen node, and only one
// patch may be open at a time.
TEST_F(EbkGraphTest, InsertionPointAndPatching) {
    EbkGraph& g = NewGraph("f");
    EbkNode* a = g.NewCodeNode(Op(1));
    EbkNode* c = g.NewCodeNode(Op(1));
    EXPECT_EQ(g.FirstNode(), a);
    EXPECT_EQ(g.LastNode(), c);
    // With true, new nodes go in front of c, so b lands between a and c and becomes the current
    // node.
    g.StartPatchingAt(c, true);
    EbkNode* b = g.NewCodeNode(Op(2));
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(g.CurrentNode(), b);
    // Unlinking the insertion point's node moves the insertion point on.
    g.Unlink(c);
    // Unlink only takes the node out of the list; the caller then owns it. The count of 3 below is
    // therefore a, b and d.
    delete c;
    EbkNode* d = g.NewCodeNode(Op(3));
    EXPECT_EQ(g.LastNode(), d);
    EXPECT_EQ(g.NodeCount(), 3);
    EXPECT_NE(InternalError([&] { g.StartPatchingAt(a, false); }).find("already patching"), std::string::npos);
    g.EndPatching();
    g.EndPatching();  // without patching: nothing
    EXPECT_FALSE(g.IsPatching());
    Clear(g);
}

// Moves are tried within one graph and across two, followed by the parts that outlines play in a
// graph and in merged labels.
TEST_F(EbkGraphTest, MovingNodesBetweenGraphsAndOutlines) {
    EbkGraph& g = NewGraph("f");
    EbkGraph& h = NewGraph("h");
    EbkNode* a = g.NewCodeNode(Op(1));
    EbkNode* b = g.NewCodeNode(Op(2));
    EbkNode* c = g.NewCodeNode(Op(3));
    EbkNode* x = h.NewCodeNode(Op(4));
    // The range stops short of its second iterator: a and b go in front of x while c stays behind
    // as g's only node. Each moved node's owner must change with it.
    h.MoveNodes(EbkNodeIterator{&g, a}, EbkNodeIterator{&g, c}, EbkNodeIterator{&h, x});
    EXPECT_EQ(g.NodeCount(), 1);
    EXPECT_EQ(h.FirstNode(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), x);
    EXPECT_EQ(b->Owner(), &h);
    // Unlike MoveNodes, this range includes its last node. a and b come back from h and follow c,
    // which leaves g as c, a, b.
    g.MoveRangeAfter(a, b, c);
    EXPECT_EQ(g.LastNode(), b);
    EXPECT_EQ(c->Next(), a);
    // A null position means the front of the receiving graph, here ahead of x.
    h.MoveNodeAfter(c, nullptr);
    EXPECT_EQ(h.FirstNode(), c);

    struct Refuser : EbkContainerListener {
        bool MayMoveNode(EbkNode*) override { return false; }
    } refuser;
    // The node to be moved is in g, yet the listener is on h, so the graph that receives a node
    // has a say in the move.
    h.AddListener(&refuser);
    EXPECT_NE(InternalError([&] { h.MoveNodeAfter(a, nullptr); }).find("Not allowed to move node"), std::string::npos);
    // The listener has to come off before the graph is deleted, because a graph that still has one
    // reports itself as locked.
    h.RemoveListener(&refuser);

    EbkOutline* own = g.OwnOutline();
    EbkOutline* extra = g.NewOutline();
    EXPECT_EQ(g.Outlines().size(), 2u);
    EXPECT_EQ(extra->number, own->number + 1);
    EXPECT_EQ(extra->container, &g);

    // Merging labels keeps every entered outline once and the larger alignment; merging code
    // nodes keeps the other's pass marks.
    EbkLabelNode one(new BeLabel), two(new BeLabel);
    one.AddEntryOutline(own);
    two.AddEntryOutline(extra);
    two.AddEntryOutline(own);
    two.SetAlignment(4);
    one.MergeFrom(two);
    // The entries of the label merged into stay first: own is already there, extra is appended,
    // and the second own is dropped.
    EXPECT_EQ(one.EntryOutlines(), (std::vector<const EbkOutline*>{own, extra}));
    EXPECT_EQ(one.Alignment(), 4);
    EbkCodeNode first(Op(1)), second(Op(1));
    second.SetFlags(EbkCodeNode::kCrossCall | EbkCodeNode::kInterprocedural);
    first.MergeFrom(second);
    // Only the cross-call mark is carried over; kInterprocedural stays behind with the second
    // node.
    EXPECT_EQ(first.Flags(), EbkCodeNode::kCrossCall);
    Clear(g);
    Clear(h);
}

// Debug information that remembers which statement it stands for.
class StatementInfo : public EbkSyncDebugInfo {
public:
    explicit StatementInfo(int line) : line(line) {}
    std::unique_ptr<EbkSyncDebugInfo> Clone() const override { return std::make_unique<StatementInfo>(line); }
    // The sign tells the two kinds of copy apart: statement 7 continues as -7, while its clone is
    // 7 again.
    std::unique_ptr<EbkSyncDebugInfo> MakeContinuation() const override { return std::make_unique<StatementInfo>(-line); }
    int line;
};

// Sync nodes sit in the node list but take no part in control flow and add no bytes. A null
// outline stands for the graph's own one.
TEST_F(EbkGraphTest, SyncNodesCarryDebugInformationWithoutFlows) {
    EbkGraph& g = NewGraph("f");
    EbkStatementSyncNode* statement = g.NewStatementSyncNode(std::make_unique<StatementInfo>(7), nullptr);
    EXPECT_EQ(statement->Outline(), g.OwnOutline());
    // A call point without debug information is not an error but simply makes no node, whereas a
    // statement without it ends in an internal error below.
    EXPECT_EQ(g.NewCallPointSyncNode(nullptr, nullptr), nullptr);
    EbkCallPointSyncNode* call = g.NewCallPointSyncNode(std::make_unique<StatementInfo>(8), nullptr);
    EbkNode* code = g.NewCodeNode(Op(2));
    EbkReturnPointSyncNode* back = g.NewReturnPointSyncNode(std::make_unique<StatementInfo>(8), nullptr);
    g.NewCodeNode(Exit());
    EXPECT_NE(InternalError([&] { g.NewStatementSyncNode(nullptr, nullptr); }).find("Must have debugInfo"), std::string::npos);
    g.SetDone();
    EXPECT_EQ(statement->ToCount() + statement->FromCount(), 0u);
    EXPECT_TRUE(call->BindsToNext());
    EXPECT_TRUE(back->BindsToPrevious());
    EXPECT_FALSE(statement->BindsToNext() || statement->BindsToPrevious());
    EXPECT_EQ(code->FromCount(), 0u);  // the first object node
    // Only the 2-byte operation and the 1-byte exit count.
    EXPECT_EQ(g.EndOffset(), 3);

    std::unique_ptr<EbkNode> copy(statement->Clone());
    ASSERT_NE(copy->AsStatementSyncNode(), nullptr);
    EXPECT_EQ(static_cast<StatementInfo*>(copy->AsSyncNode()->DebugInfo())->line, 7);
    // The copy has debug information of its own, so either node can be deleted without taking the
    // other's away.
    EXPECT_NE(copy->AsSyncNode()->DebugInfo(), statement->DebugInfo());

    // Copies into another graph lose the return labels; outline points compare by outline and
    // references.
    BeLabel destination, ret;
    EbkOutline* other = g.NewOutline();
    EbkOutlineReturnPointSyncNode* point = g.NewOutlineReturnPointSyncNode({other}, nullptr);
    point->SetReturnLabel(&ret);
    EbkBacktraceReturnPointSyncNode* bt = g.NewBacktraceReturnPointSyncNode(&destination);
    bt->SetReturnLabel(&ret, true);
    EXPECT_TRUE(bt->HasCrossCallReturnLabel());
    EbkGraph& h = NewGraph("h");
    EbkNode* pointCopy = h.CopyOutlineReturnPointSyncNode(*point);
    EbkNode* btCopy = h.CopyBacktraceReturnPointSyncNode(*bt);
    EXPECT_EQ(pointCopy->AsOutlineReturnPointSyncNode()->ReturnLabel(), nullptr);
    EXPECT_TRUE(pointCopy->AsOutlinePointSyncNode()->SameOutlinePoint(*point));
    EXPECT_FALSE(btCopy->AsBacktraceReturnPointSyncNode()->HasCrossCallReturnLabel());
    EXPECT_EQ(btCopy->AsBacktraceReturnPointSyncNode()->DestinationLabel(), &destination);
    EbkOutlineCallPointSyncNode* callPoint = g.NewOutlineCallPointSyncNode({other}, nullptr);
    // Both points name the same outline and no reference, so what separates them is that one is a
    // call and the other a return. The return label plays no part, as the copy without one still
    // matched.
    EXPECT_FALSE(callPoint->SameOutlinePoint(*point));
    Clear(g);
    Clear(h);
}

// A node's outgoing flows list the fall-through before the branch target, and a target that is
// also the next node is counted once.
TEST_F(EbkGraphTest, FlowsOfBranchesAndFallThrough) {
    EbkGraph& g = NewGraph("f");
    BeLabel* target = new BeLabel;
    EbkNode* cond = g.NewCodeNode(Branch(target, true));
    EbkNode* plain = g.NewCodeNode(Op(1));
    EbkNode* label = g.NewLabelNode(target);
    EbkNode* jump = g.NewCodeNode(Branch(target, false));
    EbkNode* after = g.NewCodeNode(Op(1));
    g.SetDone();
    ASSERT_EQ(cond->ToCount(), 2u);
    EXPECT_EQ(cond->To(0), plain);  // fall-through first
    EXPECT_EQ(cond->To(1), label);
    EXPECT_EQ(plain->To(0), label);
    // The three are the conditional branch, the fall-through from plain and the jump back from
    // behind the label.
    EXPECT_EQ(label->FromCount(), 3u);
    EXPECT_EQ(jump->ToCount(), 1u);
    EXPECT_EQ(jump->To(0), label);
    EXPECT_EQ(after->FromCount(), 0u);  // nothing falls into the code after a jump
    EXPECT_EQ(g.EndOffset(), 2 + 1 + 0 + 2 + 1);

    // A conditional branch to the label right behind it gets one flow.
    EbkGraph& h = NewGraph("h");
    BeLabel* next = new BeLabel;
    EbkNode* shortBranch = h.NewCodeNode(Branch(next, true));
    h.NewLabelNode(next);
    h.SetDone();
    EXPECT_EQ(shortBranch->ToCount(), 1u);

    // A branch to a function's entry label has no flow in the graph.
    EbkNode* call = h.NewCodeNode(Branch(h.EntryLabel(), true));
    h.NewCodeNode(Op(1));
    // The two nodes were added after SetDone, so the flows must be built again. The one flow then
    // found for the call is its fall-through.
    h.BuildFlow();
    EXPECT_EQ(call->ToCount(), 1u);
    Clear(g);
    Clear(h);
}

// Flow arrays grow in coarse steps up to a fixed limit, and code nodes have much tighter limits
// than labels.
TEST_F(EbkGraphTest, FlowArrayLimitsAndCapacities) {
    EXPECT_EQ(EbkNode::ActualAllocated(1), 2);
    EXPECT_EQ(EbkNode::ActualAllocated(3), 16);
    // The expected values fit capacities that grow eightfold from 2: 16, 128, 1024, 8192, 65536,
    // 524288. One past 8192 thus takes the next step, and one past the last step is an error.
    EXPECT_EQ(EbkNode::ActualAllocated(8193), 65536);
    EXPECT_EQ(EbkNode::ActualAllocated(65537), 524288);
    EXPECT_NE(InternalError([] { EbkNode::ActualAllocated(524289); }).find("too large number"), std::string::npos);

    EbkCodeNode a(Op(1)), b(Op(1)), c(Op(1)), d(Op(1));
    a.AddFlow(&b);
    // Adding a flow that already exists changes nothing, so it does not use up the second of the
    // two outgoing places.
    a.AddFlow(&b);
    EXPECT_EQ(a.ToCount(), 1u);
    a.AddFlow(&c);
    EXPECT_NE(InternalError([&] { a.AddFlow(&d); }).find("too many 'to' code flows"), std::string::npos);
    // b already has its one incoming flow from a. Only a label can be entered from several places.
    EXPECT_NE(InternalError([&] { d.AddFlow(&b); }).find("too many 'from' code flows"), std::string::npos);

    EbkLabelNode label(new BeLabel);
    std::vector<std::unique_ptr<EbkLabelNode>> sources;
    // Seventeen is one more than a capacity of 16, so the label's incoming array has to grow along
    // the way.
    for (int i = 0; i < 17; ++i) {
        sources.push_back(std::make_unique<EbkLabelNode>(new BeLabel));
        sources.back()->AddFlow(&label);
    }
    EXPECT_EQ(label.FromCount(), 17u);
    sources[0]->RemoveFlow(&label);
    EXPECT_EQ(label.FromCount(), 16u);
    EXPECT_EQ(label.From(0), sources[1].get());  // order kept
    EXPECT_NE(InternalError([&] { sources[0]->RemoveFlow(&label); }).find("no flow"), std::string::npos);
    for (auto& s : sources) s->ClearFlows();
    label.ClearFlows();
}

// Offsets start from the given base rounded up to the graph's alignment, and distances depend on
// the direction of the branch.
TEST_F(EbkGraphTest, OffsetsAndDistances) {
    EbkGraphSetup setup;
    setup.alignment = 2;
    EbkGraph& g = NewGraph("f", setup);
    EbkNode* a = g.NewCodeNode(Op(3));
    EbkNode* label = g.NewLabelNode(new BeLabel);
    EbkNode* comment = g.NewCommentNode("note");
    g.NewCodeNode(Op(4));
    EbkNode* b = g.NewCodeNode(Op(2));
    g.SetDone();
    // Base 5 is rounded up to 6 for alignment 2, and the code adds 3 + 4 + 2 = 9 bytes.
    EXPECT_EQ(g.ComputeOffsets(5), 6 + 9);
    EXPECT_EQ(a->AsObjectNode()->Offset(), 6);
    EXPECT_EQ(g.ComputeOffsets(5), 15);  // cached
    // Starting from -1 shows that the call itself writes the 0. A comment has no bytes but still
    // has a place, 6 + 3 = 9.
    std::int32_t size = -1;
    EXPECT_EQ(EbkNode::NodeOffset(comment, size), 9);
    EXPECT_EQ(size, 0);
    bool backward = true;
    EXPECT_EQ(EbkNode::Distance(a, label, &backward), 0);  // the label is right behind it
    EXPECT_FALSE(backward);
    // b starts at 6 + 3 + 4 = 13 and the label is at 9. A forward distance is counted from the end
    // of the branch instead, which gives 0 for a.
    EXPECT_EQ(EbkNode::Distance(b, label, &backward), -4);  // from the start of the branch
    EXPECT_TRUE(backward);
    EXPECT_EQ(EbkNode::Distance(b, b), 0);
    label->AsLabelNode()->SetAlignment(4);
    // An aligned label is counted with its full alignment of 4, not with the 3 bytes from offset 9
    // to 12.
    EXPECT_EQ(label->AsObjectNode()->ByteSize(), 4);
    EXPECT_EQ(EbkPadNode(1).ByteSize(), 1);
    Clear(g);
}

// While flows are marked as in use, deleting a node must leave them valid: a simple run is joined
// up again, so a then leads straight to c.
TEST_F(EbkGraphTest, DeletingNodesKeepsARunConnectedWhileFlowsAreInUse) {
    EbkGraph& g = NewGraph("f");
    EbkNode* a = g.NewCodeNode(Op(1));
    EbkNode* b = g.NewCodeNode(Op(1));
    EbkNode* c = g.NewCodeNode(Op(1));
    g.SetDone();
    g.SetFlowsInUse(1);
    g.DeleteNode(b);
    ASSERT_EQ(a->ToCount(), 1u);
    EXPECT_EQ(a->To(0), c);
    EXPECT_EQ(g.NodeCount(), 2);

    // After a conditional branch the run cannot be repaired locally: the flows are rebuilt.
    BeLabel* l = new BeLabel;
    g.NewCodeNode(Branch(l, true));
    EbkNode* x = g.NewCodeNode(Op(1));
    EbkNode* label = g.NewLabelNode(l);
    g.SetFlowsInUse(0);
    g.BuildFlow();
    g.SetFlowsInUse(1);
    // One flow comes from the branch and one from x falling through.
    EXPECT_EQ(label->FromCount(), 2u);
    g.DeleteNode(x);
    EXPECT_FALSE(g.IsStale());
    EXPECT_EQ(label->FromCount(), 1u);  // the branch and its fall-through are one flow now
    g.SetFlowsInUse(0);
    Clear(g);
}

// FallsThrough tells whether control can run off the end of a graph into whatever is placed behind
// it; an empty graph does.
TEST_F(EbkGraphTest, FallingThroughTheEnd) {
    EbkGraph& empty = NewGraph("e");
    EXPECT_TRUE(empty.FallsThrough());
    EbkGraph& ret = NewGraph("r");
    ret.NewCodeNode(Exit());
    ret.NewPadNode(2);  // judged by the node before the pad
    EXPECT_FALSE(ret.FallsThrough());
    EbkGraph& jump = NewGraph("j");
    BeLabel* l = new BeLabel;
    jump.NewLabelNode(l);
    jump.NewCodeNode(Branch(l, false));
    EXPECT_FALSE(jump.FallsThrough());
    EbkGraph& plain = NewGraph("p");
    plain.NewCodeNode(Op(1));
    EXPECT_TRUE(plain.FallsThrough());
    BeLabel* stop = new BeLabel;
    // The operation before this label still runs on, but a last label with this flag makes the
    // answer false.
    stop->SetFlags(BeLabel::kStopWalkerSkips);
    plain.NewLabelNode(stop);
    EXPECT_FALSE(plain.FallsThrough());
    for (EbkGraph* g : {&empty, &ret, &jump, &plain}) Clear(*g);
}

// Entry labels are found through the function's symbol, and labels take their names from the graph
// that they belong to.
TEST_F(EbkGraphTest, GraphsAndLabels) {
    EbkGraph& f = NewGraph("f");
    EXPECT_EQ(EbkGraph::EntryLabelOf(&Function("f")), f.EntryLabel());
    EXPECT_EQ(f.EntryLabel()->OwningGraph(), &f);
    EXPECT_EQ(f.EntryLabel()->Name(nullptr), "f");
    EXPECT_EQ(EbkGraph::EntryLabelOf(&Function("nobody")), nullptr);
    EXPECT_NE(InternalError([&] {
                  EbkGraphSetup none;
                  EbkGraph bad(nullptr, none);
              }).find("new EbkGraph"),
              std::string::npos);

    std::unique_ptr<EbkGraph> s0(EbkGraph::NewSubroutineGraph(f, 1));
    std::unique_ptr<EbkGraph> s1(EbkGraph::NewSubroutineGraph(f, 1));
    // The number is read from the name and compared only with its neighbour's, since the count may
    // already have advanced for other graphs.
    const auto number = [](const EbkGraph& g) { return std::stoi(g.Name().substr(std::string("?Subroutine").size())); };
    EXPECT_EQ(s0->Name().rfind("?Subroutine", 0), 0u);
    EXPECT_EQ(number(*s1), number(*s0) + 1);
    EXPECT_TRUE(s0->IsDone());

    // A jump-table label is named after the graph that defines it.
    BeLabel* table = new BeLabel;
    table->SetFlags(BeLabel::kJumpTable);
    // Until a node places the label in a graph there is no graph to name it after, so a jump table
    // gets a placeholder. A label without that flag, such as orphan below, ends in an error
    // instead.
    EXPECT_EQ(table->Name(nullptr), "***<Unnamed jumptable>***");
    EbkLabelNode* node = f.NewLabelNode(table);
    EXPECT_EQ(table->GraphName(), "<Jumptable for f>");
    EXPECT_EQ(table->Name(nullptr), "<Jumptable for f>");
    BeLabel orphan;
    EXPECT_NE(InternalError([&] { orphan.Name(nullptr); }).find("Can't find label name."), std::string::npos);
    EXPECT_NE(InternalError([&] { f.NewLabelNode(table); }).find("inserting label twice"), std::string::npos);
    f.DeleteNode(node);

    // A graph deletes the nodes it still holds; one with a listener is locked.
    auto* done = new EbkGraph(nullptr, Setup("done"));
    done->NewCodeNode(Op(1));
    delete done;
    EbkContainerListener listener;
    EXPECT_NE(InternalError([&] {
                  auto* locked = new EbkGraph(nullptr, Setup("locked"));
                  locked->AddListener(&listener);
                  delete locked;
              }).find("Locked"),
              std::string::npos);
}

}  // namespace
}  // namespace graphtest
