#pragma once
#include <cstdint>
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
    // Whether the block lies in the iterated frontier of the blocks: a walk back from it, which
    // ends at the first block of the set it meets.
    bool InIteratedFrontier(std::uint32_t block, const EctBitSet& blocks) const;

private:
    void Compute();
    const EctFlowGraph& graph_;
    const EctLoopAnalysis& loops_;
    std::vector<EctBitSet> frontiers_;
    // The same frontiers as lists of block numbers, for the iterated frontier's walk.
    std::vector<std::vector<std::uint32_t>> members_;
    // For each block, the blocks whose frontier holds it.
    std::vector<std::vector<std::uint32_t>> owners_;
};
