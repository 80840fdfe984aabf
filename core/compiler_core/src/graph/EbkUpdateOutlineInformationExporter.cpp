/*
 * Marks where control enters and leaves shared code and carries the current statement of the
 * entering outline along. ExportOutline handles one outline at one node and runs its steps in a
 * fixed order: transfer, call, return, fall-through, call point; the call step looks up the point
 * that the transfer step inserted. The steps share returnOutlines_, written at transfers and read
 * at returns and further jumps, so an outline must be exported before the code it enters. The
 * statement to continue is chosen by layout position from the share or, after a call, by searching
 * the called code.
 */
#include "core/compiler_core/src/graph/EbkUpdateOutlineInformationExporter.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

namespace EbkFactored {

namespace {

// A local call that the branch clean-up turned into a jump before a return: the subroutine
// returns straight to the caller's caller, as from a cross jump. Taken for a call, its return
// label would name code that control never comes back to.
bool IsTailCall(const EbkCodeNode& code) {
    return (code.Flags() & EbkCodeNode::kCrossCall) != 0 && code.Instruction()->IsFunctionExit(&code, false);
}

}  // namespace

// A null node or one that is no code node gives false. No node is both this and a cross jump,
// because the tests excluded here are those required there.
bool IsCrossCall(const EbkNode* node) {
    const EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    return code != nullptr && code->IsInterprocedural() && (code->Flags() & EbkCodeNode::kCrossCall) != 0 &&
           !code->Instruction()->IsUnconditionalJump() && !IsTailCall(*code);
}

bool IsCrossJump(const EbkNode* node) {
    const EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    return code != nullptr && code->IsInterprocedural() &&
           (code->Instruction()->IsUnconditionalJump() || IsTailCall(*code));
}

bool IsSubroutineReturn(const EbkNode* node) {
    const EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    return code != nullptr && (code->Flags() & EbkCodeNode::kSubroutineReturn) != 0;
}

EbkLabelNode* Destination(const EbkCodeNode& code) {
    BeLabel* label = code.Instruction() != nullptr ? code.Instruction()->Destination() : nullptr;
    return label != nullptr ? label->GraphNode() : nullptr;
}

// Only the unbroken run of sync nodes is searched, so the point of an earlier transfer is not
// found. Points of other outlines are skipped, since each outline can have its own before the same
// transfer.
EbkOutlineCallPointSyncNode* CallPointBefore(EbkNode* node, const EbkOutline* outline, bool self) {
    for (EbkNode* n = self ? node : node->Prev(); n != nullptr && n->AsSyncNode() != nullptr; n = n->Prev())
        if (EbkOutlineCallPointSyncNode* point = n->AsOutlineCallPointSyncNode();
            point != nullptr && point->Outline() == outline)
            return point;
    return nullptr;
}

EbkOutlineReturnPointSyncNode* ReturnPointBefore(EbkNode* node, const EbkOutline* outline) {
    for (EbkNode* n = node->Prev(); n != nullptr && n->AsSyncNode() != nullptr; n = n->Prev())
        if (EbkOutlineReturnPointSyncNode* point = n->AsOutlineReturnPointSyncNode();
            point != nullptr && point->Outline() == outline)
            return point;
    return nullptr;
}

EbkSyncWithOutlineNode* ReferenceStatement(const EbkSyncReachabilityOutlineState& share, EbkNode* node) {
    EbkSyncWithOutlineNode* best = nullptr;
    for (EbkSyncWithOutlineNode* candidate : share.lastSyncNodes)
        best = EbkUpdateOutlineInformationExporter::ChooseLastSyncNode(best, candidate, node);
    return best;
}

EbkStatementSyncNode* InsertContinuation(const EbkSyncWithOutlineNode& from, const EbkOutline* outline, EbkNode* at,
                                         bool before) {
    EbkNodeContainer* container = at->Owner();
    std::unique_ptr<EbkSyncDebugInfo> info =
        from.DebugInfo() != nullptr ? from.DebugInfo()->MakeContinuation() : std::make_unique<EbkSyncDebugInfo>();
    container->StartPatchingAt(at, before);
    EbkStatementSyncNode* node = container->NewStatementSyncNode(std::move(info), outline);
    container->EndPatching();
    return node;
}

}  // namespace EbkFactored

