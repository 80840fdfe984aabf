/*
 * Keeps a function's code as a doubly linked list of nodes and derives from it the control flows
 * and byte offsets. Nodes enter through one linking routine that places them at the insertion
 * point and marks the graph stale. Once a graph is declared done, building flows walks the list,
 * connects the nodes, assigns offsets and clears the mark. Moving and deleting nodes set it again.
 * A container owns its linked nodes, while entry labels by symbol and the outline and subroutine
 * numbers are shared by all graphs.
 */
#include "core/compiler_core/src/graph/EbkGraph.h"

#include <exception>
#include <map>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

#include "core/compiler_core/src/graph/EbkSwitchData.h"

namespace {

void Internal(const char* module, const char* text) { MsConsole::Instance().InternalError(module, text); }

// The compilation's map from function symbol to the entry label of its graph, and the number
// of the next subroutine graph; neither is reset during a compilation.
std::map<const quillc::PaSymbol*, BeLabel*>& EntryLabels() {
    // The map does not own the labels. Each belongs to its graph, whose destructor takes the entry
    // out again.
    static std::map<const quillc::PaSymbol*, BeLabel*> labels;
    return labels;
}
std::uint32_t nextSubroutine = 0;
std::uint32_t nextOutline = 0;

}  // namespace

// ---- EbkTransceiver

EbkNode* EbkTransceiver::Insert(EbkNode* node) {
    // The transceiver takes ownership even though it keeps nothing, so the caller must not touch
    // the node afterwards and must expect a null result.
    delete node;
    return nullptr;
}

EbkCodeNode* EbkTransceiver::NewCodeNode(EbkInstruction* instruction) {
    delete instruction;
    return nullptr;
}

// ---- EbkNodeIterator

void EbkNodeIterator::Advance() { node = node != nullptr ? node->Next() : container->FirstNode(); }

// The end place, a null node, steps back to the last node, and stepping back from the first node
// gives the end again, so a loop has to test for null.
void EbkNodeIterator::StepBack() { node = node != nullptr ? node->Prev() : container->LastNode(); }

// ---- EbkNodeContainer

EbkNodeContainer::~EbkNodeContainer() noexcept(false) { DeleteAllNodes(); }

void EbkNodeContainer::DeleteAllNodes() {
    for (EbkNode* n = firstNode_; n != nullptr;) {
        // The successor is read before the node is freed. Listeners are not told, and the deferred
        // deletion set is not used here.
        EbkNode* next = n->next_;
        delete n;
        n = next;
    }
    firstNode_ = lastNode_ = nullptr;
    nodeCount_ = 0;
}

// Puts the node before `before`, or at the end when that is null. With A B in the list, linking X
// before B sets X's neighbours to A and B and then points both at X. The node must be in no list
// when it comes here, since its old links are overwritten.
void EbkNodeContainer::Link(EbkNode* node, EbkNode* before) {
    node->next_ = before;
    // Must be read before the lines below overwrite `before->prev_` or `lastNode_`.
    node->prev_ = before != nullptr ? before->prev_ : lastNode_;
    if (node->prev_ != nullptr)
        node->prev_->next_ = node;
    else
        firstNode_ = node;
    if (before != nullptr)
        before->prev_ = node;
    else
        lastNode_ = node;
    node->owner_ = this;
    ++nodeCount_;
    stale_ = true;
    // Listeners are called last, when links, owner and count already agree. Moves come through
    // here too, so a listener also hears of an insertion when a node is only moved.
    for (EbkContainerListener* l : listeners_) l->NodeInserted(node);
}

EbkNode* EbkNodeContainer::Insert(EbkNode* node) {
    // The insertion point stays where it is, so successive nodes keep their order: with the point
    // before C, inserting X and then Y gives X Y C.
    Link(node, insertionPoint_.node);
    return node;
}

// A null `after` makes the node the new head. The insertion point plays no part and is not
// changed.
void EbkNodeContainer::InsertNodeAfter(EbkNode* node, EbkNode* after) { Link(node, after != nullptr ? after->next_ : firstNode_); }

EbkCodeNode* EbkNodeContainer::NewCodeNode(EbkInstruction* instruction) {
    auto* node = new EbkCodeNode(instruction);
    Insert(node);
    return node;
}

