#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"
#include "core/compiler_core/src/output/OgFrameTable.h"

namespace quillc {
class PaSymbol;
}
class BeLabel;
class EbkGraph;
class EbkHandler;
class EbkInstruction;
class EbkInstructionHandler;
class EbkPartWriter;

// The interface through which a producer (the code generator, the passes) hands nodes to a
// container. A transceiver that is not a container discards what it receives.
class EbkTransceiver {
public:
    // A graph destroyed with nodes or listeners left reports it, which ends the compilation.
    virtual ~EbkTransceiver() noexcept(false) = default;
    virtual void AddGraphReference(EbkGraph*) {}
    virtual EbkNode* Insert(EbkNode* node);
    virtual EbkCodeNode* NewCodeNode(EbkInstruction* instruction);
    virtual EbkLabelNode* NewLabelNode(BeLabel*) { return nullptr; }
    virtual EbkSwitchNode* NewSwitchNode(std::vector<BeLabel*>, std::int32_t) { return nullptr; }
    virtual EbkPadNode* NewPadNode(std::int32_t) { return nullptr; }
    virtual EbkCommentNode* NewCommentNode(const std::string&) { return nullptr; }
    virtual EbkStatementSyncNode* NewStatementSyncNode(std::unique_ptr<EbkSyncDebugInfo>, const EbkOutline*) { return nullptr; }
    virtual EbkCallPointSyncNode* NewCallPointSyncNode(std::unique_ptr<EbkSyncDebugInfo>, const EbkOutline*) { return nullptr; }
    virtual EbkReturnPointSyncNode* NewReturnPointSyncNode(std::unique_ptr<EbkSyncDebugInfo>, const EbkOutline*) { return nullptr; }
    virtual EbkOutlineCallPointSyncNode* NewOutlineCallPointSyncNode(std::vector<const EbkOutline*>, const EbkOutline*) {
        return nullptr;
    }
    virtual EbkOutlineReturnPointSyncNode* NewOutlineReturnPointSyncNode(std::vector<const EbkOutline*>, const EbkOutline*) {
        return nullptr;
    }
    virtual EbkBacktraceReturnPointSyncNode* NewBacktraceReturnPointSyncNode(BeLabel*) { return nullptr; }
    // Clones of sync nodes of another graph; return labels are not copied.
    virtual EbkNode* CopyOutlineCallPointSyncNode(const EbkOutlineCallPointSyncNode&) { return nullptr; }
    virtual EbkNode* CopyOutlineReturnPointSyncNode(const EbkOutlineReturnPointSyncNode&) { return nullptr; }
    virtual EbkNode* CopyBacktraceReturnPointSyncNode(const EbkBacktraceReturnPointSyncNode&) { return nullptr; }
    virtual EbkNodeContainer* AsContainer() { return nullptr; }
    virtual EbkGraph* AsGraph() { return nullptr; }
    virtual const EbkGraph* AsGraph() const { return nullptr; }
};

// A place in a container's list: just before `node`; a null node is the end of the list.
struct EbkNodeIterator {
    EbkNodeContainer* container = nullptr;
    EbkNode* node = nullptr;
    void Advance();
    void StepBack();
};

// Told what happens to the nodes of a container it listens to; a container with listeners is
// locked and must not be destroyed.
class EbkContainerListener {
public:
    virtual ~EbkContainerListener() = default;
    virtual bool OkToBuildFlow() { return true; }
    virtual void NodeInserted(EbkNode*) {}
    virtual void NodeRemoved(EbkNode*) {}
    virtual bool MayMoveNode(EbkNode*) { return true; }
};

// A stretch of code factored out of its function keeps the number of its outline; numbers come
// from one counter for the whole compilation.
struct EbkOutline {
    EbkNodeContainer* container;
    std::uint32_t number;
};

// A doubly linked list of nodes with an insertion point, where new nodes go.
class EbkNodeContainer : public EbkTransceiver {
public:
    explicit EbkNodeContainer(EbkHandler* handler) : handler_(handler) { insertionPoint_.container = this; }
    ~EbkNodeContainer() noexcept(false) override;

