/*
 * Checks the answers CgInterface gives when a target overrides just the required operations.
 * PlainInterface is that minimal target, and Linked prepares hand-built trees so that nodes know
 * their parents. The tests cover tree costs, the rule for using a register in place of an operand,
 * lookups in the grammar and register tuple tables, the fixed default answers, reported failures
 * and the shared ownership of the register set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// The generic interface with the three operations every target must give, answering nothing.
class PlainInterface : public CgInterface {
public:
    PlainInterface(const TaGrammar* grammar = nullptr, const CgRegisterTuples* tuples = nullptr,
                   GeRcPtr<BeRegisterSet> registers = nullptr)
        : CgInterface(grammar, std::move(registers), tuples) {}
    std::int32_t Terminal(const CgCvm&) override { return -1; }
    std::intptr_t SpillRegister(int, int, int, int) override { return 0; }
    void UnSpillRegister(int, std::intptr_t, int, int, int, std::intptr_t*) override {}
    void TakeOverRecorder(VariableLocationRecorder*) override {}
};

// Makes the lifetime of a register set visible: the counter goes up on construction and down on
// destruction. It is held by reference and so must outlive the object.
class CountedRegisters : public BeRegisterSet {
public:
    explicit CountedRegisters(int& alive) : alive_(alive) { ++alive_; }
    ~CountedRegisters() override { --alive_; }

private:
    int& alive_;
};

// Takes over the raw tree and sets the parent links, with none for the root. AllowsRegisterUse
// depends on these links, so a tree has to pass through here before it is asked about.
std::unique_ptr<CgCvm> Linked(CgCvm* root) {
    root->LinkParents(nullptr);
    return std::unique_ptr<CgCvm>(root);
}

TEST(CgInterface, TreeCostCountsNodesButNotLoadsStoresAndRegisterReferences) {
    PlainInterface cg;
    struct Case {
        const char* what;
        CgCvm* tree;
        CgTreeCost cost;
    };
    CgRegisterLocation inRegister(nullptr, nullptr, 0, 3, false);
    CgFrameLocation inFrame(nullptr, nullptr, 0);
    // The store example has four nodes but costs 3, because the store itself is free and the sum
    // with its two leaves counts one each. The same variable node costs nothing in a register and
    // one in the frame.
    const Case cases[] = {
        {"a load alone", new CgCvm(47, 1), {0, 0}},
        {"an addition of two leaves", new CgCvm(3, 1, new CgCvm(3, 1), new CgCvm(3, 1)), {3, 3}},
        {"a store of a sum", new CgCvm(48, 1, new CgCvm(13, 1, new CgCvm(38, 1)), new CgCvm(38, 1)), {3, 3}},
        {"a register variable", new CgVariableCvm(42, 1, &inRegister, false), {0, 0}},
        {"a frame variable", new CgVariableCvm(42, 1, &inFrame, false), {1, 1}},
    };
    for (const Case& c : cases) {
        auto tree = Linked(c.tree);
        EXPECT_EQ(cg.TreeCost(*tree), c.cost) << c.what;
    }
    // Each half wraps at 16 bits by itself.
    CgTreeCost sum{0xffff, 1};
    // 0xffff + 1 gives 0 in the first half, and the carry is dropped: the second half becomes 1 +
    // 1 = 2, not 3.
    sum += CgTreeCost{1, 1};
    EXPECT_EQ(sum, (CgTreeCost{0, 2}));
}

TEST(CgInterface, RegisterUseDependsOnTheParentAndTheOperand) {
    PlainInterface cg;
    struct Case {
        std::int32_t parentKind;
        bool first;
        bool allowed;
    };
    // For kinds 18 and 48 the answer changes with the operand position: the first may use a
    // register, the second may not. Kinds 13 and 33 refuse even the first operand.
    const Case cases[] = {
        {18, true, true}, {18, false, false}, {48, true, true}, {48, false, false}, {55, true, true},
        {47, true, true}, {49, true, true},   {52, true, true}, {13, true, false}, {33, true, false},
    };
    for (const Case& c : cases) {
        auto* a = new CgCvm(42, 1);
        auto* b = new CgCvm(42, 1);
        auto parent = Linked(new CgCvm(c.parentKind, 1, a, b));
        EXPECT_EQ(cg.AllowsRegisterUse(c.first ? *a : *b), c.allowed) << c.parentKind << (c.first ? " first" : " second");
    }
    // A node without a parent is refused, since there is no operand position to judge.
    CgCvm orphan(42, 1);
    EXPECT_FALSE(cg.AllowsRegisterUse(orphan));
}

TEST(CgInterface, GenericAnswersAndTheGrammarsTables) {
    std::int16_t classBytes[] = {1, 2, -4};
    // The table holds unsigned bytes, but 0xff comes back from OperandOrder as -1.
    std::uint8_t order[] = {0, 1, 0xff};
    TaGrammar grammar{};
    grammar.classCount = 3;
    grammar.classBytes = classBytes;
    grammar.evaluationOrder = order;
    grammar.terminalCount = 3;
    CgRegisterTuples tuples;
    tuples.Insert(16, 0, 1);
    tuples.Insert(24, 0, 1, 2, 3);
    tuples.Insert(16, 7);
    PlainInterface cg(&grammar, &tuples);
    CgCvm node(13, 1);

    EXPECT_EQ(cg.GetGrammar(), &grammar);
    EXPECT_EQ(cg.RegisterClass(1), 2);
    EXPECT_EQ(cg.RegisterClass(2), -4);
    EXPECT_EQ(cg.OperandOrder(1, node), 1);
    EXPECT_EQ(cg.OperandOrder(2, node), -1);
    std::vector<int> tuple;
    cg.RegisterTuple(tuple, 24);
    EXPECT_EQ(tuple, (std::vector<int>{0, 1, 2, 3}));
    // The vector still holds four registers from the call before, so the result also shows that
    // the tuple replaces the old content instead of being appended.
    cg.RegisterTuple(tuple, 16);
    EXPECT_EQ(tuple, std::vector<int>{7}) << "a later insertion replaces the tuple";

    bool needsNode = true;
    EXPECT_EQ(cg.ConversionStep(3, 5, 9, needsNode), 5);
    EXPECT_TRUE(needsNode);
    EXPECT_TRUE(cg.NeedsParameterConversion(3));
    EXPECT_EQ(cg.ParameterOffset(1, 2), 0);
    EXPECT_TRUE(cg.SplitVariables());
    EXPECT_TRUE(cg.FrameFlag());
    EXPECT_FALSE(cg.FoldRegisterMoves());
    EXPECT_EQ(cg.Decide(), 1);
    EXPECT_EQ(cg.DecideAlternative(), 1);
    EXPECT_EQ(cg.CostLimit(), (CgTreeCost{2, 2}));
    EXPECT_EQ(cg.RegisterTerminal(3, nullptr, true, 0), 0);
    EXPECT_TRUE(cg.AcceptsFunction(nullptr));
    // Starting with an entry shows that the call empties the list; an empty vector would prove
    // nothing.
    std::vector<int> reserved = {1};
    cg.ReservedRegisters(reserved);
    EXPECT_TRUE(reserved.empty());
    EXPECT_EQ(cg.Weight(1, 2), 0.0);
}

TEST(CgInterface, MissingTupleAndCallingConventionAreReported) {
    CheckCapture capture;
    CgRegisterTuples tuples;
    PlainInterface cg(nullptr, &tuples);
    // The two failures differ. A missing tuple is reported and leaves the vector empty, dropping
    // the 5, while a missing calling convention is reported and then throws.
    std::vector<int> tuple = {5};
    cg.RegisterTuple(tuple, 3);
    EXPECT_TRUE(CheckCapture::Saw("A CgPhysicalRegister hasn't a tuple"));
    EXPECT_TRUE(tuple.empty());
    EXPECT_THROW(cg.GetCallingConvention(nullptr), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Must override this method"));
}

TEST(CgInterface, HoldsTheRegisterSetUntilItGoes) {
    int alive = 0;
    GeRcPtr<BeRegisterSet> registers(new CountedRegisters(alive));
    auto cg = std::make_unique<PlainInterface>(nullptr, nullptr, registers);
    const BeRegisterSet* set = registers.Get();
    // After this the interface holds the last reference. The set must still be alive here and
    // disappear together with the interface.
    registers.Reset();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(cg->RegisterSet().Get(), set);
    cg.reset();
    EXPECT_EQ(alive, 0);
}

}  // namespace
