/*
 * Carries a table of current definitions down the dominator tree and calls the derived class's
 * VisitRoot at each statement. Walk handles the tree and restores the table between sibling
 * subtrees, while VisitBlock updates it statement by statement through Define and MarkAmbiguous.
 * The phis and the alias sets come from the function's liveness, and Run does nothing without a
 * dominator tree. The table size is fixed when the object is built, so a variable numbered beyond
 * it is handled as untracked.
 */
#include "core/compiler_core/src/optimizer/GoReachingDef.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {
using C = GoCvmConstants;
}

GoReachingDef::GoReachingDef(GoFunctionOptimizer& function)
    : function_(function), liveness_(function.Liveness()), count_(function.Variables().Size()) {}

// For an address such as a conversion of &v + 4 the answer is v, so a store there becomes v's
// current definition. An offset that is not constant gives null.
GoVar* GoReachingDef::AddressedVariable(GoExprCvm* address) {
    while (address != nullptr) {
        if (GoVarAddrCvm* variable = address->AsVarAddr()) return variable->Variable();
        if (address->Operation() == C::kConvert) {
            address = address->Op1();
        } else if (address->Operation() == C::kAddOffset && address->Op2() != nullptr &&
                   address->Op2()->AsConst() != nullptr) {
            address = address->Op1();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

bool GoReachingDef::Tracked(const GoVar* variable) const {
    return variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < count_;
}

void GoReachingDef::Run() {
    GoCtrlFlow* flow = function_.Flow();
    if (flow == nullptr || flow->DominatorTree() == nullptr) return;
    table_.entries.assign(count_, nullptr);
    table_.ambiguous.ClearAll(count_);
    untracked_.clear();
    Walk(flow->DominatorTree());
    untracked_.clear();
}

// Each child but the last is walked recursively and the table is then put back, so siblings don't
// see each other's definitions. The last child continues in this loop, which keeps a long chain of
// single children from deepening the recursion. The table may come back altered; the caller
// restores it if it still needs it.
void GoReachingDef::Walk(GoBlockTree* node) {
    for (;;) {
        VisitBlock(static_cast<GoBasicBlock*>(node->Item()));
        GoBlockTree* child = node->FirstChild();
        if (child == nullptr) return;
        const Table saved = table_;
        for (; child->NextSibling() != nullptr; child = child->NextSibling()) {
            if (!table_.entries.empty()) table_.entries[0] = nullptr;
            Walk(child);
            table_ = saved;
        }
        node = child;
    }
}

// An ambiguous variable still answers its last definition here, so a caller that relies on the
// value must ask IsAmbiguous too. Untracked variables are never reported as ambiguous.
GoRootCvm* GoReachingDef::CurrentDefinition(const GoVar* variable) const {
    if (variable == nullptr) return nullptr;
    if (Tracked(variable)) return table_.entries[static_cast<std::uint32_t>(variable->Number())];
    auto found = untracked_.find(variable);
    return found != untracked_.end() ? found->second : nullptr;
}

bool GoReachingDef::IsAmbiguous(const GoVar* variable) const {
    return variable != nullptr && Tracked(variable) &&
           table_.ambiguous.Test(static_cast<std::uint32_t>(variable->Number()));
}

// A new definition clears the ambiguity, since whatever a call or pointer store did before it no
// longer matters.
void GoReachingDef::Define(GoRootCvm* root, const GoVar* variable) {
    if (variable == nullptr) return;
    if (Tracked(variable)) {
        const auto number = static_cast<std::uint32_t>(variable->Number());
        table_.entries[number] = root;
        table_.ambiguous.Clear(number);
    } else {
        untracked_[variable] = root;
    }
}

void GoReachingDef::MarkAmbiguous(const GeBitVector& set) {
    for (std::uint32_t i = 1; i < count_; ++i) {
        if (set.Test(i)) table_.ambiguous.Set(i);
    }
}

void GoReachingDef::VisitBlock(GoBasicBlock* block) {
    EnterBlock(block);
    for (GoPhiCvm* phi : liveness_.Phis(block)) Define(phi, phi->Variable());
    GoCvmList& list = block->Statements();
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        // The visit comes before the update, so in x = x + 1 the read of x finds the earlier
        // definition.
        VisitRoot(root, block);
        GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
        GoExprCvm* expression = statement != nullptr ? statement->Expression() : nullptr;
        if (expression == nullptr) continue;
        if (GoCallCvm* call = expression->AsCall()) {
            MarkAmbiguous(liveness_.AccessSet(call->AliasKey()));
        } else if (expression->Operation() == C::kStore) {
            // The call's effects are marked before the store defines its variable: after x = f()
            // the variable x is unambiguous even if f may change it.
            GoExprCvm* value = expression->Op2();
            if (GoCallCvm* call = value != nullptr ? value->AsCall() : nullptr)
                MarkAmbiguous(liveness_.AccessSet(call->AliasKey()));
            if (GoVar* variable = AddressedVariable(expression->Op1()))
                Define(root, variable);
            else if (GoIndExprCvm* access = expression->AsIndExpr(C::kStore))
                MarkAmbiguous(liveness_.VarSets().Lookup(access->AliasKey()));
        }
    }
    // Successor phis are visited while the table still holds the state at this block's end, which
    // is what reaches them along this edge. They become definitions only when their own block is
    // entered.
    GoSuccessorIterator successors(block);
    while (GoBasicBlock* successor = successors.Next()) {
        for (GoPhiCvm* phi : liveness_.Phis(successor)) VisitRoot(phi, successor);
    }
}
