#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"

#include <vector>

#include "core/compiler_core/src/graph/EbkNode.h"

namespace {

// The labels between a table jump and its table: the table's own label, which the code that
// reads the table names.
std::vector<BeLabel*> TableLabels(EbkNode* node, EbkSwitchNode** table) {
    std::vector<BeLabel*> labels;
    *table = nullptr;
    if (node == nullptr || node->AsCodeNode() == nullptr) return labels;
    EbkObjectNode* next = EbkNode::NextObjectNode(node);
    for (; next != nullptr && next->AsLabelNode() != nullptr; next = EbkNode::NextObjectNode(next))
        labels.push_back(next->AsLabelNode()->Label());
    if (next != nullptr) *table = next->AsSwitchNode();
    return labels;
}

}  // namespace

EbkSwitchNode* EctFlowAnalyzerRules::SwitchOf(EbkNode* node) {
    EbkSwitchNode* table = nullptr;
    TableLabels(node, &table);
    return table;
}

bool EctFlowAnalyzerRules::IsSwitchJump(EbkNode* node) { return SwitchOf(node) != nullptr; }

// The jump reaches every label of the table and the table's own labels, which stay with it.
std::uint32_t EctFlowAnalyzerRules::SwitchTargetCount(EbkNode* node) {
    EbkSwitchNode* table = nullptr;
    const std::vector<BeLabel*> own = TableLabels(node, &table);
    return static_cast<std::uint32_t>(own.size() + table->Labels().size());
}

BeLabel* EctFlowAnalyzerRules::SwitchTarget(EbkNode* node, std::uint32_t i) {
    EbkSwitchNode* table = nullptr;
    const std::vector<BeLabel*> own = TableLabels(node, &table);
    return i < own.size() ? own[i] : table->Labels()[i - own.size()];
}