using namespace EbkFactored;

namespace {

// Shared code calls and jumps on into further shared code, never back: a deeper chain than this
// is a cycle the factoring cannot make.
constexpr int kMaxTransferDepth = 256;

// The label node a transfer that an outline call point marks enters, checked as the passes
// leave it.
EbkLabelNode* ContinuationPoint(EbkNode* point) {
    EbkObjectNode* next = EbkNode::NextObjectNode(point);
    EbkCodeNode* code = next != nullptr ? next->AsCodeNode() : nullptr;
    GeAssert(code != nullptr, "Ouline call point not followed by instruction.");
    if (code == nullptr) return nullptr;
    GeAssert(code->IsInterprocedural(), "Node following outline call point is not interprocedural.");
    BeLabel* label = code->Instruction()->Destination();
    GeAssert(label != nullptr, "Interprocedural code without destination.");
    if (label == nullptr) return nullptr;
    GeAssert(label->GraphNode() != nullptr, "Destination label not inserted.");
    return label->GraphNode();
}

// Continuations of `from` for each of the outlines in their order, right after `at` (before it
// with `before`).
void ContinueAfter(const EbkSyncWithOutlineNode& from, const std::vector<const EbkOutline*>& outlines, EbkNode* at,
                   bool before = false) {
    // Each new node becomes the anchor for the next, which keeps the order: outlines A and B at
    // label L give L, A, B. With `before` the result is A, B, L; without clearing the flag it
    // would be B, A, L.
    for (const EbkOutline* outline : outlines) {
        at = InsertContinuation(from, outline, at, before);
        before = false;
    }
}

}  // namespace

bool EbkUpdateOutlineInformationExporter::NodePrecedes(EbkNode* a, EbkNode* b) {
    std::int32_t size = 0;
    const std::int32_t pa = EbkNode::NodeOffset(a, size);
    const std::int32_t pb = EbkNode::NodeOffset(b, size);
    // Sync nodes occupy no bytes, so several nodes can share an offset; their order in the list
    // then decides. A node does not precede itself, as the walk starts behind it.
    if (pa != pb) return pa < pb;
    for (EbkNode* n = a->Next(); n != nullptr && EbkNode::NodeOffset(n, size) == pa; n = n->Next())
        if (n == b) return true;
    return false;
}

EbkSyncWithOutlineNode* EbkUpdateOutlineInformationExporter::ChooseLastSyncNode(EbkSyncWithOutlineNode* best,
                                                                                EbkSyncWithOutlineNode* candidate,
                                                                                EbkNode* node) {
    if (best == nullptr) return candidate;
    if (candidate == nullptr) return best;
    // The later candidate wins only if it stands before `node`. With candidates at offsets 10 and
    // 30, a node at 40 gets the one at 30, while a node at 20 gets the one at 10. If both stand
    // behind `node`, the earlier is still returned rather than null.
    const bool candidateLater = NodePrecedes(best, candidate);
    EbkSyncWithOutlineNode* later = candidateLater ? candidate : best;
    EbkSyncWithOutlineNode* earlier = candidateLater ? best : candidate;
    return NodePrecedes(later, node) ? later : earlier;
}

const EbkOutline* EbkUpdateOutlineInformationExporter::ReturnOutline(const EbkOutline* outline) const {
    const auto found = returnOutlines_.find(outline);
    return found != returnOutlines_.end() ? found->second : nullptr;
}