EbkLabelNode* EbkNodeContainer::NewLabelNode(BeLabel* label) {
    // A label can stand in only one place, so one that already has a node is refused before
    // anything is allocated. A null label passes this test.
    if (label != nullptr && label->GraphNode() != nullptr) {
        Internal("EbkLabelNode::EbkLabelNode", "inserting label twice");
        return nullptr;
    }
    auto* node = new EbkLabelNode(label);
    Insert(node);
    return node;
}

EbkSwitchNode* EbkNodeContainer::NewSwitchNode(std::vector<BeLabel*> labels, std::int32_t insideSize) {
    auto* node = new EbkSwitchNode(std::move(labels), insideSize);
    Insert(node);
    return node;
}

EbkSwitchNode* EbkNodeContainer::NewSwitchNode(std::unique_ptr<EbkSwitchData> data, std::int32_t insideSize) {
    auto* node = new EbkSwitchNode(std::move(data), insideSize);
    Insert(node);
    return node;
}

EbkPadNode* EbkNodeContainer::NewPadNode(std::int32_t alignment) {
    auto* node = new EbkPadNode(alignment);
    Insert(node);
    return node;
}

EbkCommentNode* EbkNodeContainer::NewCommentNode(const std::string& text) {
    auto* node = new EbkCommentNode(text);
    Insert(node);
    return node;
}

namespace {

// Asking for the container's own outline creates it on first use, so a sync node made with a null
// outline can take a number from the shared counter.
const EbkOutline* OutlineOr(EbkNodeContainer& container, const EbkOutline* outline) {
    return outline != nullptr ? outline : container.OwnOutline();
}

}  // namespace

EbkStatementSyncNode* EbkNodeContainer::NewStatementSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) {
    GeAssert(info != nullptr, "Must have debugInfo");
    auto* node = new EbkStatementSyncNode(std::move(info), OutlineOr(*this, outline));
    Insert(node);
    return node;
}

EbkCallPointSyncNode* EbkNodeContainer::NewCallPointSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) {
    if (info == nullptr) return nullptr;
    auto* node = new EbkCallPointSyncNode(std::move(info), OutlineOr(*this, outline));
    Insert(node);
    return node;
}

EbkReturnPointSyncNode* EbkNodeContainer::NewReturnPointSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) {
    if (info == nullptr) return nullptr;
    auto* node = new EbkReturnPointSyncNode(std::move(info), OutlineOr(*this, outline));
    Insert(node);
    return node;
}

EbkOutlineCallPointSyncNode* EbkNodeContainer::NewOutlineCallPointSyncNode(std::vector<const EbkOutline*> refs,
                                                                           const EbkOutline* outline) {
    // The node gets a fresh debug information object, as this kind of point receives none from its
    // caller.
    auto* node = new EbkOutlineCallPointSyncNode(std::make_unique<EbkSyncDebugInfo>(), OutlineOr(*this, outline), std::move(refs));
    Insert(node);
    return node;
}

EbkOutlineReturnPointSyncNode* EbkNodeContainer::NewOutlineReturnPointSyncNode(std::vector<const EbkOutline*> refs,
                                                                               const EbkOutline* outline) {
    auto* node = new EbkOutlineReturnPointSyncNode(std::make_unique<EbkSyncDebugInfo>(), OutlineOr(*this, outline), std::move(refs));
    Insert(node);
    return node;
}

EbkBacktraceReturnPointSyncNode* EbkNodeContainer::NewBacktraceReturnPointSyncNode(BeLabel* destination) {
    auto* node = new EbkBacktraceReturnPointSyncNode(destination);
    Insert(node);
    return node;
}

EbkNode* EbkNodeContainer::CopyOutlineCallPointSyncNode(const EbkOutlineCallPointSyncNode& node) { return Insert(node.Clone()); }

EbkNode* EbkNodeContainer::CopyOutlineReturnPointSyncNode(const EbkOutlineReturnPointSyncNode& node) {
    EbkNode* copy = node.Clone();
    // The clone's return label is cleared before insertion, so listeners are never shown a copy
    // that still has the source's label.
    copy->AsOutlineReturnPointSyncNode()->SetReturnLabel(nullptr);
    return Insert(copy);
}

EbkNode* EbkNodeContainer::CopyBacktraceReturnPointSyncNode(const EbkBacktraceReturnPointSyncNode& node) {
    EbkNode* copy = node.Clone();
    copy->AsBacktraceReturnPointSyncNode()->SetReturnLabel(nullptr, false);
    return Insert(copy);
}

