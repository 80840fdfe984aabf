#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/compiler_core/src/graph/EbkGraph.h"

// Hands a solved analysis to its consumer node by node.
template <class State>
class EbkDataflowExporter {
public:
    virtual ~EbkDataflowExporter() = default;
    // `state` is the state on entry to `node`, or null in a run the analysis never reached.
    virtual void Export(const State* state, EbkNode* node) = 0;
};

// A forward dataflow problem over one instruction graph. States are kept only at the starts of
// runs (straight stretches through which a state flows without branching or merging) and on
// flows; inside a run they are recomputed from the run's entry state. The derived analysis
// gives the initial state, the join and the transfer of a node; State must be copyable.
//
// Use: construct over a graph, Solve, Export once, destroy.
template <class State>
class EbkDataflowForward {
public:
    explicit EbkDataflowForward(EbkGraph& graph) : graph_(graph) {}
    virtual ~EbkDataflowForward() = default;
    EbkDataflowForward(const EbkDataflowForward&) = delete;
    EbkDataflowForward& operator=(const EbkDataflowForward&) = delete;

    // Rebuilds the graph's flows and computes the states to a fixed point.
    void Solve();
    // Calls the exporter for every node in list order with the state before the node's own
    // effect. A node the exporter inserts right after the current one is visited next.
    void Export(EbkDataflowExporter<State>& exporter);

    // The state on incoming flow `j` of an object node, or null.
    const State* FlowState(EbkNode* node, std::uint32_t j) const;
    // The state at the end of a run whose last node is no object node, or null.
    const State* RunEndState(EbkNode* node) const { return Find({node, 0}); }
    static bool EndsRun(EbkNode* node);

protected:
    virtual std::unique_ptr<State> InitialState(EbkNode* node) = 0;
    virtual void Meet(State& into, const State& other) = 0;
    // Adjusts a state for leaving `node` along its flow `flowIndex`.
    virtual void TransferFlow(State&, EbkNode*, std::uint32_t) {}
    virtual void Transfer(State& state, EbkNode* node) = 0;
    virtual bool Equal(const State& a, const State& b) const = 0;

    EbkGraph& Graph() const { return graph_; }

private:
    using FlowKey = std::pair<EbkNode*, std::uint32_t>;

    const State* Find(const FlowKey& key) const {
        const auto found = flowStates_.find(key);
        return found != flowStates_.end() ? found->second.get() : nullptr;
    }
    std::unique_ptr<State> Gather(EbkNode* node);
    void StoreEnd(EbkNode* last, std::unique_ptr<State> state);

    // Keyed by node identity for lookup only; no result depends on the maps' order.
    std::map<EbkNode*, std::unique_ptr<State>> runStates_;
    // (n, i): the state on outgoing flow i of object node n; (n, its flow count): the state that
    // falls off the graph's end after n; (n, 0) for a node that is no object node: the state at
    // the end of the run that ends with n.
    std::map<FlowKey, std::unique_ptr<State>> flowStates_;
    EbkGraph& graph_;
};

template <class State>
bool EbkDataflowForward<State>::EndsRun(EbkNode* node) {
    const EbkObjectNode* next = EbkNode::NextObjectNode(node);
    if (next != nullptr) {
        if (node->Next()->AsLabelNode() != nullptr) return true;
        if (node->AsObjectNode() == nullptr) return false;
        return node->ToCount() != 1 || next->FromCount() != 1 || node->To(0) != next;
    }
    return node->Next() == nullptr || (node->AsObjectNode() != nullptr && node->ToCount() >= 1);
}

template <class State>
const State* EbkDataflowForward<State>::FlowState(EbkNode* node, std::uint32_t j) const {
    EbkNode* source = node->From(j);
    if (source->AsObjectNode() == nullptr) return nullptr;
    // The fall-through (or a branch to the very next object node) carries the state at the end
    // of the run right before the node, also when sync nodes stand between the two.
    if (source == EbkNode::PrevObjectNode(node)) return Find({node->Prev(), 0});
    for (std::uint32_t i = 0; i < source->ToCount(); ++i)
        if (source->To(i) == node) return Find({source, i});
    return nullptr;
}

template <class State>
std::unique_ptr<State> EbkDataflowForward<State>::Gather(EbkNode* node) {
    std::unique_ptr<State> state = InitialState(node);
    const auto merge = [&](const State* other) {
        if (other != nullptr) Meet(*state, *other);
    };
    if (node->AsObjectNode() != nullptr) {
        for (std::uint32_t j = 0; j < node->FromCount(); ++j) merge(FlowState(node, j));
        if (node->AsLabelNode() != nullptr && EbkNode::PrevObjectNode(node) == nullptr && node->Prev() != nullptr)
            merge(RunEndState(node->Prev()));
        return state;
    }
    EbkObjectNode* previous = EbkNode::PrevObjectNode(node);
    EbkObjectNode* next = EbkNode::NextObjectNode(node);
    if (previous != nullptr && next != nullptr) {
        for (std::uint32_t i = 0; i < previous->ToCount(); ++i)
            if (previous->To(i) == next) {
                merge(Find({previous, i}));
                break;
            }
    } else if (previous != nullptr && graph_.FallsThrough()) {
        if (const State* falling = Find({previous, previous->ToCount()})) state = std::make_unique<State>(*falling);
    }
    return state;
}

template <class State>
void EbkDataflowForward<State>::StoreEnd(EbkNode* last, std::unique_ptr<State> state) {
    if (last->AsObjectNode() == nullptr) {
        flowStates_[{last, 0}] = std::move(state);
        return;
    }
    for (std::uint32_t i = 0; i < last->ToCount(); ++i) {
        auto leaving = std::make_unique<State>(*state);
        TransferFlow(*leaving, last, i);
        flowStates_[{last, i}] = std::move(leaving);
    }
    if (last->Next() != nullptr && EbkNode::NextObjectNode(last) == nullptr && graph_.FallsThrough()) {
        TransferFlow(*state, last, last->ToCount());
        flowStates_[{last, last->ToCount()}] = std::move(state);
    }
}

template <class State>
void EbkDataflowForward<State>::Solve() {
    graph_.BuildFlow();
    for (bool changed = true; changed;) {
        changed = false;
        for (EbkNode* node = graph_.FirstNode(); node != nullptr;) {
            EbkNode* last = node;
            while (!EndsRun(last)) last = last->Next();
            std::unique_ptr<State> state = Gather(node);
            std::unique_ptr<State>& stored = runStates_[node];
            if (stored != nullptr && Equal(*state, *stored)) {
                node = last->Next();
                continue;
            }
            changed = true;
            stored = std::make_unique<State>(*state);
            for (EbkNode* m = node;; m = m->Next()) {
                Transfer(*state, m);
                if (m == last) break;
            }
            StoreEnd(last, std::move(state));
            node = last->Next();
        }
    }
}

template <class State>
void EbkDataflowForward<State>::Export(EbkDataflowExporter<State>& exporter) {
    for (EbkNode* node = graph_.FirstNode(); node != nullptr;) {
        const auto found = runStates_.find(node);
        std::unique_ptr<State> state =
            found != runStates_.end() && found->second != nullptr ? std::make_unique<State>(*found->second) : nullptr;
        for (EbkNode* m = node;;) {
            exporter.Export(state.get(), m);
            if (state != nullptr) Transfer(*state, m);
            EbkNode* next = m->Next();
            if (EndsRun(m)) {
                node = next;
                break;
            }
            m = next;
        }
    }
}
