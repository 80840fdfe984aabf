#include <functional>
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
#include "core/compiler_core/src/target/instr/TaIntrinsic.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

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
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(1))));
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
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "LD        R1,#2");
    EXPECT_EQ(lines[1].substr(0, 4), "CALL");
    EXPECT_EQ(lines[2], "LD        0x20,R1");
    EXPECT_EQ(lines[3], "RET       ");
    EXPECT_FALSE(tracker_->RemoveDeadCode());
}

// A pair written whole and read whole: each byte has its own chain.
TEST_F(TEctContextTest, PairsAreTheirBytes) {
    EbkGraph& g = NewFunction("f");
    EbkNode* load = Emit(g, new LDW(Reg(RR(2)), new TaOpConstantImm(0x1234, 4)));
    EbkNode* inc = Emit(g, new ARITH(TaOpcode::INCW, Reg(RR(2))));
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(2))));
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
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(1))));
    Emit(g, new LD(Reg(R(2)), Imm(3)));  // not returned
    Emit(g, new RET());
    TaContextFinalSweep = false;
    TaContextOptimize(g, 3, nullptr);
    EXPECT_EQ(Lines(g), (std::vector<std::string>{"LD        R1,#2", "LD        0x20,R1", "RET       "}));
}

// The rewrites of the arithmetic, logic, compare and clear groups: each function ends by storing
// what it computed, so its results stay needed, and is swept at level 9.
TEST_F(TEctContextTest, TheSweepsRewriteFromWhatTheyKnow) {
    struct Case {
        const char* name;
        std::function<void(EbkGraph&)> body;
        std::vector<std::string> lines;
    };
    const auto store = [](std::int32_t r) { return new LD(new TaOpConstant(0x20, 0), Reg(r)); };
    const auto page = [] { return new TaOpConstant(TaOpConstant::kPagePointerAddress, TaParst::kBank0); };
    const auto flags = [] { return new TaOpConstant(TaOpConstant::kFlagsAddress, TaParst::kBank0); };
    const auto upper = [] { return new TaOpConstant(0xE0, TaParst::kBank0); };
    const auto routine = [](TaIntrinsic::Id id) {
        EctBitSet uses;
        EctBitSet defines;
        TaIntrinsic::RoutineRegisters(id, uses, defines);
        return new CALL(new TaOpLabel(id), uses, defines);
    };
    const Case cases[] = {
        {"add one with dead flags",
         [&](EbkGraph& g) {
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(3)), Imm(1)));
             Emit(g, store(R(3)));
         },
         {"INC       R3", "LD        0x20,R3"}},
        // The carry of the ADD is the ADC's: it stays.
        {"add one with a live carry",
         [&](EbkGraph& g) {
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(3)), Imm(1)));
             Emit(g, new ARITH(TaOpcode::ADC, Reg(R(2)), Imm(0)));
             Emit(g, store(R(3)));
             Emit(g, store(R(2)));
         },
         {"ADD       R3,#1", "ADC       R2,#0", "LD        0x20,R3", "LD        0x20,R2"}},
        {"add 255",
         [&](EbkGraph& g) {
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(3)), Imm(255)));
             Emit(g, store(R(3)));
         },
         {"DEC       R3", "LD        0x20,R3"}},
        // A cleared carry makes the ADC an ADD, and the RCF is then not needed.
        {"add with a known carry",
         [&](EbkGraph& g) {
             Emit(g, new RCF());
             Emit(g, new ARITH(TaOpcode::ADC, Reg(R(3)), Reg(R(4))));
             Emit(g, store(R(3)));
         },
         {"ADD       R3,R4", "LD        0x20,R3"}},
        // The second sum is the first one's: a copy of it, and its store then stores the first.
        {"a sum computed twice",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(5)), Reg(R(3))));
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(5)), Reg(R(4))));
             Emit(g, new LD(Reg(R(6)), Reg(R(3))));
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(6)), Reg(R(4))));
             Emit(g, store(R(5)));
             Emit(g, store(R(6)));
         },
         {"LD        R5,R3", "ADD       R5,R4", "LD        0x20,R5", "LD        0x20,R5"}},
        {"single-bit masks",
         [&](EbkGraph& g) {
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(5)), Imm(0xEF)));
             Emit(g, new LOGIC(TaOpcode::OR, Reg(R(6)), Imm(0x10)));
             Emit(g, new LOGIC(TaOpcode::XOR, Reg(R(7)), Imm(0x10)));
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(8)), Imm(0x10)));
             for (int r : {5, 6, 7, 8}) Emit(g, store(R(r)));
         },
         {"BITR      R5.4", "BITS      R6.4", "BITC      R7.4", "AND       R8,#16", "LD        0x20,R5",
          "LD        0x20,R6", "LD        0x20,R7", "LD        0x20,R8"}},
        {"masks that change nothing or everything",
         [&](EbkGraph& g) {
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(5)), Imm(0xFF)));
             Emit(g, new LOGIC(TaOpcode::OR, Reg(R(6)), Imm(0)));
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(7)), Imm(0)));
             for (int r : {5, 6, 7}) Emit(g, store(R(r)));
         },
         // The cleared register's store is a clear of the memory, and the clear then goes.
         {"LD        0x20,R5", "LD        0x20,R6", "CLR       0x20"}},
        {"a load of zero",
         [&](EbkGraph& g) { Emit(g, new LD(new TaOpConstant(0x20, 0), Imm(0))); },
         {"CLR       0x20"}},
        // The copy takes the value, and the store the register that held it first.
        {"a copy of a known register",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(4)), Imm(5)));
             Emit(g, new LD(Reg(R(8)), Reg(R(4))));
             Emit(g, store(R(8)));
             Emit(g, store(R(4)));
         },
         {"LD        R4,#5", "LD        0x20,R4", "LD        0x20,R4"}},
        // A word load of which one byte is read loads that byte.
        {"word loads of which one byte is needed",
         [&](EbkGraph& g) {
             Emit(g, new LDW(Reg(RR(4)), Reg(RR(6))));
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(8)), Reg(R(5))));
             Emit(g, new LDW(Reg(RR(10)), new TaOpConstantImm(0x1234, TaParst::kUnsignedInt)));
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(8)), Reg(R(10))));
             Emit(g, store(R(8)));
         },
         {"LD        R5,R7", "ADD       R8,R5", "LD        R10,#18", "ADD       R8,R10", "LD        0x20,R8"}},
        {"a load of the value one below",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(5)), Reg(R(3))));
             Emit(g, new ARITH(TaOpcode::INC, Reg(R(5))));
             Emit(g, store(R(5)));
             Emit(g, new LD(Reg(R(5)), Reg(R(3))));
             Emit(g, new ARITH(TaOpcode::ADD, Reg(R(6)), Reg(R(5))));
             Emit(g, store(R(6)));
         },
         {"LD        R5,R3", "INC       R5", "LD        0x20,R5", "DEC       R5", "ADD       R6,R5",
          "LD        0x20,R6"}},
        // Only the zero flag of the comparison is used.
        {"compare_zero",
         [&](EbkGraph& g) {
             BeLabel* l = new BeLabel;
             Emit(g, new CP(Reg(R(1)), Imm(0)));
             Emit(g, new JR(14, new TaOpLabel(l)));
             Emit(g, store(R(2)));
             g.NewLabelNode(l);
         },
         {"OR        R1,R1", "JR        NZ,compare_zero_2", "LD        0x20,R2"}},
        // The carry of the comparison is read: it stays.
        {"compare_carry",
         [&](EbkGraph& g) {
             BeLabel* l = new BeLabel;
             Emit(g, new CP(Reg(R(1)), Imm(0)));
             Emit(g, new JR(2, new TaOpLabel(l)));
             Emit(g, store(R(2)));
             g.NewLabelNode(l);
         },
         {"CP        R1,#0", "JR        ULT,compare_carry_2", "LD        0x20,R2"}},
        // The page is known to be 0 when it is cleared the second time; the store to a paged
        // byte reads the first one.
        {"page cleared twice",
         [&](EbkGraph& g) {
             Emit(g, new CLR(page()));
             Emit(g, new LD(new TaOpConstant(0x20, TaParst::kTiny), Reg(R(1))));
             Emit(g, new CLR(page()));
             Emit(g, store(R(2)));
         },
         {"CLR       0xDF", "LD        0x20,R1", "LD        0x20,R2"}},
        // Nothing reads the first page value.
        {"page cleared for nothing",
         [&](EbkGraph& g) {
             Emit(g, new CLR(page()));
             Emit(g, store(R(1)));
             Emit(g, new CLR(page()));
             Emit(g, store(R(2)));
         },
         {"LD        0x20,R1", "CLR       0xDF", "LD        0x20,R2"}},
        // The second SB0 finds bank 0 selected; the SB1 is overwritten before anything reads it.
        {"bank selected twice",
         [&](EbkGraph& g) {
             Emit(g, new SB(true));
             Emit(g, new SB(false));
             Emit(g, new SB(false));
             Emit(g, new LD(upper(), Reg(R(1))));
         },
         {"SB0       ", "LD        0xE0,R1"}},
        // The bank is a bit of FLAGS: after FLAGS comes back from the stack it is not known.
        {"bank restored with the flags",
         [&](EbkGraph& g) {
             Emit(g, new SB(true));
             Emit(g, new PUSHPOP(TaOpcode::PUSH, flags()));
             Emit(g, new SB(false));
             Emit(g, new PUSHPOP(TaOpcode::POP, flags()));
             Emit(g, new SB(false));
             Emit(g, new LD(upper(), Reg(R(1))));
         },
         {"SB1       ", "PUSH      0xD5", "SB0       ", "POP       0xD5", "SB0       ", "LD        0xE0,R1"}},
        // Only the zero flag of the mask is used: the rotate folds into it.
        {"rotate",
         [&](EbkGraph& g) {
             BeLabel* l = new BeLabel;
             Emit(g, new SHIFT(TaOpcode::RR, Reg(R(6))));
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(6)), Imm(1)));
             Emit(g, new JR(13, new TaOpLabel(l)));
             Emit(g, store(R(2)));
             g.NewLabelNode(l);
         },
         // ... and the mask, in the closing sweeps, into a bit jump.
         {"BTJRF     rotate_2,R6.1", "LD        0x20,R2"}},
        // In the closing sweeps a one-bit mask that only a JR reads becomes a bit jump.
        {"mask",
         [&](EbkGraph& g) {
             BeLabel* l = new BeLabel;
             Emit(g, new LOGIC(TaOpcode::AND, Reg(R(5)), Imm(8)));
             Emit(g, new JR(13, new TaOpLabel(l)));
             Emit(g, store(R(2)));
             g.NewLabelNode(l);
         },
         {"BTJRF     mask_2,R5.3", "LD        0x20,R2"}},
        {"shift by one",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(14)), Imm(1)));
             Emit(g, routine(131));
             Emit(g, store(R(15)));
         },
         {"ADD       R15,R15", "LD        0x20,R15"}},
        {"shift by three",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(14)), Imm(3)));
             Emit(g, routine(131));
             Emit(g, store(R(15)));
         },
         {"LD        R14,R15", "MULT      RR14,#8", "LD        0x20,R15"}},
        // Other counts are left to the routine.
        {"shift by two",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(14)), Imm(2)));
             Emit(g, routine(131));
             Emit(g, store(R(15)));
         },
         {"LD        R14,#2", "CALL      ?C_SHL_L01", "LD        0x20,R15"}},
        {"halving",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(13)), Imm(2)));
             Emit(g, routine(25));
             Emit(g, store(R(15)));
         },
         {"RCF       ", "RRC       R15", "LD        0x20,R15"}},
        // The page value after the load is known: one load of it.
        {"destination page",
         [&](EbkGraph& g) {
             Emit(g, new SETDSTPAGE(Imm(5)));
             Emit(g, new LD(new TaOpConstant(0x20, TaParst::kTiny), Reg(R(1))));
         },
         {"LD        0xDF,#80", "LD        0x20,R1"}},
        {"page bits cleared with free flags",
         [&](EbkGraph& g) {
             Emit(g, new LOWCLRPAGE());
             Emit(g, new LD(new TaOpConstant(0x20, TaParst::kTiny), Reg(R(1))));
         },
         {"AND       0xDF,#252", "LD        0x20,R1"}},
        // A value known to be constant is loaded as such.
        {"a known result",
         [&](EbkGraph& g) {
             Emit(g, new LD(Reg(R(5)), Imm(0x0C)));
             Emit(g, new LOGIC(TaOpcode::OR, Reg(R(5)), Imm(0x30)));
             Emit(g, store(R(5)));
         },
         {"LD        R5,#60", "LD        0x20,R5"}},
    };
    for (const Case& c : cases) {
        EbkGraph& g = NewFunction(c.name);
        c.body(g);
        Emit(g, new RET());
        TaContextFinalSweep = false;
        TaContextOptimize(g, 9, nullptr);
        std::vector<std::string> lines = Lines(g);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "RET       ") << c.name;
        lines.pop_back();
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// The sam8xri family keeps its calls of the shift routine and its masks.
TEST_F(TEctContextTest, TheReducedCoresKeepTheirShiftCallsAndMasks) {
    TaGlobalState::Instance().coreFamily = 2;
    EbkGraph& g = NewFunction("f");
    BeLabel* l = new BeLabel;
    EctBitSet uses;
    EctBitSet defines;
    TaIntrinsic::RoutineRegisters(131, uses, defines);
    Emit(g, new LD(Reg(R(14)), Imm(1)));
    Emit(g, new CALL(new TaOpLabel(131), uses, defines));
    Emit(g, new LOGIC(TaOpcode::AND, Reg(R(15)), Imm(8)));
    Emit(g, new JR(13, new TaOpLabel(l)));
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(2))));
    g.NewLabelNode(l);
    Emit(g, new RET());
    TaContextFinalSweep = false;
    TaContextOptimize(g, 9, nullptr);
    TaGlobalState::Instance().coreFamily = 0;
    EXPECT_EQ(Lines(g), (std::vector<std::string>{"LD        R14,#1", "CALL      ?C_SHL_L01", "AND       R15,#8",
                                                  "JR        Z,f_2", "LD        0x20,R2", "RET       "}));
}

