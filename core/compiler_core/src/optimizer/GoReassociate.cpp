#include "core/compiler_core/src/optimizer/GoReassociate.h"

#include <vector>

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"

namespace {

using C = GoCvmConstants;

bool IsAssociative(const GoExprCvm* e) {
    const int op = e->Operation();
    return (op == C::kAdd || op == C::kMultiply || op == C::kAnd || op == C::kOr || op == C::kXor) &&
           e->Type() != nullptr && GoIntegerRange(e->Type()).has_value();
}

// The inner link of a chain: the same operation in the same type.
bool Continues(GoExprCvm* outer, GoExprCvm* inner) {
    return inner != nullptr && inner->Operation() == outer->Operation() && inner->Type() == outer->Type();
}

// A constant goes second, where the passes after look for it.
void ConstantSecond(GoExprCvm* e) {
    if (e->Op1()->AsConst() != nullptr && e->Op2()->AsConst() == nullptr) e->Op1()->Swap(e->Op2());
}

}  // namespace

bool GoReassociate::Run(GoLoopInfo& info, GoFunctionOptimizer& function) {
    if (!info.IsAnalyzable()) return false;
    std::vector<GoExprCvm*> candidates;
    for (GoBasicBlock* block : info.Blocks()) {
        if (block->Loop() != info.Loop()) continue;
        GoCvmList& list = block->Statements();
        for (GoRootCvm* root = list.Head(); root != nullptr; root = root->Next(list.Head())) {
            const int op = root->Operation();
            if (op != C::kJumpIfTrue && op != C::kSwitch && op != C::kExpressionStatement && op != C::kReturnValue)
                continue;
            GoForEachNode(root, [&](GoExprCvm* node) {
                if (IsAssociative(node) && !info.IsInvariant(node)) candidates.push_back(node);
            });
        }
    }
    const auto invariant = [&](GoExprCvm* e) { return info.IsInvariant(e); };
    bool changed = false;
    for (GoExprCvm* node : candidates) {
        GoExprCvm* left = node->Op1();
        GoExprCvm* right = node->Op2();
        GoExprCvm* inner = nullptr;
        if (Continues(node, left) && invariant(right)) {
            // (x op y) op b with b and one of x, y invariant: b joins that one.
            inner = left;
            if (!invariant(inner->Op1()) && invariant(inner->Op2()))
                right->Swap(inner->Op1());
            else if (invariant(inner->Op1()) && !invariant(inner->Op2()))
                right->Swap(inner->Op2());
            else
                inner = nullptr;
        } else if (Continues(node, right) && invariant(left)) {
            // c op (x op y), the mirror case.
            inner = right;
            if (invariant(inner->Op1()) && !invariant(inner->Op2()))
                left->Swap(inner->Op2());
            else if (!invariant(inner->Op1()) && invariant(inner->Op2()))
                left->Swap(inner->Op1());
            else
                inner = nullptr;
        }
        if (inner == nullptr) continue;
        // The inner node computes another value now: its value number no longer holds.
        inner->SetValueNumber(nullptr);
        ConstantSecond(inner);
        ConstantSecond(node);
        changed = true;
    }
    if (changed) function.MarkFlowStale();
    return changed;
}
