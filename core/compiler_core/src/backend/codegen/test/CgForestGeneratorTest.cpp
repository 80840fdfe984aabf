#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "core/compiler_core/src/backend/codegen/CgForestGenerator.h"
#include "core/compiler_core/src/backend/codegen/test/CodegenTestSupport.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/target/grammar/GrammarFile.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

namespace {

using namespace sam8grammar;

constexpr int kRegvarByte = 267;  // the grammar's register-variable leaf of the byte class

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

// Statement trees the SAM8 grammar derives, grown at random from its productions, with byte
// register variables wherever the matcher accepts one.
class TreeMaker {
public:
    TreeMaker(std::vector<CgRegisterLocation*> variables, unsigned seed) : variables_(std::move(variables)), random_(seed) {
        const GrammarFile& g = Grammar();
        std::map<int, int> size;
        auto sizeOf = [&](int goal) { return goal < 0 ? 0 : size.count(goal) ? size[goal] : -1; };
        for (bool changed = true; changed;) {
            changed = false;
            for (const Production& p : g.productions) {
                if (p.left >= g.goalCount) continue;
                const int a = sizeOf(p.first), b = sizeOf(p.second);
                if (a < 0 || b < 0 || (size.count(p.left) && size[p.left] <= 1 + a + b)) continue;
                size[p.left] = 1 + a + b;
                smallest_[p.left] = {&p, -1};
                changed = true;
            }
            for (const Chain& c : g.chains) {
                if (c.left >= g.goalCount || !size.count(c.right)) continue;
                if (size.count(c.left) && size[c.left] <= size[c.right]) continue;
                size[c.left] = size[c.right];
                smallest_[c.left] = {nullptr, c.right};
                changed = true;
            }
        }
        for (const Production& p : g.productions)
            if (p.left < g.goalCount && sizeOf(p.first) >= 0 && sizeOf(p.second) >= 0) byGoal_[p.left].push_back(&p);
    }

    // A statement that names variables wherever the grammar lets a variable stand.
    CgCvm* Statement() { return Make(0, 6); }

    CgCvm* Make(int goal, int depth) {
        if (AcceptsRegister(goal)) return Variable(variables_[next_++ % variables_.size()]);
        const Production* p = nullptr;
        std::vector<const Production*> options;
        for (const Production* q : byGoal_[goal])
            if (Holds(q->first) || Holds(q->second)) options.push_back(q);
        if (depth > 0 && !options.empty()) {
            p = options[random_() % options.size()];
        } else {
            auto [production, chained] = smallest_.at(goal);
            if (!production) return Make(chained, 0);
            p = production;
        }
        auto operand = [&](int child) -> CgCvm* {
            if (child < 0) return nullptr;
            return Holds(child) && depth > 0 ? Make(child, depth - 1) : Smallest(child);
        };
        CgCvm* first = operand(p->first);
        CgCvm* second = operand(p->second);
        auto* node = new CgCvm(12, 1, first, second);
        node->SetTerminal(p->terminal);
        return node;
    }

private:
    static CgCvm* Variable(CgRegisterLocation* location) {
        auto* reference = new CgVariableCvm(BeCvmConstants::kVariableAddress, 1, location, false);
        reference->SetTerminal(kRegvarByte);
        return reference;
    }

    CgCvm* Smallest(int goal) {
        auto [p, chained] = smallest_.at(goal);
        if (!p) return Smallest(chained);
        auto* node = new CgCvm(12, 1, p->first >= 0 ? Smallest(p->first) : nullptr,
                               p->second >= 0 ? Smallest(p->second) : nullptr);
        node->SetTerminal(p->terminal);
        return node;
    }

    // Whether a tree for the goal can hold a register variable somewhere.
    bool Holds(int goal) {
        if (goal < 0) return false;
        if (holds_.empty()) {
            for (int g = 0; g < Grammar().goalCount; ++g)
                if (AcceptsRegister(g)) holds_.insert(g);
            for (bool changed = true; changed;) {
                changed = false;
                for (const auto& [g, productions] : byGoal_)
                    for (const Production* q : productions)
                        if (!holds_.count(g) && (holds_.count(q->first) || holds_.count(q->second))) {
                            holds_.insert(g);
                            changed = true;
                        }
            }
        }
        return holds_.count(goal) != 0;
    }