void EbkNodeContainer::StartPatching(EbkNodeIterator position) {
    if (patching_) Internal("EbkNodeContainer::StartPatching", "already patching");
    insertionPoint_ = position;
    // The position's container is replaced by this one, so its node must be null or belong to this
    // list.
    insertionPoint_.container = this;
    patching_ = true;
}

// A null node means the end of the list with `before` set, and the head without it.
void EbkNodeContainer::StartPatchingAt(EbkNode* node, bool before) {
    EbkNodeIterator at{this, nullptr};
    if (before)
        at.node = node;
    else
        at.node = node != nullptr ? node->Next() : firstNode_;
    StartPatching(at);
}

void EbkNodeContainer::EndPatching() {
    // Without a patch under way nothing is reset, so a point set by SetInsertionPointAfter stays
    // in force.
    if (!patching_) return;
    insertionPoint_ = EbkNodeIterator{this, nullptr};
    patching_ = false;
}

void EbkNodeContainer::SetInsertionPointAfter(EbkNode* node) {
    // Does not start patching; it only moves the point, and a null node puts it at the head.
    insertionPoint_ = EbkNodeIterator{this, node != nullptr ? node->Next() : firstNode_};
}

EbkNode* EbkNodeContainer::CurrentNode() const {
    // The result is null when the insertion point is at the head or the list is empty.
    return insertionPoint_.node != nullptr ? insertionPoint_.node->Prev() : lastNode_;
}

void EbkNodeContainer::DecCount() {
    if (nodeCount_ == 0) Internal("EbkGraph::DecCount", "node count < 0");
    --nodeCount_;
}

void EbkNodeContainer::Unlink(EbkNode* node) {
    // If new nodes were due just before this node, they now go before its successor, which is the
    // same place in the list. This must happen while `next_` is still valid.
    if (insertionPoint_.node == node) insertionPoint_.node = node->next_;
    DecCount();
    stale_ = true;
    if (node->prev_ != nullptr)
        node->prev_->next_ = node->next_;
    else
        firstNode_ = node->next_;
    if (node->next_ != nullptr)
        node->next_->prev_ = node->prev_;
    else
        lastNode_ = node->prev_;
    // Whoever walks the list must fetch the successor before unlinking, because it is gone
    // afterwards. The node's flows are not touched.
    node->next_ = node->prev_ = nullptr;
    node->owner_ = nullptr;
}

void EbkNodeContainer::DisposeNode(EbkNode* node) {
    Unlink(node);
    // The node is still alive here but already out of the list, so a listener finds neither
    // neighbours nor owner on it.
    for (EbkContainerListener* l : listeners_) l->NodeRemoved(node);
    // With a deferred set the node outlives its removal, so pointers to it stay valid; this
    // container will not delete it any more.
    if (deferredDeletion_ != nullptr)
        deferredDeletion_->insert(node);
    else
        delete node;
}

void EbkNodeContainer::MoveNode(EbkNodeIterator from, EbkNodeIterator to) {
    EbkNode* node = from.node;
    if (node == nullptr) return;
    // `from.container` must be the node's owner, because its head, tail and count are adjusted.
    // `to` must name a place other than the moved node itself.
    from.container->Unlink(node);
    Link(node, to.node);
    for (EbkContainerListener* l : listeners_)
        if (!l->MayMoveNode(node)) Internal("EbkNodeContainer::MoveNode", "Not allowed to move node");
}

EbkNodeIterator EbkNodeContainer::MoveNodes(EbkNodeIterator first, EbkNodeIterator last, EbkNodeIterator to) {
    // The range is collected first because relinking changes each node's successor. Every node
    // then goes just before the fixed `to`, which keeps their order: in A B C D, moving A up to C
    // before D gives C A B D. `to` must lie outside the range.
    std::vector<EbkNode*> range;
    for (EbkNode* n = first.node; n != nullptr && n != last.node; n = n->Next()) range.push_back(n);
    for (EbkNode* n : range)
        for (EbkContainerListener* l : listeners_)
            if (!l->MayMoveNode(n)) Internal("EbkNodeContainer::MoveNodes", "Not allowed to move node");
    for (EbkNode* n : range) {
        first.container->Unlink(n);
        Link(n, to.node);
    }
    return EbkNodeIterator{this, to.node};
}

