#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/backtrace/BtTransferList.h"
#include "core/compiler_core/src/graph/EbkSwitchData.h"

class BeLabel;
class EbkInstruction;
class EbkNodeContainer;
class EbkObjectNode;
class EbkCodeNode;
class EbkLabelNode;
class EbkSwitchNode;

class EbkPadNode;
class EbkCommentNode;
class EbkSyncNode;
class EbkSyncWithOutlineNode;
class EbkStatementSyncNode;
class EbkCallPointSyncNode;
class EbkReturnPointSyncNode;
class EbkOutlinePointSyncNode;
class EbkOutlineCallPointSyncNode;
class EbkOutlineReturnPointSyncNode;
class EbkBacktraceReturnPointSyncNode;
struct EbkOutline;

// A node of an instruction graph. Object nodes occupy code bytes (instructions, labels, switch
// tables, paddings); sync nodes carry the debug information of the source; comment nodes carry
// listing text. Flows are the explicit control-flow
// edges between object nodes, kept in two arrays per node; a code node has at most two
// outgoing flows (fall-through first, branch second) and one incoming flow.
class EbkNode {
public:
    EbkNode() = default;
    virtual ~EbkNode();
    EbkNode(const EbkNode&) = delete;
    EbkNode& operator=(const EbkNode&) = delete;

    virtual EbkObjectNode* AsObjectNode() { return nullptr; }
    virtual const EbkObjectNode* AsObjectNode() const { return nullptr; }
    virtual EbkCodeNode* AsCodeNode() { return nullptr; }
    virtual const EbkCodeNode* AsCodeNode() const { return nullptr; }
    virtual EbkLabelNode* AsLabelNode() { return nullptr; }
    virtual const EbkLabelNode* AsLabelNode() const { return nullptr; }
    virtual EbkSwitchNode* AsSwitchNode() { return nullptr; }
    virtual const EbkSwitchNode* AsSwitchNode() const { return nullptr; }
    virtual EbkPadNode* AsPadNode() { return nullptr; }
    virtual const EbkPadNode* AsPadNode() const { return nullptr; }
    virtual EbkCommentNode* AsCommentNode() { return nullptr; }
    virtual const EbkCommentNode* AsCommentNode() const { return nullptr; }
    virtual EbkSyncNode* AsSyncNode() { return nullptr; }
    virtual const EbkSyncNode* AsSyncNode() const { return nullptr; }
    virtual EbkSyncWithOutlineNode* AsSyncWithOutlineNode() { return nullptr; }
    virtual const EbkSyncWithOutlineNode* AsSyncWithOutlineNode() const { return nullptr; }
    virtual EbkStatementSyncNode* AsStatementSyncNode() { return nullptr; }
    virtual const EbkStatementSyncNode* AsStatementSyncNode() const { return nullptr; }
    virtual EbkCallPointSyncNode* AsCallPointSyncNode() { return nullptr; }
    virtual const EbkCallPointSyncNode* AsCallPointSyncNode() const { return nullptr; }
    virtual EbkReturnPointSyncNode* AsReturnPointSyncNode() { return nullptr; }
    virtual const EbkReturnPointSyncNode* AsReturnPointSyncNode() const { return nullptr; }
    virtual EbkOutlinePointSyncNode* AsOutlinePointSyncNode() { return nullptr; }
    virtual const EbkOutlinePointSyncNode* AsOutlinePointSyncNode() const { return nullptr; }
    virtual EbkOutlineCallPointSyncNode* AsOutlineCallPointSyncNode() { return nullptr; }
    virtual const EbkOutlineCallPointSyncNode* AsOutlineCallPointSyncNode() const { return nullptr; }
    virtual EbkOutlineReturnPointSyncNode* AsOutlineReturnPointSyncNode() { return nullptr; }
    virtual const EbkOutlineReturnPointSyncNode* AsOutlineReturnPointSyncNode() const { return nullptr; }
    virtual EbkBacktraceReturnPointSyncNode* AsBacktraceReturnPointSyncNode() { return nullptr; }
    virtual const EbkBacktraceReturnPointSyncNode* AsBacktraceReturnPointSyncNode() const { return nullptr; }

