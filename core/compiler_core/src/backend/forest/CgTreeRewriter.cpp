/*
 * Selects instructions by walking a tree whose nodes already carry grammar states. The transition
 * lookups compute such a state from a terminal and its operands' states. Rewrite then reduces the
 * root to the goal: each node's state and goal pick an item, the item's pattern gives the goals of
 * the operands, and the item's chain of rules runs on the resulting derivation. Derivations come
 * from a pool shared by all rewriters and go back to it as soon as a rule has used them.
 */
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgAllocator.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

namespace {

// One arena and one free list serve the whole compiler run.
struct DerivationPool {
    CgAllocator arena;
    CgDerivation* freeList = nullptr;
    std::size_t size = sizeof(CgDerivation);

    // Only the links and the value are set. Anything else in the record, including room added by
    // SetDerivationSize, is not reset here and may hold data of an earlier use.
    CgDerivation* Take(CgDerivation* left, CgDerivation* right) {
        CgDerivation* d = freeList;
        if (d) {
            freeList = d->left;
        } else {
            d = static_cast<CgDerivation*>(arena.Allocate(size));
        }
        d->left = left;
        d->right = right;
        d->value = 0;
        return d;
    }
    void Push(CgDerivation* d) {
        d->right = nullptr;
        d->value = 0;
        d->left = freeList;
        freeList = d;
    }
    // Returns a tree, stopping at `keep` and its two children.
    void Return(CgDerivation* d, const CgDerivation* keep) {
        // The children of the kept record are spared too, because an action may have linked parts
        // of the old tree into its result. Both links are read before Push, which overwrites them.
        if (!d || d == keep || (keep && (d == keep->left || d == keep->right))) return;
        CgDerivation* left = d->left;
        CgDerivation* right = d->right;
        Return(left, keep);
        Return(right, keep);
        Push(d);
    }
};

// At namespace scope rather than inside Pool(): every record made and returned goes through
// here, and a function's own static is checked for its construction on each call.
DerivationPool pool;

DerivationPool& Pool() { return pool; }

}  // namespace

// The free records lie in the arena, so the list must be emptied with it. No derivation may be
// used after this call.
void CgTreeRewriter::ReleaseDerivations() {
    Pool().arena.Free();
    Pool().freeList = nullptr;
}

// Applies to records allocated from now on; those on the free list keep their old size, so set it
// before the first derivation is made.
void CgTreeRewriter::SetDerivationSize(std::size_t size) {
    Pool().size = std::max(size, sizeof(CgDerivation));
}

// A leaf has no operand classes, so its state is entry 0. A terminal out of range answers -1
// quietly, while one of the wrong arity is an internal check.
std::int32_t CgTreeRewriter::LeafTransition(std::int32_t terminal) const {
    if (terminal < 0 || terminal >= tables_.terminalCount) return -1;
    const TaTransition& t = tables_.transitions[terminal];
    if (t.leftClass || t.rightClass) {
        GeAssert(false, "Wrong arity (0)");
        return -1;
    }
    return t.nextState ? t.nextState[0] : -1;
}

std::int32_t CgTreeRewriter::UnaryTransition(std::int32_t terminal, std::int32_t operand) const {
    if (terminal < 0 || terminal >= tables_.terminalCount) return -1;
    const TaTransition& t = tables_.transitions[terminal];
    if (!t.leftClass || t.rightClass) {
        GeAssert(false, "Wrong arity (1)");
        return -1;
    }
    // An operand without a state gives its parent none either, so a mismatch travels up the tree
    // as -1.
    if (operand < 0 || operand >= tables_.stateCount) return -1;
    const std::int16_t cls = t.leftClass[operand];
    return cls < 0 ? -1 : t.nextState[cls];
}

std::int32_t CgTreeRewriter::BinaryTransition(std::int32_t terminal, std::int32_t first, std::int32_t second) const {
    if (terminal < 0 || terminal >= tables_.terminalCount) return -1;
    const TaTransition& t = tables_.transitions[terminal];
    if (!t.leftClass || !t.rightClass) {
        GeAssert(false, "Wrong arity (2)");
        return -1;
    }
    if (first < 0 || second < 0 || first >= tables_.stateCount || second >= tables_.stateCount) return -1;
    const std::int16_t left = t.leftClass[first];
    const std::int16_t right = t.rightClass[second];
    if (left < 0 || right < 0) return -1;
    // The table has one row per right class: with 4 left classes, left 2 and right 3 read entry 3
    // * 4 + 2 = 14.
    return t.nextState[right * t.leftClassCount + left];
}

