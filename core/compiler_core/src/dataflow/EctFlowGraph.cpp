/*
 * Holds the blocks of one function by number, with successor and predecessor sets that mirror each
 * other, and threads three chains through the blocks: creation order, forward order and backward
 * order. Blocks and edges come first, then the entry and exit, then ComputeOrders, whose searches
 * start from those two. Later edits arrive through the Notify methods, which keep the
 * node-to-block map in step and pass the edit to the observers. RemoveBlock empties a block and
 * takes it out of its neighbours' sets and the chains.
 */
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"

#include <utility>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"
#include "core/compiler_core/src/graph/EbkGraph.h"

namespace {

// Serials start at 1 and are shared by all graphs. The observer map walks its keys upwards, so an
// older observer is told first.
std::uint64_t NextObserverSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

// Depth-first over successors (or predecessors) in ascending block number; each block is put at
// the head of `head` when its search is done, so the list is a reverse post-order. Iterative:
// a function's blocks may be many.
void Search(const EctFlowGraph& graph, EctBasicBlock* start, bool forward, std::vector<bool>& visited,
            EctBasicBlock*& head, EctBasicBlock* EctBasicBlock::*link) {
    if (visited[start->Number()]) return;
    struct Frame {
        EctBasicBlock* block;
        EctBitSet::Iterator next;
    };
    const auto edges = [&](EctBasicBlock* b) -> const EctBitSet& {
        return forward ? graph.Successors(b) : graph.Predecessors(b);
    };
    std::vector<Frame> stack;
    visited[start->Number()] = true;
    stack.push_back({start, edges(start).begin()});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const EctBitSet& set = edges(top.block);
        if (top.next != set.end()) {
            // `top` refers into the stack and dangles after push_back, so its iterator moves on
            // before the child is pushed.
            EctBasicBlock* child = graph.Block(*top.next);
            ++top.next;
            if (!visited[child->Number()]) {
                // Marked when pushed, not when finished, so a cycle cannot put a block on the
                // stack twice.
                visited[child->Number()] = true;
                stack.push_back({child, edges(child).begin()});
            }
            continue;
        }
        top.block->*link = head;
        head = top.block;
        stack.pop_back();
    }
}

}  // namespace

EctFlowGraph::Callback::Callback(EctFlowGraph& graph) : graph_(graph), serial_(NextObserverSerial()) {
    graph_.Register(this, serial_);
}

// Uses the graph, so the graph must outlive its observers.
EctFlowGraph::Callback::~Callback() { graph_.Unregister(serial_); }

EctFlowGraph::EctFlowGraph(EbkGraph& code, EctFlowAnalyzerRules& rules) : code_(code), rules_(rules) {}

EctFlowGraph::~EctFlowGraph() = default;

EctBasicBlock* EctFlowGraph::NewBlock(BeLabel* label) {
    // The number is the index into blocks_, successors_ and predecessors_, which therefore grow
    // together. Growth may move the edge sets: hold no reference to one across this call.
    const auto number = static_cast<std::uint32_t>(blocks_.size());
    blocks_.push_back(std::make_unique<EctBasicBlock>(*this, number));
    EctBasicBlock* block = blocks_.back().get();
    if (number != 0) blocks_[number - 1]->nextInList_ = block;
    successors_.emplace_back();
    predecessors_.emplace_back();
    if (label != nullptr) labels_[label] = block;
    return block;
}

// Both sets must change together. Adding an edge a second time changes nothing, as the sets hold
// one bit per block.
void EctFlowGraph::AddEdge(EctBasicBlock* from, EctBasicBlock* to) {
    successors_[from->Number()].Set(to->Number());
    predecessors_[to->Number()].Set(from->Number());
}

void EctFlowGraph::SetEntryExit(EctBasicBlock* entry, EctBasicBlock* exit, bool artificialExit) {
    GeAssert(!entryExitSet_, "Called multiple times.");
    entryExitSet_ = true;
    entry_ = entry;
    exit_ = exit;
    artificialExit_ = artificialExit;
}

EctBasicBlock* EctFlowGraph::FindBlock(const BeLabel* label) const {
    const auto found = labels_.find(label);
    return found != labels_.end() ? found->second : nullptr;
}

EctBasicBlock* EctFlowGraph::BlockOf(const EbkNode* node) const {
    const auto found = nodes_.find(node);
    return found != nodes_.end() ? found->second : nullptr;
}

bool EctFlowGraph::FallsThrough(const EctBasicBlock* block) const {
    if (block == nullptr || (artificialExit_ && block == exit_)) return false;
    // Tested before the exit, so an empty entry falls through even when it is also the exit.
    if (block == entry_ && block->IsEmpty()) return true;
    if (block == exit_) return false;
    EbkNode* last = block->LastNode();
    return last == nullptr || rules_.FallsThrough(last);
}

bool EctFlowGraph::EndsWithExit(const EctBasicBlock* block) const {
    EbkNode* last = block->LastNode();
    return last != nullptr && last->AsObjectNode() != nullptr && rules_.IsExit(last);
}

bool EctFlowGraph::EndsWithBranch(const EctBasicBlock* block) const {
    EbkNode* last = block->LastNode();
    return last != nullptr && last->AsObjectNode() != nullptr && rules_.TargetCount(last) != 0;
}

