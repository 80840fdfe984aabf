#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

// A handler whose tail-jump hook turns a size-3 instruction before an exit into a jump.
class TailJumpHandler : public EbkCrossCallHandler {
public:
    bool ConvertCallBeforeExit(EbkCodeNode& call, EbkCodeNode&) override {
        if (call.ByteSize() != 3) return false;
        call.SetInstruction(new TestInstr(TestInstr::kExit, 3));
        return true;
    }
};

class EbkBranchCleanUpTest : public GraphTest {
protected:
    // The object nodes of a graph: the sizes of code, "L" for a label, "S" for a switch.
    static std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            if (const EbkCodeNode* code = n->AsCodeNode())
                shape += std::to_string(code->ByteSize());
            else if (n->AsLabelNode() != nullptr)
                shape += "L";
            else if (n->AsSwitchNode() != nullptr)
                shape += "S";
        }
        return shape;
    }
    EbkGraph& Graph(const std::string& name, std::uint32_t flags) {
        EbkGraph& g = NewGraph(name);
        g.SetOptimisationFlags(flags);
        return g;
    }
    static BeLabel* Label(std::uint16_t flags = 0) {
        auto* label = new BeLabel;
        label->SetFlags(flags);
        return label;
    }
    static BeLabel* Target(const EbkCodeNode* code) { return code->Instruction()->Destination(); }

    TailJumpHandler handler_;
};

TEST_F(EbkBranchCleanUpTest, RunsOfLabelsBecomeTheirFirst) {
    // Three labels in a row: jumps to the second and third name the first, which keeps the one
    // flow on; a fixed label splits a run and takes nothing in.
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kLabelMerging);
    BeLabel* a = Label();
    BeLabel* b = Label();
    BeLabel* c = Label();
    BeLabel* fixed = Label(BeLabel::kFixed);
    BeLabel* d = Label();
    EbkCodeNode* toB = g.NewCodeNode(Branch(b, true));
    EbkCodeNode* toC = g.NewCodeNode(Branch(c, true));
    g.NewCodeNode(Op(1));
    EbkLabelNode* first = g.NewLabelNode(a);
    g.NewLabelNode(b);
    g.NewLabelNode(c);
    g.NewCodeNode(Op(4));
    EbkCodeNode* toD = g.NewCodeNode(Branch(d, true));
    g.NewLabelNode(fixed);
    g.NewLabelNode(d);
    g.NewCodeNode(Exit());
    g.SetDone();
    // Jumps reach the labels, so only merging changes them.
    EXPECT_TRUE(handler_.ForceRemoveLabels(g));
    EXPECT_EQ(Shape(g), "221L42LL1");
    EXPECT_EQ(Target(toB), a);
    EXPECT_EQ(Target(toC), a);
    EXPECT_EQ(Target(toD), d);
    EXPECT_EQ(first->ToCount(), 1u);
    EXPECT_EQ(first->FromCount(), 3u);
    EXPECT_FALSE(handler_.ForceRemoveLabels(g));

    // Without the graph's flags nothing happens.
    EbkGraph& off = Graph("off", 0);
    off.NewLabelNode(Label());
    off.NewLabelNode(Label());
    off.NewCodeNode(Exit());
    off.SetDone();
    EXPECT_FALSE(handler_.ForceRemoveLabels(off));
    EXPECT_EQ(Shape(off), "LL1");
}

TEST_F(EbkBranchCleanUpTest, LabelsOnlyFallenIntoGo) {
    // After an ordinary instruction, and after a conditional branch to another label, a label
    // nothing else enters goes; one entered by a jump from right before it stays.
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kLabelMerging);
    BeLabel* fallen = Label();
    BeLabel* elsewhere = Label();
    BeLabel* afterBranch = Label();
    BeLabel* jumped = Label();
    g.NewCodeNode(Op(1));
    g.NewLabelNode(fallen);
    EbkCodeNode* branch = g.NewCodeNode(Branch(elsewhere, true));
    g.NewLabelNode(afterBranch);
    g.NewCodeNode(Branch(jumped, false));
    g.NewLabelNode(jumped);
    g.NewCodeNode(Op(5));
    g.NewLabelNode(elsewhere);
    g.NewCodeNode(Exit());
    g.SetDone();
    EXPECT_TRUE(handler_.ForceRemoveLabels(g));
    EXPECT_EQ(Shape(g), "122L5L1");
    EXPECT_EQ(Target(branch), elsewhere);
    // What fell into a removed label falls on into the code after it.
    EXPECT_EQ(branch->ToCount(), 2u);
}

