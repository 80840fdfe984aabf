/*
 * Keeps one element's chain tables, indexed by resource number, in step with its used and defined
 * sets.
 */
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"

#include "core/compiler_core/src/dataflow/EctDUChain.h"

EctDataFlowNode::~EctDataFlowNode() {
    // Resources may be marked as defined before they have a chain, hence the null test. Uses are
    // cleared before the chain is deleted.
    for (const std::uint32_t r : EctBitSet(defined_)) {
        EctDUChain* chain = GetDefChain(r);
        if (chain == nullptr) continue;
        chain->ClearUses();
        delete chain;
    }
}

void EctDataFlowNode::Set(std::vector<EctDUChain*>& table, EctBitSet& set, std::uint32_t resource, EctDUChain* chain) {
    // Tables grow on demand: resource 5 in an empty table makes six slots, the first five null.
    if (resource >= table.size()) table.resize(resource + 1, nullptr);
    table[resource] = chain;
    if (chain != nullptr)
        set.Set(resource);
    else
        set.Reset(resource);
}

void EctDataFlowNode::AddUses(const EctBitSet& resources, const std::vector<EctDUChain*>& chains) {
    used_ |= resources;
    // Resources without a chain are marked as used but registered nowhere.
    for (const std::uint32_t r : resources)
        if (r < chains.size() && chains[r] != nullptr) chains[r]->AddUse(position_, r);
}

EctDUChain* EctDataFlowNode::CreateDefChain(std::uint32_t resource, EctDUChain* chain) {
    if (chain == nullptr) chain = new EctDUChain(position_);
    SetDefChain(resource, chain);
    return chain;
}

void EctDataFlowNode::CreateDefChains(const EctBitSet& resources) {
    for (const std::uint32_t r : resources) CreateDefChain(r);
}