std::int32_t CgTreeRewriter::RuleFor(std::int32_t state, std::int32_t goal) const {
    const TaGoalTable& g = *tables_.goalTable;
    if (state < 0 || state >= tables_.stateCount || goal < 0 || goal >= g.goalCount) return -1;
    // States with the same row number share a row. With 5 goals, row 2 and goal 3 read entry 13.
    return g.itemOf[g.rowOfState[state] * g.goalCount + goal];
}

// Items from patternCount up are rules, whose second field names the item beneath. With 5
// patterns, a chain 12, 9, 3 ends at pattern 3.
std::int32_t CgTreeRewriter::PatternOf(std::int32_t item) const {
    // A chain is never longer than the items there are; a longer walk means broken tables.
    for (std::int32_t steps = 0; item >= tables_.patternCount && steps < tables_.itemCount; ++steps)
        item = tables_.items[item].second;
    return item;
}

std::int32_t CgTreeRewriter::RegisterClassOfTerminal(std::int32_t terminal) const {
    if (terminal < tables_.firstRegvarTerminal || terminal > tables_.lastRegvarTerminal) {
        GeAssert(false, "Illegal regvar terminal (%d)", terminal);
        return -1;
    }
    return tables_.regvarClasses[terminal - tables_.firstRegvarTerminal];
}

void CgTreeRewriter::Rewrite(CgCvm* root, DiStatement* statement) {
    if (statement) {
        CgSetCurrentStatement(statement);
        PassStatement(statement);
        StatementDone();
    }
    // A bare initialisation is not reduced and runs no rule; at most its variable is reported as
    // defined.
    if (root->IsBareAutoInit()) {
        CgCvm* variable = root->Op1()->Op1();
        if (!variable->FlagA()) Defined(variable);
        RootDone(root);
        return;
    }
    CgDerivation* result = Reduce(root, kGoal);
    // Called before the result is checked, so the root is closed even if the reduction failed.
    RootDone(root);
    if (!result) {
        CgDriverError("CgTreeRewriter", "Cannot reduce to 'goal'");
        return;
    }
    Pool().Return(result, nullptr);
}

CgDerivation* CgTreeRewriter::Reduce(CgCvm* node, std::int32_t goal) {
    const std::int32_t item = RuleFor(node->State(), goal);
    if (item < 0) return nullptr;
    const TaItem& pattern = tables_.items[PatternOf(item)];
    CgDerivation* first = nullptr;
    CgDerivation* second = nullptr;
    if (node->Op1()) {
        if (node->Kind() == BeCvmConstants::kSequence) BeforeOperands(node);
        // Swapping changes only the order of evaluation. The goals are swapped along with the
        // operands, and the results go back to their places, so first still belongs to Op1.
        const bool swapped = node->Swapped() && node->Op2();
        CgCvm* firstNode = swapped ? node->Op2() : node->Op1();
        CgDerivation* made = Reduce(firstNode, swapped ? pattern.second : pattern.first);
        if (!made) return nullptr;
        (swapped ? second : first) = made;
        if (node->Op2()) {
            BetweenOperands(node, made);
            CgDerivation* other = Reduce(swapped ? node->Op1() : node->Op2(), swapped ? pattern.first : pattern.second);
            if (!other) return nullptr;
            (swapped ? first : second) = other;
            AfterOperands(node, made);
        }
    }
    CgDerivation* derivation = Pool().Take(first, second);
    PreAction(node, derivation);
    CgDerivation* result = Apply(item, derivation);
    PostAction(node, derivation);
    // This condition is the exact opposite of the one for Used(node) below, so a node reports
    // either what it defines or its own use. A defined variable with FlagA set counts as used as
    // well.
    if (!node->FlagA() || node->FlagB()) {
        if (CgCvm* defined = node->DefinedVariable()) {
            Defined(defined);
            if (defined->FlagA()) Used(defined);
        }
    }
    if (node->FlagA() && !node->FlagB()) Used(node);
    return result;
}

// Recursion reaches the pattern first, so rules run from the innermost outwards: for a chain 12,
// 9, 3 with pattern 3, the rule of item 9 runs before that of 12.
CgDerivation* CgTreeRewriter::Apply(std::int32_t item, CgDerivation* derivation) {
    if (IsPattern(item)) return derivation;
    if (item < 0 || item >= tables_.itemCount) {
        GeAssert(false, "No rule");
        return derivation;
    }
    CgDerivation* below = Apply(tables_.items[item].second, derivation);
    const std::int32_t rule = tables_.items[item].first;
    CgDerivation* result = Pool().Take(nullptr, nullptr);
    Action(rule, below, result);
    if (tables_.copyActions && tables_.copyActions[rule]) tables_.copyActions[rule](below, result);
    // Must follow both actions, which still read the old derivation. Whatever the result links to
    // directly is kept.
    Pool().Return(below, result);
    return result;
}
