/*
 * Turns a two-way branch into a straight store by matching blocks bottom up from the branch to the
 * join. Run takes each block that ends in a conditional jump and a goto, finds the two arms
 * through TargetBlock, and lets SingleStore and IsCheap decide whether they qualify. The target is
 * asked before any statement is moved, so a refusal leaves the code as it was. On success one
 * arm's store is reused in the branching block and the other is deleted, which leaves the flow
 * graph out of date.
 */
#include "core/compiler_core/src/optimizer/GoQMarkFormation.h"

#include <deque>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapterQuery.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"

namespace {

using C = GoCvmConstants;

GoJumpCvm* ClosingGoto(GoBasicBlock* block) {
    GoRootCvm* last = block->Statements().Last();
    return last != nullptr ? last->AsJump(C::kGoto) : nullptr;
}

GoBasicBlock* TargetBlock(GoJumpCvm* jump) {
    return jump != nullptr && jump->Target() != nullptr ? jump->Target()->Owner() : nullptr;
}

// The block's one store when it has one predecessor and holds nothing else but labels, gotos
// and statement marks.
GoRootCvm* SingleStore(GoBasicBlock* block) {
    if (block == nullptr || block->PredecessorCount() != 1) return nullptr;
    GoCvmList& list = block->Statements();
    GoRootCvm* store = nullptr;
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        if (root->AsLabel() != nullptr || root->AsJump(C::kGoto) != nullptr || root->AsSync() != nullptr) continue;
        GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
        if (statement == nullptr || store != nullptr || statement->Expression() == nullptr ||
            statement->Expression()->Operation() != C::kStore)
            return nullptr;
        store = root;
    }
    return store;
}

bool IsVolatileScalar(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile() && type->AsScalarType() != nullptr;
}

// Accepts constants, loads straight from an automatic variable, and negations of either, so -(-x)
// passes and x + 1 does not. Volatile scalars are refused because a select may evaluate both
// values, which would add a read on the path that had none.
bool IsCheap(GoExprCvm* value) {
    if (value == nullptr) return false;
    if (value->AsConst() != nullptr) return true;
    if (value->Operation() == C::kNegate) return IsCheap(value->Op1());
    if (value->Operation() != C::kLoad || value->Op1() == nullptr ||
        value->Op1()->AsVarAddr(C::kAutoAddress) == nullptr)
        return false;
    const quillc::PaPointerType* pointer =
        value->Op1()->Type() != nullptr ? value->Op1()->Type()->Underlying()->AsPointerType() : nullptr;
    return pointer != nullptr && !IsVolatileScalar(pointer->Ref());
}

}  // namespace

bool GoQMarkFormation::Run(GoFunctionOptimizer& function, const GoTargetControl& target) {
    if (function.Flow() == nullptr || function.Level() < 1) return false;
    GoCvmAdapterQMarkQuery query(&function);
    std::deque<GoBasicBlock*> work;
    for (GoBasicBlock* block = function.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext())
        work.push_back(block);
    bool changed = false;
    while (!work.empty()) {
        GoBasicBlock* b = work.back();
        work.pop_back();
        // The pattern is read backwards from the block's end: the goto gives the else arm, and the
        // statement directly ahead of it must be the jump to the then arm.
        GoJumpCvm* g = ClosingGoto(b);
        GoRootCvm* before = g != nullptr ? g->Previous(b->Statements().Head()) : nullptr;
        GoJumpCvm* j = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
        GoCmpCvm* condition = j != nullptr && j->Expression() != nullptr ? j->Expression()->AsCmp() : nullptr;
        if (condition == nullptr) continue;
        GoBasicBlock* thenBlock = TargetBlock(j);
        GoBasicBlock* elseBlock = TargetBlock(g);
        // Equal targets would make both stores the same statement, which is moved and then deleted
        // below. This also drops the case where neither jump has a target block.
        if (thenBlock == elseBlock) continue;
        GoRootCvm* thenStore = SingleStore(thenBlock);
        GoRootCvm* elseStore = SingleStore(elseBlock);
        if (thenStore == nullptr || elseStore == nullptr) continue;
        GoBasicBlock* join = TargetBlock(ClosingGoto(thenBlock));
        if (join == nullptr || join != TargetBlock(ClosingGoto(elseBlock))) continue;
        GoExprCvm* a = thenStore->Op1();
        GoExprCvm* e = elseStore->Op1();
        if (!a->Op1()->IsSame(e->Op1(), true) || !IsCheap(a->Op2()) || !IsCheap(e->Op2())) continue;
        // The target is shown a condition without negation, so the values trade places: !(x < y) ?
        // 1 : 2 is asked as x < y ? 2 : 1. A refusal must flip the condition back, since the jump
        // still uses it.
        const bool negated = condition->Negated() != 0;
        if (negated) condition->Negate();
        GoExprCvm* whenTrue = negated ? e->Op2() : a->Op2();
        GoExprCvm* whenFalse = negated ? a->Op2() : e->Op2();
        const void* info = nullptr;
        if (!target.WantsConditionalExpression(GoCvmAdapter(condition), GoCvmAdapter(whenTrue), GoCvmAdapter(whenFalse),
                                               info, query)) {
            if (negated) condition->Negate();
            continue;
        }
        // The values and the test leave their old parents first, because the jump and the else
        // store are deleted below while the new expression goes on using these nodes.
        whenTrue->Detach();
        whenFalse->Detach();
        auto* test = static_cast<GoExprCvm*>(condition->Detach());
        auto* pair = new GoExprConcreteCvm(C::kPair, whenTrue->Type(), whenTrue, whenFalse);
        (new GoQMarkCvm(pair->Type(), test, pair, info))->PasteInto(a, 2);
        GoCvmList& thenList = thenBlock->Statements();
        thenList.Remove(thenStore);
        // The jump stood directly ahead of the goto, so once it is gone the store is the last
        // statement before that goto. Control then still runs through the else block, now without
        // its store, to the join.
        b->Statements().Link(j, thenStore);
        thenStore->SetOwner(b);
        b->Statements().Remove(j);
        delete j;
        elseBlock->Statements().Remove(elseStore);
        delete elseStore;
        changed = true;
    }
    // Deleting the jump removed the edge to the then block, so the flow information no longer
    // matches the code.
    if (changed) function.MarkFlowStale();
    return changed;
}
