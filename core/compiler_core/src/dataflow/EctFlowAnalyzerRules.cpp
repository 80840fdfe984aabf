#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"

#include "core/compiler_core/src/graph/EbkNode.h"

EbkSwitchNode* EctFlowAnalyzerRules::SwitchOf(EbkNode* node) {
    if (node == nullptr || node->AsObjectNode() == nullptr) return nullptr;
    EbkObjectNode* next = EbkNode::NextObjectNode(node);
    return next != nullptr ? next->AsSwitchNode() : nullptr;
}

bool EctFlowAnalyzerRules::IsSwitchJump(EbkNode* node) { return SwitchOf(node) != nullptr; }

std::uint32_t EctFlowAnalyzerRules::SwitchTargetCount(EbkNode* node) {
    return static_cast<std::uint32_t>(SwitchOf(node)->Labels().size());
}

BeLabel* EctFlowAnalyzerRules::SwitchTarget(EbkNode* node, std::uint32_t i) { return SwitchOf(node)->Labels()[i]; }
