/*
 * Runs register-allocation actions from kSam8RegalActions on small hand-built derivations and
 * checks the nodes, interferences and preferences they leave, then checks the translator of the
 * action notation. An allocation test calls begin_regal_C01 first, puts operand nodes into a
 * Records with SetValue, calls an action by its rule number, and reads the outcome through Value
 * or the node list. The allocator calls take no context argument, so they work on shared state
 * that each such test must begin afresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/compiler_core/src/target/grammar/GrammarFile.h"
#include "core/compiler_core/src/target/grammar/RegalNotation.h"
#include "core/compiler_core/src/target/grammar/Sam8GrammarTables.h"
#include "core/compiler_core/src/target/grammar/Sam8RegalSupport.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

namespace {

using namespace sam8grammar;

// Records as the rewriter hands them to an action: the record below with its children.
struct Records {
    CgDerivation left{};
    CgDerivation right{};
    // Points at members of the same object: a copied Records would still refer to the left and
    // right of the original.
    CgDerivation below{&left, &right, 0};
    CgDerivation result{};
};

// Flattens an operand list. A list cell holds its element in list_next and the rest of the list in
// queue_next; a node of kind 0 is itself the last element. A null list gives an empty vector.
std::vector<regal_node*> ListNodes(regal_node* list) {
    std::vector<regal_node*> out;
    while (list) {
        if (list->kind == 0) {
            out.push_back(list);
            break;
        }
        out.push_back(list->list_next);
        list = list->queue_next;
    }
    return out;
}

// Looks through the arcs of a alone, so the order of the arguments matters, and style and weight
// must both match exactly.
bool Prefers(const regal_node* a, const regal_node* b, int style, int weight) {
    for (const pref_arc* arc = a->prefs; arc; arc = arc->next)
        if (arc->other == b && arc->style == style && arc->weight == weight) return true;
    return false;
}

// Every rule that has a register-allocation action has one in the table, and no other rule.
TEST(Sam8RegalActions, EveryAllocatingRuleHasItsAction) {
    std::ifstream in(SAM8_GRAMMAR_FILE);
    GrammarFile g;
    std::string error;
    ASSERT_TRUE(g.Read(in, error)) << error;
    int actions = 0;
    for (int r = 0; r < g.ruleCount; ++r) {
        EXPECT_EQ(kSam8RegalActions[r] != nullptr, g.regalAction[r]) << r;
        actions += kSam8RegalActions[r] != nullptr;
    }
    // The loop compares the table with the grammar file, so an action lost from both would pass
    // there; the fixed total catches it.
    EXPECT_EQ(actions, 704);
}

TEST(Sam8RegalActions, ALeafVariableGainsAndKeepsItsUse) {
    begin_regal_C01(8);
    regal_node* variable = new_regvar_C01(0);
    increment_count_C01(variable);
    Records rec;
    SetValue(&rec.below, variable);
    kSam8RegalActions[491](&rec.below, &rec.result);
    EXPECT_EQ(variable->benefit, 2);
    EXPECT_EQ(variable->uses, 1);
}

// Rule 61: the byte result goes live only after the right operand is released, so it may
// share that register, and asks for it with weight 1.
TEST(Sam8RegalActions, AResultMadeLiveAfterAReleaseMayTakeTheRegister) {
    begin_regal_C01(8);
    Records rec;
    regal_node* left = new_reg_C01(0, true);
    regal_node* right = new_reg_C01(0, true);
    SetValue(&rec.left, left);
    SetValue(&rec.right, right);
    kSam8RegalActions[61](&rec.below, &rec.result);
    regal_node* d = Value(&rec.result);
    // Stops the test here on a null result, since the next line dereferences it.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->reg_class, 0);
    EXPECT_TRUE(find_hard_interference(d, left));
    EXPECT_FALSE(find_hard_interference(d, right));
    EXPECT_TRUE(Prefers(d, right, kPrefShare, 1));
}

// Rules 300-303: R12-R15 and RR10 live between the operands' release and the result.
TEST(Sam8RegalActions, DirectCallsRequestTheirFixedRegistersInOrder) {
    begin_regal_C01(8);
    Records rec;
    SetValue(&rec.left, new_reg_C01(0, true));
    SetValue(&rec.right, new_reg_C01(1, true));
    // Taken before the action runs: the walk from this node through queue_next meets the operands
    // first, then the nodes the action adds.
    regal_node* before = regal_first_node();
    kSam8RegalActions[301](&rec.below, &rec.result);
    std::vector<int> classes;
    for (regal_node* n = before; n; n = n->queue_next) classes.push_back(n->reg_class);
    // 0 and 1 are the operands made above; the action adds 29, 25 and 27 in that order, and the
    // result has the class of the last.
    EXPECT_EQ(classes, std::vector<int>({0, 1, 29, 25, 27}));
    EXPECT_EQ(Value(&rec.result)->reg_class, 27);
}

// Rules 317-337: the left operand's list, then the fixed register, then what was the result.
TEST(Sam8RegalActions, ArgumentListsChainTheirRegisters) {
    begin_regal_C01(8);
    Records rec;
    regal_node* left = new_reg_C01(0, true);
    SetValue(&rec.left, left);
    kSam8RegalActions[317](&rec.below, &rec.result);
    const std::vector<regal_node*> list = ListNodes(Value(&rec.result));
    // rec.result held nothing beforehand, so the third part of the chain is absent and two entries
    // remain.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], left);
    EXPECT_EQ(list[1]->reg_class, 21);
}

TEST(RegalNotation, TranslatesTheNotationAndRefusesTheRest) {
    std::string body, error;
    ASSERT_TRUE(TranslateRegalAction("p = new(1)+; D = join(LR, p); use(D, -, 0); rel(new(0)+)", body, error)) << error;
    EXPECT_NE(body.find("p = new_reg_C01(1, true);"), std::string::npos);
    EXPECT_NE(body.find("SetValue(result, join_regs_C01(Value(Path(below, \"LR\")), p));"), std::string::npos);
    EXPECT_NE(body.find("use_reg_C01(Value(result), nullptr, 0);"), std::string::npos);
    EXPECT_NE(body.find("release_C01(new_reg_C01(0, true));"), std::string::npos);
    // Each string breaks the notation in its own way, for example a parenthesis left open or two
    // statements with no semicolon between them.
    for (const char* bad : {"rel(X)", "D = new(1", "frob(B)", "rel(B) rel(L)", "pref(B, 1, L)", "s = new(0)"}) {
        EXPECT_FALSE(TranslateRegalAction(bad, body, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
