#pragma once
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

// The SAM8's answers to the optimizer's target questions. Small 8-bit code gains little from a
// temporary that holds a shallow expression, so only deeper ones (and costly products and
// quotients used more than once) are kept as common subexpressions; a value in a register
// bank is never kept, as the bank may be switched between its uses. The cluster keys come from
// the target's own segment names.
class TGoTargetControl final : public GoTargetControl {
public:
    TGoTargetControl();
    ~TGoTargetControl() override;

    bool IsCseCandidate(const GoCvmAdapter& node, int useCount, const GoCseContext& context) const override;
    // The instruction selection steps no frame variable in place (a post-increment of one is
    // "Illegal CVM 42"), and the automatic increments are all of frame variables.
    bool WantsAutoIncrements() const override { return false; }
    // One-bit fields (the bit rules take no wider field) of a byte of the register file reached without a page, never a frame
    // variable's (the bit rules take no frame element). Bit tests, and bit reads whose value
    // is only compared, on the first core family only: the others go through the rotates of
    // the general bit rules, where the instruction graphs test a mask's bit in one instruction.
    bool AcceptsBitOperation(int operation, int width, const GoCvmAdapter& candidate, const quillc::PaType* field,
                             const quillc::PaType* word, const GoCvmAdapter& address) const override;
    // The statement merging of stores to one address (TGoStatementMerging.h).
    bool MergeStatements(GoFunctionOptimizer& function) const override;

private:
    TaSegmentNames segmentNames_;
};