void EbkNodeContainer::MoveNodeAfter(EbkNode* node, EbkNode* after) {
    node->Owner()->Unlink(node);
    // The place is looked up after unlinking, so a node that already follows `after` returns to
    // the same spot instead of being linked before itself.
    Link(node, after != nullptr ? after->Next() : firstNode_);
    for (EbkContainerListener* l : listeners_)
        if (!l->MayMoveNode(node)) Internal("EbkNodeContainer::MoveNode", "Not allowed to move node");
}

void EbkNodeContainer::MoveRangeAfter(EbkNode* first, EbkNode* last, EbkNode* after) {
    std::vector<EbkNode*> range;
    for (EbkNode* n = first; n != nullptr; n = n->Next()) {
        range.push_back(n);
        // If `last` is not met, the range runs to the end of the list.
        if (n == last) break;
    }
    for (EbkNode* n : range)
        for (EbkContainerListener* l : listeners_)
            if (!l->MayMoveNode(n)) Internal("EbkNodeContainer::MoveNodes", "Not allowed to move node");
    EbkNode* before = after != nullptr ? after->Next() : firstNode_;
    for (EbkNode* n : range) {
        // The target place may itself be part of the range, so it moves on before that node is
        // unlinked. Moving B..C after A in A B C D starts with B as the place, shifts to C and
        // then to D, and leaves the order as it was.
        if (n == before) before = n->Next();
        n->Owner()->Unlink(n);
        Link(n, before);
    }
}

EbkOutline* EbkNodeContainer::NewOutline() {
    // Makes sure the container's own outline exists first, since OwnOutline takes the front
    // element. On a fresh container with the counter at 5, the own outline gets 5 and the new one
    // 6.
    Outlines();
    // Each outline is allocated separately, so pointers held by sync nodes survive the growth of
    // the vector.
    outlines_.push_back(std::make_unique<EbkOutline>(EbkOutline{this, nextOutline++}));
    return outlines_.back().get();
}

const std::vector<std::unique_ptr<EbkOutline>>& EbkNodeContainer::Outlines() {
    if (outlines_.empty()) outlines_.push_back(std::make_unique<EbkOutline>(EbkOutline{this, nextOutline++}));
    return outlines_;
}

void EbkNodeContainer::RemoveListener(EbkContainerListener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (*it == listener) {
            // Only the first match goes, so a listener added twice has to be removed twice.
            listeners_.erase(it);
            return;
        }
}

// ---- EbkGraph

EbkGraph::EbkGraph(EbkHandler* handler, const EbkGraphSetup& setup) : EbkGraph(handler, setup, 0) {}

EbkGraph::EbkGraph(EbkHandler* handler, const EbkGraphSetup& setup, std::int32_t kind)
    : EbkNodeContainer(handler), subroutineKind_(kind), setup_(setup) {
    if (kind != 0) {
        // The setup is copied from the model graph. Clearing the symbol keeps the subroutine from
        // passing for that function and makes the destructor leave the entry label map alone.
        setup_.functionSymbol = nullptr;
        name_ = "?Subroutine" + std::to_string(nextSubroutine++);
        return;
    }
    GeAssert(setup.functionSymbol != nullptr, "new EbkGraph");
    if (setup.functionSymbol == nullptr) return;
    name_ = setup.functionSymbol->Name();
    entryLabel_ = std::make_unique<BeLabel>();
    // The owning graph marks this as an entry label; BuildFlow adds no flow for a jump to a label
    // that has one.
    entryLabel_->SetOwningGraph(this);
    if (EbkOutputLink* link = EbkOutputLink::Get()) entryLabel_->SetNameSymbol(link->SymbolLabel(setup.functionSymbol));
    // A later graph for the same symbol replaces the entry.
    EntryLabels()[setup.functionSymbol] = entryLabel_.get();
}

EbkGraph* EbkGraph::NewSubroutineGraph(const EbkGraph& model, std::int32_t kind) {
    auto* graph = new EbkGraph(model.Handler(), model.setup_, kind);
    graph->optimisationFlags_ = model.optimisationFlags_;
    graph->SetDone();
    // SetDone has just built flows for an empty list and cleared the mark, so it is set again for
    // the nodes to come.
    graph->MarkStale();
    return graph;
}