// What the caller may read after the function: the returned register, and after an interrupt
// every register. A value nothing reads afterwards dies.
TEST_F(TEctContextTest, TheExitsReadWhatTheCallerSees) {
    struct Case {
        const char* name;
        bool interrupt;
        std::int32_t returned;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain", false, -1, {"RET       "}},
        {"returns R5", false, R(5), {"LD        R5,#1", "RET       "}},
        {"returns RR4", false, RR(4), {"LD        R5,#1", "RET       "}},
        {"interrupt", true, -1, {"LD        R5,#1", "IRET      "}},
    };
    for (const Case& c : cases) {
        EbkGraph& g = NewFunction(c.name);
        Emit(g, new LD(Reg(R(5)), Imm(1)));
        Emit(g, c.interrupt ? static_cast<TaInstr*>(new IRET()) : new RET());
        TaGlobalState::Instance().returnRegister = c.returned;
        TaContextFinalSweep = false;
        TaContextOptimize(g, 9, nullptr);
        EXPECT_EQ(Lines(g), c.lines) << c.name;
    }
    TaGlobalState::Instance().returnRegister = -1;
}

// A called function may change the registers that carry its arguments: a second load of the
// argument after the call is needed.
TEST_F(TEctContextTest, ACallMayChangeItsArguments) {
    EbkGraph& callee = NewFunction("h");
    EbkGraph& g = NewFunction("f");
    EctBitSet arguments;
    arguments.Set(R(4));
    Emit(g, new LD(Reg(R(4)), Imm(12)));
    Emit(g, new CALL(new TaOpLabel(callee.EntryLabel()), arguments, EctBitSet()));
    Emit(g, new LD(Reg(R(4)), Imm(12)));
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(4))));
    Emit(g, new RET());
    TaContextFinalSweep = false;
    TaContextOptimize(g, 9, nullptr);
    const std::vector<std::string> lines = Lines(g);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "LD        R4,#12");
}