    bool AcceptsRegister(int goal) const {
        static const RecordingPhase tables(Sam8Grammar());
        return tables.RuleFor(tables.LeafTransition(kRegvarByte), goal) >= 0;
    }

    std::vector<CgRegisterLocation*> variables_;
    std::mt19937 random_;
    std::size_t next_ = 0;
    std::set<int> holds_;
    std::map<int, std::pair<const Production*, int>> smallest_;
    std::map<int, std::vector<const Production*>> byGoal_;
};

// A block of random statements whose last root reads every variable, so that all of them are
// live from the block's entry to its end and interfere pairwise. Allocation must end with
// each variable in a register or in memory, and no two in overlapping registers.
TEST(CgForestGenerator, AllocatesLiveVariablesToDistinctRegistersOrMemory) {
    CheckCapture capture;
    int allocated = 0, movedSome = 0, failed = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        CodegenFunction f;
        f.interface.regvarTerminal = kRegvarByte;
        std::vector<CgRegisterLocation*> variables;
        for (int i = 0; i < (seed % 2 ? 4 : 18); ++i) variables.push_back(f.table.RegisterCandidate(f.types.schar, &f.variables[i], 0));
        CgCvmForest forest;
        CgCvmFactory factory(forest, 1, {});
        TreeMaker maker(variables, seed);
        for (std::size_t i = 0; i < variables.size(); ++i) factory.AddRoot(maker.Statement());
        CgLocationSet* all = forest.CreateLocationSet();
        for (CgRegisterLocation* v : variables) all->Insert(v);
        // The reading root: a load of every variable (the matcher sees a statement the
        // grammar derives; the liveness scans see the load).
        CgCvm* shape = maker.Statement();
        CgCvm* first = shape->Op1() ? shape->Op1()->Detach() : nullptr;
        CgCvm* second = shape->Op2() ? shape->Op2()->Detach() : nullptr;
        auto* reader = new CgIndCvm(BeCvmConstants::kLoad, 1, 0, all, first, second);
        reader->SetTerminal(shape->Terminal());
        delete shape;
        factory.AddRoot(reader);

        // A variable that no tree names leaves the table in the first preparation.
        std::vector<CgRegisterLocation*> named;
        for (CgRegisterLocation* v : variables)
            if (v->HasUses()) named.push_back(v);
        variables = named;
        const int count = static_cast<int>(variables.size());
        CgForestGenerator generator({f.interface, f.table, false, factory, f.allocator, {}});
        int passes = 0;
        try {
            passes = generator.Allocate(forest);
        } catch (const MsConsoleException&) {
            ++failed;  // fixed-register rules that cannot be combined: the allocator says so
            free_nodes_C01();
            continue;
        }
        ++allocated;
        // Every variable used before its definition is live at the entry.
        for (CgRegisterLocation* v : variables) EXPECT_TRUE(forest.Blocks()[0]->live.Contains(v->Representative()));
        std::vector<std::pair<int, int>> inRegisters;  // variable, register
        int inMemory = 0;
        for (int i = 0; i < count; ++i) {
            CgRegisterLocation* v = variables[i];
            if (v->Representative() != v) {
                EXPECT_TRUE(v->Representative()->IsInFrame()) << seed;
                ++inMemory;
                continue;
            }
            int reg = -1;
            ASSERT_TRUE(v->InRegister(reg)) << seed;
            ASSERT_GE(reg, 0) << seed;
            inRegisters.emplace_back(i, reg);
        }
        for (std::size_t a = 0; a < inRegisters.size(); ++a)
            for (std::size_t b = a + 1; b < inRegisters.size(); ++b)
                EXPECT_EQ(*sam8regs::RegisterTree()[inRegisters[a].second].mask &
                              *sam8regs::RegisterTree()[inRegisters[b].second].mask,
                          0u)
                    << "seed " << seed << ": variables " << inRegisters[a].first << " and " << inRegisters[b].first;
        EXPECT_EQ(static_cast<int>(inRegisters.size()) + inMemory, count);
        if (inMemory) {
            ++movedSome;
            EXPECT_GE(passes, 2) << seed;
        } else {
            EXPECT_EQ(passes, 1) << seed;
        }
        free_nodes_C01();
    }
    EXPECT_GE(allocated, 30);
    EXPECT_GE(movedSome, 10);  // eighteen bytes live at once never fit the register file
    EXPECT_EQ(allocated + failed, 40);
}