EbkGraph::~EbkGraph() noexcept(false) {
    if (setup_.functionSymbol != nullptr) {
        auto it = EntryLabels().find(setup_.functionSymbol);
        // The entry is erased only if it still points to this graph's label, since another graph
        // of the same symbol may have replaced it.
        if (it != EntryLabels().end() && it->second == entryLabel_.get()) EntryLabels().erase(it);
    }
    // The nodes go one by one, so that the count is checked against the list.
    const bool locked = !listeners_.empty();
    listeners_.clear();
    bool countBroken = false;
    while (firstNode_ != nullptr) {
        EbkNode* node = firstNode_;
        // A zero count with a node still in hand means the list is longer than the count; a rest
        // after the loop means it is shorter.
        countBroken = countBroken || nodeCount_ == 0;
        firstNode_ = node->Next();
        --nodeCount_;
        delete node;
    }
    lastNode_ = nullptr;
    countBroken = countBroken || nodeCount_ != 0;
    // Leaves the container empty, so the base destructor finds nothing to delete.
    nodeCount_ = 0;
    // The checks end the compilation by an exception, which must not leave a destructor that
    // runs while another one is on its way.
    if (std::uncaught_exceptions() != 0) return;
    if (countBroken) Internal("~EbkGraph", "node count should be 0");
    if (locked) Internal("~EbkGraph", "Locked");
}

BeLabel* EbkGraph::EntryLabelOf(const quillc::PaSymbol* symbol) {
    auto it = EntryLabels().find(symbol);
    return it != EntryLabels().end() ? it->second : nullptr;
}

void EbkGraph::AddGraphReference(EbkGraph* graph) {
    if (graph != this) referencedGraphs_.push_back(graph);
}

void EbkGraph::SetDone() {
    // Set before building, because BuildFlow reports a graph that is not done.
    done_ = true;
    BuildFlow();
}

void EbkGraph::BuildFlow() {
    for (EbkContainerListener* l : listeners_)
        if (!l->OkToBuildFlow()) {
            Internal("EbkGraph::BuildFlow", "EbkGraph::Not OK to build flow");
            return;
        }
    if (!done_) Internal("EbkGraph::BuildFlow", "EbkGraph::SetDone() not called");
    if (!stale_) return;
    // Clearing takes a pass of its own, because the next loop adds flows to nodes further down the
    // list, which a combined loop would clear again.
    for (EbkNode* n = firstNode_; n != nullptr; n = n->Next()) n->ClearFlows();
    std::int32_t offset = 0;
    for (EbkNode* n = firstNode_; n != nullptr; n = n->Next()) {
        bool fallsThrough = false;
        bool branches = false;
        if (EbkCodeNode* code = n->AsCodeNode()) {
            EbkInstruction* instruction = code->Instruction();
            // An interprocedural branch gets no flow to its destination. A conditional one still
            // falls through to the next node, while an unconditional one gets no flow at all.
            const bool inter = code->IsInterprocedural();
            if (!inter && instruction->IsConditionalBranch()) {
                fallsThrough = branches = true;
            } else if (!inter && instruction->IsUnconditionalJump()) {
                branches = true;
            } else {
                fallsThrough = (!inter || !instruction->IsUnconditionalJump()) && !instruction->IsFunctionExit(code, false);
            }
        } else if (EbkSwitchNode* table = n->AsSwitchNode()) {
            // A table has one flow per label that is not null and never falls through.
            for (BeLabel* label : table->Labels())
                if (label != nullptr) n->AddFlow(label->GraphNode());
        } else if (n->AsLabelNode() != nullptr || n->AsPadNode() != nullptr) {
            fallsThrough = true;
        }
        if (EbkObjectNode* object = n->AsObjectNode()) {
            // Only object nodes take up bytes. Sizes 3, 5 and 2 give offsets 0, 3 and 8 and an end
            // offset of 10.
            object->SetOffset(offset);
            offset += object->ByteSize();
        }
        if (fallsThrough && n->Next() != nullptr) n->AddFlow(EbkNode::ThisOrNextObjectNode(n->Next()));
        if (branches) {
            BeLabel* label = n->AsCodeNode()->Instruction()->Destination();
            if (label != nullptr && label->OwningGraph() == nullptr) n->AddFlow(label->GraphNode());
        }
    }
    endOffset_ = offset;
    startOffset_ = 0;
    stale_ = false;
}

