#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"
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
    EbkInstruction* Clone() const override {
        auto* copy = new Letter(name_, bytes_);
        copy->callee_ = callee_;
        copy->returns_ = returns_;
        return copy;
    }
    void Print(std::ostream& stream) const override { stream << name_; }
    BeLabel* Destination() const override { return callee_; }
    bool IsReturn(bool) const override { return returns_; }
    char Name() const { return name_; }
    BeLabel* callee_ = nullptr;
    bool returns_ = false;  // the subroutine's return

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
    EbkInstruction* MakeLocalReturn(EbkGraph&) override {
        auto* ret = new Letter('R', 1);
        ret->returns_ = true;
        return ret;
    }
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
    // A static function's graph with two-byte instructions of the letters given and an exit;
    // with `statement` its code is one statement.
    EbkGraph& Static(const std::string& name, const std::string& code, bool statement = false) {
        symbols_.push_back(std::make_unique<StaticFunction>(name));
        EbkGraphSetup setup;
        setup.functionSymbol = symbols_.back().get();
        setup.segment = "CODE";
        EbkGraph* g = passes_.NewGraph(setup);
        g->SetOptimisationFlags(EbkCrossCallHandler::kCrossCall | EbkCrossCallHandler::kBranchCleanUp);
        passes_.GraphOrder().InsertGraph(g);
        if (statement) g->NewStatementSyncNode(std::make_unique<EbkSyncDebugInfo>(), nullptr);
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

// The sync nodes of a graph: "s" a statement of the graph's own outline, "c" one of another
// outline, "[" an outline call point, "]" an outline return point, "L" a label, "C" a call, "R"
// the subroutine's return, "x" an exit, "." other code.
std::string Points(EbkGraph& g) {
    std::string shape;
    for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
        if (const EbkStatementSyncNode* statement = n->AsStatementSyncNode())
            shape += statement->Outline() == g.Outlines().front().get() ? "s" : "c";
        else if (n->AsOutlineCallPointSyncNode() != nullptr)
            shape += "[";
        else if (n->AsOutlineReturnPointSyncNode() != nullptr)
            shape += "]";
        else if (n->AsLabelNode() != nullptr)
            shape += "L";
        else if (const EbkCodeNode* code = n->AsCodeNode())
            shape += IsLetter(*code, 'C')                   ? "C"
                     : IsLetter(*code, 'R')                 ? "R"
                     : code->Instruction()->IsReturn(false) ? "x"
                                                            : ".";
    }
    return shape;
}

TEST_F(EbkInterCrossCallTest, CalledSubroutinesReturnToTheirCallersLabels) {
    // After the cross call each caller's outline gets an outline of its own in the subroutine:
    // an outline call point before the call, the caller's statement continued at the entry and
    // after the call, an outline return point before the return naming the label right after
    // the caller's call ("CrossCallReturnLabel"), and the points' gates lead there.
    EbkGraph& f = Static("f", "SPQAXY", true);
    EbkGraph& g = Static("g", "SPQAXYS", true);
    EbkGraph& h = Static("h", "SRQAXY", true);
    ASSERT_TRUE(handler_->InterProceduralCrossCall());
    EbkGraph* s = Subroutine(0);
    ASSERT_NE(s, nullptr);
    const std::vector<EbkGraph*> placement = passes_.GraphOrder().Placement();
    EbkDebugInfoUpdater::UpdateAfterFactoring(placement, passes_.GraphOrder());
    EXPECT_EQ(Points(f), "s.[CLsx");
    EXPECT_EQ(Points(g), "s.[CLs.x");
    EXPECT_EQ(Points(h), "s.R[CLsx");
    EXPECT_EQ(Points(*s), "Lcc.Lc....]]]R");
    std::vector<const EbkOutlineReturnPointSyncNode*> returns;
    for (EbkNode* n = s->FirstNode(); n != nullptr; n = n->Next())
        if (const EbkOutlineReturnPointSyncNode* ret = n->AsOutlineReturnPointSyncNode()) returns.push_back(ret);
    ASSERT_EQ(returns.size(), 3u);
    for (EbkGraph* caller : {&f, &g, &h}) {
        const EbkOutlineCallPointSyncNode* call = nullptr;
        const EbkLabelNode* after = nullptr;
        for (EbkNode* n = caller->FirstNode(); n != nullptr; n = n->Next()) {
            if (n->AsOutlineCallPointSyncNode() != nullptr) call = n->AsOutlineCallPointSyncNode();
            if (n->AsLabelNode() != nullptr) after = n->AsLabelNode();
        }
        ASSERT_TRUE(call != nullptr && after != nullptr);
        ASSERT_EQ(call->OutlineRefs().size(), 1u);
        const EbkOutline* own = caller->Outlines().front().get();
        EXPECT_EQ(call->Outline(), own);
        const EbkOutline* entered = call->OutlineRefs().front();
        EXPECT_EQ(entered->container, s);
        // The call point's gate leads into the entered outline at the subroutine's label.
        ASSERT_EQ(call->DebugInfo()->Gates().size(), 1u);
        EXPECT_EQ(call->DebugInfo()->Gates()[0]->Outline(), static_cast<std::int32_t>(entered->number));
        EXPECT_EQ(call->DebugInfo()->SourceOutline(), static_cast<std::int32_t>(own->number));
        const auto ret = std::find_if(returns.begin(), returns.end(), [&](auto* r) { return r->Outline() == entered; });
        ASSERT_NE(ret, returns.end());
        EXPECT_EQ((*ret)->OutlineRefs(), std::vector<const EbkOutline*>{own});
        EXPECT_EQ((*ret)->ReturnLabel(), after->Label());
        EXPECT_EQ(link_.LabelName(after->Label()->NameSymbol()), "CrossCallReturnLabel");
        ASSERT_EQ((*ret)->DebugInfo()->Gates().size(), 1u);
        EXPECT_EQ((*ret)->DebugInfo()->Gates()[0]->Label(), after->Label()->NameSymbol());
        EXPECT_EQ((*ret)->DebugInfo()->Gates()[0]->Outline(), static_cast<std::int32_t>(own->number));
    }
    // Callers come before the subroutines they enter.
    const std::vector<EbkGraph*> sorted = passes_.GraphOrder().SortPredecessorsFirst({s, &h, &f});
    EXPECT_EQ(sorted.back(), s);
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
