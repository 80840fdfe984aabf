/*
 * Computes the dominance frontiers in one walk over the dominator tree and keeps them in three
 * forms: bit sets, the same as lists, and the inverse, from a block to those whose frontier holds
 * it. Queries for a whole set walk the lists forward from the defining blocks. The test for a
 * single block walks the inverse backward and can stop early.
 */
#include "core/compiler_core/src/dataflow/EctDominanceFrontiers.h"

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"

namespace {
// Null both for a block outside the dominator tree and for the tree's root.
const EctBasicBlock* ImmediateDominator(const EctBasicBlock* block) {
    if (block->TreeEntry() == nullptr) return nullptr;
    const auto* parent = block->TreeEntry()->node->Parent();
    return parent != nullptr ? parent->Value() : nullptr;
}
}  // namespace

EctDominanceFrontiers::EctDominanceFrontiers(const EctFlowGraph& graph, const EctLoopAnalysis& loops)
    : graph_(graph), loops_(loops), frontiers_(graph.BlockCount()), members_(graph.BlockCount()),
      owners_(graph.BlockCount()) {
    Compute();
}

// Cytron's method, children before their parent.
void EctDominanceFrontiers::Compute() {
    using Tree = EctTree<EctBasicBlock*>;
    for (Tree* node = Tree::LeftmostLeaf(loops_.DominatorTreeNode(nullptr)); node != nullptr;
         node = node->PostOrderNext()) {
        EctBasicBlock* x = node->Value();
        EctBitSet& frontier = frontiers_[x->Number()];
        frontier.Clear();
        // In a diamond 0 to 1 and 2, both to 3, block 3 is immediately dominated by 0, so it
        // enters the frontiers of 1 and 2. Block 0 immediately dominates 1, 2 and 3, so its own
        // stays empty.
        for (const std::uint32_t y : graph_.Successors(x))
            if (ImmediateDominator(graph_.Block(y)) != x) frontier.Set(y);
        // What a child leaves open passes up unless this block immediately dominates it. The
        // children's sets are final by now because of the post-order.
        for (Tree* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            for (const std::uint32_t w : frontiers_[child->Value()->Number()])
                if (ImmediateDominator(graph_.Block(w)) != x) frontier.Set(w);
    }
    for (std::size_t b = 0; b < frontiers_.size(); ++b) {
        members_[b].clear();
        for (const std::uint32_t w : frontiers_[b]) members_[b].push_back(w);
    }
    for (std::vector<std::uint32_t>& list : owners_) list.clear();
    // In the same diamond the owners of 3 are 1 and 2.
    for (std::size_t b = 0; b < frontiers_.size(); ++b)
        for (const std::uint32_t w : members_[b])
            if (w < owners_.size()) owners_[w].push_back(static_cast<std::uint32_t>(b));
}

// A single step, not iterated; numbers beyond the table are skipped.
EctBitSet EctDominanceFrontiers::FrontierOfSet(const EctBitSet& blocks) const {
    EctBitSet result;
    for (const std::uint32_t b : blocks)
        if (b < frontiers_.size()) result |= frontiers_[b];
    return result;
}

// A work list over the frontiers' members: each block's frontier is merged once, so the cost
// follows the frontiers' sizes rather than the number of blocks times the rounds.
void EctDominanceFrontiers::IteratedFrontier(const EctBitSet& blocks, EctBitSet& out) const {
    // Two sets are needed: a starting block is merged from the outset but belongs to the result
    // only if some frontier holds it.
    EctBitSet result;
    EctBitSet merged;
    std::vector<std::uint32_t> work;
    for (const std::uint32_t b : blocks)
        if (b < members_.size() && merged.Set(b)) work.push_back(b);
    while (!work.empty()) {
        const std::uint32_t x = work.back();
        work.pop_back();
        for (const std::uint32_t y : members_[x])
            if (result.Set(y) && y < members_.size() && merged.Set(y)) work.push_back(y);
    }
    // Written only after the walk, so out may be the same object as blocks.
    out = result;
}

bool EctDominanceFrontiers::InIteratedFrontier(std::uint32_t block, const EctBitSet& blocks) const {
    if (block >= owners_.size()) return false;
    EctBitSet seen;
    std::vector<std::uint32_t> work{block};
    while (!work.empty()) {
        const std::uint32_t y = work.back();
        work.pop_back();
        for (const std::uint32_t x : owners_[y]) {
            // The starting block is not tested before the walk: being in the set does not put it
            // in the frontier unless an owner leads back to the set.
            if (blocks.Test(x)) return true;
            if (seen.Set(x)) work.push_back(x);
        }
    }
    return false;
}
