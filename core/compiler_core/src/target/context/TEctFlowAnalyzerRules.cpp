/*
 * Answers, for one node at a time, whether control runs on to the next node, which labels it may
 * reach and whether it leaves the function. Table jumps are tested before ordinary branches in
 * these answers. A tail jump, for example, does not fall through, has 0 targets and is an exit.
 */
#include "core/compiler_core/src/target/context/TEctFlowAnalyzerRules.h"

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkNode.h"

namespace {

// A branch to a label of this function (an entry label of a function names its graph).
bool BranchesInside(const EbkCodeNode* code) {
    const EbkInstruction* instr = code->Instruction();
    if (code->IsInterprocedural() || !instr->IsBranch()) return false;
    const BeLabel* label = instr->Destination();
    return label != nullptr && label->OwningGraph() == nullptr;
}

}  // namespace

bool TEctFlowAnalyzerRules::FallsThrough(EbkNode* node) {
    const EbkCodeNode* code = node->AsCodeNode();
    if (code == nullptr) return true;
    if (IsSwitchJump(node)) return false;
    const EbkInstruction* instr = code->Instruction();
    // Tested before the exit query, so a conditional branch falls through even when its
    // destination lies outside the function.
    if (instr->IsConditionalBranch()) return true;
    if (instr->IsUnconditionalJump()) return false;
    return !instr->IsFunctionExit(code, false);
}

std::uint32_t TEctFlowAnalyzerRules::TargetCount(EbkNode* node) {
    const EbkCodeNode* code = node->AsCodeNode();
    if (code == nullptr) return 0;
    if (IsSwitchJump(node)) return SwitchTargetCount(node);
    return BranchesInside(code) ? 1 : 0;
}

// Valid only for i below TargetCount: an ordinary branch has one target and ignores i, and a node
// without code would be dereferenced as null.
BeLabel* TEctFlowAnalyzerRules::Target(EbkNode* node, std::uint32_t i) {
    if (IsSwitchJump(node)) return SwitchTarget(node, i);
    return node->AsCodeNode()->Instruction()->Destination();
}

bool TEctFlowAnalyzerRules::IsExit(EbkNode* node) {
    const EbkCodeNode* code = node->AsCodeNode();
    if (code == nullptr || IsSwitchJump(node)) return false;
    const EbkInstruction* instr = code->Instruction();
    if (instr->IsFunctionExit(code, false)) return true;
    return instr->IsUnconditionalJump() && !BranchesInside(code);
}
