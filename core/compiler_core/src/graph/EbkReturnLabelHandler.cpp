/*
 * Maps each outline to the label where its caller continues, then uses the map twice. Collecting
 * fills it from the call points in front of cross calls; exporting copies labels across plain
 * transfers and stores them in return points. The debug pass at the end reads those stored labels,
 * so it must run after the export, and turns return and call points into overlay gates.
 */
#include "core/compiler_core/src/graph/EbkReturnLabelHandler.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkUpdateOutlineInformationExporter.h"

using namespace EbkFactored;

BeLabel* EbkReturnLabelHandler::ReturnLabel(const EbkOutline* outline) const {
    const auto found = returnLabels_.find(outline);
    return found != returnLabels_.end() ? found->second : nullptr;
}

void EbkReturnLabelHandler::CollectReturnLabels(EbkGraph& graph) {
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        if (!IsCrossCall(n)) continue;
        EbkObjectNode* next = EbkNode::NextObjectNode(n);
        EbkLabelNode* label = next != nullptr ? next->AsLabelNode() : nullptr;
        // A label counts only if it is the very next object node after the call; any other node
        // there, or the graph's end, leads to a new one.
        if (label == nullptr) {
            graph.StartPatchingAt(n, false);
            label = graph.NewLabelNode(new BeLabel());
            graph.EndPatching();
        }
        // Only the unbroken run of sync nodes directly before the call is searched. If an outline
        // turns up at a second call, the later label replaces the earlier one.
        for (EbkNode* m = n->Prev(); m != nullptr && m->AsSyncNode() != nullptr; m = m->Prev())
            if (const EbkOutlineCallPointSyncNode* point = m->AsOutlineCallPointSyncNode())
                for (const EbkOutline* outline : point->OutlineRefs()) returnLabels_[outline] = label->Label();
    }
}

void EbkReturnLabelHandler::ExportOutline(const EbkOutline* k, const EbkStatementsReachabilityOutlineState&,
                                          EbkNode* p) {
    EbkGraph* graph = p->Owner() != nullptr ? p->Owner()->AsGraph() : nullptr;
    GeAssert(graph != nullptr, "NodeContainer should be graph.");
    const EbkSyncWithOutlineNode* sync = p->AsSyncWithOutlineNode();
    // The export may offer a node together with an outline it does not belong to; only the node's
    // own outline may pass, or a return point would get another caller's label.
    if (graph == nullptr || sync == nullptr || sync->Outline() != k) return;
    // Null when no call was recorded for the outline; the node then stays as it is.
    BeLabel* label = ReturnLabel(k);
    if (const EbkOutlineCallPointSyncNode* point = p->AsOutlineCallPointSyncNode()) {
        // A transfer that is no call hands its return on to the code it enters.
        if (label != nullptr && !IsCrossCall(EbkNode::NextObjectNode(p)))
            for (const EbkOutline* outline : point->OutlineRefs()) returnLabels_[outline] = label;
        return;
    }
    EbkOutlineReturnPointSyncNode* ret = p->AsOutlineReturnPointSyncNode();
    if (ret == nullptr || label == nullptr) return;
    label->Symbol("CrossCallReturnLabel");
    ret->SetReturnLabel(label);
}

namespace {

// The label where control goes from an outline call point: its transfer's destination, or, at
// the end of a graph, the first label of the next graph that has code.
BeLabel* CallPointLabel(const std::vector<EbkGraph*>& order, EbkGraph& graph, EbkNode* point) {
    // With a transfer behind the point, its destination is the answer. Without one, control falls
    // into the next graph, which is searched for in layout order.
    if (EbkObjectNode* next = EbkNode::NextObjectNode(point)) {
        EbkCodeNode* code = next->AsCodeNode();
        GeAssert(code != nullptr, "Outline call sync before non-code object node.");
        if (code == nullptr) return nullptr;
        GeAssert(code->IsInterprocedural(), "Code node following outline  not interprocedural.");
        return code->Instruction()->Destination();
    }
    auto at = std::find(order.begin(), order.end(), &graph);
    GeAssert(at != order.end() && at + 1 != order.end(), "Outline fall-through from last graph.");
    if (at == order.end()) return nullptr;
    for (++at; at != order.end(); ++at) {
        EbkGraph* candidate = *at;
        // Graphs of another segment, or without object nodes, are passed over: for the order G1,
        // G2 (empty), G3 in one segment, a fall-through from G1 yields the first label of G3.
        if (candidate->Segment() != graph.Segment() || candidate->FirstNode() == nullptr) continue;
        EbkNode* first = candidate->FirstNode();
        // NextObjectNode begins behind the node it is given, so a label that is itself the first
        // node has to be taken directly.
        EbkObjectNode* object =
            first->AsLabelNode() != nullptr ? first->AsObjectNode() : EbkNode::NextObjectNode(first);
        if (object == nullptr) continue;
        EbkLabelNode* label = object->AsLabelNode();
        GeAssert(label != nullptr, "Graph doesn't start with label.");
        return label != nullptr ? label->Label() : nullptr;
    }
    GeAssert(false, "Found no non-empty graph");
    return nullptr;
}

OgAsmLabel* NameSymbolOf(BeLabel* label) {
    if (label == nullptr) return nullptr;
    // GraphName is called for its effect on the name symbol, which is read again afterwards; its
    // result is dropped.
    if (label->NameSymbol() == nullptr) label->GraphName();
    return label->NameSymbol();
}

}  // namespace

void EbkAssignOutlinePointDebugInfo(const std::vector<EbkGraph*>& order, EbkGraph& graph) {
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        if (EbkOutlineReturnPointSyncNode* ret = n->AsOutlineReturnPointSyncNode()) {
            auto info = std::make_unique<EbkSyncDebugInfo>();
            // A return point of outline 5 whose first reference is outline 2 gets one gate with
            // source 5 and target 2. Without a label or references it still receives debug info,
            // but with no gate.
            if (ret->ReturnLabel() != nullptr && !ret->OutlineRefs().empty())
                info->AddGate(NameSymbolOf(ret->ReturnLabel()), static_cast<std::int32_t>(ret->Outline()->number),
                              static_cast<std::int32_t>(ret->OutlineRefs().front()->number));
            ret->SetDebugInfo(std::move(info));
        } else if (EbkOutlineCallPointSyncNode* call = n->AsOutlineCallPointSyncNode()) {
            // One symbol serves all gates of the call point, since the transfer enters at one
            // place whichever outline is meant.
            OgAsmLabel* symbol = NameSymbolOf(CallPointLabel(order, graph, n));
            auto info = std::make_unique<EbkSyncDebugInfo>();
            for (const EbkOutline* outline : call->OutlineRefs())
                info->AddGate(symbol, static_cast<std::int32_t>(call->Outline()->number),
                              static_cast<std::int32_t>(outline->number));
            call->SetDebugInfo(std::move(info));
        }
    }
}
