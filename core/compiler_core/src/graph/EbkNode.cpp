/*
 * Maintains the nodes of an instruction graph: their flow edges, byte positions, and the contents
 * of code, label and switch nodes. A flow is stored at both ends, in the source's outgoing and the
 * target's incoming array, and AddFlow and RemoveFlow look at both ends before changing either.
 * General nodes keep these arrays on the heap, sized by capacity class; a code node points the
 * same fields at storage inside itself, so it has its own way to clear and destroy them. Distances
 * rest on offsets already stored in the object nodes, so those must be set first.
 */
#include "core/compiler_core/src/graph/EbkNode.h"

#include <algorithm>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

#include "core/compiler_core/src/graph/EbkSwitchData.h"

namespace {

void Internal(const char* module, const char* text) { MsConsole::Instance().InternalError(module, text); }


// Takes the counts before and after a change and reallocates only when they fall into different
// capacity classes: 2 to 3 flows moves from 2 slots to 16, while 3 to 4 keeps the array. A new
// count of 0 leaves a null array.
void Resize(EbkNode**& array, std::uint32_t oldCount, std::uint32_t newCount) {
    const std::int64_t oldCapacity = EbkNode::ActualAllocated(oldCount);
    const std::int64_t newCapacity = EbkNode::ActualAllocated(newCount);
    if (oldCapacity == newCapacity) return;
    EbkNode** grown = newCapacity > 0 ? new EbkNode*[static_cast<std::size_t>(newCapacity)] : nullptr;
    if (grown != nullptr && array != nullptr) std::copy_n(array, std::min(oldCount, newCount), grown);
    delete[] array;
    array = grown;
}

bool Contains(EbkNode* const* array, std::uint32_t count, const EbkNode* node) {
    return array != nullptr && std::find(array, array + count, node) != array + count;
}

// Closes the gap and keeps the order of the rest, so removing a code node's first flow moves its
// second into slot 0. The index must be below the count.
void RemoveAt(EbkNode** array, std::uint32_t& count, std::uint32_t i) {
    std::copy(array + i + 1, array + count, array + i);
    --count;
}

}  // namespace

// Neighbours keep their pointers to this node; their ends of the flows must be dropped separately.
EbkNode::~EbkNode() { FreeFlows(); }

// The labels are copied out before the data is moved into its member; this relies on labels_ being
// declared ahead of data_.
EbkSwitchNode::EbkSwitchNode(std::unique_ptr<EbkSwitchData> data, std::int32_t insideSize)
    : labels_(data != nullptr ? data->Labels() : std::vector<BeLabel*>()), insideSize_(insideSize),
      data_(std::move(data)) {}

EbkSwitchNode::~EbkSwitchNode() = default;

// The index must be within labels_; only the data's copy is bounds-checked here.
void EbkSwitchNode::SetLabel(std::size_t index, BeLabel* label) {
    labels_[index] = label;
    if (data_ != nullptr && index < data_->Labels().size()) data_->SetLabel(index, label);
}

void EbkNode::FreeFlows() {
    delete[] toFlows_;
    delete[] fromFlows_;
    toFlows_ = fromFlows_ = nullptr;
    toCount_ = fromCount_ = 0;
}

// Capacity is derived from the count alone, so no node has to store it: 0 gives 0, 2 gives 2, 17
// gives 64. Above 524288 it reports an internal error and returns -1.
std::int64_t EbkNode::ActualAllocated(std::uint64_t count) {
    static constexpr std::uint64_t kClasses[] = {2, 16, 64, 256, 1024, 8192, 65536, 524288};
    if (count == 0) return 0;
    for (std::uint64_t capacity : kClasses)
        if (count <= capacity) return static_cast<std::int64_t>(capacity);
    Internal("EbkNode::ActualAllocated", "too large number");
    return -1;
}

void EbkNode::ReallocFlowIncTo(EbkNode* to) {
    if (FixedFlowArrays()) {
        if (toCount_ + 1 > EbkCodeNode::kFlows) {
            Internal("EbkNode::ReallocFlowIncTo", "too many 'to' code flows");
            return;
        }
    } else {
        Resize(toFlows_, toCount_, toCount_ + 1);
    }
    toFlows_[toCount_++] = to;
}

