#pragma once
#include <map>
#include <vector>

#include "core/compiler_core/src/graph/EbkOutlineReachability.h"

class BeLabel;
class EbkGraph;

// A called subroutine returns to a different place for each caller. This names the label where
// each caller continues after its call ("CrossCallReturnLabel"), made right after the call when
// none stands there, and gives every outline return point in shared code the label of its
// outline's caller. One handler serves every graph of a module, callers first: each graph's
// labels are collected before its statements reachability is exported to the handler.
class EbkReturnLabelHandler final : public EbkPerOutlineDataflowExporter<EbkStatementsReachabilityOutlineState> {
public:
    void CollectReturnLabels(EbkGraph& graph);
    void ExportOutline(const EbkOutline* outline, const EbkStatementsReachabilityOutlineState& share,
                       EbkNode* node) override;

    // The label where code running for the outline continues after its subroutine returns.
    BeLabel* ReturnLabel(const EbkOutline* outline) const;

private:
    std::map<const EbkOutline*, BeLabel*, EbkOutlineNumberLess> returnLabels_;
};

// Gives the outline points of a graph their overlay gates: a return point leads to its return
// label in the caller's outline, a call point to the label where its transfer enters, in each
// outline it refers to. `order`: the module's graphs in layout order.
void EbkAssignOutlinePointDebugInfo(const std::vector<EbkGraph*>& order, EbkGraph& graph);
