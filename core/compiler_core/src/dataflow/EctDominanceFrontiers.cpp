#include "core/compiler_core/src/dataflow/EctDominanceFrontiers.h"

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"

namespace {
const EctBasicBlock* ImmediateDominator(const EctBasicBlock* block) {
    if (block->TreeEntry() == nullptr) return nullptr;
    const auto* parent = block->TreeEntry()->node->Parent();
    return parent != nullptr ? parent->Value() : nullptr;
}
}  // namespace

EctDominanceFrontiers::EctDominanceFrontiers(const EctFlowGraph& graph, const EctLoopAnalysis& loops)
    : graph_(graph), loops_(loops), frontiers_(graph.BlockCount()) {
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
        for (const std::uint32_t y : graph_.Successors(x))
            if (ImmediateDominator(graph_.Block(y)) != x) frontier.Set(y);
        for (Tree* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
            for (const std::uint32_t w : frontiers_[child->Value()->Number()])
                if (ImmediateDominator(graph_.Block(w)) != x) frontier.Set(w);
    }
}

EctBitSet EctDominanceFrontiers::FrontierOfSet(const EctBitSet& blocks) const {
    EctBitSet result;
    for (const std::uint32_t b : blocks)
        if (b < frontiers_.size()) result |= frontiers_[b];
    return result;
}

void EctDominanceFrontiers::IteratedFrontier(const EctBitSet& blocks, EctBitSet& out) const {
    EctBitSet q = FrontierOfSet(blocks);
    for (;;) {
        EctBitSet next = q | FrontierOfSet(blocks | q);
        if (next == q) break;
        q = std::move(next);
    }
    out = q;
}
