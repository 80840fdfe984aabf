/*
 * Checks definition-use chains, phi nodes, dead-code removal and value evaluation on small
 * instruction graphs built by hand. Test instructions carry their own used and defined registers
 * and, if wanted, a function that computes values; the test rules read these back, and the handler
 * passes the rules to the tracker. A test adds nodes to a graph, calls Analyse, and then looks up
 * chains by instruction. Later edits go through the basic blocks, and the checks expect chains,
 * liveness and values to follow without a second Analyse. The handler's level decides how much is
 * analysed, so it has to be set before Analyse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDUChainAnalyzer.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctDeadCode.h"
#include "core/compiler_core/src/dataflow/EctEvaluator.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/EctRules.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"
#include "core/compiler_core/src/dataflow/test/DataflowTestSupport.h"

namespace dataflowtest {
namespace {

using Ints = std::vector<std::uint32_t>;

EctBitSet Set(std::initializer_list<std::uint32_t> bits) {
    EctBitSet set;
    for (const std::uint32_t b : bits) set.Set(b);
    return set;
}

// An instruction that uses and defines given resources, or whose effect the rules cannot tell;
// it may say what it computes.
class DfInstr : public TestInstr {
public:
    using Meaning = std::function<void(const EctContext& in, const EctContext& out)>;
    // Left empty, the instruction's results are unknown to the evaluator, although its uses and
    // definitions are still known. It must be set before the instruction is evaluated, that is
    // before Analyse or before the edit that inserts it.
    Meaning meaning;
    // By default an instruction is neither opaque nor kept, so dead-code removal may take it once
    // nobody needs what it defines.
    DfInstr(EctBitSet used, EctBitSet defined, bool opaque = false, bool keep = false)
        : TestInstr(kPlain, 1), used_(std::move(used)), defined_(std::move(defined)), opaque_(opaque), keep_(keep) {}
    const EctBitSet& Used() const { return used_; }
    const EctBitSet& Defined() const { return defined_; }
    bool Opaque() const { return opaque_; }
    bool Keep() const { return keep_; }

private:
    EctBitSet used_, defined_;
    // When set, GetUsesDefs gives up before looking at the two sets, so their contents do not
    // matter.
    bool opaque_;
    bool keep_;
};

// Four byte registers 0 to 3, the pair 4 of 1 (high) and 0 (low). A return uses register 0.
// Branches and returns stay; the other instructions stay when they say so.
class TestRules : public EctRules {
public:
    // Runs the instruction's own function on the two contexts. Returning false says the effect is
    // not modelled; the tests then see an unknown value in the defined registers. Labels and other
    // elements that are no instructions are left to the base rules.
    bool Evaluate(const EctContext& input, const EctContext& output, const Position& position) override {
        const EctBlockElement* e = position.Element();
        if (e->kind != EctBlockElementKind::Instruction) return EctRules::Evaluate(input, output, position);
        const auto* df = dynamic_cast<const DfInstr*>(e->node->AsCodeNode()->Instruction());
        if (df == nullptr || !df->meaning) return false;
        df->meaning(input, output);
        return true;
    }
    // The flag of a DfInstr is the whole answer for it; labels, branches, returns and a position
    // without an element go to the base rules.
    bool MustKeep(const Position& position) const override {
        const EctBlockElement* e = position.Element();
        if (e != nullptr && e->kind == EctBlockElementKind::Instruction)
            if (const auto* df = dynamic_cast<const DfInstr*>(e->node->AsCodeNode()->Instruction())) return df->Keep();
        return EctRules::MustKeep(position);
    }
    int Level() const override { return level_; }
    TestRules(EbkGraph& code, int level) : EctRules(code), level_(level) {
        SetDefaultWidth(8);
        for (std::uint32_t r = 0; r < 4; ++r) SetWidth(r, 8);
        // The arguments are the pair, its high part and its low part. Writing 0x1234 to 4
        // therefore puts 0x12 in register 1 and 0x34 in register 0.
        DefineVirtual(4, 1, 0);
    }
    // Adds to the sets passed in without clearing them. False means the effect cannot be told, and
    // the analysis then takes the instruction to use and define all four registers. A branch adds
    // nothing and still answers true.
    bool GetUsesDefs(const Position& position, EctBitSet& used, EctBitSet& defined) const override {
        const EctBlockElement* e = position.Element();
        if (e == nullptr || e->kind != EctBlockElementKind::Instruction)
            return EctRules::GetUsesDefs(position, used, defined);
        const EbkInstruction* instruction = e->node->AsCodeNode()->Instruction();
        if (const auto* df = dynamic_cast<const DfInstr*>(instruction)) {
            if (df->Opaque()) return false;
            used |= df->Used();
            defined |= df->Defined();
        } else if (instruction->IsReturn(false)) {
            used.Set(0);
        }
        return true;
    }

private:
    int level_;
};

// Fixture that analyses one graph at a time. Helpers that take a node look it up in the latest
// analysis, so they work after Analyse and for nodes of that graph.
class EctChainTest : public DataflowTest {
protected:
    // An instruction that dead-code removal must leave alone. Tests use it as a reader that makes
    // its inputs needed, or as a last definition that hides an earlier value from the exit, which
    // uses every register.
    EbkNode* Keep(EbkGraph& g, std::initializer_list<std::uint32_t> used,
                  std::initializer_list<std::uint32_t> defined) {
        return g.NewCodeNode(new DfInstr(Set(used), Set(defined), false, true));
    }
    EbkNode* Df(EbkGraph& g, std::initializer_list<std::uint32_t> used, std::initializer_list<std::uint32_t> defined) {
        return g.NewCodeNode(new DfInstr(Set(used), Set(defined)));
    }
    // Flow graph, loops and chains over the graph.
    void Analyse(EbkGraph& g) {
        // The old tracker goes first: the assignment alone would build the new one while the old
        // one still existed.
        tracker_.reset();
        tracker_ = std::make_unique<EctTracker>(g, handler_);
        fg_ = &tracker_->Graph();
        loops_ = &tracker_->Loops();
        // This is null when the level asks for no data flow, as at level 0.
        dataFlow_ = tracker_->DataFlow();
    }
    void TearDown() override {
        // The tracker was built over the fixture's graph, so it is dropped before the base class
        // tears down.
        tracker_.reset();
        DataflowTest::TearDown();
    }
    // Searches the node's block element by element. The node must still be in the flow graph,
    // because BlockOf gives null for a removed one and the result is used unchecked. Null comes
    // back if no element of the block holds the node.
    static EctDataFlowNode* NodeOf(EbkNode* node, const EctFlowGraph& fg) {
        for (EctBlockElement* e = fg.BlockOf(node)->First(); e != nullptr; e = e->next)
            if (e->node == node) return e->dataFlowNode;
        return nullptr;
    }
    EctDataFlowNode* NodeOf(EbkNode* node) const { return NodeOf(node, *fg_); }
    EctDataFlowNode* ExitNode() const { return dataFlow_->ExitPosition().Element()->dataFlowNode; }
    EctDataFlowNode* EntryNode() const { return dataFlow_->EntryPosition().Element()->dataFlowNode; }
    // The chains' defining nodes, in operand order.
    static std::vector<const EctDUChain*> Operands(const EctPhiNode* phi) {
        std::vector<const EctDUChain*> operands;
        for (std::size_t i = 0; i < phi->OperandCount(); ++i) operands.push_back(phi->Operand(i));
        return operands;
    }
    // Copies the uses in the chain's order, so comparing the result with a list checks the order
    // and the absence of extra uses as well.
    static std::vector<EctBasicBlock::Position> Uses(const EctDUChain* chain) {
        std::vector<EctBasicBlock::Position> uses;
        for (std::size_t i = 0; i < chain->UseCount(); ++i) uses.push_back(chain->Use(i));
        return uses;
    }

    // Gives the tracker the flow rules of the fixture and a new TestRules for the graph it
    // analyses. The level is copied into the rules at that moment, so a later change has no effect
    // on an existing tracker.
    class Handler : public EctHandler {
    public:
        explicit Handler(EctFlowAnalyzerRules& flow) : flow_(flow) {}
        EctFlowAnalyzerRules& GetFlowAnalyzerRules(EbkGraph&) override { return flow_; }
        std::unique_ptr<EctRules> CreateRules(EbkGraph& code, EctTracker&) override {
            return std::make_unique<TestRules>(code, level);
        }
        // Level 3 includes value evaluation; level 2 has chains without evaluated values, and
        // level 0 stops at the flow graph and the loops.
        int level = 3;

    private:
        EctFlowAnalyzerRules& flow_;
    };
    // Declared before the tracker, so it is destroyed after it; rules_ lives in the base class and
    // is ready when this initializer runs.
    Handler handler_{rules_};
    std::unique_ptr<EctTracker> tracker_;
    EctFlowGraph* fg_ = nullptr;
    EctLoopAnalysis* loops_ = nullptr;
    EctDataFlow* dataFlow_ = nullptr;
};

TEST_F(EctChainTest, RulesDescribeTheResources) {
    EbkGraph& g = NewGraph("f");
    struct Wide : EctRules {
        explicit Wide(EbkGraph& code) : EctRules(code) {
            SetDefaultWidth(8);
            SetWidth(38, 1);
            DefineVirtual(16, 1, 0);
            DefineVirtual(17, 3, 2);
            // Pairs may be built from pairs: 16 and 17 are 8 + 8 = 16 bits wide, so 27 is 16 + 16
            // = 32. Its parts are defined first.
            DefineVirtual(27, 17, 16);
        }
    } wide(g);
    // The highest number given is 38, so resources 0 to 38 make 39. Number 40 lies beyond them and
    // still answers with the default width.
    EXPECT_EQ(wide.ResourceCount(), 39);
    EXPECT_EQ(wide.Width(38), 1);
    EXPECT_EQ(wide.Width(40), 8);
    EXPECT_EQ(wide.Width(16), 16);
    EXPECT_EQ(wide.Width(27), 32);
    EctBitSet quad = Set({27, 5});
    // Expansion goes down to real resources: 27 becomes 17 and 16, and these become 3, 2, 1 and 0.
    // The pairs leave the set, while 5 is real and stays.
    wide.ExpandVirtual(quad);
    EXPECT_EQ(Numbers(quad), (Ints{0, 1, 2, 3, 5}));
    EXPECT_FALSE(wide.IsVirtual(3));
    EXPECT_TRUE(wide.IsVirtual(17));

    struct Plain : EctRules {
        explicit Plain(EbkGraph& code) : EctRules(code) {}
        // Claims that 2 is virtual without any DefineVirtual naming its parts, so expansion has
        // nothing to put in its place and must report an internal error.
        bool IsVirtual(std::uint32_t r) const override { return r == 2; }
    } plain(g);
    EctBitSet unresolved = Set({2});
    EXPECT_NE(InternalError([&] { plain.ExpandVirtual(unresolved); }).find("unresolved virtual resource: 2"),
              std::string::npos);
}

// One block defining register 0 twice: each definition's chain has the uses up to the next one.
TEST_F(EctChainTest, StraightLineChainsAndTheirReach) {
    EbkGraph& g = NewGraph("f");
    EbkNode* d1 = Df(g, {}, {0});
    EbkNode* u1 = Df(g, {0}, {});
    EbkNode* d2 = Df(g, {}, {0});
    // Names register 0 directly and again through the pair 4; the used set still comes out as just
    // 0 and 1, and the chain of register 0 gets one use here.
    EbkNode* u2 = Df(g, {0, 4}, {});
    EbkNode* opaque = g.NewCodeNode(new DfInstr(EctBitSet(), EctBitSet(), true));
    EbkNode* ret = Return(g);
    Analyse(g);

    EctDUChain* first = NodeOf(d1)->GetDefChain(0);
    EctDUChain* second = NodeOf(d2)->GetDefChain(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Uses(first), std::vector<EctBasicBlock::Position>{NodeOf(u1)->GetPosition()});
    ASSERT_EQ(second->UseCount(), 2u);
    EXPECT_EQ(second->Use(0), NodeOf(u2)->GetPosition());
    EXPECT_EQ(second->Use(1), NodeOf(opaque)->GetPosition());
    // Asked of the whole block, the definition chain is that of the last definition in it, here
    // the opaque instruction's.
    EXPECT_EQ(fg_->Entry()->DataFlow()->GetDefChain(0), NodeOf(opaque)->GetDefChain(0));
    EXPECT_EQ(NodeOf(ret)->GetUseChain(0), NodeOf(opaque)->GetDefChain(0));
    // The pair is used as its two bytes; the opaque instruction uses and defines everything.
    EXPECT_EQ(Numbers(NodeOf(u2)->UsedSet()), (Ints{0, 1}));
    EXPECT_EQ(Numbers(NodeOf(opaque)->DefinedSet()), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(NodeOf(u2)->GetUseChain(1), EntryNode()->GetDefChain(1));
    EXPECT_EQ(Numbers(EntryNode()->DefinedSet()), (Ints{0, 1, 2, 3}));
    // The first instruction redefines register 0 before anything reads it, so the value on entry
    // has no use.
    EXPECT_EQ(EntryNode()->GetDefChain(0)->UseCount(), 0u);

    EctDUChainAnalyzer& analyzer = dataFlow_->Analyzer();
    EXPECT_TRUE(analyzer.ReachesOnly(first, 0, NodeOf(u1)->GetPosition()));
    EXPECT_TRUE(analyzer.ReachesOnly(second, 0, NodeOf(u2)->GetPosition()));
    EXPECT_FALSE(analyzer.ReachesOnly(second, 0, NodeOf(opaque)->GetPosition()));
    // At a definition that does not use the resource, the chain reaching it.
    EXPECT_EQ(analyzer.FindChain(NodeOf(d2)->GetPosition(), 0), first);
    EXPECT_EQ(analyzer.FindChain(NodeOf(u2)->GetPosition(), 0), second);
    // The result is indexed by resource number and not by place in the request, hence chains[2]
    // for the second resource asked for.
    const std::vector<EctDUChain*> chains = analyzer.FindChains(NodeOf(d2)->GetPosition(), Set({0, 2}));
    EXPECT_EQ(chains[0], first);
    EXPECT_EQ(chains[2], EntryNode()->GetDefChain(2));
    // The joined exit, reached from the entry block only, starts with the entry block's chains.
    EXPECT_EQ(analyzer.FindChain(dataFlow_->ExitPosition(), 2), NodeOf(opaque)->GetDefChain(2));
}

// if (c) { r1 = } else { r0 = } join: uses of both; return.
// Blocks: 0 entry (defines r0, branches to A), 1 defines r1, 2 A defines r0, 3 C the join and exit.
class DiamondTest : public EctChainTest {
protected:
    // The base set-up must run before a graph is made. The conditional branch falls through to
    // block 1 and jumps to block 2, which itself falls through into C.
    void SetUp() override {
        EctChainTest::SetUp();
        EbkGraph& g = NewGraph("f");
        d0 = Df(g, {}, {0});
        Cond(g, "A");
        d1 = Df(g, {}, {1});
        Jump(g, "C");
        Define(g, "A");
        d2 = Df(g, {}, {0});
        Define(g, "C");
        use = Df(g, {0, 1}, {});
        Return(g);
        code = &g;
        Analyse(g);
        // The tests address blocks by fixed number, so a different split has to stop them here.
        ASSERT_EQ(fg_->BlockCount(), 4u);
    }
    // The join's phi node for a resource. Null covers three cases: the join has no phi label at
    // its head, the label defines nothing for r, or the chain is not a phi node.
    EctPhiNode* Phi(std::uint32_t r) const {
        EctBlockElement* head = fg_->Block(3)->First();
        if (head->kind != EctBlockElementKind::PhiLabel) return nullptr;
        EctDUChain* chain = head->dataFlowNode->GetDefChain(r);
        return chain != nullptr ? chain->AsPhi() : nullptr;
    }
    EbkGraph* code = nullptr;
    EbkNode *d0 = nullptr, *d1 = nullptr, *d2 = nullptr, *use = nullptr;
};

TEST_F(DiamondTest, PhiNodesWhereDefinitionsMeet) {
    EctPhiNode* r0 = Phi(0);
    EctPhiNode* r1 = Phi(1);
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(Phi(2), nullptr);  // defined by the entry alone
    // Block 1 leaves register 0 alone, so the entry block's definition comes in through it and
    // meets the one from block 2.
    EXPECT_EQ(Operands(r0), (std::vector<const EctDUChain*>{NodeOf(d0)->GetDefChain(0), NodeOf(d2)->GetDefChain(0)}));
    // Register 1 is set in block 1 alone; the other way in brings the value it had on entry to the
    // function.
    EXPECT_EQ(Operands(r1), (std::vector<const EctDUChain*>{NodeOf(d1)->GetDefChain(1), EntryNode()->GetDefChain(1)}));
    EXPECT_EQ(NodeOf(use)->GetUseChain(0), r0);
    EXPECT_EQ(NodeOf(use)->GetUseChain(1), r1);
    // A block that does not define a resource passes on the chain that came in, so its out chain
    // belongs to an earlier block.
    EXPECT_EQ(fg_->Block(1)->DataFlow()->GetOutChain(0), NodeOf(d0)->GetDefChain(0));
    EXPECT_EQ(fg_->Block(2)->DataFlow()->GetOutChain(1), EntryNode()->GetDefChain(1));
    // The phi node's operands use it at its label; the label uses nothing itself.
    EXPECT_TRUE(NodeOf(d2)->GetDefChain(0)->HasUse(r0->Definition()));
    EXPECT_TRUE(fg_->Block(3)->First()->dataFlowNode->UsedSet().IsEmpty());
    EXPECT_EQ(dataFlow_->Analyzer().FindChain(NodeOf(use)->GetPosition(), 0), r0);
}

TEST_F(DiamondTest, ADefinitionInOneArmGetsAPhiNodeAndLosesItAgain) {
    EctDUChain* entry2 = EntryNode()->GetDefChain(2);
    // Nothing in the graph touches register 2; its one use is the exit's, which counts every
    // register as needed.
    ASSERT_EQ(Uses(entry2), std::vector<EctBasicBlock::Position>{dataFlow_->ExitPosition()});
    EctBasicBlock* arm = fg_->Block(2);
    // Block 2 ends without a jump, so its end is a proper place for a new instruction. Inserting
    // it is enough to create its chain and the phi node at the join.
    const EctBasicBlock::Position added = arm->InsertBefore(arm->End(), new DfInstr(Set({}), Set({2})));
    EctDUChain* fresh = added.Element()->dataFlowNode->GetDefChain(2);
    ASSERT_NE(fresh, nullptr);
    EctPhiNode* phi = Phi(2);
    ASSERT_NE(phi, nullptr);
    EXPECT_EQ(Operands(phi), (std::vector<const EctDUChain*>{entry2, fresh}));
    // The exit's use moves from the entry's chain to the new phi node, since two values now reach
    // it.
    EXPECT_EQ(ExitNode()->GetUseChain(2), phi);
    EXPECT_EQ(arm->DataFlow()->GetOutChain(2), fresh);

    // Without the definition both ways into the join carry the entry's chain again, so there is
    // nothing to merge. The phi node must go, and the exit's use must return to that chain.
    arm->Erase(added);
    EXPECT_EQ(Phi(2), nullptr);
    EXPECT_EQ(ExitNode()->GetUseChain(2), entry2);
    EXPECT_EQ(arm->DataFlow()->GetOutChain(2), entry2);
    // Comparing the full list shows that the vanished phi node left no use of its own behind.
    EXPECT_EQ(Uses(entry2), std::vector<EctBasicBlock::Position>{dataFlow_->ExitPosition()});
    EXPECT_NE(Phi(0), nullptr);  // the join keeps its other phi nodes
    EXPECT_EQ(fg_->Block(3)->First()->kind, EctBlockElementKind::PhiLabel);
}

TEST_F(DiamondTest, ADefinitionInTheOtherArmChangesTheOperands) {
    EctDUChain* before = NodeOf(d0)->GetDefChain(0);
    EctBasicBlock* arm = fg_->Block(1);
    // This arm ends in a jump, so the new definition goes in front and takes effect before control
    // leaves.
    const EctBasicBlock::Position added = arm->InsertBefore(arm->Begin(), new DfInstr(Set({}), Set({0})));
    EctDUChain* fresh = added.Element()->dataFlowNode->GetDefChain(0);
    // Operands do not follow the order of the incoming blocks. The entry block's chain stood first
    // and is gone, while its replacement comes after the chain from block 2 although it arrives
    // through block 1.
    EXPECT_EQ(Operands(Phi(0)), (std::vector<const EctDUChain*>{NodeOf(d2)->GetDefChain(0), fresh}));
    // The phi node was the one use of this chain: block 1 now overwrites the register, and block 2
    // did so already.
    EXPECT_EQ(before->UseCount(), 0u);
    EXPECT_EQ(arm->DataFlow()->GetOutChain(0), fresh);
}

TEST_F(DiamondTest, ReplacingAnInstructionMovesItsUsesAndDefinitions) {
    EctPhiNode* r1 = Phi(1);
    EctDUChain* entry3 = EntryNode()->GetDefChain(3);
    const EctBasicBlock::Position old = NodeOf(use)->GetPosition();
    EctBasicBlock* join = fg_->Block(3);
    // The replacement drops the use of register 1, keeps that of 0 and adds a definition of 3. The
    // exit's use of 3 must therefore move from the entry's chain, which is left with none.
    const EctBasicBlock::Position added = join->Replace(old, new DfInstr(Set({0}), Set({3})));
    EctDataFlowNode* node = added.Element()->dataFlowNode;
    EXPECT_EQ(node->GetUseChain(0), Phi(0));
    EXPECT_EQ(r1->UseCount(), 1u);  // the exit's use only
    EXPECT_EQ(ExitNode()->GetUseChain(3), node->GetDefChain(3));
    EXPECT_EQ(entry3->UseCount(), 0u);

    // The same definitions again: every use stays, on the new chains.
    EctDUChain* defined = node->GetDefChain(3);
    const EctBasicBlock::Position again = join->Replace(added, new DfInstr(Set({0}), Set({3})));
    EXPECT_EQ(ExitNode()->GetUseChain(3), again.Element()->dataFlowNode->GetDefChain(3));
    // The uses moved to a chain that is a new object. The old pointer serves for this comparison
    // of addresses and is not dereferenced.
    EXPECT_NE(again.Element()->dataFlowNode->GetDefChain(3), defined);
}

// L: use r0; r0 = ; if (c) goto L; return.
TEST_F(EctChainTest, ALoopHeaderMergesTheEntryAndTheBody) {
    EbkGraph& g = NewGraph("f");
    Define(g, "L");
    EbkNode* use = Df(g, {0}, {});
    EbkNode* def = Df(g, {}, {0});
    Cond(g, "L");
    Return(g);
    Analyse(g);
    EctDUChain* reaching = NodeOf(use)->GetUseChain(0);
    ASSERT_NE(reaching, nullptr);
    ASSERT_NE(reaching->AsPhi(), nullptr);
    // The use comes before the definition in the loop body, so it sees the entry's value on the
    // first pass and the body's on later ones. Both have to be operands.
    EXPECT_EQ(Operands(reaching->AsPhi()),
              (std::vector<const EctDUChain*>{EntryNode()->GetDefChain(0), NodeOf(def)->GetDefChain(0)}));
    // The phi node is defined at the first element of the header, block 1, ahead of the use it
    // feeds.
    EXPECT_EQ(reaching->Definition().Element(), fg_->Block(1)->First());
}

// return; L: use r0; goto L — nothing reaches L, whose entry is the block's second element.
TEST_F(EctChainTest, AnUnreachedBlockStartsItsOwnChains) {
    EbkGraph& g = NewGraph("f");
    Df(g, {}, {0});
    Return(g);
    Define(g, "L");
    EbkNode* use = Df(g, {0}, {});
    Jump(g, "L");
    Analyse(g);
    EctBasicBlock* unreached = fg_->BlockOf(use);
    ASSERT_TRUE(loops_->IsUnreachable(unreached));
    const EctBlockElement* head = unreached->First();
    ASSERT_EQ(head->kind, EctBlockElementKind::Label);
    ASSERT_EQ(head->next->kind, EctBlockElementKind::UnreachableEntry);
    EXPECT_EQ(Numbers(head->next->dataFlowNode->DefinedSet()), (Ints{0, 1, 2, 3}));
    // The artificial entry stands after the label and defines all four registers, so it hides
    // whatever the jump back to L brings. The use gets this chain directly, without a phi node.
    EXPECT_EQ(NodeOf(use)->GetUseChain(0), head->next->dataFlowNode->GetDefChain(0));
}

// Writes down notifications in the order they arrive, so that a test can compare the whole
// sequence at once.
class Listener : public EctDUChain::Callback {
public:
    void UseAdded(std::uint32_t r, EctDUChain*, const EctBasicBlock::Position&) override {
        log.push_back("added " + std::to_string(r));
    }
    void UseRemoved(std::uint32_t r, EctDUChain*, const EctBasicBlock::Position&) override {
        log.push_back("removed " + std::to_string(r));
    }
    void ValueChanged(EctDUChain*) override { log.push_back("value"); }
    std::vector<std::string> log;
};

TEST_F(EctChainTest, ChainsTellTheirListeners) {
    EbkGraph& g = NewGraph("f");
    EbkNode* def = Df(g, {}, {0});
    // Starts without uses, so the use seen below comes from AddUse alone.
    EbkNode* use = Df(g, {}, {});
    Return(g);
    handler_.level = 2;  // no value numbers: the chain has no value yet
    Analyse(g);
    EctDUChain* chain = NodeOf(def)->GetDefChain(0);
    const EctBasicBlock::Position at = NodeOf(use)->GetPosition();
    Listener listener;
    chain->AddUse(at, 0);
    // Adding the same use twice, and removing it twice, must have no further effect: the expected
    // log has one "added" and one "removed".
    chain->AddUse(at, 0);
    EXPECT_EQ(NodeOf(use)->GetUseChain(0), chain);
    // A use is recorded on both sides, in the chain and in the instruction's used set, and
    // RemoveUse has to clear the latter too.
    EXPECT_TRUE(NodeOf(use)->UsedSet().Test(0));
    chain->RemoveUse(at, 0);
    chain->RemoveUse(at, 0);
    EXPECT_FALSE(NodeOf(use)->UsedSet().Test(0));
    const EctValueNumberPtr value = chain->GetValue();
    EXPECT_TRUE(chain->GetValue().IsSame(value));
    chain->SetValue(value);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"added 0", "removed 0", "value"}));
}

// r2 = ; r3 = f(r2); keep(r3); keep: r2, r3 = ; return.
TEST_F(EctChainTest, DeadCodeFollowsTheUsesOfItsDefinitions) {
    EbkGraph& g = NewGraph("f");
    EbkNode* d = Df(g, {}, {2});
    EbkNode* u = Df(g, {2}, {3});
    EbkNode* k = Keep(g, {3}, {});
    // Redefining 2 and 3 before the return keeps the exit from reading the earlier values;
    // otherwise the exit's use would keep both instructions alive.
    Keep(g, {}, {2, 3});
    Return(g);
    Analyse(g);
    EctDeadCode* dead = dataFlow_->DeadCode();
    ASSERT_NE(dead, nullptr);
    EXPECT_FALSE(dead->IsDead(NodeOf(d)->GetPosition()));
    EXPECT_FALSE(dead->IsDead(NodeOf(u)->GetPosition()));
    EXPECT_FALSE(dataFlow_->RemoveDeadCode());
    // Counted before the edit: Replace exchanges one node for one, so the later difference of two
    // is exactly the two dead instructions.
    const std::int32_t nodes = g.NodeCount();

    // The user stops using the value: its definer and the definer's definer die.
    fg_->Entry()->Replace(NodeOf(k)->GetPosition(), new DfInstr(EctBitSet(), EctBitSet(), false, true));
    EXPECT_TRUE(dead->IsDead(NodeOf(d)->GetPosition()));
    EXPECT_TRUE(dead->IsDead(NodeOf(u)->GetPosition()));
    // One call removes the whole chain of dead instructions, and the next finds nothing more to
    // do.
    EXPECT_TRUE(dataFlow_->RemoveDeadCode());
    EXPECT_EQ(g.NodeCount(), nodes - 2);
    EXPECT_EQ(fg_->BlockOf(d), nullptr);
    EXPECT_EQ(fg_->BlockOf(u), nullptr);
    EXPECT_FALSE(dataFlow_->RemoveDeadCode());
    // The labels stay, even the joined exit's that no code needs.
    EXPECT_EQ(fg_->Exit()->First()->kind, EctBlockElementKind::Label);
}

TEST_F(EctChainTest, DeadAfterAPositionOnAndOffACycle) {
    {
        EbkGraph& g = NewGraph("straight");
        EbkNode* d = Df(g, {}, {2});
        EbkNode* u = Keep(g, {2}, {});
        // Overwrites the register before the exit can read it, so nothing needs the value once the
        // previous instruction has used it.
        Keep(g, {}, {2});
        Return(g);
        Analyse(g);
        EXPECT_TRUE(dataFlow_->IsDeadAfter(NodeOf(u)->GetPosition(), 2));
        EXPECT_FALSE(dataFlow_->IsDeadAfter(NodeOf(d)->GetPosition(), 2));
    }
    {
        // L: keep(r2); r2 = ; if (c) goto L; r2 = ; return — the value is needed round the loop.
        EbkGraph& g = NewGraph("loop");
        Define(g, "L");
        Keep(g, {2}, {});
        EbkNode* d = Df(g, {}, {2});
        Cond(g, "L");
        // Hides the loop's value from the exit, so the one reader left for it is at the top of the
        // next pass. Liveness has to be followed along the backward branch to find it.
        Keep(g, {}, {2});
        Return(g);
        Analyse(g);
        EXPECT_FALSE(dataFlow_->IsDeadAfter(NodeOf(d)->GetPosition(), 2));
        EXPECT_FALSE(dataFlow_->DeadCode()->IsDead(NodeOf(d)->GetPosition()));
    }
}

// L: r3 = r3 + 1; if (c) goto L; then r3 is redefined (or not) before the exit uses it.
TEST_F(EctChainTest, ALoopCarriedValueDiesUnlessItIsUsedAfterTheLoop) {
    for (const bool usedAfter : {false, true}) {
        // The label gets a different name on each pass because the fixture keeps labels by name; a
        // repeated name would define the same label in two graphs.
        const std::string loop = usedAfter ? "used" : "unused";
        EbkGraph& g = NewGraph(loop);
        Define(g, loop);
        EbkNode* step = Df(g, {3}, {3});
        Cond(g, loop);
        // Now the step's result is read by nothing but the step itself, through the phi node in
        // the header. Such a circle of uses must not count as a need for the value.
        if (!usedAfter) Keep(g, {}, {3});
        Return(g);
        Analyse(g);
        EXPECT_EQ(dataFlow_->DeadCode()->IsDead(NodeOf(step)->GetPosition()), !usedAfter) << usedAfter;
        EXPECT_EQ(dataFlow_->RemoveDeadCode(), !usedAfter) << usedAfter;
        EXPECT_EQ(fg_->BlockOf(step) == nullptr, !usedAfter) << usedAfter;
    }
}

// At level 0 only the flow graph and the loops exist; unreached blocks are still removed.
TEST_F(EctChainTest, TheTrackerBuildsWhatTheLevelAsksFor) {
    for (const int level : {0, 3}) {
        EbkGraph& g = NewGraph("f" + std::to_string(level));
        Df(g, {}, {0});
        Return(g);
        // This and the return after it follow a return and have no label, so no path leads to
        // them. They are the two nodes that the count below expects to lose.
        EbkNode* unreached = Df(g, {0}, {1});
        Return(g);
        handler_.level = level;
        Analyse(g);
        EXPECT_EQ(dataFlow_ == nullptr, level == 0);
        EXPECT_FALSE(tracker_->RemoveDeadCode()) << level;
        const std::int32_t nodes = g.NodeCount();
        EXPECT_TRUE(tracker_->RemoveUnreachableBlocks()) << level;
        EXPECT_EQ(g.NodeCount(), nodes - 2) << level;
        EXPECT_EQ(fg_->BlockOf(unreached), nullptr);
        EXPECT_FALSE(tracker_->RemoveUnreachableBlocks()) << level;
    }
    // Every node here is reached, so there is nothing to remove. The handler still has level 3
    // from the last pass of the loop.
    EbkGraph& g = NewGraph("reached");
    Df(g, {}, {0});
    Return(g);
    Analyse(g);
    EXPECT_FALSE(tracker_->RemoveUnreachableBlocks());
}

// Adds instructions with a computed meaning to the chain fixture. These tests rely on the default
// level, at which the evaluator exists.
class EctEvaluatorTest : public EctChainTest {
protected:
    // The two lists must cover what the function reads and writes: an input context refuses a
    // register that the instruction does not declare as used.
    EbkNode* Op(EbkGraph& g, std::initializer_list<std::uint32_t> used, std::initializer_list<std::uint32_t> defined,
                DfInstr::Meaning meaning) {
        auto* instr = new DfInstr(Set(used), Set(defined));
        instr->meaning = std::move(meaning);
        return g.NewCodeNode(instr);
    }
    // rd = k; rd = rs + k.
    EbkNode* Load(EbkGraph& g, std::uint32_t rd, int k) {
        // The register and the constant are captured by value, since the function runs during
        // evaluation, after this helper has returned.
        return Op(g, {}, {rd}, [=](const EctContext&, const EctContext& out) { out.Set(rd, EctValueNumberPtr(k)); });
    }
    EbkNode* AddConst(EbkGraph& g, std::uint32_t rd, std::uint32_t rs, int k) {
        return Op(g, {rs}, {rd}, [=](const EctContext& in, const EctContext& out) {
            out.Set(rd, in.Get(rs).Add(EctValueNumberPtr(k)));
        });
    }
    // The value recorded for what the node defines; the node must define r, because the chain is
    // used unchecked.
    EctValueNumberPtr ValueOf(EbkNode* node, std::uint32_t r) const {
        return NodeOf(node)->GetDefChain(r)->PeekValue();
    }
    static bool IsConst(const EctValueNumberPtr& v, std::uint64_t k) { return v.IsConstant() && v->GetConstant() == k; }
};

TEST_F(EctEvaluatorTest, ValuesFlowThroughInstructionsAndEdits) {
    EbkGraph& g = NewGraph("f");
    EbkNode* load = Load(g, 0, 5);
    EbkNode* add = AddConst(g, 1, 0, 1);
    EbkNode* copy = Op(g, {1}, {2}, [](const EctContext& in, const EctContext& out) { out.Set(2, in.Get(1)); });
    EbkNode* again = Load(g, 2, 6);
    // Despite their names, these two are not opaque to the rules: they define register 3 and
    // nothing else. Only the value is missing, as they have no meaning set.
    EbkNode* opaque1 = g.NewCodeNode(new DfInstr(Set({}), Set({3})));
    EbkNode* opaque2 = g.NewCodeNode(new DfInstr(Set({}), Set({3})));
    Return(g);
    Analyse(g);
    ASSERT_NE(dataFlow_->Evaluator(), nullptr);
    EXPECT_TRUE(IsConst(ValueOf(add, 1), 6));
    EXPECT_TRUE(IsConst(ValueOf(copy, 2), 6));
    // What the rules do not model is unknown, and two such values differ.
    EXPECT_TRUE(ValueOf(opaque1, 3)->IsUnknown());
    EXPECT_FALSE(ValueOf(opaque1, 3).IsSame(ValueOf(opaque2, 3)));

    // Loading the value the register already holds changes nothing and is not needed.
    const EctContextPair pair = tracker_->MakeContextPair(NodeOf(again)->GetPosition());
    // Register 2 already holds 5 + 1 = 6 from the copy, so loading 6 leaves it as it was.
    EXPECT_TRUE(pair.KeepsValue(2));
    EXPECT_TRUE(pair.IsRedundant());
    // The copy is overwritten before any use; the sum is used.
    EXPECT_TRUE(tracker_->MakeContextPair(NodeOf(copy)->GetPosition()).IsRedundant());
    const EctContextPair first = tracker_->MakeContextPair(NodeOf(add)->GetPosition());
    EXPECT_FALSE(first.KeepsValue(1));
    EXPECT_FALSE(first.IsRedundant());
    EXPECT_TRUE(first.KeepsValue(0));  // not defined there
    // Which registers hold 6 before the reload: r1 and r2; r0 holds 5.
    EctBitSet holders = Set({0, 1, 2});
    // Narrows the set in place to the registers whose value matches, so 0 drops out.
    EXPECT_TRUE(pair.FilterByValue(holders, EctValueNumberPtr(6)));
    EXPECT_EQ(Numbers(holders), (Ints{1, 2}));
    EctBasicBlock::Position definition;
    EXPECT_TRUE(pair.GetReachingDefinition(1, definition));
    EXPECT_EQ(definition, NodeOf(add)->GetPosition());

    // An edit re-evaluates what depends on it at once.
    fg_->Entry()->Replace(NodeOf(load)->GetPosition(), new DfInstr(Set({}), Set({0})));
    // Register 0 is now unknown, so the sum can no longer be folded to 6 and becomes an addition
    // node.
    EXPECT_TRUE(ValueOf(add, 1)->IsExpression());
    // The element after the block's first one is the instruction that has just taken the place of
    // the load.
    EctBlockElement* head = fg_->Entry()->First()->next;
    auto* nine = new DfInstr(Set({}), Set({0}));
    // The meaning is set before Replace, because the edit evaluates the new instruction at once: 9
    // + 1 gives 10 in register 1, and the copy follows.
    nine->meaning = [](const EctContext&, const EctContext& out) { out.Set(0, EctValueNumberPtr(9)); };
    fg_->Entry()->Replace(EctBasicBlock::Position(head, fg_->Entry()), nine);
    EXPECT_TRUE(IsConst(ValueOf(add, 1), 10));
    EXPECT_TRUE(IsConst(ValueOf(copy, 2), 10));
}

// r1 = 7; L: r0 = r0 + 1; r2 = r1; r1 = 7; if (c) goto L — the counter merges into a value of
// its own, the register that holds 7 on both ways in keeps 7.
TEST_F(EctEvaluatorTest, LoopValuesSettle) {
    EbkGraph& g = NewGraph("f");
    Load(g, 1, 7);
    Define(g, "L");
    EbkNode* step = AddConst(g, 0, 0, 1);
    EbkNode* keep = Op(g, {1}, {2}, [](const EctContext& in, const EctContext& out) { out.Set(2, in.Get(1)); });
    Load(g, 1, 7);
    Cond(g, "L");
    Return(g);
    Analyse(g);
    EctDUChain* counter = NodeOf(step)->GetUseChain(0);
    ASSERT_NE(counter->AsPhi(), nullptr);
    // The value on entry and the value plus 1 differ, so the phi node stands for a value of its
    // own. The step is then that value plus 1, which no longer changes from pass to pass.
    EXPECT_TRUE(counter->PeekValue()->IsChain());
    EXPECT_TRUE(ValueOf(step, 0).IsOperator(EctValueConstants::kAdd));
    EXPECT_TRUE(ValueOf(step, 0)->GetLeft().IsSame(counter->PeekValue()));
    ASSERT_NE(NodeOf(keep)->GetUseChain(1)->AsPhi(), nullptr);
    // There is a phi node, as two definitions meet here, yet both bring 7, so the merged value is
    // the constant.
    EXPECT_TRUE(IsConst(NodeOf(keep)->GetUseChain(1)->PeekValue(), 7));
    EXPECT_TRUE(IsConst(ValueOf(keep, 2), 7));
}

TEST_F(EctEvaluatorTest, ContextsComposeRegisterPairsAndRefuseWhatTheyMayNotDo) {
    EbkGraph& g = NewGraph("f");
    EbkNode* pair =
        Op(g, {}, {4}, [](const EctContext&, const EctContext& out) { out.Set(4, EctValueNumberPtr(0x1234)); });
    EbkNode* use = Op(g, {4}, {3}, [](const EctContext& in, const EctContext& out) { out.Set(3, in.Get(4)); });
    Return(g);
    Analyse(g);
    EXPECT_TRUE(IsConst(ValueOf(pair, 0), 0x34));
    EXPECT_TRUE(IsConst(ValueOf(pair, 1), 0x12));
    // Register 3 is a byte: the pair's value is cut to it.
    EXPECT_TRUE(IsConst(ValueOf(use, 3), 0x34));
    const EctContextPair views = tracker_->MakeContextPair(NodeOf(use)->GetPosition());
    // Reading the pair puts its bytes together again: 0x12 as the high byte and 0x34 as the low
    // one give 0x1234.
    EXPECT_TRUE(IsConst(views.Input().Get(4), 0x1234));
    // The output side of a context pair is there for looking at values after the instruction, so a
    // write through it must be refused.
    EXPECT_NE(
        InternalError([&] { views.Output().Set(3, EctValueNumberPtr(1)); }).find("Cannot write to an input context!"),
        std::string::npos);
    const EctContext inputs(*dataFlow_, *NodeOf(use), EctContext::Kind::Inputs);
    // The instruction uses the pair 4, that is registers 0 and 1. Register 2 is not among its
    // inputs, so reading it is an internal error and not an unknown value.
    EXPECT_NE(InternalError([&] { inputs.Get(2); }).find("Illegal read from the input context!"), std::string::npos);
}

}  // namespace
}  // namespace dataflowtest