void EctFlowGraph::ComputeOrders() {
    std::vector<bool> visited(blocks_.size(), false);
    EctBasicBlock* head = nullptr;
    // The exit goes into the list first and the entry's search is put before it, so the exit comes
    // last of the reached blocks. With edges 0-1, 0-2, 1-3, 2-3 and exit 3 the order is 0, 2, 1,
    // 3.
    Search(*this, exit_, true, visited, head, &EctBasicBlock::nextForward_);
    Search(*this, entry_, true, visited, head, &EctBasicBlock::nextForward_);
    EctBasicBlock* tail = head;
    while (tail->nextForward_ != nullptr) tail = tail->nextForward_;
    // Blocks reached from neither end follow in creation order, so the forward chain still covers
    // the whole function.
    for (auto& block : blocks_)
        if (!visited[block->Number()]) {
            visited[block->Number()] = true;
            tail->nextForward_ = block.get();
            tail = block.get();
            tail->nextForward_ = nullptr;
        }

    visited.assign(blocks_.size(), false);
    head = nullptr;
    Search(*this, entry_, false, visited, head, &EctBasicBlock::nextBackward_);
    const bool exitSeen = visited[exit_->Number()];
    // Marked by hand to keep the searches below from placing the exit in mid-list; it is put at
    // the head afterwards. If the entry's search already placed it, linking it again would make
    // the chain a ring.
    visited[exit_->Number()] = true;
    for (auto& block : blocks_) Search(*this, block.get(), false, visited, head, &EctBasicBlock::nextBackward_);
    if (!exitSeen) {
        exit_->nextBackward_ = head;
        head = exit_;
    }
}

void EctFlowGraph::Unlink(EctBasicBlock* first, EctBasicBlock* block, EctBasicBlock* EctBasicBlock::*link) {
    for (EctBasicBlock* b = first; b != nullptr; b = b->*link)
        if (b->*link == block) {
            b->*link = block->*link;
            return;
        }
}

bool EctFlowGraph::RemoveBlock(EctBasicBlock* block) {
    // Observers hear of the removal while the elements and edges are still in place.
    for (auto& [serial, observer] : observers_) observer->BlockRemoved(block);
    for (EctBlockElement* e = block->First(); e != nullptr; e = e->next) {
        if (e->kind == EctBlockElementKind::UnreachableEntry || e->kind == EctBlockElementKind::Exit ||
            e->node == nullptr)
            continue;
        while (e->node->Prev() != nullptr && e->node->Prev()->AsSyncNode() != nullptr)
            code_.RemoveFlowsAndDelete(e->node->Prev());
    }
    bool erased = false;
    bool kept = false;
    for (EctBlockElement* e = block->Last(); e != nullptr;) {
        // Read before the erase, which takes the element out of the list.
        EctBlockElement* previous = e->previous;
        if (e->kind == EctBlockElementKind::Exit) {
            kept = true;
        } else if (e->kind == EctBlockElementKind::UnreachableEntry || e->kind == EctBlockElementKind::PhiLabel) {
            // Stops here: this element and those before it stay, and so do the block's edges and
            // its places in the chains.
            return erased;
        } else {
            block->Erase(Position(e, block));
            erased = true;
        }
        e = previous;
    }
    // A block that keeps its exit element also keeps its edges and places.
    if (kept) return erased;
    // The block leaves its neighbours' sets, but its own sets are not cleared. It stays in
    // blocks_, so no number shifts.
    for (const std::uint32_t p : predecessors_[block->Number()]) successors_[p].Reset(block->Number());
    for (const std::uint32_t s : successors_[block->Number()]) predecessors_[s].Reset(block->Number());
    // Entry and exit head the chains, and Unlink can only take out a block that has one before it.
    if (block != entry_ && block != exit_) {
        Unlink(entry_, block, &EctBasicBlock::nextForward_);
        Unlink(exit_, block, &EctBasicBlock::nextBackward_);
        Unlink(entry_, block, &EctBasicBlock::nextInList_);
    }
    return erased;
}

void EctFlowGraph::NotifyInserted(const Position& at, const Position& added) {
    // Mapped before the notices, so an observer can already ask BlockOf for the new node.
    nodes_[added.Element()->node] = added.Element()->block;
    for (auto& [serial, observer] : observers_) observer->Inserted(at, added);
}

void EctFlowGraph::NotifyErasing(const Position& at) {
    for (auto& [serial, observer] : observers_) observer->Erasing(at);
    // Dropped after the notices: BlockOf still answers during Erasing, but no longer during
    // Erased.
    if (at.Element()->node != nullptr) nodes_.erase(at.Element()->node);
}

void EctFlowGraph::NotifyErased(const Position& at) {
    for (auto& [serial, observer] : observers_) observer->Erased(at);
}

void EctFlowGraph::NotifyReplaced(const Position& old, const Position& added) {
    // During the notices both the old and the new node are mapped.
    nodes_[added.Element()->node] = added.Element()->block;
    for (auto& [serial, observer] : observers_) observer->Replaced(old, added);
    nodes_.erase(old.Element()->node);
}
