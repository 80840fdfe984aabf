#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstrNodeTree.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

// A plain instruction named by a letter: alike only to one of the same letter.
class Letter : public TestInstr {
public:
    Letter(char name, std::int32_t size) : TestInstr(kPlain, size), name_(name), bytes_(size) {}
    bool IsSame(const EbkInstruction& other) const override {
        auto* o = dynamic_cast<const Letter*>(&other);
        return o != nullptr && o->name_ == name_ && o->callee_ == callee_;
    }
    EbkInstruction* Clone() const override { return new Letter(name_, bytes_); }
    void Print(std::ostream& stream) const override { stream << name_; }
    char Name() const { return name_; }
    BeLabel* callee_ = nullptr;

private:
    char name_;
    std::int32_t bytes_;
};

bool IsLetter(const EbkCodeNode& code, char name) {
    auto* letter = dynamic_cast<const Letter*>(code.Instruction());
    return letter != nullptr && letter->Name() == name;
}

class JumpMaker : public EbkInstructionHandler {
public:
    EbkInstruction* MakeJump(BeLabel* label) override { return Branch(label, false); }
};

// The SAM8's costs: a call of three bytes, a return of one, an overhead of three; every plain
// instruction but 'S' (the stack's) may be cross-called.
class CallingHandler : public EbkCrossCallHandler {
public:
    std::int32_t MaxJumpSize() const override { return 3; }
    bool IsCrossCallAnchorInstruction(const EbkInstruction& instruction) const override {
        return dynamic_cast<const Letter*>(&instruction) != nullptr;
    }
    bool CanCrossCall(const EbkCodeNode& node, bool) const override {
        auto* letter = dynamic_cast<const Letter*>(node.Instruction());
        return letter != nullptr && letter->Name() != 'S';
    }
    EbkInstruction* MakeLocalCall(EbkGraph&, EbkGraph&, BeLabel* label) override {
        auto* call = new Letter('C', 3);
        call->callee_ = label;
        return call;
    }
    EbkInstruction* MakeLocalReturn(EbkGraph&) override { return new Letter('R', 1); }
    std::int32_t CrossCallOverhead() const override { return 3; }
};

class StaticFunction : public NamedSymbolFake {
public:
    explicit StaticFunction(std::string name) : NamedSymbolFake(std::move(name), true) {}
    bool IsExternal() const override { return false; }
    bool IsStatic() const override { return true; }
};

class EbkInterCrossCallTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        handler_ = new CallingHandler;
        passes_.SetCrossCallHandler(std::unique_ptr<EbkCrossCallHandler>(handler_));
        passes_.SetInstructionHandler(std::make_unique<JumpMaker>());
        passes_.SetMask(EbkCrossCallHandler::kCrossCall | EbkCrossCallHandler::kModuleJumps);
    }
    // A static function's graph with two-byte instructions of the letters given and an exit.
    EbkGraph& Static(const std::string& name, const std::string& code) {
        symbols_.push_back(std::make_unique<StaticFunction>(name));
        EbkGraphSetup setup;
        setup.functionSymbol = symbols_.back().get();
        setup.segment = "CODE";
        EbkGraph* g = passes_.NewGraph(setup);
        g->SetOptimisationFlags(EbkCrossCallHandler::kCrossCall | EbkCrossCallHandler::kBranchCleanUp);
        passes_.GraphOrder().InsertGraph(g);
        for (char c : code) g->NewCodeNode(new Letter(c, 2));
        g->NewCodeNode(Exit());
        g->SetDone();
        return *g;
    }
    // Letters for the code, "C" and the callee's label number for a call, "L" for a label.
    std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            if (const EbkCodeNode* code = n->AsCodeNode()) {
                auto* letter = dynamic_cast<const Letter*>(code->Instruction());
                shape += letter != nullptr ? std::string(1, letter->Name()) : "x";
                if (letter != nullptr && letter->callee_ != nullptr)
                    shape += std::to_string(LabelNumber(letter->callee_));
            } else if (n->AsLabelNode() != nullptr) {
                shape += "L";
            }
        }
        return shape;
    }
    // The labels are numbered in the order the shapes first meet them.
    int LabelNumber(const BeLabel* label) {
        for (std::size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i] == label) return static_cast<int>(i);
        labels_.push_back(label);
        return static_cast<int>(labels_.size() - 1);
    }
    EbkGraph* Subroutine(std::size_t index) {
        std::size_t seen = 0;
        for (EbkGraph* g : passes_.GraphOrder().Placement())
            if (g->SubroutineKind() == 1 && seen++ == index) return g;
        return nullptr;
    }

    std::vector<std::unique_ptr<StaticFunction>> symbols_;
    std::vector<const BeLabel*> labels_;
    EbkHandler passes_;
    CallingHandler* handler_ = nullptr;
};