void EbkNode::ReallocFlowIncFrom(EbkNode* from) {
    if (FixedFlowArrays()) {
        // One incoming flow is the limit here, although the node has room for two.
        if (fromCount_ + 1 > 1) {
            Internal("EbkNode::ReallocFlowIncFrom", "too many 'from' code flows");
            return;
        }
    } else {
        Resize(fromFlows_, fromCount_, fromCount_ + 1);
    }
    fromFlows_[fromCount_++] = from;
}

void EbkNode::AddFlow(EbkNode* to) {
    if (to == nullptr) return;
    // Both directions are looked up first, so a flow known at just one end is reported and left as
    // it is.
    const bool forward = Contains(toFlows_, toCount_, to);
    const bool backward = Contains(to->fromFlows_, to->fromCount_, this);
    if (forward) {
        if (!backward) Internal("EbkNode::AddFlow", "to node exists, but not from");
        return;
    }
    if (backward) {
        Internal("EbkNode::AddFlow", "from node exists, but not to");
        return;
    }
    ReallocFlowIncTo(to);
    to->ReallocFlowIncFrom(this);
}

void EbkNode::RemoveFlow(EbkNode* to) {
    if (toCount_ == 0 || to == nullptr || to->fromCount_ == 0) {
        Internal("EbkNode::RemoveFlow", "no flow");
        return;
    }
    const auto i = static_cast<std::uint32_t>(std::find(toFlows_, toFlows_ + toCount_, to) - toFlows_);
    if (i == toCount_) {
        Internal("EbkNode::RemoveFlow", "to node not found");
        return;
    }
    // Both positions are found before anything is removed, so a failed lookup leaves both arrays
    // unchanged.
    const auto j = static_cast<std::uint32_t>(std::find(to->fromFlows_, to->fromFlows_ + to->fromCount_, this) - to->fromFlows_);
    if (j == to->fromCount_) {
        Internal("EbkNode::RemoveFlow", "from node not found");
        return;
    }
    RemoveAt(toFlows_, toCount_, i);
    RemoveAt(to->fromFlows_, to->fromCount_, j);
    // Shrinking comes after the removal because Resize copies just the leading entries; the count
    // plus one is the old count.
    if (!FixedFlowArrays()) Resize(toFlows_, toCount_ + 1, toCount_);
    if (!to->FixedFlowArrays()) Resize(to->fromFlows_, to->fromCount_ + 1, to->fromCount_);
}

void EbkNode::ClearFlows() { FreeFlows(); }

std::int32_t EbkNode::NodeOffset(const EbkNode* node, std::int32_t& size) {
    if (const EbkObjectNode* object = node->AsObjectNode()) {
        size = object->ByteSize();
        return object->Offset();
    }
    size = 0;
    // A node without bytes sits where the nearest earlier object node ends: after one at offset 8
    // with 4 bytes, that is 12. With none before it, the graph's start offset is used, or 0 if the
    // owner is no graph.
    for (const EbkNode* n = node->Prev(); n != nullptr; n = n->Prev())
        if (const EbkObjectNode* object = n->AsObjectNode()) return object->Offset() + object->ByteSize();
    const EbkGraph* graph = node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr;
    return graph != nullptr ? graph->StartOffset() : 0;
}

// Backward results are normally negative: from offset 20 to a 4-byte node at 10 gives 14 - 20 =
// -6. For the same node the result is 0 and *backward is not written, so callers should initialize
// it.
std::int32_t EbkNode::Distance(const EbkNode* from, const EbkNode* to, bool* backward) {
    if (from == to) return 0;
    std::int32_t fromSize = 0;
    std::int32_t toSize = 0;
    const std::int32_t fromOffset = NodeOffset(from, fromSize);
    const std::int32_t toOffset = NodeOffset(to, toSize);
    // Offsets are ordered as unsigned values, and equal offsets take the backward path.
    if (static_cast<std::uint32_t>(fromOffset) < static_cast<std::uint32_t>(toOffset)) {
        if (backward != nullptr) *backward = false;
        return toOffset - (fromOffset + fromSize);
    }
    if (backward != nullptr) *backward = true;
    return (toOffset + toSize) - fromOffset;
}

std::uint64_t EbkNode::NewSerial() {
    // The compiler runs on one thread.
    static std::uint64_t next = 0;
    return next++;
}