EbkGraph* EbkUpdateOutlineInformationExporter::NextGraph(const EbkGraph& graph) const {
    auto at = std::find(order_.begin(), order_.end(), &graph);
    if (at == order_.end()) return nullptr;
    for (++at; at != order_.end(); ++at)
        if ((*at)->Segment() == graph.Segment()) return *at;
    return nullptr;
}

// Graphs without nodes are stepped over, because falling into one leads on to the graph after it.
EbkGraph* EbkUpdateOutlineInformationExporter::NextGraphWithNodes(const EbkGraph& graph) const {
    EbkGraph* next = NextGraph(graph);
    while (next != nullptr && next->FirstNode() == nullptr) next = NextGraph(*next);
    return next;
}

EbkSyncWithOutlineNode* EbkUpdateOutlineInformationExporter::FirstLastStatement(EbkNode* at,
                                                                                const EbkOutlinePointSyncNode& point,
                                                                                int depth) const {
    for (const EbkOutline* q : point.OutlineRefs())
        if (EbkSyncWithOutlineNode* found = FindLastStatement(at, q, depth)) return found;
    return nullptr;
}

EbkSyncWithOutlineNode*
EbkUpdateOutlineInformationExporter::FindLastStatement(EbkNode* start, const EbkOutline* outline, int depth) const {
    // The depth counts transfers followed, not nodes. At the limit this branch yields null, and
    // the levels above keep the statement they had found themselves.
    if (start == nullptr || depth >= kMaxTransferDepth) return nullptr;
    EbkSyncWithOutlineNode* result = nullptr;
    EbkOutlinePointSyncNode* point = nullptr;
    for (EbkNode* n = start; n != nullptr; n = n->Next()) {
        if (EbkStatementSyncNode* statement = n->AsStatementSyncNode();
            statement != nullptr && statement->Outline() == outline) {
            result = statement;
        } else if (EbkOutlinePointSyncNode* p = n->AsOutlinePointSyncNode(); p != nullptr && p->Outline() == outline) {
            // Kept until the transfer it marks is met, because the point names the outlines under
            // which the entered code runs.
            point = p;
        } else if (point != nullptr && IsCrossCall(n)) {
            // The called code runs after everything seen so far, so its last statement replaces
            // the result. For a statement S, a point to f and a call, the answer is f's last
            // statement, or S if f has none. The point is then cleared, as it marks this one
            // transfer only.
            if (EbkSyncWithOutlineNode* found = FirstLastStatement(Destination(*n->AsCodeNode()), *point, depth + 1))
                result = found;
            point = nullptr;
        } else if (point != nullptr && IsCrossJump(n)) {
            // Control does not come back from a jump, so the walk ends here and later nodes of the
            // list are ignored.
            EbkSyncWithOutlineNode* found = FirstLastStatement(Destination(*n->AsCodeNode()), *point, depth + 1);
            return found != nullptr ? found : result;
        }
    }
    EbkGraph* graph = start->Owner() != nullptr ? start->Owner()->AsGraph() : nullptr;
    // A point still pending at the end marks a fall-through rather than an instruction, so the
    // search goes on in the next graph.
    if (graph != nullptr && point != nullptr && graph->FallsThrough())
        if (EbkGraph* next = NextGraphWithNodes(*graph))
            if (EbkSyncWithOutlineNode* found = FirstLastStatement(next->FirstNode(), *point, depth + 1)) return found;
    return result;
}