TEST_F(EbkInterCrossCallTest, TheCostModelPaysForTheSharedPathOnly) {
    // Ten occurrences of A X Y and two of A X Z, all of two bytes: the path is X then Y, counted
    // through its first entry (12 occurrences): 12 * 6 bytes freed against 12 calls of 3, the
    // overhead of 3, a return and the copy of 6.
    EbkGraph& f = Static("f", "AXYSAXYSAXYSAXYSAXYSAXYSAXYSAXYSAXYSAXYSAXZSAXZ");
    InstrNodeTree tree(*handler_, true);
    for (EbkNode* n = f.FirstNode(); n != nullptr; n = n->Next())
        if (EbkCodeNode* code = n->AsCodeNode(); code != nullptr && IsLetter(*code, 'A'))
            tree.Insert(InstrNodeTree::Step(code, true, true), code);
    EXPECT_EQ(tree.Occurrences().size(), 12u);
    InstrNodeVector path;
    EXPECT_EQ(tree.FindBest(path), 12 * 6 - (12 * 3 + 3 + 1 + 6));
    ASSERT_EQ(path.entries.size(), 2u);
    EXPECT_TRUE(IsLetter(*path.entries[0]->node, 'X'));
    EXPECT_TRUE(IsLetter(*path.entries[1]->node, 'Y'));
    EXPECT_EQ(path.entries[0]->count, 12);

    // Two occurrences do not pay: 2 * 4 bytes freed against 2 calls, 3, a return and the copy.
    EbkGraph& g = Static("g", "AXSAX");
    InstrNodeTree two(*handler_, true);
    for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next())
        if (EbkCodeNode* code = n->AsCodeNode(); code != nullptr && IsLetter(*code, 'A'))
            two.Insert(InstrNodeTree::Step(code, true, true), code);
    InstrNodeVector none;
    EXPECT_EQ(two.FindBest(none), 0);
    EXPECT_TRUE(none.Empty());
}

TEST_F(EbkInterCrossCallTest, RepeatedSequencesBecomeCallsOfOneSubroutine) {
    // Q A X Y stands in three functions, P before it in two of them: the copy of f moves into a
    // subroutine that returns, f and g call its first label, h the label where its match begins.
    // The stack's instruction 'S' never moves, and k's lone copy of A X Y stays.
    EbkGraph& f = Static("f", "SPQAXY");
    EbkGraph& g = Static("g", "SPQAXYS");
    EbkGraph& h = Static("h", "SRQAXY");
    EbkGraph& k = Static("k", "AXY");
    EXPECT_TRUE(handler_->InterProceduralCrossCall());
    EXPECT_TRUE(handler_->InModulePhase());
    EbkGraph* s = Subroutine(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Subroutine(1), nullptr);
    EXPECT_EQ(Shape(*s), "LPLQAXYR");
    EXPECT_EQ(Shape(f), "SC0x");
    EXPECT_EQ(Shape(g), "SC0Sx");
    EXPECT_EQ(Shape(h), "SRC1x");
    EXPECT_EQ(Shape(k), "AXYx");
    // The subroutine follows the graph whose copy it holds; its labels are entered from outside.
    ASSERT_EQ(passes_.GraphOrder().Placement()[1], s);
    for (EbkNode* n = s->FirstNode(); n != nullptr; n = n->Next())
        if (EbkLabelNode* label = n->AsLabelNode())
            EXPECT_TRUE(label->Label()->HasFlag(BeLabel::kInterproceduralEntry));
    for (EbkGraph* caller : {&f, &g, &h})
        for (EbkNode* n = caller->FirstNode(); n != nullptr; n = n->Next())
            if (EbkCodeNode* code = n->AsCodeNode(); code != nullptr && code->IsInterprocedural())
                EXPECT_NE(code->Flags() & EbkCodeNode::kCrossCall, 0u);
    EXPECT_EQ(s->LastNode()->AsCodeNode()->Flags() & EbkCodeNode::kSubroutineReturn, EbkCodeNode::kSubroutineReturn);
    // A second run finds nothing more to call.
    EXPECT_FALSE(handler_->InterProceduralCrossCall());
}

TEST_F(EbkInterCrossCallTest, NothingIsCalledWithoutTheBitsOrTheTargetsConsent) {
    EbkGraph& f = Static("f", "AXYQ");
    EbkGraph& g = Static("g", "AXYQ");
    EbkGraph& h = Static("h", "AXYQ");
    // Without the module's jump removal the cross call does not run, nor for graphs lacking it.
    passes_.SetMask(EbkCrossCallHandler::kCrossCall);
    EXPECT_FALSE(handler_->InterProceduralCrossCall());
    EXPECT_FALSE(handler_->InModulePhase());
    passes_.SetMask(EbkCrossCallHandler::kCrossCall | EbkCrossCallHandler::kModuleJumps);
    for (EbkGraph* graph : {&f, &g, &h}) graph->SetOptimisationFlags(EbkCrossCallHandler::kBranchCleanUp);
    EXPECT_FALSE(handler_->InterProceduralCrossCall());
    EXPECT_EQ(Shape(f), "AXYQx");
    // The base handler lets nothing go into a subroutine.
    for (EbkGraph* graph : {&f, &g, &h}) graph->SetOptimisationFlags(EbkCrossCallHandler::kCrossCall);
    EbkHandler plain;
    plain.SetMask(EbkCrossCallHandler::kCrossCall | EbkCrossCallHandler::kModuleJumps);
    for (EbkGraph* graph : {&f, &g, &h}) {
        passes_.GraphOrder().RemoveGraph(graph);
        plain.GraphOrder().InsertGraph(graph);
    }
    EXPECT_FALSE(plain.CrossCallHandler().InterProceduralCrossCall());
    EXPECT_EQ(Shape(g), "AXYQx");
    EXPECT_EQ(plain.GraphOrder().Placement().size(), 3u);
}

}  // namespace
}  // namespace graphtest