    // Adds the flow this -> to; an existing flow (or a null target) is ignored.
    void AddFlow(EbkNode* to);
    void RemoveFlow(EbkNode* to);
    // Drops every flow of the node without touching the other ends (the flows are rebuilt).
    virtual void ClearFlows();
    // A new node of the same class in no list, without flows; null for abstract kinds.
    virtual EbkNode* Clone() const { return nullptr; }

    EbkNodeContainer* Owner() const { return owner_; }
    // The node's number in the order of creation, for orders that must not depend on addresses.
    std::uint64_t Serial() const { return serial_; }
    EbkNode* Next() const { return next_; }
    EbkNode* Prev() const { return prev_; }
    std::uint32_t ToCount() const { return toCount_; }
    std::uint32_t FromCount() const { return fromCount_; }
    EbkNode* To(std::uint32_t i) const { return toFlows_[i]; }
    EbkNode* From(std::uint32_t i) const { return fromFlows_[i]; }
    // Capacity of the flow array of a node that holds `count` flows.
    static std::int64_t ActualAllocated(std::uint64_t count);

    // Byte positions: the offset of an object node (and its size), or the end of the nearest
    // object node before any other node.
    static std::int32_t NodeOffset(const EbkNode* node, std::int32_t& size);
    // Bytes between two nodes: forward from the end of `from` to the start of `to`, backward
    // from the start of `from` to the end of `to`.
    static std::int32_t Distance(const EbkNode* from, const EbkNode* to, bool* backward = nullptr);
    static EbkObjectNode* PrevObjectNode(EbkNode* node);
    static EbkObjectNode* ThisOrNextObjectNode(EbkNode* node);
    // The nearest object node after the node, or null at the end of its container.
    static EbkObjectNode* NextObjectNode(EbkNode* node) {
        return node->Next() != nullptr ? ThisOrNextObjectNode(node->Next()) : nullptr;
    }

protected:
    friend class EbkNodeContainer;
    static std::uint64_t NewSerial();
    virtual bool FixedFlowArrays() const { return false; }
    void ReallocFlowIncTo(EbkNode* to);
    void ReallocFlowIncFrom(EbkNode* from);
    void FreeFlows();

    EbkNodeContainer* owner_ = nullptr;
    std::uint64_t serial_ = NewSerial();
    EbkNode* next_ = nullptr;
    EbkNode* prev_ = nullptr;
    std::uint32_t toCount_ = 0;
    std::uint32_t fromCount_ = 0;
    EbkNode** toFlows_ = nullptr;
    EbkNode** fromFlows_ = nullptr;
};

// Orders nodes by their creation.
struct EbkNodeSerialLess {
    bool operator()(const EbkNode* a, const EbkNode* b) const { return a->Serial() < b->Serial(); }
};

class EbkObjectNode : public EbkNode {
public:
    EbkObjectNode* AsObjectNode() override { return this; }
    const EbkObjectNode* AsObjectNode() const override { return this; }
    // The bytes the node may occupy.
    virtual std::int32_t ByteSize() const = 0;
    std::int32_t Offset() const { return offset_; }
    void SetOffset(std::int32_t offset) { offset_ = offset; }

private:
    std::int32_t offset_ = 0;
};

// A node holding one target instruction, which it owns.
class EbkCodeNode : public EbkObjectNode {
public:
    // Flag bits.
    static constexpr std::uint32_t kInterprocedural = 0x01;
    static constexpr std::uint32_t kPassMark = 0x04;
    static constexpr std::uint32_t kNoFallThrough = 0x08;
    static constexpr std::uint32_t kSubroutineReturn = 0x10;
    static constexpr std::uint32_t kCrossCall = 0x20;

    explicit EbkCodeNode(EbkInstruction* instruction);
    ~EbkCodeNode() override;

    EbkCodeNode* AsCodeNode() override { return this; }
    const EbkCodeNode* AsCodeNode() const override { return this; }
    std::int32_t ByteSize() const override { return size_; }
    void ClearFlows() override;
    EbkNode* Clone() const override;