// Groups of inner accesses come before the groups of the accesses that hold them, also when
// the outer base was met first in an earlier statement.
TEST(CgForestGenerator, AccessGroupsOfInnerAccessesComeFirst) {
    CodegenFunction f;
    CgVariableLocation* p = f.table.MemoryLocation(f.types.sint, &f.variables[0], 0);
    CgVariableLocation* q = f.table.MemoryLocation(f.types.sint, &f.variables[1], 0);
    CgVariableLocation* r = f.table.MemoryLocation(f.types.sint, &f.variables[2], 0);
    CgCvmForest forest;
    CgCvmFactory factory(forest, 1, {});
    auto ref = [](CgVariableLocation* l) { return new CgVariableCvm(BeCvmConstants::kVariableAddress, 1, l, false); };
    auto access = [&](std::int32_t kind, CgVariableLocation* base, CgCvm* second) {
        return new CgIndCvm(kind, 1, 0, nullptr, ref(base), second);
    };
    auto statement = [&](CgCvm* e) { factory.AddRoot(new CgCvm(BeCvmConstants::kExpressionStatement, 1, e)); };
    // p[q[0]]; then p[r[0]] through the single-access kinds; then a write through q.
    statement(access(CgAccessGroup::kRead, p, access(CgAccessGroup::kRead, q, new CgCvm(38, 1))));
    statement(access(CgAccessGroup::kReadSingle, p, access(CgAccessGroup::kRead, r, new CgCvm(38, 1))));
    statement(access(CgAccessGroup::kWrite, q, new CgCvm(38, 1)));
    CgForestGenerator generator({f.interface, f.table, false, factory, f.allocator, {}});
    generator.CollectAccessGroups(forest);
    const auto& groups = generator.Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->OwnBaseLocation(), q);
    EXPECT_EQ(groups[1]->OwnBaseLocation(), r);
    EXPECT_EQ(groups[2]->OwnBaseLocation(), p);
    EXPECT_EQ(groups[2]->ReadCount(), 2);
    EXPECT_TRUE(groups[2]->SingleAccess());
    EXPECT_EQ(groups[0]->ReadCount(), 1);
    EXPECT_EQ(groups[0]->WriteCount(), 1);
    // Collected groups are prepared: their reads stand as plain loads of the base.
    for (const auto& group : groups) EXPECT_EQ(group->GetState(), CgAccessGroup::kPrepared);
    EXPECT_EQ(forest.Blocks()[0]->roots[0].root->Op1()->Kind(), BeCvmConstants::kLoad);
    for (const auto& group : groups) group->Restore();
    EXPECT_EQ(forest.Blocks()[0]->roots[0].root->Op1()->Kind(), CgAccessGroup::kRead);
}

// Before the target's code actions are wired, generating a function stops at the first rule
// that would emit, with an internal error that names it; it never yields an empty function.
TEST(CgForestGenerator, AnUnwiredCodeActionStopsGenerationByName) {
    TaGrammar unwired = Sam8Grammar();
    unwired.codegenActions = nullptr;
    int stopped = 0;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        CheckCapture capture;
        CodegenFunction f;
        RecordingInterface interface(&f.tuples, &unwired);
        interface.regvarTerminal = kRegvarByte;
        std::vector<CgRegisterLocation*> variables;
        for (int i = 0; i < 2; ++i) variables.push_back(f.table.RegisterCandidate(f.types.schar, &f.variables[i], 0));
        CgCvmForest forest;
        CgCvmFactory factory(forest, 1, {});
        TreeMaker maker(variables, seed);
        factory.AddRoot(maker.Statement());
        CgForestGenerator generator({interface, f.table, false, factory, f.allocator, {}});
        try {
            generator.Generate(forest);
        } catch (const MsConsoleException&) {
        }
        free_nodes_C01();
        if (CheckCapture::Texts().empty()) continue;
        ++stopped;
        EXPECT_TRUE(CheckCapture::Saw("No code action for rule ")) << CheckCapture::Texts().front();
    }
    EXPECT_EQ(stopped, 5);
}

}  // namespace
