#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/target/grammar/GrammarFile.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/grammar/Sam8GrammarTables.h"
#include "core/compiler_core/src/target/grammar/Sam8RegalSupport.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

namespace {

using namespace sam8grammar;

constexpr long kNone = std::numeric_limits<long>::max() / 4;

const GrammarFile& Grammar() {
    static const GrammarFile g = [] {
        std::ifstream in(SAM8_GRAMMAR_FILE);
        GrammarFile file;
        std::string error;
        EXPECT_TRUE(file.Read(in, error)) << error;
        return file;
    }();
    return g;
}

// A tree of terminals, built as code-generator nodes with their terminals set by hand.
std::unique_ptr<CgCvm> Node(int terminal, std::unique_ptr<CgCvm> a = nullptr, std::unique_ptr<CgCvm> b = nullptr) {
    auto node = std::make_unique<CgCvm>(12, 1, a.release(), b.release());
    node->SetTerminal(terminal);
    return node;
}

std::unique_ptr<CgCvm> Copy(const CgCvm* node) {
    auto copy = std::unique_ptr<CgCvm>(node->Clone());
    copy->LinkParents(nullptr);
    std::function<void(const CgCvm*, CgCvm*)> terminals = [&](const CgCvm* from, CgCvm* to) {
        to->SetTerminal(from->Terminal());
        if (from->Op1()) terminals(from->Op1(), to->Op1());
        if (from->Op2()) terminals(from->Op2(), to->Op2());
    };
    terminals(node, copy.get());
    return copy;
}

// The cheapest cost of deriving `goal` at `node`, by trying every derivation: each production
// of the node's terminal for the goal over the cheapest derivations of its operands, and each
// chain rule into the goal from another nonterminal at the same node. Written without the
// table builder, over the grammar file alone.
class BruteForce {
public:
    BruteForce() {
        for (const Production& p : Grammar().productions) productions_[{p.terminal, p.left}].push_back(&p);
        for (const Chain& c : Grammar().chains) chains_[c.left].push_back(&c);
    }

    long Cost(const CgCvm* node, int goal) {
        std::set<int> open;
        return CostAt(node, goal, open);
    }

private:
    long CostAt(const CgCvm* node, int goal, std::set<int>& open) {
        const auto key = std::make_pair(node, goal);
        if (open.empty()) {
            auto known = memo_.find(key);
            if (known != memo_.end()) return known->second;
        }
        if (!open.insert(goal).second) return kNone;  // a chain back to a goal being derived
        const GrammarFile& g = Grammar();
        long best = kNone;
        for (const Production* p : productions_[{node->Terminal(), goal}]) {
            long c = p->rule < 0 ? 0 : g.cost[p->rule].bytes;
            if (p->first >= 0) c += Cost(node->Op1(), p->first);
            if (p->second >= 0) c += Cost(node->Op2(), p->second);
            best = std::min(best, c);
        }
        for (const Chain* chain : chains_[goal])
            best = std::min(best, g.cost[chain->rule].bytes + CostAt(node, chain->right, open));
        open.erase(goal);
        best = std::min(best, kNone);
        if (open.empty()) memo_[key] = best;
        return best;
    }

    std::map<std::pair<const CgCvm*, int>, long> memo_;
    std::map<std::pair<int, int>, std::vector<const Production*>> productions_;  // by terminal and left side
    std::map<int, std::vector<const Chain*>> chains_;                              // by left side
};

class Matcher : public RecordingPhase {
public:
    Matcher() : RecordingPhase(Sam8Grammar()) {}

    int Label(CgCvm* root) { return root->LabelStates(*this); }

