#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctDeadCode.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/target/context/TEctContextTrackerRules.h"
#include "core/compiler_core/src/target/context/TaContextOptimize.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"

namespace sam8test {
namespace {

using namespace TaResource;
using namespace TaInstrSet;
using Ints = std::vector<std::uint32_t>;

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
TaOp* Imm(std::uint32_t v) { return new TaOpConstantImm(v, 2); }

Ints Bits(const EctBitSet& set) {
    Ints bits;
    for (const std::uint32_t b : set) bits.push_back(b);
    return bits;
}

// Functions of SAM8 instructions, analysed with the target's rules.
class TEctContextTest : public Sam8Test {
protected:
    EbkGraph& NewFunction(const std::string& name) {
        symbols_.push_back(std::make_unique<Variable>(name, 0, false));
        EbkGraphSetup setup;
        setup.functionSymbol = symbols_.back().get();
        setup.segment = "CODE";
        EbkGraph* graph = handler_.NewGraph(setup);
        handler_.GraphOrder().InsertGraph(graph);  // the handler deletes it
        return *graph;
    }
    EbkNode* Emit(EbkGraph& g, TaInstr* instr) { return g.NewCodeNode(instr); }
    void Analyse(EbkGraph& g, int level = 3) {
        tracker_.reset();
        context_ = std::make_unique<TEctContextHandler>(level);
        tracker_ = std::make_unique<EctTracker>(g, *context_);
    }
    EctDataFlowNode* NodeOf(EbkNode* node) const {
        for (EctBlockElement* e = tracker_->Graph().BlockOf(node)->First(); e != nullptr; e = e->next)
            if (e->node == node) return e->dataFlowNode;
        return nullptr;
    }
    static std::vector<std::string> Lines(EbkGraph& g) {
        std::vector<std::string> lines;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next())
            if (EbkCodeNode* code = n->AsCodeNode())
                lines.push_back(static_cast<TaInstr*>(code->Instruction())->AsmText());
        return lines;
    }
    void TearDown() override {
        tracker_.reset();
        // A graph is deleted empty.
        for (EbkGraph* graph : handler_.GraphOrder().Graphs())
            while (graph->FirstNode() != nullptr) graph->RemoveFlowsAndDelete(graph->FirstNode());
        Sam8Test::TearDown();
    }

    EbkHandler handler_;
    std::vector<std::unique_ptr<Variable>> symbols_;
    std::unique_ptr<TEctContextHandler> context_;
    std::unique_ptr<EctTracker> tracker_;
};

// LD R1,#10; CP R1,#3; JR Z,L; INC R2; L: RET — and a tail jump to another function.
TEST_F(TEctContextTest, BlocksFollowTheBranchesOfTheInstructions) {
    EbkGraph& g = NewFunction("f");
    EbkGraph& other = NewFunction("g");
    BeLabel* l = new BeLabel;
    Emit(g, new LD(Reg(R(1)), Imm(10)));
    Emit(g, new CP(Reg(R(1)), Imm(3)));
    Emit(g, new JR(14, new TaOpLabel(l)));
    Emit(g, new ARITH(TaOpcode::INC, Reg(R(2))));
    g.NewLabelNode(l);
    Emit(g, new ARITH(TaOpcode::DEC, Reg(R(2))));
    Emit(g, new JMP(new TaOpLabel(other.EntryLabel())));
    Analyse(g, 0);
    const EctFlowGraph& fg = tracker_->Graph();
    ASSERT_EQ(fg.BlockCount(), 3u);
    EXPECT_EQ(Bits(fg.Successors(fg.Block(0))), (Ints{1, 2}));
    EXPECT_EQ(Bits(fg.Successors(fg.Block(1))), Ints{2});
    // The tail jump leaves the function: its block is the exit and goes nowhere inside.
    EXPECT_EQ(Bits(fg.Successors(fg.Block(2))), Ints{});
    EXPECT_EQ(fg.Exit(), fg.Block(2));
    EXPECT_FALSE(fg.HasArtificialExit());
    EXPECT_EQ(tracker_->DataFlow(), nullptr);
}

TEST_F(TEctContextTest, TheRegisterModel) {
    EbkGraph& g = NewFunction("f");
    TEctContextTrackerRules rules(g, 3);
    EXPECT_EQ(rules.ResourceCount(), 42);
    EXPECT_EQ(rules.Width(R(0)), 8);
    EXPECT_EQ(rules.Width(RR(2)), 16);
    EXPECT_EQ(rules.Width(kFirstQuad), 32);
    EXPECT_EQ(rules.Width(kFirstTriple), 24);
    EXPECT_EQ(rules.Width(kC), 1);
    EXPECT_EQ(rules.Width(kMemory), 1);
    EctBitSet set;
    set.Set(RR(2));
    set.Set(kFirstQuad + 3);  // R0 to R3
    rules.ExpandVirtual(set);
    EXPECT_EQ(Bits(set), (Ints{R(3), R(2), R(1), R(0)}));
    EctBitSet triple;
    triple.Set(kFirstTriple);
    rules.ExpandVirtual(triple);
    EXPECT_EQ(Bits(triple), (Ints{R(15), R(14), R(12)}));
}

// A byte loaded twice, and comparisons whose flags the next comparison and the call replace: the
// first load and both comparisons die.
TEST_F(TEctContextTest, OverwrittenResultsAreDead) {
    EbkGraph& g = NewFunction("f");
    EbkNode* first = Emit(g, new LD(Reg(R(1)), Imm(1)));
    EbkNode* compare = Emit(g, new CP(Reg(R(1)), Imm(3)));
    EbkNode* second = Emit(g, new LD(Reg(R(1)), Imm(2)));
    EbkNode* again = Emit(g, new CP(Reg(R(1)), Imm(4)));
    auto* callInstr = new CALL(new TaOpLabel(NewFunction("h").EntryLabel()), EctBitSet(), EctBitSet());
    ASSERT_TRUE(callInstr->Written().Test(kZ));
    EbkNode* call = Emit(g, callInstr);
    Emit(g, new RET());
    Analyse(g);
    EctDeadCode* dead = tracker_->DataFlow()->DeadCode();
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE(dead->IsDead(NodeOf(first)->GetPosition()));
    EXPECT_TRUE(dead->IsDead(NodeOf(compare)->GetPosition()));
    EXPECT_TRUE(dead->IsDead(NodeOf(again)->GetPosition()));
    EXPECT_FALSE(dead->IsDead(NodeOf(second)->GetPosition()));
    EXPECT_TRUE(NodeOf(call)->IsKeep());
    EXPECT_TRUE(tracker_->RemoveDeadCode());
    const std::vector<std::string> lines = Lines(g);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "LD        R1,#2");
    EXPECT_EQ(lines[1].substr(0, 4), "CALL");
    EXPECT_EQ(lines[2], "RET       ");
    EXPECT_FALSE(tracker_->RemoveDeadCode());
}

