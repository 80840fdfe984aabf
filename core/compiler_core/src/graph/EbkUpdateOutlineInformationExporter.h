#pragma once
#include <map>
#include <vector>

#include "core/compiler_core/src/graph/EbkOutlineReachability.h"

class EbkGraph;

// After factoring, shared code no longer knows on whose behalf it runs. While the statements
// reachability of each graph is exported, this gives the destination of every jump or call into
// other graphs (and of a fall-through into a shared tail) a new outline, marks the transfer with
// an outline call point, continues the caller's statement there and after a call returns, marks
// the returns of called subroutines with outline return points, and records to which caller
// outline each new outline returns. One exporter serves every graph of a module, callers first.
class EbkUpdateOutlineInformationExporter final
    : public EbkPerOutlineDataflowExporter<EbkStatementsReachabilityOutlineState> {
public:
    // `order`: the module's graphs in layout order, for what falls through into what.
    explicit EbkUpdateOutlineInformationExporter(const std::vector<EbkGraph*>& order) : order_(order) {}

    void ExportOutline(const EbkOutline* outline, const EbkStatementsReachabilityOutlineState& share,
                       EbkNode* node) override;

    // The caller outline to which the code of a new outline returns, or null.
    const EbkOutline* ReturnOutline(const EbkOutline* outline) const;

    // Layout order of two nodes by the offsets of the last flow build.
    static bool NodePrecedes(EbkNode* a, EbkNode* b);
    // One step of choosing the reference statement of a set, seen from `node`.
    static EbkSyncWithOutlineNode* ChooseLastSyncNode(EbkSyncWithOutlineNode* best, EbkSyncWithOutlineNode* candidate,
                                                      EbkNode* node);
    // The last statement of outline `outline` in shared code from `start` on, following the
    // outline's own transfers further; null when there is none.
    EbkSyncWithOutlineNode* FindLastStatement(EbkNode* start, const EbkOutline* outline) const {
        return FindLastStatement(start, outline, 0);
    }

private:
    EbkSyncWithOutlineNode* FindLastStatement(EbkNode* start, const EbkOutline* outline, int depth) const;
    // The first last statement of the outlines `point` refers to, from `at` on.
    EbkSyncWithOutlineNode* FirstLastStatement(EbkNode* at, const EbkOutlinePointSyncNode& point, int depth) const;
    using Share = EbkStatementsReachabilityOutlineState;

    void NewOutlineAtTransfer(const EbkOutline* k, const Share& share, EbkCodeNode& transfer);
    void ContinueCallerAfterCall(const EbkOutline* k, const Share& share, EbkCodeNode& call);
    void MarkReturn(const EbkOutline* k, EbkCodeNode& ret);
    void FallIntoSharedTail(const EbkOutline* k, const Share& share, EbkNode* last, EbkGraph& graph);
    void ContinueAtCallPoint(const EbkOutline* k, const Share& share, EbkOutlineCallPointSyncNode& point);
    // The graph after `graph` in its segment, or null.
    EbkGraph* NextGraph(const EbkGraph& graph) const;
    EbkGraph* NextGraphWithNodes(const EbkGraph& graph) const;

    const std::vector<EbkGraph*>& order_;
    std::map<const EbkOutline*, const EbkOutline*, EbkOutlineNumberLess> returnOutlines_;
};

// The terms of factored code the debug-information passes share.
namespace EbkFactored {
// An interprocedural code node that calls and returns after it.
bool IsCrossCall(const EbkNode* node);
// An interprocedural code node that jumps, also a call made a jump before a return.
bool IsCrossJump(const EbkNode* node);
// The return of a called subroutine.
bool IsSubroutineReturn(const EbkNode* node);
// The label node an interprocedural code node goes to, or null.
EbkLabelNode* Destination(const EbkCodeNode& code);
// The outline call point of `outline` among the sync nodes right before `node`, or null; with
// `self`, `node` itself counts as one of them.
EbkOutlineCallPointSyncNode* CallPointBefore(EbkNode* node, const EbkOutline* outline, bool self = false);
EbkOutlineReturnPointSyncNode* ReturnPointBefore(EbkNode* node, const EbkOutline* outline);
// The reference statement of a set of last statements, seen from `node`.
EbkSyncWithOutlineNode* ReferenceStatement(const EbkSyncReachabilityOutlineState& share, EbkNode* node);
// A statement of `outline` continuing `from`'s statement, inserted after (or before) `at`.
EbkStatementSyncNode* InsertContinuation(const EbkSyncWithOutlineNode& from, const EbkOutline* outline, EbkNode* at,
                                         bool before);
}  // namespace EbkFactored