    EbkNode* Insert(EbkNode* node) override;
    EbkCodeNode* NewCodeNode(EbkInstruction* instruction) override;
    EbkLabelNode* NewLabelNode(BeLabel* label) override;
    EbkSwitchNode* NewSwitchNode(std::vector<BeLabel*> labels, std::int32_t insideSize) override;
    EbkSwitchNode* NewSwitchNode(std::unique_ptr<EbkSwitchData> data, std::int32_t insideSize);
    EbkPadNode* NewPadNode(std::int32_t alignment) override;
    EbkCommentNode* NewCommentNode(const std::string& text) override;
    // A statement needs its debug information ("Must have debugInfo"); call and return points
    // without it are not made. A null outline is the container's own.
    EbkStatementSyncNode* NewStatementSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) override;
    EbkCallPointSyncNode* NewCallPointSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) override;
    EbkReturnPointSyncNode* NewReturnPointSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline) override;
    EbkOutlineCallPointSyncNode* NewOutlineCallPointSyncNode(std::vector<const EbkOutline*> refs, const EbkOutline* outline) override;
    EbkOutlineReturnPointSyncNode* NewOutlineReturnPointSyncNode(std::vector<const EbkOutline*> refs,
                                                                 const EbkOutline* outline) override;
    EbkBacktraceReturnPointSyncNode* NewBacktraceReturnPointSyncNode(BeLabel* destination) override;
    EbkNode* CopyOutlineCallPointSyncNode(const EbkOutlineCallPointSyncNode& node) override;
    EbkNode* CopyOutlineReturnPointSyncNode(const EbkOutlineReturnPointSyncNode& node) override;
    EbkNode* CopyBacktraceReturnPointSyncNode(const EbkBacktraceReturnPointSyncNode& node) override;
    EbkNodeContainer* AsContainer() override { return this; }

    void InsertNodeAfter(EbkNode* node, EbkNode* after);
    void StartPatching(EbkNodeIterator position);
    void StartPatchingAt(EbkNode* node, bool before);
    void EndPatching();
    void SetInsertionPointAfter(EbkNode* node);
    // The node just before the insertion point.
    EbkNode* CurrentNode() const;
    EbkNodeIterator InsertionPoint() const { return insertionPoint_; }

    // Takes a node out of the list without deleting it.
    void Unlink(EbkNode* node);
    void DecCount();
    // Unlinks the node, tells the listeners and deletes it (or defers the deletion).
    void DisposeNode(EbkNode* node);
    void MoveNode(EbkNodeIterator from, EbkNodeIterator to);
    // Moves the nodes from `first` up to, not including, `last` (one container) before `to`;
    // answers the place after the last node moved.
    EbkNodeIterator MoveNodes(EbkNodeIterator first, EbkNodeIterator last, EbkNodeIterator to);
    void MoveNodeAfter(EbkNode* node, EbkNode* after);
    // Moves first..last inclusive just after `after` (the head when null).
    void MoveRangeAfter(EbkNode* first, EbkNode* last, EbkNode* after);

    EbkOutline* NewOutline();
    // The outlines; the container's own outline is made on first use.
    const std::vector<std::unique_ptr<EbkOutline>>& Outlines();
    EbkOutline* OwnOutline() { return Outlines().front().get(); }
    bool HasOutlines() const { return !outlines_.empty(); }

    void AddListener(EbkContainerListener* listener) { listeners_.push_back(listener); }
    void RemoveListener(EbkContainerListener* listener);
    void SetDeferredDeletion(std::set<EbkNode*>* nodes) { deferredDeletion_ = nodes; }

    EbkNode* FirstNode() const { return firstNode_; }
    EbkNode* LastNode() const { return lastNode_; }
    std::int32_t NodeCount() const { return nodeCount_; }
    bool IsStale() const { return stale_; }
    void MarkStale() { stale_ = true; }
    bool IsPatching() const { return patching_; }
    EbkHandler* Handler() const { return handler_; }

protected:
    void Link(EbkNode* node, EbkNode* before);
    // Deletes every node that is left (used by the destructors).
    void DeleteAllNodes();

    std::set<EbkNode*>* deferredDeletion_ = nullptr;
    std::vector<EbkContainerListener*> listeners_;
    std::vector<std::unique_ptr<EbkOutline>> outlines_;
    EbkNode* firstNode_ = nullptr;
    EbkNode* lastNode_ = nullptr;
    bool patching_ = false;
    EbkHandler* handler_;
    std::int32_t nodeCount_ = 0;
    bool stale_ = true;
    EbkNodeIterator insertionPoint_;
};

// What a function graph is made with.
struct EbkGraphSetup {
    const quillc::PaSymbol* functionSymbol = nullptr;
    std::string segment;               // the code segment that receives the code
    std::uint16_t alignment = 1;       // in bytes, from the segment
    BeLabel* endLabel = nullptr;       // referenced by the code part after all nodes
    std::uint8_t frameFlags[3] = {0, 0, 0};
    std::vector<std::int32_t> extraReferences;
};

// A function's stack use as the module's function table records it, in bytes per frame kind:
// what its callers push for it, what lies on the stack when it is entered, and the most the
// function has on the stack at any time.
struct EbkFunctionFrames {
    OgFrameTable argumentFrame;
    OgFrameTable enter;
    OgFrameTable localMaximum;
};

