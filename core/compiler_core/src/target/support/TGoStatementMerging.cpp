#include "core/compiler_core/src/target/support/TGoStatementMerging.h"

#include <vector>

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoExprEffects.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

std::vector<GoExprCvm*> Nodes(GoExprCvm* expression) {
    std::vector<GoExprCvm*> nodes;
    if (expression == nullptr) return nodes;
    GoCvm* first = expression->FirstLeaf();
    for (GoExprCvm* node = first != nullptr ? first->AsExpr() : nullptr; node != nullptr;
         node = node == expression ? nullptr : node->NextInEvaluationOrder())
        nodes.push_back(node);
    return nodes;
}

GoExprCvm* StoreOf(GoRootCvm* root) {
    GoExprCvm* e = root != nullptr && root->AsRootExpr(C::kExpressionStatement) != nullptr ? root->Op1() : nullptr;
    return e != nullptr && e->Operation() == C::kStore && e->Op1() != nullptr && e->Op2() != nullptr ? e : nullptr;
}

// The variable an address names, directly or at a constant offset; null for any other address.
GoVar* VariableOf(GoExprCvm* address) {
    if (address != nullptr && address->Operation() == C::kAddOffset && address->Op2() != nullptr &&
        address->Op2()->AsConst() != nullptr)
        address = address->Op1();
    GoVarAddrCvm* variable = address != nullptr ? address->AsVarAddr() : nullptr;
    return variable != nullptr ? variable->Variable() : nullptr;
}

// A variable no pointer can reach: an automatic one (or a temporary) whose address is never
// taken, of a type that is not volatile.
bool IsPrivate(const GoVar* variable) {
    if (variable == nullptr || variable->AddressTaken()) return false;
    const quillc::PaDataType* data = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
    if (data == nullptr || data->IsVolatile()) return false;
    const quillc::PaDataSymbol* symbol = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    return symbol == nullptr || !symbol->HasStaticStorage();
}

// Whether a read through `b` cannot see what a store through `a` wrote: two distinct
// variables, or a pointer and a variable no pointer reaches.
bool Apart(GoExprCvm* a, GoExprCvm* b) {
    GoVar* va = VariableOf(a);
    GoVar* vb = VariableOf(b);
    if (va != nullptr && vb != nullptr) return va != vb;
    if (vb != nullptr) return IsPrivate(vb);
    if (va != nullptr) return IsPrivate(va);
    return false;
}

// Folds the operations above a node that now has constant operands, up the tree.
void FoldUpwards(GoExprCvm* node, GoConstEval& constants) {
    for (GoCvm* parent = node->Parent(); parent != nullptr && parent->AsExpr() != nullptr;) {
        GoExprCvm* e = parent->AsExpr();
        const int op = e->Operation();
        const bool binary = (op >= C::kAdd && op <= C::kRemainder) || op == C::kShiftRight || op == C::kShiftLeft ||
                            (op >= C::kAnd && op <= C::kXor);
        if (!binary || e->Op1() == nullptr || e->Op2() == nullptr || e->Op1()->AsConst() == nullptr ||
            e->Op2()->AsConst() == nullptr || e->Type()->Underlying()->AsIntegerType() == nullptr)
            return;
        GoExprCvm* folded = constants.Expression(op, e->Type(), e->Op1(), e->Op2());
        if (folded == nullptr || folded->AsConst() == nullptr) {
            delete folded;
            return;
        }
        parent = e->Parent();
        delete e->ReplaceBy(folded);
    }
}

class Merging {
public:
    explicit Merging(GoFunctionOptimizer& function) : function_(function) {}
    bool Block(GoBasicBlock* block);

private:
    bool MergeStorePair(GoCvmList& list, GoRootCvm* root);
    bool DropZeroOffsets(GoRootCvm* root);

    GoFunctionOptimizer& function_;
};

bool Merging::Block(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    bool changed = false;
    for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
        const int op = root->Operation();
        if (op != C::kJumpIfTrue && op != C::kSwitch && op != C::kReturnValue && op != C::kExpressionStatement)
            continue;
        // The offsets go first, so that the addresses of the statements before, already
        // without them, compare equal to this one's.
        changed |= DropZeroOffsets(root);
        // With debug information every statement keeps its own store: a step onto the first
        // line would otherwise find its work done by the second.
        if (!GoMain::Instance().DebugInformation())
            while (MergeStorePair(list, root)) changed = true;
    }
    return changed;
}

// *a = v; (debug steps) *a = f(*a) becomes *a = f(v), where f reads *a once, nothing in either
// statement has an effect, and nothing else f reads can be what the first store wrote.
bool Merging::MergeStorePair(GoCvmList& list, GoRootCvm* root) {
    GoExprCvm* second = StoreOf(root);
    if (second == nullptr || root == list.Head()) return false;
    GoRootCvm* before = root->RawPrevious();
    // At the low levels a statement with a debug step of its own keeps it: nothing merges
    // across one.
    const bool acrossSteps = function_.Level() > 2;
    while (before->AsSync() != nullptr && before != list.Head()) {
        if (!acrossSteps) return false;
        before = before->RawPrevious();
    }
    GoExprCvm* first = StoreOf(before);
    if (first == nullptr || !first->Op1()->IsSame(second->Op1(), true) || !PaSameType(first->Type(), second->Type()) ||
        GoHasEffect(first->Op1()) || GoHasEffect(first->Op2()) || GoHasEffect(second->Op1()) ||
        GoHasEffect(second->Op2()))
        return false;
    GoExprCvm* address = first->Op1();
    GoExprCvm* use = nullptr;
    for (GoExprCvm* node : Nodes(second->Op2())) {
        const int op = node->Operation();
        if (op != C::kLoad && op != C::kBitRead) continue;
        if (op == C::kLoad && node->Op1() != nullptr && node->Op1()->IsSame(address, true)) {
            if (use != nullptr) return false;
            use = node;
        } else if (!Apart(address, node->Op1())) {
            return false;
        }
    }
    GoExprCvm* value = first->Op2();
    if (use == nullptr || !PaSameType(use->Type(), value->Type())) return false;
    value->Detach();
    delete use->ReplaceBy(value);
    list.Remove(before);
    delete before;
    FoldUpwards(value, function_.Constants());
    return true;
}

bool Merging::DropZeroOffsets(GoRootCvm* root) {
    bool changed = false;
    for (GoExprCvm* node : Nodes(root->Op1())) {
        GoConstCvm* offset = node->Op2() != nullptr ? node->Op2()->AsConst() : nullptr;
        GoExprCvm* base = node->Op1();
        if (node->Operation() != C::kAddOffset || offset == nullptr || offset->Value() != 0 || base == nullptr ||
            base->Type() == nullptr || base->Type()->AsPointerType() == nullptr)
            continue;
        // Only where the base has the offset's type: the type of an address says which memory,
        // member and pointer class the lowering and the copy rules see.
        if (base->Type()->Underlying() != node->Type()->Underlying()) continue;
        base->Detach();
        delete node->ReplaceBy(base);
        changed = true;
    }
    return changed;
}

}  // namespace

bool TGoMergeStatements(GoFunctionOptimizer& function) {
    if (function.Level() < 1 || function.Flow() == nullptr) return false;
    Merging pass(function);
    bool changed = false;
    for (GoBasicBlock* block = function.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext())
        changed |= pass.Block(block);
    if (changed) {
        function.MarkFlowStale();
        function.Refresh();
    }
    return changed;
}