std::int32_t EbkGraph::ComputeOffsets(std::int32_t start) {
    // Offsets are reused only for the same unrounded start, which is why `startOffset_` keeps the
    // argument and not the aligned value.
    if (!stale_ && start == startOffset_) return endOffset_;
    const auto alignment = static_cast<std::uint32_t>(setup_.alignment != 0 ? setup_.alignment : 1);
    // Rounds up by masking, which needs a power of two: start 13 with alignment 8 gives 20, masked
    // to 16. An alignment of 0 counts as 1.
    std::int32_t offset = static_cast<std::int32_t>((static_cast<std::uint32_t>(start) + alignment - 1) & ~(alignment - 1));
    startOffset_ = start;
    for (EbkNode* n = firstNode_; n != nullptr; n = n->Next())
        if (EbkObjectNode* object = n->AsObjectNode()) {
            object->SetOffset(offset);
            offset += object->ByteSize();
        }
    endOffset_ = offset;
    // BuildFlow tests the same mark and returns early once it is cleared, so flows that are needed
    // have to be built before the nodes are placed.
    stale_ = false;
    return endOffset_;
}

// Unlike DeleteNode, this neither joins the neighbours nor rebuilds, even while flows are in use;
// the graph stays stale until the next BuildFlow.
void EbkGraph::RemoveFlowsAndDelete(EbkNode* node) {
    while (node->ToCount() != 0) node->RemoveFlow(node->To(0));
    while (node->FromCount() != 0) node->From(0)->RemoveFlow(node);
    stale_ = true;
    DisposeNode(node);
}

void EbkGraph::DeleteNode(EbkNode* node) {
    EbkNode* p = nullptr;
    EbkNode* s = nullptr;
    bool repairable = false;
    // The neighbours must be examined before the flows are removed below, as they can't be found
    // from the node afterwards.
    if (flowsInUse_ != 0 && node->FromCount() == 1 && node->ToCount() == 1) {
        p = node->From(0);
        s = node->To(0);
        // A local repair is possible only on a straight run: the predecessor leads nowhere else,
        // the successor is reached from nowhere else, and both are the adjacent object nodes in
        // the list. Then one flow from `p` to `s` replaces the two removed.
        repairable = p->ToCount() == 1 && s->FromCount() == 1 && p == EbkNode::PrevObjectNode(node) &&
                     node->Next() != nullptr && s == EbkNode::ThisOrNextObjectNode(node->Next());
    }
    while (node->ToCount() != 0) node->RemoveFlow(node->To(0));
    while (node->FromCount() != 0) node->From(0)->RemoveFlow(node);
    if (flowsInUse_ != 0) {
        if (!repairable) {
            // The node has to leave the list before the rebuild, or BuildFlow would connect it
            // again.
            DisposeNode(node);
            stale_ = true;
            BuildFlow();
            return;
        }
        p->AddFlow(s);
    }
    DisposeNode(node);
}

bool EbkGraph::FallsThrough() const {
    if (firstNode_ == nullptr) return true;
    EbkNode* last = lastNode_;
    while (last != firstNode_ && (last->AsObjectNode() == nullptr || last->AsPadNode() != nullptr)) last = last->Prev();
    // The search stopped at the first node and found no object, so nothing in the graph stops
    // control.
    if (last->AsObjectNode() == nullptr) return true;
    if (last->AsSwitchNode() != nullptr) return false;
    // A label at the end decides by its own flag, without a look at the code before it.
    if (const EbkLabelNode* label = last->AsLabelNode()) return !label->Label()->HasFlag(BeLabel::kStopWalkerSkips);
    if (const EbkCodeNode* code = last->AsCodeNode()) {
        const EbkInstruction* instruction = code->Instruction();
        if (instruction->IsFunctionExit(code, false) || instruction->IsUnconditionalJump()) return false;
        const std::uint32_t flags = code->Flags();
        // Code that ends the flow counts as a stop only when it is marked as not falling through
        // and is neither interprocedural nor a cross call.
        if (!code->IsInterprocedural() && instruction->EndsFlow() && (flags & EbkCodeNode::kNoFallThrough) != 0 &&
            (flags & EbkCodeNode::kCrossCall) == 0)
            return false;
    }
    // Otherwise the nearest label above decides for the code that follows it: if it carries the
    // flag, control does not reach the end. Without a label the graph falls through.
    for (EbkNode* n = last; n != nullptr; n = n->Prev()) {
        if (const EbkLabelNode* label = n->AsLabelNode()) return !label->Label()->HasFlag(BeLabel::kStopWalkerSkips);
        if (n == firstNode_) break;
    }
    return true;
}
