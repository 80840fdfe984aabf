#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"

class BeLabel;
struct EbkOutline;

// A node that carries debug information of the source; it occupies no bytes and has no flows.
// Whether it belongs to the code after it or before it decides where it goes when code is cut
// or moved.
class EbkSyncNode : public EbkNode {
public:
    explicit EbkSyncNode(std::unique_ptr<EbkSyncDebugInfo> info) : debugInfo_(std::move(info)) {}
    EbkSyncNode* AsSyncNode() override { return this; }
    const EbkSyncNode* AsSyncNode() const override { return this; }
    EbkSyncDebugInfo* DebugInfo() const { return debugInfo_.get(); }
    void SetDebugInfo(std::unique_ptr<EbkSyncDebugInfo> info) { debugInfo_ = std::move(info); }
    virtual bool BindsToNext() const { return false; }
    virtual bool BindsToPrevious() const { return false; }

protected:
    std::unique_ptr<EbkSyncDebugInfo> CopyInfo() const { return debugInfo_ != nullptr ? debugInfo_->Clone() : nullptr; }

private:
    std::unique_ptr<EbkSyncDebugInfo> debugInfo_;
};

// A sync node of one outline (the function's own code or a stretch factored out of it).
class EbkSyncWithOutlineNode : public EbkSyncNode {
public:
    EbkSyncWithOutlineNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline)
        : EbkSyncNode(std::move(info)), outline_(outline) {}
    EbkSyncWithOutlineNode* AsSyncWithOutlineNode() override { return this; }
    const EbkSyncWithOutlineNode* AsSyncWithOutlineNode() const override { return this; }
    const EbkOutline* Outline() const { return outline_; }
    // A statement sync node of this node's outline (the container's own when it has none) that
    // continues this node's statement, inserted just after `after` (first when null).
    EbkStatementSyncNode* InsertContinuationAfter(EbkNode* after);

private:
    const EbkOutline* outline_;
};

class EbkStatementSyncNode : public EbkSyncWithOutlineNode {
public:
    using EbkSyncWithOutlineNode::EbkSyncWithOutlineNode;
    EbkStatementSyncNode* AsStatementSyncNode() override { return this; }
    const EbkStatementSyncNode* AsStatementSyncNode() const override { return this; }
    EbkNode* Clone() const override { return new EbkStatementSyncNode(CopyInfo(), Outline()); }
};

// Describes the call that follows it.
class EbkCallPointSyncNode : public EbkSyncWithOutlineNode {
public:
    using EbkSyncWithOutlineNode::EbkSyncWithOutlineNode;
    EbkCallPointSyncNode* AsCallPointSyncNode() override { return this; }
    const EbkCallPointSyncNode* AsCallPointSyncNode() const override { return this; }
    bool BindsToNext() const override { return true; }
    EbkNode* Clone() const override { return new EbkCallPointSyncNode(CopyInfo(), Outline()); }
};

// Describes the call that precedes it.
class EbkReturnPointSyncNode : public EbkSyncWithOutlineNode {
public:
    using EbkSyncWithOutlineNode::EbkSyncWithOutlineNode;
    EbkReturnPointSyncNode* AsReturnPointSyncNode() override { return this; }
    const EbkReturnPointSyncNode* AsReturnPointSyncNode() const override { return this; }
    bool BindsToPrevious() const override { return true; }
    EbkNode* Clone() const override { return new EbkReturnPointSyncNode(CopyInfo(), Outline()); }
};

// Where code of other outlines is entered or left; it carries the outlines concerned.
class EbkOutlinePointSyncNode : public EbkSyncWithOutlineNode {
public:
    EbkOutlinePointSyncNode(std::unique_ptr<EbkSyncDebugInfo> info, const EbkOutline* outline,
                            std::vector<const EbkOutline*> refs)
        : EbkSyncWithOutlineNode(std::move(info), outline), outlineRefs_(std::move(refs)) {}
    EbkOutlinePointSyncNode* AsOutlinePointSyncNode() override { return this; }
    const EbkOutlinePointSyncNode* AsOutlinePointSyncNode() const override { return this; }
    bool BindsToNext() const override { return true; }
    const std::vector<const EbkOutline*>& OutlineRefs() const { return outlineRefs_; }
    // The same outline and the same outline references in the same order.
    virtual bool SameOutlinePoint(const EbkOutlinePointSyncNode& other) const;

private:
    std::vector<const EbkOutline*> outlineRefs_;
};

class EbkOutlineCallPointSyncNode : public EbkOutlinePointSyncNode {
public:
    using EbkOutlinePointSyncNode::EbkOutlinePointSyncNode;
    EbkOutlineCallPointSyncNode* AsOutlineCallPointSyncNode() override { return this; }
    const EbkOutlineCallPointSyncNode* AsOutlineCallPointSyncNode() const override { return this; }
    bool SameOutlinePoint(const EbkOutlinePointSyncNode& other) const override;
    EbkNode* Clone() const override { return new EbkOutlineCallPointSyncNode(CopyInfo(), Outline(), OutlineRefs()); }
};

class EbkOutlineReturnPointSyncNode : public EbkOutlinePointSyncNode {
public:
    using EbkOutlinePointSyncNode::EbkOutlinePointSyncNode;
    EbkOutlineReturnPointSyncNode* AsOutlineReturnPointSyncNode() override { return this; }
    const EbkOutlineReturnPointSyncNode* AsOutlineReturnPointSyncNode() const override { return this; }
    bool SameOutlinePoint(const EbkOutlinePointSyncNode& other) const override;
    EbkNode* Clone() const override;
    BeLabel* ReturnLabel() const { return returnLabel_; }
    void SetReturnLabel(BeLabel* label) { returnLabel_ = label; }

private:
    BeLabel* returnLabel_ = nullptr;
};

// Marks, before a cross call or cross jump, where the code that called it continues.
class EbkBacktraceReturnPointSyncNode : public EbkSyncNode {
public:
    explicit EbkBacktraceReturnPointSyncNode(BeLabel* destination) : EbkSyncNode(nullptr), destinationLabel_(destination) {}
    EbkBacktraceReturnPointSyncNode* AsBacktraceReturnPointSyncNode() override { return this; }
    const EbkBacktraceReturnPointSyncNode* AsBacktraceReturnPointSyncNode() const override { return this; }
    bool BindsToNext() const override { return true; }
    EbkNode* Clone() const override;

    BeLabel* DestinationLabel() const { return destinationLabel_; }
    BeLabel* ReturnLabel() const { return returnLabel_; }
    void SetReturnLabel(BeLabel* label, bool crossCallReturn) {
        returnLabel_ = label;
        crossCallReturn_ = crossCallReturn;
    }
    bool HasCrossCallReturnLabel() const { return returnLabel_ != nullptr && crossCallReturn_; }

private:
    BeLabel* destinationLabel_;
    BeLabel* returnLabel_ = nullptr;
    bool crossCallReturn_ = false;
};