// The instruction graph of one function (or of a subroutine made by code factoring): its
// nodes, the flows between them and their byte offsets.
class EbkGraph : public EbkNodeContainer {
public:
    EbkGraph(EbkHandler* handler, const EbkGraphSetup& setup);
    // A subroutine graph sharing the model graph's segment and settings; it is done at once.
    static EbkGraph* NewSubroutineGraph(const EbkGraph& model, std::int32_t kind);
    ~EbkGraph() noexcept(false) override;

    EbkGraph* AsGraph() override { return this; }
    const EbkGraph* AsGraph() const override { return this; }
    void AddGraphReference(EbkGraph* graph) override;

    // Completes the graph and builds its first flows.
    void SetDone();
    // Rebuilds flows and offsets when the graph is stale.
    void BuildFlow();
    // Places the nodes from `start` (rounded up to the alignment); answers the end offset.
    std::int32_t ComputeOffsets(std::int32_t start);
    // Removes the node's flows and deletes it; keeps a straight run connected while the flows
    // are in use by an analysis.
    void DeleteNode(EbkNode* node);
    void RemoveFlowsAndDelete(EbkNode* node);
    // Whether control can leave the graph at its end into the next graph.
    bool FallsThrough() const;
    // Turns pad nodes and aligned labels into padding at the offsets ComputeOffsets gave;
    // answers whether one needed alignment.
    bool RemovePaddings(EbkInstructionHandler& handler);
    // Writes the graph into a code part of its own; answers its end offset.
    std::int32_t GenerateCode(EbkHandler& passHandler);
    // Once its code is written, a graph needs its nodes no more: what stays is what the graphs
    // placed around it read (its segment, symbol and entry label) and the part it was written
    // into.
    void ReleaseNodes();
    bool IsWritten() const { return codePart_ != nullptr; }
    EbkPartWriter* CodePart() const { return codePart_; }

    // The entry label of the graph of a function symbol, or null.
    static BeLabel* EntryLabelOf(const quillc::PaSymbol* symbol);
    // The code label registered for a symbol (a function's entry label), or null.
    static BeLabel* SymbolLabel(const quillc::PaSymbol* symbol) { return EntryLabelOf(symbol); }

    const std::string& Name() const { return name_; }
    const std::string& Segment() const { return setup_.segment; }
    std::uint16_t Alignment() const { return setup_.alignment; }
    const quillc::PaSymbol* FunctionSymbol() const { return setup_.functionSymbol; }
    BeLabel* EntryLabel() const { return entryLabel_.get(); }
    BeLabel* EndLabel() const { return setup_.endLabel; }
    const std::uint8_t* FrameFlags() const { return setup_.frameFlags; }
    // Measured by the target once the function's code is generated; empty before.
    const EbkFunctionFrames& FunctionFrames() const { return frames_; }
    void SetFunctionFrames(EbkFunctionFrames frames) { frames_ = std::move(frames); }
    // Variables that live in the function's stack frame for its whole body, each at its offset
    // from the canonical frame address; the back end's variable (a front-end symbol) as it
    // carries it.
    struct FrameVariable {
        const void* variable;
        std::int32_t cfaOffset;
    };
    void AddFrameVariable(const void* variable, std::int32_t cfaOffset) {
        frameVariables_.push_back({variable, cfaOffset});
    }
    const std::vector<FrameVariable>& FrameVariables() const { return frameVariables_; }
    const std::vector<EbkGraph*>& ReferencedGraphs() const { return referencedGraphs_; }
    std::int32_t SubroutineKind() const { return subroutineKind_; }
    std::uint32_t OptimisationFlags() const { return optimisationFlags_; }
    void SetOptimisationFlags(std::uint32_t flags) { optimisationFlags_ = flags; }
    bool IsDone() const { return done_; }
    bool IsPinned() const { return pinned_; }
    void SetPinned(bool pinned) { pinned_ = pinned; }
    std::int32_t StartOffset() const { return startOffset_; }
    std::int32_t EndOffset() const { return endOffset_; }
    std::int16_t FlowsInUse() const { return flowsInUse_; }
    const EbkFrameOffsetRemap& OffsetRemap() const { return offsetRemap_; }
    void SetFlowsInUse(std::int16_t count) { flowsInUse_ = count; }

private:
    EbkGraph(EbkHandler* handler, const EbkGraphSetup& setup, std::int32_t kind);

    std::int32_t subroutineKind_ = 0;
    std::uint32_t optimisationFlags_ = 0;
    std::vector<EbkGraph*> referencedGraphs_;
    std::unique_ptr<BeLabel> entryLabel_;
    EbkGraphSetup setup_;
    EbkFunctionFrames frames_;
    std::vector<FrameVariable> frameVariables_;
    EbkPartWriter* codePart_ = nullptr;
    bool pinned_ = false;
    bool done_ = false;
    std::int32_t endOffset_ = 0;
    std::int32_t startOffset_ = 0;
    std::string name_;
    std::int16_t flowsInUse_ = 0;
    EbkFrameOffsetRemap offsetRemap_{false};
};
