#pragma once
#include <deque>

#include "core/compiler_core/src/graph/EbkOutlineReachability.h"

// Collects the sync nodes that no outline reaches (after factoring, code of no function runs
// there any more) and removes them from their graphs.
class EbkDiscardingExporter final : public EbkPerOutlineDataflowExporter<EbkSyncReachabilityOutlineState> {
public:
    void ExportOutline(const EbkOutline*, const EbkSyncReachabilityOutlineState&, EbkNode*) override {}
    void ExportEmpty(EbkNode* node) override {
        if (node->AsSyncNode() != nullptr) discarded_.push_back(node);
    }
    // Removes every collected node, the last collected first.
    void RemoveDiscarded();
    std::size_t Count() const { return discarded_.size(); }

private:
    std::deque<EbkNode*> discarded_;
};
