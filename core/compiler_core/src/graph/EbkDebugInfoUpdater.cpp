/*
 * Works on the sync nodes that mark statements, call points and return points in instruction
 * graphs, and reports what they say to a segment part. Most of it follows one pattern: solve a
 * reachability analysis over a graph, then export it node by node to an exporter that edits the
 * graph, collects nodes or records flow. An analysis describes the graph as it was when solved, so
 * passes that follow an edit solve again. After factoring, outlines are updated first, then call
 * pairs and unreached nodes are removed, then return labels and outline points are handled.
 */
#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"

#include <algorithm>
#include <map>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/graph/EbkDiscardingExporter.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutlineReachability.h"
#include "core/compiler_core/src/graph/EbkReturnLabelHandler.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"
#include "core/compiler_core/src/graph/EbkUpdateOutlineInformationExporter.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/OgVariableLocation.h"

namespace {

// Walks the graph in layout order with, per outline, the statement in effect and the statement
// it continues; where an instruction is reached from none of the two, a continuation of a
// statement that does reach it is put right before it.
class EbkLinearizeStatementsExporter final
    : public EbkPerOutlineDataflowExporter<EbkStatementsReachabilityOutlineState> {
public:
    // Compares the statements that really reach an instruction (`share`) with the one a reader in
    // layout order would assume (`linear`). Example: S1 jumps over S2 to X. At X the layout says
    // S2; if the reaching set is {S1}, a continuation of S1 goes right before X.
    void ExportOutline(const EbkOutline* outline, const EbkStatementsReachabilityOutlineState& share,
                       EbkNode* node) override {
        Linear& linear = linearState_[outline];
        if (node->AsCodeNode() == nullptr) {
            if (EbkStatementSyncNode* statement = node->AsStatementSyncNode(); statement != nullptr && statement->Outline() == outline)
                linear = {statement, nullptr};
            return;
        }
        // With no reaching statement there is nothing to continue, and before the outline's first
        // statement in layout order there is nothing to correct. Past this test an earlier node
        // exists, so `node->Prev()` below is not null.
        if (share.lastSyncNodes.empty() || linear.current == nullptr) return;
        for (EbkSyncWithOutlineNode* reaching : share.lastSyncNodes)
            if (reaching == linear.current || reaching == linear.origin) return;
        EbkGraph* graph = node->Owner()->AsGraph();
        GeAssert(graph != nullptr, "NodeContainer should be graph.");
        if (graph == nullptr) return;
        // Scanning the graph picks the first reaching statement in layout order, whatever order
        // the set has. If only sync nodes of other kinds reach the instruction, none is found and
        // nothing is inserted.
        EbkStatementSyncNode* origin = nullptr;
        for (EbkNode* n = graph->FirstNode(); n != nullptr && origin == nullptr; n = n->Next()) {
            EbkStatementSyncNode* statement = n->AsStatementSyncNode();
            if (statement != nullptr && statement->Outline() == outline && share.lastSyncNodes.count(statement) != 0)
                origin = statement;
        }
        if (origin == nullptr) return;
        // The new node stands before the one being exported, so the walk won't visit it and the
        // record must be set here. The solved states still name the origin, not the continuation;
        // keeping `origin` lets the next instruction match and stops a second insertion.
        linear = {origin->InsertContinuationAfter(node->Prev()), origin};
    }

private:
    struct Linear {
        EbkSyncWithOutlineNode* current = nullptr;
        EbkSyncWithOutlineNode* origin = nullptr;
    };
    std::map<const EbkOutline*, Linear, EbkOutlineNumberLess> linearState_;
};

// Either end may be null when a node has no such step; the edge is then dropped.
void AddFlow(OgSegmentPart& part, DiStep* from, DiStep* to) {
    if (from != nullptr && to != nullptr) part.AddFlowEdge(from, to);
}

// A step, or each gate into the node `to` stands for, follows `item`.
void ReportFlowTo(OgSegmentPart& part, DiStep* item, const EbkSyncDebugInfo& to) {
    if (to.Gates().empty()) {
        AddFlow(part, item, to.LastStep());
        return;
    }
    for (DiSourceOverlayGate* gate : to.Gates()) AddFlow(part, item, gate);
}

// Connects the ends of two sync nodes. Gates on the leaving side count only if they belong to the
// source outline: with two matching gates there and three gates in `to`, six edges are added.
void ReportFlow(OgSegmentPart& part, const EbkSyncDebugInfo& from, const EbkSyncDebugInfo& to) {
    if (from.Gates().empty()) {
        ReportFlowTo(part, from.LastStep(), to);
        return;
    }
    for (DiSourceOverlayGate* gate : from.Gates())
        if (gate->Outline() == from.SourceOutline()) ReportFlowTo(part, gate, to);
}

// Turns reachability into edges between the steps of different sync nodes, and marks as exits the
// steps of the sync nodes that reach a function exit.
class EbkStatementReachabilityExporter final : public EbkPerOutlineDataflowExporter<EbkSyncReachabilityOutlineState> {
public:
    explicit EbkStatementReachabilityExporter(OgSegmentPart& part) : part_(part) {}
    void ExportOutline(const EbkOutline* outline, const EbkSyncReachabilityOutlineState& share,
                       EbkNode* node) override {
        if (const EbkCodeNode* code = node->AsCodeNode()) {
            if (code->Instruction()->IsFunctionExit(code, false))
                for (EbkSyncWithOutlineNode* last : share.lastSyncNodes)
                    if (const EbkSyncDebugInfo* info = last->DebugInfo())
                        for (DiSourceStep* step : info->Steps())
                            if (step != nullptr) part_.AddExit(step);
            return;
        }
        const EbkSyncWithOutlineNode* sync = node->AsSyncWithOutlineNode();
        // `share` is the state before this node takes effect, so its last sync nodes are the
        // predecessors. The node itself is among them only if control can come back to it, as in a
        // loop.
        if (sync == nullptr || sync->Outline() != outline || !share.Tracks(*sync) || sync->DebugInfo() == nullptr) return;
        for (EbkSyncWithOutlineNode* last : share.lastSyncNodes)
            if (const EbkSyncDebugInfo* info = last->DebugInfo()) ReportFlow(part_, *info, *sync->DebugInfo());
    }

private:
    OgSegmentPart& part_;
};

}  // namespace