void EbkUpdateOutlineInformationExporter::ExportOutline(const EbkOutline* k, const Share& share, EbkNode* p) {
    if (const EbkSyncWithOutlineNode* sync = p->AsSyncWithOutlineNode(); sync != nullptr && sync->Outline() != k)
        return;
    EbkGraph* graph = p->Owner() != nullptr ? p->Owner()->AsGraph() : nullptr;
    if (graph == nullptr) return;
    EbkCodeNode* code = p->AsCodeNode();
    // A point already there means the transfer is marked for this outline; without the test it
    // would get a second point and outline. This step must precede the call step, which looks the
    // point up.
    if (code != nullptr && code->IsInterprocedural() && CallPointBefore(p, k) == nullptr)
        NewOutlineAtTransfer(k, share, *code);
    if (IsCrossCall(p)) ContinueCallerAfterCall(k, share, *code);
    if (IsSubroutineReturn(p)) MarkReturn(k, *code);
    // Stays true if nothing follows but sync nodes of other outlines, which makes `p` the last
    // node that concerns `k`.
    bool last = true;
    for (EbkNode* n = p->Next(); n != nullptr && last; n = n->Next()) {
        const EbkSyncWithOutlineNode* sync = n->AsSyncWithOutlineNode();
        last = sync != nullptr && sync->Outline() != k;
    }
    // `p` is included in the search because it may itself be the point that marks this
    // fall-through.
    if (last && graph->FallsThrough() && CallPointBefore(p, k, true) == nullptr)
        FallIntoSharedTail(k, share, p, *graph);
    if (EbkOutlineCallPointSyncNode* point = p->AsOutlineCallPointSyncNode()) ContinueAtCallPoint(k, share, *point);
}

void EbkUpdateOutlineInformationExporter::NewOutlineAtTransfer(const EbkOutline* k, const Share& share,
                                                               EbkCodeNode& transfer) {
    EbkLabelNode* destination = Destination(transfer);
    EbkGraph* target =
        destination != nullptr && destination->Owner() != nullptr ? destination->Owner()->AsGraph() : nullptr;
    GeAssert(target != nullptr, "NodeContainer should be graph.");
    if (target == nullptr) return;
    const EbkOutline* fn = target->NewOutline();
    EbkNodeContainer* owner = transfer.Owner();
    owner->StartPatchingAt(&transfer, true);
    EbkOutlineCallPointSyncNode* point = owner->NewOutlineCallPointSyncNode({fn}, k);
    owner->EndPatching();
    destination->AddEntryOutline(fn);
    EbkSyncWithOutlineNode* reference = ReferenceStatement(share, &transfer);
    // When several statements can reach the transfer, a continuation of the chosen one is put
    // before the point, so that one definite statement of `k` holds there.
    if (reference != nullptr && share.lastSyncNodes.size() > 1)
        reference = InsertContinuation(*reference, k, point, true);
    if (reference != nullptr)
        if (EbkLabelNode* at = ContinuationPoint(point)) ContinueAfter(*reference, point->OutlineRefs(), at);
    // A called outline returns to `k`, one that is jumped to returns where `k` does. If `k` calls
    // f and f jumps to g, both f and g map to `k`. A jump from an outline without a recorded
    // caller records nothing.
    if (IsCrossCall(&transfer)) {
        returnOutlines_[fn] = k;
    } else if (IsCrossJump(&transfer)) {
        if (const EbkOutline* caller = ReturnOutline(k)) returnOutlines_[fn] = caller;
    } else {
        GeAssert(false, "Interprocedural, but neither CrossCall nor CrossJump");
    }
}

void EbkUpdateOutlineInformationExporter::ContinueCallerAfterCall(const EbkOutline* k, const Share& share,
                                                                  EbkCodeNode& call) {
    EbkOutlineCallPointSyncNode* point = CallPointBefore(&call, k);
    EbkSyncWithOutlineNode* reference = ReferenceStatement(share, &call);
    if (point != nullptr) {
        if (reference != nullptr && share.lastSyncNodes.size() > 1)
            reference = InsertContinuation(*reference, k, point, true);
        // After the return, the statement that ran last goes on, and that may be one of the called
        // code. If the search finds none, the statement from before the call is continued instead.
        if (EbkSyncWithOutlineNode* found = FirstLastStatement(Destination(call), *point, 0)) reference = found;
    }
    if (reference != nullptr) InsertContinuation(*reference, k, &call, false);
}

