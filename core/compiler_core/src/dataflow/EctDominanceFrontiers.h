#pragma once
#include <vector>

#include "core/compiler_core/src/regset/EctBitSet.h"

class EctFlowGraph;
class EctLoopAnalysis;

// The dominance frontier of every block the entry reaches: the blocks where what a block
// dominates meets what it does not. Phi nodes and memory merges are placed on the iterated
// frontiers of the defining blocks. Computed once, on construction; edits do not change it.
class EctDominanceFrontiers {
public:
    EctDominanceFrontiers(const EctFlowGraph& graph, const EctLoopAnalysis& loops);
    const EctBitSet& Frontier(std::uint32_t block) const { return frontiers_[block]; }
    EctBitSet FrontierOfSet(const EctBitSet& blocks) const;
    void IteratedFrontier(const EctBitSet& blocks, EctBitSet& out) const;

private:
    void Compute();
    const EctFlowGraph& graph_;
    const EctLoopAnalysis& loops_;
    std::vector<EctBitSet> frontiers_;
};