TEST_F(EbkBranchCleanUpTest, SwitchEntriesAndEnteredLabelsFollowAMergedLabel) {
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kLabelMerging);
    BeLabel* a = Label();
    BeLabel* b = Label();
    EbkSwitchNode* table = g.NewSwitchNode({b, a, b}, 0);
    g.NewLabelNode(a);
    g.NewLabelNode(b);
    g.NewCodeNode(Op(4));
    g.NewCodeNode(Exit());
    // A run of labels that other graphs enter: the later one is also the target of a branch
    // of this graph, which comes to the first label with the run's flows.
    BeLabel* top = Label();
    BeLabel* entered = Label(BeLabel::kInterproceduralEntry);
    BeLabel* enteredToo = Label(BeLabel::kInterproceduralEntry);
    g.NewLabelNode(top);
    g.NewLabelNode(entered);
    g.NewLabelNode(enteredToo);
    g.NewCodeNode(Op(6));
    EbkCodeNode* back = g.NewCodeNode(Branch(enteredToo, true));
    g.NewCodeNode(Exit());
    g.SetDone();
    EXPECT_TRUE(handler_.ForceRemoveLabels(g));
    EXPECT_EQ(Shape(g), "SL41L621");
    EXPECT_EQ(table->Labels(), (std::vector<BeLabel*>{a, a, a}));
    EXPECT_EQ(Target(back), top);
    EXPECT_TRUE(top->HasFlag(BeLabel::kInterproceduralEntry));

    // A switch whose entries do not name the label that goes is an internal error.
    EbkGraph& bad = Graph("bad", EbkCrossCallHandler::kLabelMerging);
    BeLabel* x = Label();
    BeLabel* y = Label();
    BeLabel* z = Label();
    EbkSwitchNode* wrong = bad.NewSwitchNode({x, y}, 0);
    bad.NewLabelNode(x);
    bad.NewLabelNode(y);
    bad.NewCodeNode(Exit());
    bad.NewLabelNode(z);
    bad.NewCodeNode(Exit());
    bad.SetDone();
    wrong->SetLabel(1, z);  // the flows still go to y
    EXPECT_EQ(InternalError([&] { handler_.ForceRemoveLabels(bad); }),
              "[EbkCrossCallHandler::ForceRemoveLabels()]: label not in switch table\n");
}

TEST_F(EbkBranchCleanUpTest, OutsideReferencesNameTheNewLabel) {
    // Jumps marked interprocedural and backtrace return labels follow; a jump of the graph's
    // own to the label is the label merging's to move.
    EbkGraph& other = Graph("g", 0);
    BeLabel* old = Label(BeLabel::kInterproceduralEntry);
    BeLabel* replacement = Label(BeLabel::kInterproceduralEntry);
    EbkCodeNode* outside = other.NewCodeNode(Branch(old, false));
    outside->SetFlags(EbkCodeNode::kInterprocedural);
    EbkCodeNode* own = other.NewCodeNode(Branch(old, true));
    EbkBacktraceReturnPointSyncNode* point = other.NewBacktraceReturnPointSyncNode(nullptr);
    point->SetReturnLabel(old, false);
    other.NewCodeNode(Exit());
    EbkGraph& holder = Graph("h", 0);
    holder.NewLabelNode(old);
    holder.NewLabelNode(replacement);
    holder.NewCodeNode(Exit());
    EXPECT_TRUE(handler_.RetargetOutsideReferences({&other}, {old}, replacement));
    EXPECT_EQ(Target(outside), replacement);
    EXPECT_EQ(Target(own), old);
    EXPECT_EQ(point->ReturnLabel(), replacement);
    EXPECT_FALSE(handler_.RetargetOutsideReferences({&other}, {old}, replacement));
}

