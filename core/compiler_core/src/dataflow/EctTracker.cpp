/*
 * Runs the analyses of one function: the constructor builds the flow graph, computes the loops
 * over it and, from level 1 on, sets up the data flow. Later edits of the graph come back as
 * notices, which the callback passes on to the data flow. Below level 1 dataFlow_ stays null, so
 * the removal methods test for it first.
 */
#include "core/compiler_core/src/dataflow/EctTracker.h"

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctFlowGraphBuilder.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

EctTracker::EctTracker(EbkGraph& code, EctHandler& handler)
    : handler_(handler), flowRules_(handler.GetFlowAnalyzerRules(code)), code_(code) {
    // graph_ and loops_ are still null here, so CreateRules must not ask the tracker for either.
    rules_ = handler_.CreateRules(code, *this);
    graph_ = EctFlowGraphBuilder(flowRules_).Build(code);
    loops_ = std::make_unique<EctLoopAnalysis>(*graph_);
    loops_->Compute();
    if (rules_->Level() < 1) return;
    callback_ = std::make_unique<Callback>(*graph_, *this);
    dataFlow_ = std::make_unique<EctDataFlow>(*graph_, *loops_, *rules_);
    dataFlow_->Init();
}

EctTracker::~EctTracker() {
    // The data flow goes first because it was made over the graph, the loops and the rules.
    // reset() clears dataFlow_ before it deletes, so a notice sent meanwhile finds null and is
    // dropped.
    dataFlow_.reset();
    callback_.reset();
    loops_.reset();
    graph_.reset();
    rules_.reset();
}

EctContextPair EctTracker::MakeContextPair(const Position& position) const {
    return EctContextPair(*dataFlow_, position);
}

bool EctTracker::RemoveDeadCode() { return dataFlow_ != nullptr && dataFlow_->RemoveDeadCode(); }

bool EctTracker::RemoveUnreachableBlocks() {
    if (dataFlow_ != nullptr) dataFlow_->BeginUpdate();
    bool removed = false;
    for (EctBasicBlock* b = graph_->Entry(); b != nullptr;) {
        // Read before RemoveBlock, which may change the links of b.
        EctBasicBlock* next = b->NextInList();
        if (loops_->IsUnreachable(b) && graph_->RemoveBlock(b)) removed = true;
        b = next;
    }
    if (dataFlow_ != nullptr) dataFlow_->EndUpdate();
    return removed;
}

// The notices reach the data-flow owner once it exists (it is made after the observer).
void EctTracker::Callback::Inserted(const Position&, const Position& added) {
    if (EctDataFlow* d = tracker_.DataFlow()) d->NodeInserted(added);
}
void EctTracker::Callback::Erasing(const Position& at) {
    if (EctDataFlow* d = tracker_.DataFlow()) d->NodeErasing(at);
}
void EctTracker::Callback::Erased(const Position& at) {
    if (EctDataFlow* d = tracker_.DataFlow()) d->NodeErased(at);
}
void EctTracker::Callback::Replaced(const Position& old, const Position& added) {
    if (EctDataFlow* d = tracker_.DataFlow()) d->NodeReplaced(old, added);
}
void EctTracker::Callback::BlockRemoved(EctBasicBlock* block) {
    if (EctDataFlow* d = tracker_.DataFlow()) d->BlockRemoved(block);
}