// A jump through a table reaches the table's own label and every label in it: none of their
// code is taken for unreachable.
TEST_F(TEctContextTest, ATableJumpReachesItsTableAndItsCases) {
    EbkGraph& g = NewFunction("f");
    BeLabel* table = new BeLabel;
    BeLabel* first = new BeLabel;
    BeLabel* second = new BeLabel;
    Emit(g, new TABLEJMP(TaOpRegister(RR(12)).Indirect()));
    g.NewLabelNode(table);
    g.NewSwitchNode(std::vector<BeLabel*>{first, second}, 4);
    g.NewLabelNode(first);
    Emit(g, new LD(new TaOpConstant(0x20, 0), Reg(R(1))));
    Emit(g, new RET());
    g.NewLabelNode(second);
    Emit(g, new LD(new TaOpConstant(0x21, 0), Reg(R(1))));
    Emit(g, new RET());
    Analyse(g, 0);
    const EctFlowGraph& fg = tracker_->Graph();
    EXPECT_EQ(Bits(fg.Successors(fg.BlockOf(g.FirstNode()))).size(), 3u);
    EXPECT_FALSE(tracker_->RemoveUnreachableBlocks());
    tracker_.reset();
    TaContextFinalSweep = false;
    TaContextOptimize(g, 9, nullptr);
    EXPECT_EQ(Lines(g).size(), 5u);
}

}  // namespace
}  // namespace sam8test
