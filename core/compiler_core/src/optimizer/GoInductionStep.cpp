/*
 * Keeps the step of a loop-header phi consistent: each back edge is checked by Update, and one
 * unfit or differing value makes the record invalid for good.
 */
#include "core/compiler_core/src/optimizer/GoInductionStep.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"

namespace {
// The records of one function are numbered in the order the scan makes them.
int recordCounter = 0;
}  // namespace

GoInductionStep::GoInductionStep(GoPhiCvm* phi, GoRootCvm* definition, GoBasicBlock* block)
    : phi_(phi), definition_(definition), block_(block), sequence_(++recordCounter) {}

void GoInductionStep::ResetNumbering() { recordCounter = 0; }

GoLoop* GoInductionStep::Loop() const { return block_ != nullptr ? block_->Loop() : nullptr; }

void GoInductionStep::NoteDefinition(GoRootCvm* definition) {
    // Once cleared, the definition stays cleared, whatever is noted later.
    if (definition != definition_) definition_ = nullptr;
}

void GoInductionStep::Update(const GoLoopScanInfo& form) {
    if (!valid_) return;
    const std::int64_t offset = form.IsLinear() && form.NonZeroOffset() ? *form.NonZeroOffset() : 0;
    if (form.Variable() != this || form.HasScale() || form.IsRetyped() || offset == 0) {
        valid_ = false;
        return;
    }
    const std::int64_t step = form.StepOfVariable(offset);
    // The first back edge fixes the step and the others must match: 4 and 4 keep the record valid,
    // 4 and 8 do not.
    if (stepSeen_ && step != step_) {
        valid_ = false;
        return;
    }
    step_ = step;
    stepSeen_ = true;
}