EbkObjectNode* EbkNode::PrevObjectNode(EbkNode* node) {
    for (EbkNode* n = node->Prev(); n != nullptr; n = n->Prev())
        if (EbkObjectNode* object = n->AsObjectNode()) return object;
    return nullptr;
}

EbkObjectNode* EbkNode::ThisOrNextObjectNode(EbkNode* node) {
    for (EbkNode* n = node; n != nullptr; n = n->Next())
        if (EbkObjectNode* object = n->AsObjectNode()) return object;
    return nullptr;
}

// ---- EbkCodeNode

EbkCodeNode::EbkCodeNode(EbkInstruction* instruction) : instruction_(instruction) {
    // One member array serves both directions: slots 0 and 1 are outgoing, 2 and 3 incoming.
    toFlows_ = flows_;
    fromFlows_ = flows_ + kFlows;
    size_ = instruction != nullptr ? instruction->Size() : 0;
}

EbkCodeNode::~EbkCodeNode() {
    // The flow arrays are the node's own members, not for the base to free.
    toFlows_ = fromFlows_ = nullptr;
}

// Only the counts are reset; the base version would call delete[] on member storage.
void EbkCodeNode::ClearFlows() { toCount_ = fromCount_ = 0; }

EbkNode* EbkCodeNode::Clone() const {
    auto* copy = new EbkCodeNode(instruction_ != nullptr ? instruction_->Clone() : nullptr);
    copy->flags_ = flags_;
    // The constructor sized the copy by Size(), which can differ from the span SetInstruction
    // chose for a branch.
    copy->size_ = size_;
    copy->transfers_ = transfers_;
    return copy;
}

void EbkCodeNode::SetInstruction(EbkInstruction* instruction) {
    // Passing the instruction already held just recomputes the size; resetting the pointer to
    // itself would delete it.
    if (instruction != instruction_.get()) instruction_.reset(instruction);
    std::int32_t size = 0;
    // The interprocedural flag is read here, so it has to be set before this call to affect the
    // size.
    if (instruction_ != nullptr)
        size = !IsInterprocedural() && (instruction_->IsConditionalBranch() || instruction_->IsUnconditionalJump())
                   ? instruction_->ShortestSpan()
                   : instruction_->Size();
    if (size != size_) {
        size_ = size;
        if (Owner() != nullptr) Owner()->MarkStale();
    }
}

// ---- EbkLabelNode

EbkLabelNode::EbkLabelNode(BeLabel* label) : label_(label) {
    if (label_ != nullptr) label_->SetGraphNode(this);
}

EbkLabelNode::~EbkLabelNode() {
    // The label may have been given another graph node meanwhile; that link must survive.
    if (label_ != nullptr && label_->GraphNode() == this) label_->SetGraphNode(nullptr);
}

EbkNode* EbkLabelNode::Clone() const {
    // The copy gets a fresh label, since each label node owns and deletes its own.
    auto* copy = new EbkLabelNode(new BeLabel);
    copy->alignment_ = alignment_;
    copy->entryOutlines_ = entryOutlines_;
    return copy;
}

void EbkLabelNode::AddEntryOutline(const EbkOutline* outline) {
    if (std::find(entryOutlines_.begin(), entryOutlines_.end(), outline) == entryOutlines_.end()) entryOutlines_.push_back(outline);
}

void EbkLabelNode::MergeFrom(const EbkLabelNode& other) {
    for (const EbkOutline* outline : other.entryOutlines_) AddEntryOutline(outline);
    alignment_ = std::max(alignment_, other.alignment_);
}

void EbkCodeNode::MergeFrom(const EbkCodeNode& other) {
    EbkHandler* handler = Owner() != nullptr ? Owner()->Handler() : nullptr;
    // A null result from the target means nothing was combined, and this node's instruction stays.
    if (handler != nullptr && instruction_ != nullptr && other.instruction_ != nullptr)
        if (EbkInstruction* combined = handler->InstructionHandler().CombineInstructions(*instruction_, *other.instruction_))
            SetInstruction(combined);
    // The interprocedural flag is left out of the mask, so it is not taken over from the other
    // node.
    flags_ |= other.flags_ & (kCrossCall | kPassMark | kSubroutineReturn | kNoFallThrough);
}
