/*
 * Works out which blocks dominate which, how loops nest, what the entry cannot reach and what each
 * block can reach. Compute runs the steps in order: the dominator tree decides which edges close a
 * loop, and the loops are then hung in a second tree under a root region. Both trees are reached
 * through the tree entry on each block; a block the entry did not reach gets none, and the queries
 * test for that. The flow graph must have its entry, exit and orders before Compute, and must
 * outlive the analysis.
 */
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctDominanceFrontiers.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"

using BlockTree = EctTree<EctBasicBlock*>;

// Tree node and public interface in one object, the node's value being the object itself. Both
// bases have Parent, FirstChild and the like, so calls to the tree's versions must be qualified;
// an unqualified call would reach the override and recurse without end.
class EctLoopInfoConcrete : public EctTree<EctLoopInfo*>, public EctLoopInfo {
public:
    EctLoopInfoConcrete(EctBasicBlock* header, bool isLoop, std::uint32_t blockCount)
        : EctTree<EctLoopInfo*>(this), header_(header), blocks_(blockCount), isLoop_(isLoop) {}

    // Post-order: nested loops come before the loop around them, and the root region comes last.
    EctLoopInfo* Next() const override {
        EctTree<EctLoopInfo*>* next = PostOrderNext();
        return next != nullptr ? next->Value() : nullptr;
    }
    bool IsLoop() const override { return isLoop_; }
    // The root region is not a loop, so it answers false even when it has no children.
    bool IsInnermost() const override { return isLoop_ && EctTree<EctLoopInfo*>::FirstChild() == nullptr; }
    EctBasicBlock* Header() const override { return header_; }
    const EctBitSet& Blocks() const override { return blocks_; }
    const EctBitSet& Exits() const override { return exits_; }
    std::uint32_t Depth() const override { return EctTree<EctLoopInfo*>::Depth(); }
    EctLoopInfo* Parent() const override { return ValueOf(EctTree<EctLoopInfo*>::Parent()); }
    EctLoopInfo* FirstChild() const override { return ValueOf(EctTree<EctLoopInfo*>::FirstChild()); }
    EctLoopInfo* NextSibling() const override { return ValueOf(EctTree<EctLoopInfo*>::NextSibling()); }

    EctBitSet& MutableBlocks() { return blocks_; }
    EctBitSet& MutableExits() { return exits_; }
    // A null loop stays null, which FindLoops relies on for blocks that are in no loop yet.
    static EctLoopInfoConcrete* Of(EctLoopInfo* loop) { return static_cast<EctLoopInfoConcrete*>(loop); }

private:
    static EctLoopInfo* ValueOf(EctTree<EctLoopInfo*>* node) { return node != nullptr ? node->Value() : nullptr; }
    EctBasicBlock* header_;
    EctBitSet blocks_;
    EctBitSet exits_;
    bool isLoop_;
};

namespace {

// The nearest common ancestor, found by depth.
BlockTree* CommonAncestor(BlockTree* a, BlockTree* b) {
    std::uint32_t da = a->Depth();
    std::uint32_t db = b->Depth();
    // The deeper node climbs first: from depths 4 and 2, `a` goes up two levels, then both climb
    // together until they meet.
    for (; da > db; --da) a = a->Parent();
    for (; db > da; --db) b = b->Parent();
    while (a != b && a != nullptr) {
        a = a->Parent();
        b = b->Parent();
    }
    return a;
}

}  // namespace

EctLoopAnalysis::EctLoopAnalysis(EctFlowGraph& graph) : graph_(graph) {}

EctLoopAnalysis::~EctLoopAnalysis() {
    frontiers_.reset();
    // The entries point into both trees, so they go before the trees do.
    for (std::uint32_t i = 0; i < graph_.BlockCount(); ++i) graph_.Block(i)->SetTreeEntry(nullptr);
    dominatorTree_.reset();
    root_.reset();
}

// FindLoops asks Dominates, and the frontiers are handed this analysis, so both follow the
// dominator tree. BuildReachability walks the backward order.
void EctLoopAnalysis::Compute() {
    BuildDominatorTree();
    FindLoops();
    FindUnreachable();
    frontiers_ = std::make_unique<EctDominanceFrontiers>(graph_, *this);
    BuildReachability();
}