// A pair written whole and read whole: each byte has its own chain.
TEST_F(TEctContextTest, PairsAreTheirBytes) {
    EbkGraph& g = NewFunction("f");
    EbkNode* load = Emit(g, new LDW(Reg(RR(2)), new TaOpConstantImm(0x1234, 4)));
    EbkNode* inc = Emit(g, new ARITH(TaOpcode::INCW, Reg(RR(2))));
    Emit(g, new RET());
    Analyse(g);
    EXPECT_EQ(Bits(NodeOf(inc)->UsedSet()), (Ints{R(3), R(2)}));
    EXPECT_EQ(NodeOf(inc)->GetUseChain(R(2)), NodeOf(load)->GetDefChain(R(2)));
    EXPECT_EQ(NodeOf(inc)->GetUseChain(R(3)), NodeOf(load)->GetDefChain(R(3)));
    EXPECT_FALSE(tracker_->DataFlow()->DeadCode()->IsDead(NodeOf(load)->GetPosition()));
}

// An instruction that notes the phase of every sweep that reaches it: F the first pass, E the
// early passes, S the final sweep.
class Probe : public TaInstr {
public:
    explicit Probe(std::vector<std::string>& log) : TaInstr(TaOpcode::NOP), log_(log) { sideEffect_ = true; }
    EbkInstruction* Clone() const override { return nullptr; }
    bool Simplify(EctBlockElement*&, EctTracker&) override {
        log_.push_back(std::string{TaContextFirstPass ? 'F' : '-', TaContextEarlyPasses ? 'E' : '-',
                                   TaContextFinalSweep ? 'S' : '-'});
        return false;
    }

private:
    std::vector<std::string>& log_;
};

TEST_F(TEctContextTest, PassesByTheFunctionsLevel) {
    struct Case {
        int level;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {3, {"cross", "--S"}},
        {6, {"FE-", "cross", "---", "--S"}},
        {9, {"FE-", "-E-", "cross", "---", "--S"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        EbkGraph& g = NewFunction("f" + std::to_string(c.level));
        Emit(g, new Probe(log));
        Emit(g, new RET());
        TaContextFinalSweep = false;
        EXPECT_FALSE(TaContextOptimize(g, c.level, [&](EbkGraph& graph) {
            EXPECT_EQ(&graph, &g);
            log.push_back("cross");
        }));
        EXPECT_EQ(log, c.log) << c.level;
        EXPECT_FALSE(TaContextFirstPass || TaContextEarlyPasses);
    }
}

TEST_F(TEctContextTest, ThePassesRemoveDeadCode) {
    EbkGraph& g = NewFunction("f");
    Emit(g, new LD(Reg(R(1)), Imm(1)));
    Emit(g, new LD(Reg(R(1)), Imm(2)));
    Emit(g, new RET());
    TaContextFinalSweep = false;
    TaContextOptimize(g, 3, nullptr);
    EXPECT_EQ(Lines(g), (std::vector<std::string>{"LD        R1,#2", "RET       "}));
}

}  // namespace
}  // namespace sam8test