// Must run after the export has finished: the walk reads a node's `Next()` after handing it to the
// exporter, so deleting it during the export would break the walk.
void EbkDiscardingExporter::RemoveDiscarded() {
    while (!discarded_.empty()) {
        EbkNode* node = discarded_.back();
        EbkGraph* graph = node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr;
        GeAssert(graph != nullptr, "NodeContainer should be graph.");
        if (graph != nullptr) graph->DeleteNode(node);
        discarded_.pop_back();
    }
}

namespace {

// A call point of an outline and the next return point of the same outline, with no code between
// them that ends the flow, say nothing: both go.
void PairCallPoints(EbkGraph& graph) {
    for (const auto& outline : graph.Outlines()) {
        for (EbkNode* n = graph.FirstNode(); n != nullptr;) {
            EbkCallPointSyncNode* call = n->AsCallPointSyncNode();
            if (call == nullptr || call->Outline() != outline.get()) {
                n = n->Next();
                continue;
            }
            // If the scan finds neither a matching return point nor an end of flow, the walk goes
            // on right after the call point, which stays.
            EbkNode* resume = call->Next();
            for (EbkNode* m = call->Next(); m != nullptr; m = m->Next()) {
                if (const EbkCodeNode* code = m->AsCodeNode(); code != nullptr && !code->IsInterprocedural() &&
                                                               code->Instruction()->EndsFlow() &&
                                                               (code->Flags() & EbkCodeNode::kCrossCall) == 0) {
                    // Call points of this outline between `call` and this instruction can be
                    // skipped: a scan from them would meet the same end of flow without a return
                    // point.
                    resume = m->Next();
                    break;
                }
                if (EbkReturnPointSyncNode* ret = m->AsReturnPointSyncNode();
                    ret != nullptr && ret->Outline() == outline.get()) {
                    // Taken before the deletions, because `ret` can't be asked for its successor
                    // afterwards.
                    resume = ret->Next();
                    graph.DeleteNode(call);
                    graph.DeleteNode(ret);
                    break;
                }
            }
            n = resume;
        }
    }
}

// Whether factoring touched the graph: shared code, code that jumps or calls into another graph,
// or a graph that falls into a shared tail. Only such graphs get new outlines, outline points and
// return labels; the others need only the pairing of call points and the unreached sync nodes.
bool IsFactored(const EbkGraph& graph, const std::map<const EbkGraph*, const EbkGraph*>& next) {
    if (graph.SubroutineKind() != 0) return true;
    for (const EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (const EbkCodeNode* code = n->AsCodeNode(); code != nullptr && code->IsInterprocedural()) return true;
    if (!graph.FallsThrough()) return false;
    const auto found = next.find(&graph);
    return found != next.end() && found->second->SubroutineKind() == 2;
}

// The graph after each in its segment, in placement order (looked up by graph only).
std::map<const EbkGraph*, const EbkGraph*> NextInSegment(const std::vector<EbkGraph*>& placement) {
    std::map<const EbkGraph*, const EbkGraph*> next;
    std::map<std::string, const EbkGraph*> last;
    for (const EbkGraph* graph : placement) {
        // A reference into the map, so the assignment below moves the segment's last graph
        // forward. Placement A, B, C with A and C in one segment and B in another gives only A ->
        // C; B and C get no entry.
        const EbkGraph*& previous = last[graph->Segment()];
        if (previous != nullptr) next[previous] = graph;
        previous = graph;
    }
    return next;
}

}  // namespace

void EbkDebugInfoUpdater::UpdateAfterFactoring(const std::vector<EbkGraph*>& all, const EbkGraphOrder& order) {
    // A graph without sync nodes that factoring did not touch has nothing to update (and gets no
    // outline of its own from it).
    std::vector<EbkGraph*> graphs, factored;
    const std::map<const EbkGraph*, const EbkGraph*> next = NextInSegment(order.Placement());
    for (EbkGraph* graph : all) {
        const bool touched = IsFactored(*graph, next);
        if (touched) factored.push_back(graph);
        // Touched graphs are kept even without outlines, since the next pass may give them some.
        if (touched || graph->HasOutlines()) graphs.push_back(graph);
    }
    const std::vector<EbkGraph*> sorted = order.SortPredecessorsFirst(factored);
    // One exporter serves all factored graphs, so whatever it holds carries over from predecessors
    // to the graphs sorted after them.
    EbkUpdateOutlineInformationExporter outlines(order.Placement());
    for (EbkGraph* graph : sorted) {
        EbkStatementsReachabilityAnalyzer analyzer(*graph);
        analyzer.Solve();
        analyzer.Export(outlines);
    }
    // Pairs go before the next analysis is solved, so that it sees the graph without them.
    for (EbkGraph* graph : graphs) PairCallPoints(*graph);
    for (EbkGraph* graph : graphs) {
        EbkSyncReachabilityAnalyzer analyzer(*graph);
        EbkDiscardingExporter discarding;
        analyzer.Solve();
        analyzer.Export(discarding);
        discarding.RemoveDiscarded();
    }
    EbkReturnLabelHandler labels;
    // Solved afresh because nodes may have been deleted since the first pass.
    for (EbkGraph* graph : sorted) {
        labels.CollectReturnLabels(*graph);
        EbkStatementsReachabilityAnalyzer analyzer(*graph);
        analyzer.Solve();
        analyzer.Export(labels);
    }
    for (EbkGraph* graph : factored) EbkAssignOutlinePointDebugInfo(order.Placement(), *graph);
}

void EbkDebugInfoUpdater::LinearizeStatements(EbkGraph& graph) {
    EbkStatementsReachabilityAnalyzer analyzer(graph);
    analyzer.Solve();
    EbkLinearizeStatementsExporter exporter;
    analyzer.Export(exporter);
}

// Covers flow between sync nodes; edges between the steps inside one node come from
// `ReportSyncNode`.
void EbkDebugInfoUpdater::ExportStatementFlow(EbkGraph& graph, OgSegmentPart& part) {
    EbkSyncReachabilityAnalyzer analyzer(graph);
    analyzer.Solve();
    EbkStatementReachabilityExporter exporter(part);
    analyzer.Export(exporter);
}

void EbkDebugInfoUpdater::ReportSyncNode(OgSegmentPart& part, const EbkSyncDebugInfo& info, EbkLocationMaker* locations,
                                         const void* baseLocation, const void* frameObject, std::int32_t outline,
                                         const EbkFrameOffsetRemap& remap) {
    info.ExportVariables(locations, baseLocation, part, frameObject, outline, remap);
    const std::vector<DiSourceStep*>& steps = info.Steps();
    // Steps A, B, C give A -> B and B -> C; fewer than two steps give no edge. A null step breaks
    // the chain and is not bridged.
    for (std::size_t i = 1; i < steps.size(); ++i) AddFlow(part, steps[i - 1], steps[i]);
}

namespace {

class EbkVariableLocations final : public EbkLocationMaker {
public:
    void AddLocation(OgSegmentPart& part, const EbkVariableRecord& record, std::int32_t frameOffset,
                     const void* baseLocation, const void*, std::int32_t outline) override {
        OgVariableLocation location;
        switch (record.kind) {
        case EbkVariableRecord::kRegister: location = OgVariableLocation::MakeRegister(record.registers); break;
        case EbkVariableRecord::kFrame:
            location = OgVariableLocation::MakeFrame(baseLocation, nullptr, frameOffset);
            break;
        // Keeps the default-constructed location and still records the variable, unlike the kinds
        // below, which return without a record.
        case EbkVariableRecord::kNoLocation: break;
        default: return;
        }
        part.AddVariableLocation(record.symbol, record.tag, location, outline);
    }
};

}  // namespace

EbkLocationMaker& EbkDebugInfoUpdater::VariableLocations() {
    // Created on first use and shared by all callers, who must not delete it. The class adds no
    // data of its own, so calls for different parts don't mix.
    static EbkVariableLocations maker;
    return maker;
}
