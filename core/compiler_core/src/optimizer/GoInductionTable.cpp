/*
 * Recognizes expressions that are affine in one basic induction variable by recursing from the
 * expression's root down to variable reads. The table has to be filled first: phi records through
 * RegisterPhi, which may later be updated or invalidated, and a form for each known read through
 * SetForm. Classify finds those reads and carries their forms back up, adjusting them at each
 * operator; an operation it does not know ends the attempt. The output form has a meaning only
 * when the answer is true.
 */
#include "core/compiler_core/src/optimizer/GoInductionTable.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoDefiningLoopMap.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"

namespace {
using C = GoCvmConstants;

const GoLoopInfo* LoopDataOf(const GoLoopScanInfo& form) {
    GoLoop* loop = form.Loop();
    return loop != nullptr ? loop->LoopInfo() : nullptr;
}
}  // namespace

GoInductionTable::GoInductionTable(const GoDefiningLoopMap& loops) : loops_(loops) {}

// Defined here, where the types held by unique_ptr are complete; the header only forward-declares
// them.
GoInductionTable::~GoInductionTable() = default;

GoInductionStep* GoInductionTable::RegisterPhi(GoPhiCvm* phi, GoRootCvm* definition, GoBasicBlock* header) {
    auto found = phis_.find(phi);
    if (found != phis_.end()) {
        found->second->NoteDefinition(definition);
        return found->second.get();
    }
    auto record = std::make_unique<GoInductionStep>(phi, definition, header);
    GoInductionStep* step = record.get();
    // This map only points at the record that phis_ owns; moving the unique_ptr leaves the
    // object's address unchanged.
    bySequence_[step->SequenceNumber()] = step;
    phis_[phi] = std::move(record);
    return step;
}

GoInductionStep* GoInductionTable::Lookup(GoPhiCvm* phi) const {
    auto found = phis_.find(phi);
    return found != phis_.end() ? found->second.get() : nullptr;
}

void GoInductionTable::UpdateStep(GoPhiCvm* phi, const GoLoopScanInfo& form) {
    if (GoInductionStep* step = Lookup(phi)) step->Update(form);
}

void GoInductionTable::Invalidate(GoPhiCvm* phi) {
    if (GoInductionStep* step = Lookup(phi)) step->Invalidate();
}

void GoInductionTable::SetForm(GoExprCvm* read, const GoLoopScanInfo& form) {
    reads_[read] = std::make_unique<GoLoopScanInfo>(form);
}

// A constant is invariant everywhere; another expression needs a defining loop that is an ancestor
// of the form's loop, and if either loop is absent the answer is no.
bool GoInductionTable::IsInvariantIn(GoExprCvm* expression, const GoLoopScanInfo& form) const {
    if (expression->AsConst() != nullptr) return true;
    GoBlockTree* defining = loops_.DefiningLoop(expression);
    return defining != nullptr && form.Loop() != nullptr && defining->IsAncestorOf(form.Loop());
}

bool GoInductionTable::ClassifySum(GoExprCvm* expression, GoLoopScanInfo& form) const {
    const int op = expression->Operation();
    GoExprCvm* first = expression->Op1();
    GoExprCvm* second = expression->Op2();
    if (first == nullptr || second == nullptr) return false;
    if (Classify(first, form)) {
        GoLoopScanInfo other;
        // Two induction operands must belong to the same loop, and a refused combination ends here
        // without trying the other order.
        if (Classify(second, other)) return other.Loop() == form.Loop() && form.Combine(op, other);
        if (IsInvariantIn(second, form)) {
            if (op == C::kSubtract)
                form.SubtractTerm(second);
            else
                form.AddTerm(second);
            return true;
        }
    }
    // Handles an invariant on the left: for 10 - i with i = 3, the negated form gives -3 and
    // adding 10 gives 7. The local candidate reaches form only once both operands fit.
    GoLoopScanInfo candidate;
    if (!Classify(second, candidate) || !IsInvariantIn(first, candidate)) return false;
    // c - iv is the negated form plus c.
    if (op == C::kSubtract) candidate.Negate();
    candidate.AddTerm(first);
    form = candidate;
    return true;
}

bool GoInductionTable::Classify(GoExprCvm* expression, GoLoopScanInfo& form) const {
    if (expression == nullptr) return false;
    switch (expression->Operation()) {
    case C::kNegate:
        if (!Classify(expression->Op1(), form)) return false;
        form.Negate();
        return true;
    case C::kAdd:
    case C::kSubtract:
    case C::kAddOffset: return ClassifySum(expression, form);
    case C::kMultiply:
    case C::kShiftLeft: {
        const auto constant =
            expression->Op2() != nullptr ? GoIntegerValue(expression->Op2()->AsConst()) : std::nullopt;
        if (!constant || !Classify(expression->Op1(), form)) return false;
        if (expression->Operation() == C::kMultiply)
            form.Multiply(*constant);
        else
            form.ShiftLeft(*constant);
        // A scale of 0, as from i * 0, no longer depends on the variable, so it is not accepted as
        // an induction form.
        return form.Scale() != 0;
    }
    case C::kConvert: {
        GoLoopScanInfo operand;
        if (!Classify(expression->Op1(), operand) || !operand.ConversionKeepsValue(expression, LoopDataOf(operand)))
            return false;
        operand.Retype(expression->Type());
        form = operand;
        return true;
    }
    case C::kLoad: {
        // Validity is asked at each lookup, so a stored form stops matching once its variable is
        // no longer valid.
        auto found = reads_.find(expression);
        if (found == reads_.end() || found->second->Variable() == nullptr || !found->second->Variable()->IsValid())
            return false;
        form = *found->second;
        return true;
    }
    default: return false;
    }
}