    // The cost of the derivation the tables chose for `goal` at `node`; kNone without one.
    long ChosenCost(const CgCvm* node, int goal) const {
        const int item = RuleFor(node->State(), goal);
        if (item < 0) return kNone;
        long cost = 0;
        int i = item;
        for (; i >= Tables().patternCount; i = Tables().items[i].second) cost += kSam8RuleBytes[Tables().items[i].first];
        const TaItem& pattern = Tables().items[i];
        if (pattern.first >= 0) cost += ChosenCost(node->Op1(), pattern.first);
        if (pattern.second >= 0) cost += ChosenCost(node->Op2(), pattern.second);
        return std::min(cost, kNone);
    }
};

// For every goal: the tables derive it exactly when some derivation exists, and what they
// chose costs what the cheapest derivation costs.
void ExpectCheapest(CgCvm* root, const std::string& what) {
    Matcher m;
    m.Label(root);
    BruteForce brute;
    for (int goal = 0; goal < Grammar().goalCount; ++goal) {
        const long best = brute.Cost(root, goal);
        const long chosen = m.ChosenCost(root, goal);
        ASSERT_EQ(chosen, best) << what << " goal " << goal;
    }
}

// A smallest tree for every goal that some tree derives.
std::map<int, std::unique_ptr<CgCvm>> Witnesses() {
    const GrammarFile& g = Grammar();
    std::map<int, std::unique_ptr<CgCvm>> witness;
    std::map<int, int> size;
    auto sizeOf = [&](int goal) { return goal < 0 ? 0 : size.count(goal) ? size[goal] : -1; };
    for (bool changed = true; changed;) {
        changed = false;
        for (const Production& p : g.productions) {
            if (p.left >= g.goalCount) continue;
            const int a = sizeOf(p.first), b = sizeOf(p.second);
            if (a < 0 || b < 0) continue;
            const int s = 1 + a + b;
            if (size.count(p.left) && size[p.left] <= s) continue;
            size[p.left] = s;
            witness[p.left] = Node(p.terminal, p.first >= 0 ? Copy(witness[p.first].get()) : nullptr,
                                   p.second >= 0 ? Copy(witness[p.second].get()) : nullptr);
            changed = true;
        }
        for (const Chain& c : g.chains) {
            if (c.left >= g.goalCount || !size.count(c.right)) continue;
            if (size.count(c.left) && size[c.left] <= size[c.right]) continue;
            size[c.left] = size[c.right];
            witness[c.left] = Copy(witness[c.right].get());
            changed = true;
        }
    }
    return witness;
}

TEST(Sam8Grammar, RegisterVariableLeavesHaveTheFirstStates) {
    Matcher m;
    EXPECT_EQ(m.LeafTransition(269), 0);
    EXPECT_EQ(m.LeafTransition(268), 1);
    EXPECT_EQ(m.LeafTransition(267), 2);
    // Goal 67 is the pattern itself; goal 140 comes by rule 496.
    EXPECT_TRUE(m.IsPattern(m.RuleFor(0, 67)));
    const int item = m.RuleFor(0, 140);
    ASSERT_FALSE(m.IsPattern(item));
    EXPECT_EQ(Sam8Grammar().items[item].first, 496);
    EXPECT_EQ(m.RegisterClassOfTerminal(268), 1);
    EXPECT_EQ(Sam8Grammar().evaluationOrder[262], 1);  // a direct call: its arguments first
    EXPECT_EQ(Sam8Grammar().evaluationOrder[21], 2);
    EXPECT_EQ(Sam8Grammar().evaluationOrder[0], 0);
    // The register tables are the allocator's.
    EXPECT_EQ(Sam8Grammar().classCount, 34);
    EXPECT_EQ(Sam8Grammar().classSizes[0], 13);
    EXPECT_EQ(Sam8Grammar().classBytes[3], 100);
    EXPECT_EQ(Sam8Grammar().maskWords, 1);
}

// The rules that rightly emit nothing are the grammar's two lists (219 rules in all); a rule
// whose routine is merely missing (a call, the prologue, a runtime-library operation) is not
// among them, so the code generator still stops on it.
TEST(Sam8Grammar, RulesWithoutCodeAreTheListedOnes) {
    const GrammarFile& g = Grammar();
    int listed = 0;
    for (int r = 0; r < g.ruleCount; ++r) {
        EXPECT_EQ(Sam8RuleWithoutCode(r), static_cast<bool>(g.emptyCodegen[r])) << "rule " << r;
        listed += Sam8RuleWithoutCode(r);
    }
    EXPECT_EQ(listed, 219);
    for (int rule : {0, 17, 41, 111, 213, 256, 293, 369, 378, 541, 673, 761, 812, 882}) {
        EXPECT_TRUE(Sam8RuleWithoutCode(rule)) << rule;
    }
    for (int rule : {-1, 18, 157, 233, 264, 287, 300, 368, 460, 524, 889, 890}) {
        EXPECT_FALSE(Sam8RuleWithoutCode(rule)) << rule;
    }
}

// Every production of every terminal over the smallest trees of its operand goals: the node
// derives the production's left side, and for every goal the choice is the cheapest.
TEST(Sam8Grammar, EveryProductionMatchesAndPicksTheCheapestDerivation) {
    const GrammarFile& g = Grammar();
    auto witness = Witnesses();
    int tried = 0;
    std::set<int> terminalsTried;
    for (const Production& p : g.productions) {
        if ((p.first >= 0 && !witness.count(p.first)) || (p.second >= 0 && !witness.count(p.second))) continue;
        auto tree = Node(p.terminal, p.first >= 0 ? Copy(witness[p.first].get()) : nullptr,
                         p.second >= 0 ? Copy(witness[p.second].get()) : nullptr);
        const std::string what = "t" + std::to_string(p.terminal) + " rule " + std::to_string(p.rule);
        Matcher m;
        EXPECT_NE(m.Label(tree.get()), -1) << what;
                if (tree->State() < 0) continue;
        if (p.left < g.goalCount) {
            EXPECT_NE(m.RuleFor(tree->State(), p.left), -1) << what;
        }
        ExpectCheapest(tree.get(), what);
        ++tried;
        terminalsTried.insert(p.terminal);
    }
    // Every production whose operands some tree derives; every terminal that has productions.
    EXPECT_GT(tried, 900);
    EXPECT_EQ(terminalsTried.size(), 270u);
}

// Larger trees made of random productions: still the cheapest, and statements reduce to the
// goal with the rules applied innermost first.
TEST(Sam8Grammar, RandomTreesPickTheCheapestDerivation) {
    const GrammarFile& g = Grammar();
    auto witness = Witnesses();
    std::map<int, std::vector<const Production*>> byGoal;
    for (const Production& p : g.productions)
        if (p.left < g.goalCount) byGoal[p.left].push_back(&p);
    std::mt19937 random(20261217);
    std::function<std::unique_ptr<CgCvm>(int, int)> grow = [&](int goal, int depth) -> std::unique_ptr<CgCvm> {
        auto& options = byGoal[goal];
        if (depth == 0 || options.empty()) return Copy(witness[goal].get());
        for (int attempt = 0; attempt < 8; ++attempt) {
            const Production* p = options[random() % options.size()];
            if ((p->first >= 0 && !witness.count(p->first)) || (p->second >= 0 && !witness.count(p->second))) continue;
            return Node(p->terminal, p->first >= 0 ? grow(p->first, depth - 1) : nullptr,
                        p->second >= 0 ? grow(p->second, depth - 1) : nullptr);
        }
        return Copy(witness[goal].get());
    };
    std::vector<int> goals;
    for (const auto& [goal, tree] : witness) goals.push_back(goal);
    int statements = 0;
    for (int n = 0; n < 300; ++n) {
        const int goal = n % 3 == 0 ? 0 : goals[random() % goals.size()];
        auto tree = grow(goal, 4);
        ExpectCheapest(tree.get(), "tree " + std::to_string(n));
        Matcher m;
        m.Label(tree.get());
        ASSERT_NE(m.RuleFor(tree->State(), goal), -1) << n;
        if (goal != 0) continue;
        tree->LinkParents(nullptr);
        m.Rewrite(tree.get(), nullptr);
        ++statements;
        EXPECT_EQ(m.log.back(), "root k12");
    }
    EXPECT_GE(statements, 100);  // every third tree, and those whose random goal was the statement
}

// The code-generation routines along the derivation the tables chose for `goal` at `node`.
void ChosenRoutines(const Matcher& m, const CgCvm* node, int goal, std::vector<std::string>& out) {
    const TaGrammar& tables = Sam8Grammar();
    int i = m.RuleFor(node->State(), goal);
    ASSERT_GE(i, 0) << "goal " << goal;
    for (; i >= tables.patternCount; i = tables.items[i].second)
        out.push_back(Grammar().codegenName[tables.items[i].first]);
    const TaItem& pattern = tables.items[i];
    if (pattern.first >= 0) ChosenRoutines(m, node->Op1(), pattern.first, out);
    if (pattern.second >= 0) ChosenRoutines(m, node->Op2(), pattern.second, out);
}

// An equality, an inequality or a test against zero jumps on all the bytes of its operands:
// four-byte operands never reach a two-byte comparison, nor two-byte ones a four-byte one,
// whichever operand is the register, on both forms of the equality terminals and both forms
// of the conditional jump.
TEST(Sam8Grammar, AnEqualityComparesTheWidthOfItsOperands) {
    // Operands: the smallest trees of a four-byte (18) and a two-byte (19) register value, and
    // constant leaves (79 and 78 other than zero, 89 and 84 zero); -18 and -19 name the trees.
    struct Operands {
        int left, right;
        int width;
    };
    const Operands operands[] = {{-18, 79, 4}, {79, -18, 4}, {-18, 89, 4}, {89, -18, 4}, {-18, -18, 4},
                                 {-19, 78, 2}, {78, -19, 2}, {-19, 84, 2}, {84, -19, 2}, {-19, -19, 2}};
    auto witness = Witnesses();
    auto operand = [&](int k) { return k < 0 ? Copy(witness[-k].get()) : Node(k); };
    int checked = 0;
    for (int jump : {9, 10, 11, 12}) {
        for (int equality : {19, 20, 21, 22}) {
            for (const Operands& o : operands) {
                auto tree = Node(jump, Node(equality, operand(o.left), operand(o.right)));
                auto name = [](int k) { return k < 0 ? "nt" + std::to_string(-k) : "t" + std::to_string(k); };
                const std::string what = "t" + std::to_string(jump) + "(t" + std::to_string(equality) + "(" +
                                         name(o.left) + "," + name(o.right) + "))";
                Matcher m;
                ASSERT_NE(m.Label(tree.get()), -1) << what;
                std::vector<std::string> routines;
                ChosenRoutines(m, tree.get(), 0, routines);
                bool compared = false;
                for (const std::string& name : routines) {
                    if (name.find("Jump") == std::string::npos || name.find("JumpIf") != std::string::npos) continue;
                    EXPECT_EQ(name.back(), o.width == 4 ? '4' : '2') << what << " " << name;
                    compared = true;
                }
                EXPECT_TRUE(compared) << what;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 160);
}

// The register-allocation pass as far as the grammar's actions go: a register-variable leaf's
// record holds its variable's node, and every applied rule runs its allocation action.
class AllocationPass : public Matcher {
public:
    void PreAction(CgCvm* node, CgDerivation* derivation) override {
        const int t = node->Terminal();
        if (t < Tables().firstRegvarTerminal || t > Tables().lastRegvarTerminal) return;
        regal_node* variable = new_regvar_C01(RegisterClassOfTerminal(t));
        add_regvar_weight_C01(variable, 4);
        use_reg_C01(variable, nullptr, 0);
        SetValue(derivation, variable);
    }
    void Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) override {
        if (TaAction action = kSam8RegalActions[rule]) action(below, result);
    }
};

// Statement trees of every shape the grammar derives: their allocation actions build a graph
// that colours without a conflict between values live at once. Random trees may combine
// rules that want one fixed register for two values at once, which the code the lowering
// builds never does; the allocator must then report it, never colour it wrongly.
TEST(Sam8Grammar, AllocationActionsBuildGraphsThatColour) {
    CheckCapture capture;
    const GrammarFile& g = Grammar();
    auto witness = Witnesses();
    std::map<int, std::vector<const Production*>> byGoal;
    for (const Production& p : g.productions)
        if (p.left < g.goalCount) byGoal[p.left].push_back(&p);
    std::mt19937 random(7);
    std::function<std::unique_ptr<CgCvm>(int, int)> grow = [&](int goal, int depth) -> std::unique_ptr<CgCvm> {
        auto& options = byGoal[goal];
        if (depth == 0 || options.empty()) return Copy(witness[goal].get());
        const Production* p = options[random() % options.size()];
        if ((p->first >= 0 && !witness.count(p->first)) || (p->second >= 0 && !witness.count(p->second)))
            return Copy(witness[goal].get());
        return Node(p->terminal, p->first >= 0 ? grow(p->first, depth - 1) : nullptr,
                    p->second >= 0 ? grow(p->second, depth - 1) : nullptr);
    };
    int coloured = 0, failed = 0;
    for (int n = 0; n < 200; ++n) {
        auto tree = grow(0, 3);
        tree->LinkParents(nullptr);
        begin_regal_C01(64);
        AllocationPass pass;
        ASSERT_NE(pass.Label(tree.get()), -1);
        try {
            pass.Rewrite(tree.get(), nullptr);
            assign_colors_C01();
        } catch (const MsConsoleException&) {
            ++failed;
            continue;
        }
        ++coloured;
        for (regal_node* a = regal_first_node(); a; a = a->queue_next) {
            if (a->coalesced_into || a->colour < 0) continue;
            for (interference_edge* e = a->hard_edges; e; e = e->next) {
                const regal_node* b = regal_representative(e->other);
                if (b->colour < 0) continue;
                EXPECT_EQ(*sam8regs::RegisterTree()[a->colour].mask & *sam8regs::RegisterTree()[b->colour].mask, 0u)
                    << "tree " << n;
            }
        }
    }
    EXPECT_GE(coloured, 180);
    EXPECT_EQ(coloured + failed, 200);
    for (const std::string& text : CheckCapture::Texts())
        EXPECT_TRUE(text.find("cannot coalesce physical regs") != std::string::npos ||
                    text.find("Coloring failed") != std::string::npos)
            << text;
}

}  // namespace
