/*
 * Inserts statement continuations beside sync nodes, compares outline points and clones the nodes
 * that hold a return label. That label is set after construction, so each Clone here has to carry
 * it over by hand.
 */
#include "core/compiler_core/src/graph/EbkSyncNode.h"

#include "core/compiler_core/src/graph/EbkGraph.h"

EbkStatementSyncNode* EbkSyncWithOutlineNode::InsertContinuationAfter(EbkNode* after) {
    EbkNodeContainer* container = Owner();
    // A node without debug information still passes on an empty record, so the continuation's
    // DebugInfo() is not null.
    std::unique_ptr<EbkSyncDebugInfo> info =
        DebugInfo() != nullptr ? DebugInfo()->MakeContinuation() : std::make_unique<EbkSyncDebugInfo>();
    auto* node = new EbkStatementSyncNode(std::move(info), outline_ != nullptr ? outline_ : container->OwnOutline());
    container->InsertNodeAfter(node, after);
    return node;
}

bool EbkOutlinePointSyncNode::SameOutlinePoint(const EbkOutlinePointSyncNode& other) const {
    return other.Outline() == Outline() && other.outlineRefs_ == outlineRefs_;
}

// The kind is tested as well, so a call point and a return point with equal outlines do not match.
bool EbkOutlineCallPointSyncNode::SameOutlinePoint(const EbkOutlinePointSyncNode& other) const {
    return other.AsOutlineCallPointSyncNode() != nullptr && EbkOutlinePointSyncNode::SameOutlinePoint(other);
}

bool EbkOutlineReturnPointSyncNode::SameOutlinePoint(const EbkOutlinePointSyncNode& other) const {
    return other.AsOutlineReturnPointSyncNode() != nullptr && EbkOutlinePointSyncNode::SameOutlinePoint(other);
}

EbkNode* EbkOutlineReturnPointSyncNode::Clone() const {
    auto* copy = new EbkOutlineReturnPointSyncNode(CopyInfo(), Outline(), OutlineRefs());
    copy->returnLabel_ = returnLabel_;
    return copy;
}

EbkNode* EbkBacktraceReturnPointSyncNode::Clone() const {
    auto* copy = new EbkBacktraceReturnPointSyncNode(destinationLabel_);
    copy->returnLabel_ = returnLabel_;
    copy->crossCallReturn_ = crossCallReturn_;
    return copy;
}
