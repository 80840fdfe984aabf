#pragma once
#include <map>
#include <memory>
#include <set>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkDataflowForward.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"

// Which sync nodes of one outline were passed last on some path to a point of a graph. Every
// sync node with an outline is tracked except a backtrace return point. The set is ordered by
// the nodes' creation, so what is reported from it does not depend on addresses.
class EbkSyncReachabilityOutlineState {
public:
    virtual ~EbkSyncReachabilityOutlineState() = default;
    virtual bool Tracks(const EbkNode& node) const { return node.AsBacktraceReturnPointSyncNode() == nullptr; }

    std::set<EbkSyncWithOutlineNode*, EbkNodeSerialLess> lastSyncNodes;
};

// The same for statement sync nodes alone.
class EbkStatementsReachabilityOutlineState : public EbkSyncReachabilityOutlineState {
public:
    bool Tracks(const EbkNode& node) const override { return node.AsStatementSyncNode() != nullptr; }
};

struct EbkOutlineNumberLess {
    bool operator()(const EbkOutline* a, const EbkOutline* b) const { return a->number < b->number; }
};

// A state of the reachability analyses: for every outline that reaches a point, its share. An
// outline that is absent does not reach the point.
template <class S>
struct EbkPerOutlineDataflowState {
    std::map<const EbkOutline*, S, EbkOutlineNumberLess> outlineStates;
};

// Hands each outline's share of a state to the consumer, in outline-number order.
template <class S>
class EbkPerOutlineDataflowExporter : public EbkDataflowExporter<EbkPerOutlineDataflowState<S>> {
public:
    void Export(const EbkPerOutlineDataflowState<S>* state, EbkNode* node) override {
        if (state == nullptr) return;
        if (state->outlineStates.empty()) {
            ExportEmpty(node);
            return;
        }
        for (const auto& [outline, share] : state->outlineStates) ExportOutline(outline, share, node);
    }
    virtual void ExportOutline(const EbkOutline* outline, const S& share, EbkNode* node) = 0;
    // A point that no outline reaches.
    virtual void ExportEmpty(EbkNode*) {}
};

// Computes, for every point of a graph and every outline that can reach it (from the start of a
// function graph for its own outline, or from an entry label of shared code that lists the
// outline, with no function exit between), the tracked sync nodes of that outline after which
// no other was passed on some path to the point.
template <class S>
class EbkOutlineReachabilityAnalyzer : public EbkDataflowForward<EbkPerOutlineDataflowState<S>> {
public:
    using State = EbkPerOutlineDataflowState<S>;
    using EbkDataflowForward<State>::EbkDataflowForward;

protected:
    std::unique_ptr<State> InitialState(EbkNode* node) override {
        auto state = std::make_unique<State>();
        EbkGraph& graph = this->Graph();
        if (graph.SubroutineKind() == 0 && node == graph.FirstNode()) state->outlineStates[graph.OwnOutline()];
        return state;
    }

    void Meet(State& into, const State& other) override {
        for (const auto& [outline, share] : other.outlineStates) {
            auto& nodes = into.outlineStates[outline].lastSyncNodes;
            nodes.insert(share.lastSyncNodes.begin(), share.lastSyncNodes.end());
        }
    }

    void Transfer(State& state, EbkNode* node) override {
        if (const EbkLabelNode* label = node->AsLabelNode()) {
            if (label->Label()->HasFlag(BeLabel::kInterproceduralEntry))
                for (const EbkOutline* outline : label->EntryOutlines()) state.outlineStates[outline];
            return;
        }
        if (const EbkCodeNode* code = node->AsCodeNode()) {
            if (code->Instruction()->IsFunctionExit(code, false)) state.outlineStates.clear();
            return;
        }
        EbkSyncWithOutlineNode* sync = node->AsSyncWithOutlineNode();
        if (sync == nullptr) return;
        const auto found = state.outlineStates.find(sync->Outline());
        if (found == state.outlineStates.end() || !found->second.Tracks(*sync)) return;
        auto& nodes = found->second.lastSyncNodes;
        nodes.clear();
        const EbkOutlinePointSyncNode* point = sync->AsOutlinePointSyncNode();
        bool refersToOwn = point == nullptr;
        if (point != nullptr)
            for (const EbkOutline* ref : point->OutlineRefs()) refersToOwn = refersToOwn || ref == sync->Outline();
        if (refersToOwn) nodes.insert(sync);
    }

    bool Equal(const State& a, const State& b) const override {
        if (a.outlineStates.size() != b.outlineStates.size()) return false;
        for (const auto& [outline, share] : b.outlineStates) {
            const auto found = a.outlineStates.find(outline);
            if (found == a.outlineStates.end() || found->second.lastSyncNodes != share.lastSyncNodes) return false;
        }
        return true;
    }
};

using EbkSyncReachabilityAnalyzer = EbkOutlineReachabilityAnalyzer<EbkSyncReachabilityOutlineState>;
using EbkStatementsReachabilityAnalyzer = EbkOutlineReachabilityAnalyzer<EbkStatementsReachabilityOutlineState>;