TEST_F(EbkBranchCleanUpTest, JumpsAreThreadedWhereTheSpanAllows) {
    // A branch to a label whose code jumps on goes straight on; the label then has no user and
    // goes with the jump it started.
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kBranchCleanUp | EbkCrossCallHandler::kLabelMerging);
    BeLabel* hop = Label();
    BeLabel* end = Label();
    EbkCodeNode* first = g.NewCodeNode(Branch(hop, true));
    g.NewCodeNode(Op(4));
    g.NewLabelNode(end);
    g.NewCodeNode(Op(2));
    g.NewCodeNode(Exit());
    g.NewLabelNode(hop);
    g.NewCodeNode(Branch(end, false));
    g.SetDone();
    EXPECT_TRUE(handler_.RemoveUnneededBranches(g));
    EXPECT_EQ(Target(first), end);
    EXPECT_EQ(Shape(g), "24L21");

    // A branch stays when its short span reaches the first label but not the second.
    EbkGraph& h = Graph("h", EbkCrossCallHandler::kBranchCleanUp);
    BeLabel* near = Label();
    BeLabel* far = Label();
    h.NewLabelNode(far);
    h.NewCodeNode(Op(9));
    EbkCodeNode* shortJump = h.NewCodeNode(Branch(near, true, 8));
    h.NewCodeNode(Op(4));
    h.NewCodeNode(Exit());
    h.NewLabelNode(near);
    h.NewCodeNode(Branch(far, false, 100));
    h.SetDone();
    EXPECT_FALSE(handler_.RemoveUnneededBranches(h));
    EXPECT_EQ(Target(shortJump), near);
    EXPECT_EQ(Shape(h), "L9241L2");
}

TEST_F(EbkBranchCleanUpTest, BranchesAroundJumpsAndJumpsToExits) {
    // A conditional branch over a jump is inverted to go where the jump went; a jump to a
    // label followed by a return becomes the return, and the return nothing reaches then goes.
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kBranchCleanUp);
    BeLabel* over = Label();
    BeLabel* away = Label();
    BeLabel* done = Label();
    EbkCodeNode* test = g.NewCodeNode(Branch(over, true));
    g.NewCodeNode(Branch(away, false));
    g.NewLabelNode(over);
    g.NewCodeNode(Op(5));
    g.NewCodeNode(Branch(done, false));
    g.NewLabelNode(away);
    g.NewCodeNode(Op(6));
    g.NewCodeNode(Exit());
    g.NewLabelNode(done);
    g.NewCodeNode(Exit());
    g.SetDone();
    EXPECT_TRUE(handler_.RemoveUnneededBranches(g));
    EXPECT_EQ(Target(test), away);
    EXPECT_EQ(test->ByteSize(), 4);  // the inverted branch
    EXPECT_EQ(Shape(g), "4L51L61");
    // The label the branch now falls into goes in the next round, and then nothing changes.
    handler_.RepeatRemoveUnneededBranches(g);
    EXPECT_EQ(Shape(g), "451L61");

    // A return that falls through a label into an equal return goes; then the branch to the
    // label right after it, and the label.
    EbkGraph& h = Graph("h", EbkCrossCallHandler::kBranchCleanUp);
    BeLabel* second = Label();
    h.NewCodeNode(Op(1));
    h.NewCodeNode(Branch(second, true));
    h.NewCodeNode(Exit());
    h.NewLabelNode(second);
    h.NewCodeNode(Exit());
    h.SetDone();
    handler_.RepeatRemoveUnneededBranches(h);
    EXPECT_EQ(Shape(h), "11");
}

TEST_F(EbkBranchCleanUpTest, CallsBeforeExitsBecomeJumpsWhereTheTargetSays) {
    EbkGraph& g = Graph("f", EbkCrossCallHandler::kBranchCleanUp);
    g.NewCodeNode(Op(2));
    g.NewCodeNode(new TestInstr(TestInstr::kPlain, 3));
    g.NewCodeNode(Exit());
    g.SetDone();
    // The plain instruction does not end the flow: no tail jump is asked for.
    EXPECT_FALSE(handler_.RemoveUnneededBranches(g));

    struct EndingCall : TestInstr {
        EndingCall() : TestInstr(kPlain, 3) {}
        bool EndsFlow() const override { return true; }
        EbkInstruction* Clone() const override { return new EndingCall; }
    };
    EbkGraph& h = Graph("h", EbkCrossCallHandler::kBranchCleanUp);
    EbkCodeNode* tail = h.NewCodeNode(new EndingCall);
    h.NewCodeNode(Exit());
    h.SetDone();
    EXPECT_TRUE(handler_.RemoveUnneededBranches(h));
    EXPECT_EQ(Shape(h), "3");
    EXPECT_TRUE(tail->Instruction()->IsReturn(false));
    EXPECT_NE(tail->Flags() & EbkCodeNode::kNoFallThrough, 0u);
}

}  // namespace
}  // namespace graphtest