void EctLoopAnalysis::BuildDominatorTree() {
    // A depth-first spanning tree first, successors in ascending number.
    std::vector<BlockTree*> nodes(graph_.BlockCount(), nullptr);
    const auto visit = [&](EctBasicBlock* block) {
        auto* node = new BlockTree(block);
        nodes[block->Number()] = node;
        auto entry = std::make_unique<EctBlockTreeEntry>();
        entry->node = node;
        block->SetTreeEntry(std::move(entry));
        return node;
    };
    EctBasicBlock* entry = graph_.Entry();
    dominatorTree_.reset(visit(entry));
    struct Frame {
        BlockTree* node;
        EctBitSet::Iterator next;
    };
    std::vector<Frame> stack{{dominatorTree_.get(), graph_.Successors(entry).begin()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const EctBitSet& successors = graph_.Successors(top.node->Value());
        if (top.next == successors.end()) {
            stack.pop_back();
            continue;
        }
        EctBasicBlock* successor = graph_.Block(*top.next);
        // Advanced before the push below, which may move the frames and leave `top` dangling.
        ++top.next;
        if (nodes[successor->Number()] != nullptr) continue;
        BlockTree* child = visit(successor);
        // Children go to the head of the list; a later sibling comes first in the tree.
        top.node->AddChild(child);
        stack.push_back({child, graph_.Successors(successor).begin()});
    }

    // Refined until each block hangs under the common ancestor of its predecessors.
    for (bool changed = true; changed;) {
        changed = false;
        for (BlockTree* s = BlockTree::LeftmostLeaf(dominatorTree_.get()); s != nullptr;) {
            // Taken before the block moves, since its new place has another post-order successor.
            BlockTree* next = s->PostOrderNext();
            // The search starts at the present parent, so a block only ever moves up and the
            // passes come to an end. With edges 0-1, 0-2, 1-3 and 2-3, block 3 first hangs under
            // 1; the common ancestor of 1 and 2 is 0, so it moves there.
            BlockTree* d = s->Parent();
            for (const std::uint32_t p : graph_.Predecessors(s->Value())) {
                BlockTree* predecessor = nodes[p];
                // A predecessor the entry cannot reach has no node and no say in dominance.
                if (predecessor == nullptr) continue;
                d = d == nullptr ? predecessor : CommonAncestor(d, predecessor);
            }
            if (d != s->Parent() && s != dominatorTree_.get()) {
                s->Unlink();
                if (d != nullptr) d->AddChild(s);
                changed = true;
            }
            s = next;
        }
    }
}

EctLoopInfoConcrete* EctLoopAnalysis::NewLoop(EctBasicBlock* header, bool isLoop) {
    // This overwrites the header's loop pointer, so a caller that needs the previous loop must
    // read it first.
    auto* loop = new EctLoopInfoConcrete(header, isLoop, graph_.BlockCount());
    loop->MutableBlocks().Set(header->Number());
    header->TreeEntry()->loop = loop;
    return loop;
}

void EctLoopAnalysis::FindLoops() {
    const auto innermost = [](EctBasicBlock* block) { return EctLoopInfoConcrete::Of(block->TreeEntry()->loop); };
    // Post-order handles a dominated header before the headers above it, so inner loops exist by
    // the time an outer one collects them.
    for (BlockTree* node = BlockTree::LeftmostLeaf(dominatorTree_.get()); node != nullptr;
         node = node->PostOrderNext()) {
        EctBasicBlock* header = node->Value();
        for (const std::uint32_t p : graph_.Predecessors(header)) {
            // An edge from a block that the header dominates closes a loop; a block that branches
            // to itself counts, since it dominates itself.
            if (!Dominates(header, graph_.Block(p))) continue;
            EctLoopInfoConcrete* earlier = innermost(header);
            EctLoopInfoConcrete* loop = NewLoop(header, true);
            EctBitSet& blocks = loop->MutableBlocks();
            // The set grows while it is walked, so the rounds repeat until one adds nothing.
            // Growth starts from the header and not from `p`, so two closing edges to one header
            // give two loops with the same blocks.
            for (bool grew = true; grew;) {
                grew = false;
                for (const std::uint32_t b : blocks)
                    for (const std::uint32_t q : graph_.Predecessors(graph_.Block(b))) {
                        EctBasicBlock* block = graph_.Block(q);
                        // Dominance stops the growth at the header. It also rejects unreached
                        // blocks, whose missing tree entry the next line would need.
                        if (blocks.Test(q) || !Dominates(header, block)) continue;
                        EctLoopInfoConcrete* inner = innermost(block);
                        // A block in no loop takes this one as its innermost. Otherwise its loop
                        // is adopted, unless it already has a parent.
                        if (inner == nullptr)
                            block->TreeEntry()->loop = loop;
                        else if (inner->EctTree<EctLoopInfo*>::Parent() == nullptr)
                            loop->AddChild(inner);
                        blocks.Set(q);
                        grew = true;
                    }
            }
            // A later loop of one header encloses the earlier, also when the earlier one's other
            // blocks all belong to loops nested deeper (it would be adopted by nobody).
            if (earlier != nullptr && earlier->EctTree<EctLoopInfo*>::Parent() == nullptr) loop->AddChild(earlier);
            // Exits are members with a successor outside, not the blocks outside. In loop {2, 3}
            // with edges 3-2 and 3-4, {2, 4} less {2, 3} leaves 4, so 3 is an exit.
            for (const std::uint32_t b : blocks)
                if (!(graph_.Successors(graph_.Block(b)) - blocks).IsEmpty()) loop->MutableExits().Set(b);
        }
    }

    // The root region takes every block and every loop that no loop encloses.
    EctBasicBlock* entry = graph_.Entry();
    root_.reset(NewLoop(entry, false));
    for (EctBasicBlock* block = entry; block != nullptr; block = block->NextInList()) {
        EctBlockTreeEntry* tree = block->TreeEntry();
        // Unreached blocks stay out of the root region.
        if (tree == nullptr) continue;
        EctLoopInfoConcrete* loop = EctLoopInfoConcrete::Of(tree->loop);
        if (loop == nullptr)
            tree->loop = root_.get();
        else if (loop != root_.get() && loop->EctTree<EctLoopInfo*>::Parent() == nullptr)
            root_->AddChild(loop);
        root_->MutableBlocks().Set(block->Number());
    }
    // The root's only exit is the function's exit, and it has none if the entry cannot reach that
    // block.
    if (root_->Blocks().Test(graph_.Exit()->Number())) root_->MutableExits().Set(graph_.Exit()->Number());
}

void EctLoopAnalysis::FindUnreachable() {
    EctBitSet reached(graph_.BlockCount());
    reached.Set(graph_.Entry()->Number());
    for (bool grew = true; grew;) {
        // Grown in a copy, as `reached` is being walked. Having predecessors is not enough: with
        // edges 0-1 and 2-1 and entry 0, block 2 is unreachable.
        EctBitSet next = reached;
        for (const std::uint32_t b : reached) next |= graph_.Successors(graph_.Block(b));
        grew = reached |= next;
    }
    unreachable_.AssignComplement(reached, graph_.BlockCount());
}

void EctLoopAnalysis::BuildReachability() {
    reachable_.assign(graph_.BlockCount(), EctBitSet());
    // Starting from the direct successors, a block gets into its own set only through a cycle.
    for (std::uint32_t b = 0; b < graph_.BlockCount(); ++b) reachable_[b] = graph_.Successors(graph_.Block(b));
    for (bool changed = true; changed;) {
        changed = false;
        // Going backward from the exit, most successors are done before their predecessors. In the
        // chain 0-1-2-3 the first pass already gives block 0 the set {1, 2, 3}; a second pass
        // finds no change and ends the loop.
        for (EctBasicBlock* block = graph_.Exit(); block != nullptr; block = block->NextBackward()) {
            EctBitSet& reached = reachable_[block->Number()];
            EctBitSet grown;
            for (const std::uint32_t m : reached) grown |= graph_.Successors(graph_.Block(m));
            // A second set, because `grown` is walked while this one grows.
            EctBitSet further = grown;
            for (const std::uint32_t t : grown) further |= reachable_[t];
            if (reached |= further) changed = true;
        }
    }
}

// Climbs from `b` to the root, so the cost is the depth of `b`. A block dominates itself, and the
// answer is false when either block is unreached.
bool EctLoopAnalysis::Dominates(const EctBasicBlock* a, const EctBasicBlock* b) {
    if (a->TreeEntry() == nullptr || b->TreeEntry() == nullptr) return false;
    for (const BlockTree* node = b->TreeEntry()->node; node != nullptr; node = node->Parent())
        if (node == a->TreeEntry()->node) return true;
    return false;
}

bool EctLoopAnalysis::IsUnreachable(const EctBasicBlock* block) const { return unreachable_.Test(block->Number()); }

EctTree<EctBasicBlock*>* EctLoopAnalysis::DominatorTreeNode(const EctBasicBlock* block) const {
    // Null asks for the root of the tree; an unreached block gets null back.
    if (block == nullptr) return dominatorTree_.get();
    return block->TreeEntry() != nullptr ? block->TreeEntry()->node : nullptr;
}

// Needs Compute first, which makes the frontiers.
void EctLoopAnalysis::Frontier(const EctBitSet& blocks, EctBitSet& result) const {
    frontiers_->IteratedFrontier(blocks, result);
}

// The reference is into the analysis's own table and must not outlive it.
const EctBitSet& EctLoopAnalysis::ReachableFrom(const EctBasicBlock* block) const {
    return reachable_[block->Number()];
}

EctLoopInfo* EctLoopAnalysis::RootRegion() const { return root_.get(); }
