#include "core/compiler_core/src/optimizer/GoDeadCode.h"

#include <unordered_set>
#include <vector>

#include "ToolUtil/general/GeBitVector.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;

bool IsVolatile(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile();
}

// A load or store through an address whose target is volatile, or of a volatile type.
bool IsVolatileAccess(GoExprCvm* node) {
    if (IsVolatile(node->Type())) return true;
    GoExprCvm* address = node->Op1();
    const quillc::PaPointerType* pointer =
        address != nullptr && address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    return pointer != nullptr && IsVolatile(pointer->Ref());
}

// Whether evaluating the expression does anything besides computing its value.
bool HasEffect(GoExprCvm* expression) {
    GoCvm* first = expression->FirstLeaf();
    for (GoExprCvm* node = first != nullptr ? first->AsExpr() : nullptr; node != nullptr;
         node = node == expression ? nullptr : node->NextInEvaluationOrder()) {
        const int operation = node->Operation();
        if (node->AsCall() != nullptr || node->AsIncDec() != nullptr || node->AsBitIncDec() != nullptr ||
            node->AsDependent() != nullptr || operation == C::kStore || operation == C::kBitAssign ||
            (operation >= C::kAddAssign && operation <= C::kRemainderAssign) ||
            (operation >= C::kShiftRightAssign && operation <= C::kShiftLeftAssign) ||
            (operation >= C::kAndAssign && operation <= C::kXorAssign) || operation == C::kPointerAddAssign ||
            operation == C::kPointerSubtractAssign || operation == C::kBitAddAssign || operation == C::kBitXorAssign)
            return true;
        if ((operation == C::kLoad || operation == C::kBitRead) && IsVolatileAccess(node)) return true;
    }
    return false;
}

// The variable a store writes whole when nothing but this function can read it: an automatic
// variable (or temporary) whose address no one took, of a type that is not volatile.
GoVar* PrivateVariable(GoExprCvm* store) {
    GoVarAddrCvm* address = store->Op1() != nullptr ? store->Op1()->AsVarAddr(C::kAutoAddress) : nullptr;
    GoVar* variable = address != nullptr ? address->Variable() : nullptr;
    if (variable == nullptr || variable->AddressTaken() || IsVolatile(variable->Type()) || IsVolatileAccess(store))
        return nullptr;
    const quillc::PaDataSymbol* data = variable->Symbol() != nullptr ? variable->Symbol()->AsDataSymbol() : nullptr;
    if (data != nullptr && data->HasStaticStorage()) return nullptr;
    const quillc::PaDataType* stored = store->Type() != nullptr ? store->Type()->AsDataType() : nullptr;
    const quillc::PaDataType* whole = variable->Type() != nullptr ? variable->Type()->AsDataType() : nullptr;
    if (stored == nullptr || whole == nullptr || stored->Size() < whole->Size()) return nullptr;
    return variable;
}

}  // namespace

bool GoDeadCode::Run(GoFunctionOptimizer& function) {
    if (function.Flow() == nullptr) return false;
    GoDeadCode pass(function);
    bool changed = false;
    for (GoBasicBlock* block = function.Flow()->FirstBlock(); block != nullptr; block = block->LayoutNext())
        changed |= pass.RemoveInBlock(block);
    if (changed) function.MarkFlowStale();
    return changed;
}

// Walks the block backwards with the variables that may still be read after each statement:
// those not dead at the block's end, less what a statement writes whole, plus what it reads.
// Temporaries that live within one block have no number; their reads are collected on the way.
bool GoDeadCode::RemoveInBlock(GoBasicBlock* block) {
    GoLiveness& liveness = function_.Liveness();
    const std::uint32_t size = function_.Variables().Size();
    GeBitVector live;
    live.SetAll(size);
    live.Subtract(liveness.DeadOutSet(block));
    std::unordered_set<const GoVar*> readLocally;
    auto isRead = [&](const GoVar* variable) {
        if (!variable->IsNumbered()) return readLocally.count(variable) != 0;
        const auto number = static_cast<std::uint32_t>(variable->Number());
        return number >= size || live.Test(number);
    };
    auto transfer = [&](GoRootCvm* root) {
        GoCvm* first = root->FirstLeaf();
        std::vector<GoExprCvm*> nodes;
        for (GoExprCvm* node = first != nullptr && first != root ? first->AsExpr() : nullptr; node != nullptr;
             node = node->NextInEvaluationOrder())
            nodes.push_back(node);
        // Backwards: a statement's reads come before its own store's write.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            GoExprCvm* node = *it;
            GoVarAddrCvm* address = node->Op1() != nullptr ? node->Op1()->AsVarAddr() : nullptr;
            GoVar* variable = address != nullptr ? address->Variable() : nullptr;
            if (node->Operation() == C::kStore && variable != nullptr && PrivateVariable(node) == variable) {
                if (variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < size)
                    live.Clear(static_cast<std::uint32_t>(variable->Number()));
                else
                    readLocally.erase(variable);
            } else if (node->Operation() == C::kLoad && variable != nullptr) {
                if (variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < size)
                    live.Set(static_cast<std::uint32_t>(variable->Number()));
                else
                    readLocally.insert(variable);
            } else if (node->AsCall() != nullptr || (node->AsIndExpr() != nullptr && address == nullptr)) {
                live.Union(liveness.AccessSet(node->AsIndExpr()->AliasKey()));
            } else if (address != nullptr && variable != nullptr) {
                // A store of a part keeps the rest of the old value; any other access reads.
                if (variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < size)
                    live.Set(static_cast<std::uint32_t>(variable->Number()));
                else
                    readLocally.insert(variable);
            }
        }
        // An address used other than as a load's or a store's may be read through later.
        for (GoExprCvm* node : nodes) {
            GoVarAddrCvm* address = node->AsVarAddr();
            GoCvm* parent = address != nullptr ? address->Parent() : nullptr;
            const bool direct = parent != nullptr && parent->Op1() == address &&
                                (parent->Operation() == C::kLoad || parent->Operation() == C::kStore);
            if (address != nullptr && !direct) {
                GoVar* variable = address->Variable();
                if (variable->IsNumbered() && static_cast<std::uint32_t>(variable->Number()) < size)
                    live.Set(static_cast<std::uint32_t>(variable->Number()));
                else
                    readLocally.insert(variable);
            }
        }
    };
    bool changed = false;
    GoCvmList& list = block->Statements();
    GoRootCvm* root = list.Last();
    while (root != nullptr) {
        GoRootCvm* previous = root == list.Head() ? nullptr : root->RawPrevious();
        GoRootExprCvm* statement = root->AsRootExpr(C::kExpressionStatement);
        GoExprCvm* expression = statement != nullptr ? statement->Expression() : nullptr;
        if (expression != nullptr && expression->Operation() == C::kStore) {
            GoVar* variable = PrivateVariable(expression);
            if (variable != nullptr && !isRead(variable)) {
                GoExprCvm* value = expression->Op2();
                if (value != nullptr && HasEffect(value)) {
                    // The value's effects stay as a statement of their own; the store goes.
                    int position = 0;
                    value->Cut(position);
                    delete expression->ReplaceBy(value);
                } else {
                    list.Remove(root);
                    delete root;
                    root = nullptr;
                }
                changed = true;
            }
        } else if (expression != nullptr && !HasEffect(expression)) {
            list.Remove(root);
            delete root;
            root = nullptr;
            changed = true;
        }
        if (root != nullptr) transfer(root);
        root = previous;
    }
    return changed;
}