    EbkInstruction* Instruction() const { return instruction_.get(); }
    // Takes the instruction (deleting the one held before) and recomputes the size: the
    // shortest span of a branch, else the instruction's size.
    void SetInstruction(EbkInstruction* instruction);
    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    bool IsInterprocedural() const { return (flags_ & kInterprocedural) != 0; }
    void SetSize(std::int32_t size) { size_ = size; }
    // Two identical nodes become this one: the target may combine their instructions, and the
    // pass marks of the other are kept.
    void MergeFrom(const EbkCodeNode& other);
    // What the instruction does to the call frame (the stack pointer's moves), as the target
    // stated it when it made the instruction; empty for most.
    const BtTransferList& Transfers() const { return transfers_; }
    void SetTransfers(BtTransferList transfers) { transfers_ = std::move(transfers); }

protected:
    bool FixedFlowArrays() const override { return true; }

private:
    // Room for a code node's flows, two each way, held in the node: a graph has many code
    // nodes, and two small arrays of their own for each would double their allocations.
    static constexpr std::uint32_t kFlows = 2;
    friend class EbkNode;

    std::unique_ptr<EbkInstruction> instruction_;
    std::uint32_t flags_ = 0;
    std::int32_t size_ = 0;
    BtTransferList transfers_;
    EbkNode* flows_[2 * kFlows] = {};
};

// The node that defines a label; it owns the label.
class EbkLabelNode : public EbkObjectNode {
public:
    explicit EbkLabelNode(BeLabel* label);
    ~EbkLabelNode() override;

    EbkLabelNode* AsLabelNode() override { return this; }
    const EbkLabelNode* AsLabelNode() const override { return this; }
    std::int32_t ByteSize() const override { return alignment_ > 1 ? alignment_ : 0; }
    EbkNode* Clone() const override;

    BeLabel* Label() const { return label_.get(); }
    std::int32_t Alignment() const { return alignment_; }
    void SetAlignment(std::int32_t alignment) { alignment_ = alignment; }
    // Adds the other's entered outlines not yet here and keeps the larger alignment.
    void MergeFrom(const EbkLabelNode& other);
    // The outlines entered at this label.
    const std::vector<const EbkOutline*>& EntryOutlines() const { return entryOutlines_; }
    void AddEntryOutline(const EbkOutline* outline);

private:
    std::unique_ptr<BeLabel> label_;
    std::int32_t alignment_ = 1;
    std::vector<const EbkOutline*> entryOutlines_;
};

// The place of a switch table: the case labels and the default label in case order, and the
// table's bytes inside the code (0 for a table written to a segment part of its own).
class EbkSwitchNode : public EbkObjectNode {
public:
    EbkSwitchNode(std::vector<BeLabel*> labels, std::int32_t insideSize) : labels_(std::move(labels)), insideSize_(insideSize) {}
    // A table of the code generator: its labels are the data's, and its owner object tells the
    // target how to write the table.
    EbkSwitchNode(std::unique_ptr<EbkSwitchData> data, std::int32_t insideSize);
    ~EbkSwitchNode() override;
    EbkSwitchNode* AsSwitchNode() override { return this; }
    const EbkSwitchNode* AsSwitchNode() const override { return this; }
    std::int32_t ByteSize() const override { return insideSize_; }
    const std::vector<BeLabel*>& Labels() const { return labels_; }
    // Entry `index` (the default last) names another label, in the node and in its data.
    void SetLabel(std::size_t index, BeLabel* label);
    EbkSwitchData* Data() const { return data_.get(); }

private:
    std::vector<BeLabel*> labels_;
    std::int32_t insideSize_;
    std::unique_ptr<EbkSwitchData> data_;
};

// A request to align the code that follows (1, 2, 4 or 8 bytes).
class EbkPadNode : public EbkObjectNode {
public:
    explicit EbkPadNode(std::int32_t alignment) : alignment_(alignment) {}
    EbkPadNode* AsPadNode() override { return this; }
    const EbkPadNode* AsPadNode() const override { return this; }
    std::int32_t ByteSize() const override { return alignment_; }
    EbkNode* Clone() const override { return new EbkPadNode(alignment_); }
    std::int32_t Alignment() const { return alignment_; }

private:
    std::int32_t alignment_;
};

class EbkCommentNode : public EbkNode {
public:
    explicit EbkCommentNode(std::string text) : text_(std::move(text)) {}
    EbkCommentNode* AsCommentNode() override { return this; }
    const EbkCommentNode* AsCommentNode() const override { return this; }
    EbkNode* Clone() const override { return new EbkCommentNode(text_); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