void EbkUpdateOutlineInformationExporter::MarkReturn(const EbkOutline* k, EbkCodeNode& ret) {
    const EbkOutline* caller = ReturnOutline(k);
    // Without a recorded caller there is no outline to name in the point. A point already present
    // is kept, so a repeated export adds nothing.
    if (caller == nullptr || ReturnPointBefore(&ret, k) != nullptr) return;
    EbkNodeContainer* owner = ret.Owner();
    owner->StartPatchingAt(&ret, true);
    owner->NewOutlineReturnPointSyncNode({caller}, k);
    owner->EndPatching();
}

void EbkUpdateOutlineInformationExporter::FallIntoSharedTail(const EbkOutline* k, const Share& share, EbkNode* last,
                                                             EbkGraph& graph) {
    const bool found = std::find(order_.begin(), order_.end(), &graph) != order_.end();
    GeAssert(found, "Graph not found.");
    if (!found) return;
    EbkGraph* next = NextGraph(graph);
    GeAssert(next != nullptr, "Fall through to non-existing graph.");
    if (next == nullptr || next->SubroutineKind() != 2) return;
    EbkNode* first = next->FirstNode();
    GeAssert(first != nullptr, "Cross Jump graph contains no nodes.");
    if (first == nullptr) return;
    EbkLabelNode* label = first->AsLabelNode();
    GeAssert(label != nullptr, "First node of cross jump graph not label.");
    if (label == nullptr) return;
    GeAssert(label->Label()->HasFlag(BeLabel::kInterproceduralEntry),
             "Start label of cross jump graph not interprocedural.");
    const EbkOutline* fn = next->NewOutline();
    // No instruction makes this transfer, so the point goes behind the last node. A continuation,
    // if needed, goes between them: last node, continuation, point.
    graph.StartPatchingAt(last, false);
    EbkOutlineCallPointSyncNode* point = graph.NewOutlineCallPointSyncNode({fn}, k);
    graph.EndPatching();
    label->AddEntryOutline(fn);
    if (share.lastSyncNodes.size() > 1)
        if (EbkSyncWithOutlineNode* reference = ReferenceStatement(share, last))
            InsertContinuation(*reference, k, point, true);
    // A fall-through counts as a jump: the tail returns where `k` returns, not to `k`.
    if (const EbkOutline* caller = ReturnOutline(k)) returnOutlines_[fn] = caller;
}

void EbkUpdateOutlineInformationExporter::ContinueAtCallPoint(const EbkOutline* k, const Share& share,
                                                              EbkOutlineCallPointSyncNode& point) {
    EbkSyncWithOutlineNode* reference = ReferenceStatement(share, &point);
    if (reference == nullptr) return;
    if (share.lastSyncNodes.size() > 1) reference = InsertContinuation(*reference, k, &point, true);
    EbkNode* at = nullptr;
    // An object node behind the point is the marked transfer, and its destination label is the
    // place to continue. Without one, the point marks a fall-through into the next graph that has
    // nodes.
    if (EbkNode::NextObjectNode(&point) != nullptr) {
        at = ContinuationPoint(&point);
    } else {
        EbkGraph* graph = point.Owner()->AsGraph();
        EbkGraph* next = graph != nullptr ? NextGraphWithNodes(*graph) : nullptr;
        EbkObjectNode* first = next != nullptr ? EbkNode::ThisOrNextObjectNode(next->FirstNode()) : nullptr;
        // Continuations go behind an entry label but ahead of a first instruction. In the second
        // case the node before the instruction is the anchor, so sync nodes already there stay in
        // front.
        at = first != nullptr && first->AsLabelNode() == nullptr ? first->Prev() : first;
        if (at == nullptr && first != nullptr) {
            // Nothing stands before the first instruction: the continuations go first.
            ContinueAfter(*reference, point.OutlineRefs(), first, true);
            return;
        }
    }
    if (at != nullptr) ContinueAfter(*reference, point.OutlineRefs(), at);
}
