/*
 * Reorders basic blocks for writing back by changing two link tables, indexed by block index, that
 * the constructor fills from the flow's own layout chain. Optimize first takes the loop tree from
 * the leaves up and tries to put a chain ending in a latch ahead of the loop's header, then goes
 * through the blocks in their original order looking for a successor that could follow each. Order
 * reads the result along the next links from the entry block. Moves leave the first and last
 * pointers alone, so both passes ask Movable before they move a chain.
 */
#include "core/compiler_core/src/optimizer/GoBlockLayout.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"

namespace {

// A block outside any loop counts as 0, the same as one whose loop has no parent; a loop directly
// below the tree's root gives 1.
int Depth(const GoBasicBlock* block) { return block->Loop() != nullptr ? block->Loop()->AncestorCount() : 0; }

}  // namespace

GoBlockLayout::GoBlockLayout(GoBasicBlock* first, std::int32_t blockCount)
    : first_(first), previous_(static_cast<std::size_t>(blockCount), nullptr),
      next_(static_cast<std::size_t>(blockCount), nullptr) {
    GoBasicBlock* before = nullptr;
    for (GoBasicBlock* block = first; block != nullptr; block = block->LayoutNext()) {
        // This list keeps the original order, so ChainFallThroughs can walk it while the links
        // change under it. Every index must be below the block count, or the checked table access
        // throws.
        list_.push_back(block);
        Previous(block) = before;
        if (before != nullptr) Next(before) = block;
        before = block;
    }
    last_ = before;
}

GoBasicBlock*& GoBlockLayout::Previous(const GoBasicBlock* block) {
    return previous_.at(static_cast<std::size_t>(block->Index()));
}

GoBasicBlock*& GoBlockLayout::Next(const GoBasicBlock* block) {
    return next_.at(static_cast<std::size_t>(block->Index()));
}

bool GoBlockLayout::FlowsInto(GoBasicBlock* block, GoBasicBlock* successor) {
    // Null is accepted on both sides, so callers can pass the missing neighbour of the first or
    // last block.
    if (block == nullptr || successor == nullptr) return false;
    GoSuccessorIterator successors(block);
    while (GoBasicBlock* next = successors.Next()) {
        if (next == successor) return true;
    }
    return false;
}

std::vector<GoBasicBlock*> GoBlockLayout::Order() const {
    std::vector<GoBasicBlock*> order;
    for (GoBasicBlock* block = first_; block != nullptr; block = next_[static_cast<std::size_t>(block->Index())])
        order.push_back(block);
    return order;
}

// The entry block stays first and the exit block, the function's one return, last.
bool GoBlockLayout::Movable(GoBasicBlock* first, GoBasicBlock* last) const {
    // Running into null means that `last` does not follow `first`, which counts as not movable
    // too.
    for (GoBasicBlock* block = first;; block = next_[static_cast<std::size_t>(block->Index())]) {
        if (block == nullptr || block == first_ || block == last_) return false;
        if (block == last) return true;
    }
}

void GoBlockLayout::Unlink(GoBasicBlock* first, GoBasicBlock* last) {
    GoBasicBlock* before = Previous(first);
    GoBasicBlock* after = Next(last);
    if (before != nullptr) Next(before) = after;
    if (after != nullptr) Previous(after) = before;
    // Only the outer links are cut. Those inside the chain stay and carry its order to the new
    // place.
    Previous(first) = Next(last) = nullptr;
}

void GoBlockLayout::MoveChainBefore(GoBasicBlock* block, GoBasicBlock* first, GoBasicBlock* last) {
    Unlink(first, last);
    // Read after the unlinking, because the chain may stand right before `block`: moving C before
    // B in A C B, this is C before the cut and A after it.
    GoBasicBlock* before = Previous(block);
    Previous(first) = before;
    if (before != nullptr) Next(before) = first;
    Next(last) = block;
    Previous(block) = last;
}

void GoBlockLayout::MoveChainAfter(GoBasicBlock* block, GoBasicBlock* first, GoBasicBlock* last) {
    Unlink(first, last);
    GoBasicBlock* after = Next(block);
    Next(last) = after;
    if (after != nullptr) Previous(after) = last;
    Previous(first) = block;
    Next(block) = first;
}

void GoBlockLayout::Optimize(GoLoop* root) {
    if (root != nullptr) {
        for (GoBlockTree* node = root->FirstLeaf(); node != nullptr && node != root; node = node->NextPostOrder())
            PlaceLoop(static_cast<GoLoop*>(node));
    }
    ChainFallThroughs();
}

// The chain of blocks that falls through into the latch, grown back from it; none when the
// latch falls through already, or when the chain would take in the header.
GoBasicBlock* GoBlockLayout::ChainEndingIn(GoBasicBlock* latch, GoBasicBlock* header) {
    GoBasicBlock* after = Next(latch);
    if (latch == header || FlowsInto(latch, after)) return nullptr;
    GoBasicBlock* chain = latch;
    // Growth stops at a block that can also continue in `after`: once the chain is gone, that
    // block stands right before `after` and can fall into it.
    for (GoBasicBlock* before = Previous(chain);
         before != nullptr && FlowsInto(before, chain) && !FlowsInto(before, after); before = Previous(chain)) {
        if (before == header) return nullptr;
        if (before == first_) break;
        chain = before;
    }
    return chain;
}

void GoBlockLayout::PlaceLoop(GoLoop* loop) {
    GoBasicBlock* header = loop->Header();
    if (header == nullptr || header == first_) return;
    GoBasicBlock* before = Previous(header);
    // A block at least as deep as the header already falls into it, so the loop needs no move.
    if (before != nullptr && Depth(before) >= Depth(header) && FlowsInto(before, header)) return;
    GoPredecessorIterator predecessors(header);
    while (GoBasicBlock* latch = predecessors.Next()) {
        // A predecessor outside the loop enters it and is no latch; one in a nested loop still
        // counts. The first latch with a movable chain ends the search.
        if (latch == before || latch->Loop() == nullptr || !loop->IsAncestorOf(latch->Loop())) continue;
        GoBasicBlock* chain = ChainEndingIn(latch, header);
        if (chain == nullptr || !Movable(chain, latch)) continue;
        MoveChainBefore(header, chain, latch);
        return;
    }
}

void GoBlockLayout::ChainFallThroughs() {
    for (GoBasicBlock* block : list_) {
        GoBasicBlock* after = Next(block);
        if (FlowsInto(block, after)) continue;
        GoSuccessorIterator successors(block);
        while (GoBasicBlock* successor = successors.Next()) {
            // A successor that its present neighbour falls into stays there, so no existing
            // fall-through is broken for a new one.
            if (FlowsInto(Previous(successor), successor)) continue;
            GoBasicBlock* last = successor;
            bool holdsBlock = successor == block;
            // With the order E A B X and the jumps E to B, B to A and A to X, the chain for E is B
            // alone, and the order becomes E B A X. Growth ends early at a block that flows into
            // `after`, as that block will stand right before it.
            while (Next(last) != nullptr && FlowsInto(last, Next(last)) && !FlowsInto(last, after)) {
                last = Next(last);
                holdsBlock |= last == block;
            }
            // A chain that holds `block` cannot be linked in behind it. Moved or not, the first
            // successor to get this far is the only one tried.
            if (!holdsBlock && Movable(successor, last)) MoveChainAfter(block, successor, last);
            break;
        }
    }
}
