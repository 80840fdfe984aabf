#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"
#include "core/compiler_core/src/graph/EbkSequenceMatcher.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

class JumpMaker : public EbkInstructionHandler {
public:
    EbkInstruction* MakeJump(BeLabel* label) override { return Branch(label, false); }
};

// The longest jump is 3 bytes, as on the SAM8.
class CrossJumpHandler : public EbkCrossCallHandler {
public:
    std::int32_t MaxJumpSize() const override { return 3; }
    bool CannotHoist(const EbkCodeNode&, const EbkCodeNode&) const override { return !hoist; }
    bool hoist = false;
};

class EbkCrossJumpTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        passes_.SetInstructionHandler(std::make_unique<JumpMaker>());
        handler_.SetPassHandler(&passes_);
    }
    static std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            if (const EbkCodeNode* code = n->AsCodeNode())
                shape += std::to_string(code->ByteSize());
            else if (n->AsLabelNode() != nullptr)
                shape += "L";
        }
        return shape;
    }
    EbkGraph& Graph(const std::string& name) {
        EbkGraph& g = NewGraph(name);
        g.SetOptimisationFlags(EbkCrossCallHandler::kIntraCrossJump | EbkCrossCallHandler::kBranchCleanUp);
        return g;
    }
    static BeLabel* Target(const EbkCodeNode* code) { return code->Instruction()->Destination(); }

    EbkHandler passes_;
    CrossJumpHandler handler_;
};

TEST_F(EbkCrossJumpTest, TailsBeforeACommonLabelJumpIntoTheCopyThatFallsIntoIt) {
    // Two blocks end in the same instruction and a jump to L; a third block ends in it and
    // falls into L. Each jumping copy becomes a jump into the falling one (the jumps after them
    // are left to the branch clean-up).
    EbkGraph& g = Graph("f");
    BeLabel* x = new BeLabel;
    BeLabel* y = new BeLabel;
    BeLabel* l = new BeLabel;
    g.NewCodeNode(Branch(x, true));
    g.NewCodeNode(Op(5));
    g.NewCodeNode(Branch(l, false));
    g.NewLabelNode(x);
    g.NewCodeNode(Branch(y, true));
    g.NewCodeNode(Op(5));
    g.NewCodeNode(Branch(l, false));
    g.NewLabelNode(y);
    g.NewCodeNode(Op(5));
    g.NewLabelNode(l);
    g.NewCodeNode(Exit());
    g.SetDone();
    EXPECT_TRUE(handler_.IntraCrossJump(g));
    // Each copy that went put a label of its own before the one that stays (label merging
    // joins them).
    EXPECT_EQ(Shape(g), "222L222LLL5L1");
    const EbkCodeNode* first = g.FirstNode()->Next()->AsCodeNode();
    const EbkCodeNode* second = x->GraphNode()->Next()->Next()->AsCodeNode();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EbkNode* kept = handler_.SkipLabels(Target(first)->GraphNode());
    EXPECT_EQ(handler_.SkipLabels(Target(second)->GraphNode()), kept);
    ASSERT_NE(kept->AsCodeNode(), nullptr);
    EXPECT_EQ(kept->AsCodeNode()->ByteSize(), 5);
    // Every path runs the same code: the function's clean-up loop leaves one copy of it.
    handler_.CleanUpFunction(g);
    EXPECT_EQ(Shape(g), "L51");
}

TEST_F(EbkCrossJumpTest, EqualExitsMergeWhenTheyOutweighAJump) {
    // Two copies of an instruction and a return: merged when their bytes are above the longest
    // jump, kept when they are not.
    struct Case {
        std::int32_t size;
        const char* shape;
    };
    for (const Case& c : {Case{3, "22LL31"}, Case{2, "221L21"}}) {
        EbkGraph& g = Graph("f" + std::to_string(c.size));
        BeLabel* x = new BeLabel;
        g.NewCodeNode(Branch(x, true));
        g.NewCodeNode(Op(c.size));
        g.NewCodeNode(Exit());
        g.NewLabelNode(x);
        g.NewCodeNode(Op(c.size));
        g.NewCodeNode(Exit());
        g.SetDone();
        EXPECT_EQ(handler_.IntraCrossJump(g), c.size == 3);
        EXPECT_EQ(Shape(g), c.shape) << c.size;
    }
}

TEST_F(EbkCrossJumpTest, SequencesMatchBackFromTheirTails) {
    EbkGraph& g = Graph("f");
    BeLabel* x = new BeLabel;
    g.NewCodeNode(Branch(x, true));
    EbkCodeNode* a1 = g.NewCodeNode(Op(3));
    EbkCodeNode* a2 = g.NewCodeNode(Exit());
    g.NewLabelNode(x);
    EbkCodeNode* b1 = g.NewCodeNode(Op(4));
    EbkCodeNode* b2 = g.NewCodeNode(Exit());
    g.SetDone();
    // Tails that differ give no match.
    const IntraSequenceMatcher different(a1, b2, handler_);
    EXPECT_FALSE(different.Matched());
    EXPECT_EQ(different.Range().count, 0u);
    // Equal tails match back to where the two sides differ in kind (code against a label);
    // the second copy is measured.
    const IntraSequenceMatcher equal(a2, b2, handler_);
    ASSERT_TRUE(equal.Matched());
    EXPECT_EQ(equal.Range().firstStart, a1);
    EXPECT_EQ(equal.Range().secondStart, b1);
    EXPECT_EQ(equal.Range().count, 2u);
    EXPECT_EQ(equal.Range().total, 5u);
    EXPECT_TRUE(equal.IsWorthwhile(true, 4));
    EXPECT_FALSE(equal.IsWorthwhile(true, 5));
    EXPECT_EQ(InternalError([&] { const IntraSequenceMatcher same(a2, a2, handler_); }),
              "[SequenceMatcher]: SequenceMatcher::SequenceMatcher - identical nodes\n");
}

TEST_F(EbkCrossJumpTest, LeadingInstructionsBothSuccessorsShareMoveAboveTheBranch) {
    // Both sides start with an instruction and a jump: the instruction moves above the branch
    // where the target allows it, the jumps stay.
    for (const bool allowed : {false, true}) {
        handler_.hoist = allowed;
        EbkGraph& g = NewGraph(allowed ? "allowed" : "vetoed");
        g.SetOptimisationFlags(EbkCrossCallHandler::kHoisting);
        BeLabel* x = new BeLabel;
        BeLabel* l = new BeLabel;
        g.NewCodeNode(Branch(x, true));
        g.NewCodeNode(Op(3));
        g.NewCodeNode(Branch(l, false));
        g.NewLabelNode(x);
        g.NewCodeNode(Op(3));
        g.NewCodeNode(Branch(l, false));
        g.NewLabelNode(l);
        g.NewCodeNode(Exit());
        g.SetDone();
        EXPECT_EQ(handler_.Hoisting(g), allowed);
        EXPECT_EQ(Shape(g), allowed ? "322L2L1" : "232L32L1");
    }
}

}  // namespace
}  // namespace graphtest
