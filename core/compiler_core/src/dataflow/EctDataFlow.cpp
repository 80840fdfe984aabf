/*
 * Gives each block element a node with the resources it uses and defines, then builds the further
 * analyses on those nodes: chains first, dead code from level 2, value numbers from level 3. Init
 * has to run before the edit hooks, which use the analyzer without a null test. An insertion or
 * replacement makes a fresh node, hands its sets to the analyzer for linking and queues the
 * position for the evaluator. Queued work runs at once outside a batch for insertions and
 * erasures, or when the outermost batch ends. Elements hold their nodes by raw pointer, and the
 * nodes are deleted here.
 */
#include "core/compiler_core/src/dataflow/EctDataFlow.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDUChainAnalyzer.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctDeadCode.h"
#include "core/compiler_core/src/dataflow/EctEvaluator.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

EctDataFlow::EctDataFlow(EctFlowGraph& graph, EctLoopAnalysis& loops, EctRules& rules)
    : graph_(graph), loops_(loops), rules_(rules) {}

// The analyses go before the nodes: a node's destructor clears and deletes its chains, and by then
// the dead-code listeners no longer exist to react to that.
EctDataFlow::~EctDataFlow() {
    evaluator_.reset();
    deadCode_.reset();
    analyzer_.reset();
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList())
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) {
            delete e->dataFlowNode;
            // The elements belong to the graph, which outlives this object, so no stale pointer
            // may stay in them.
            e->dataFlowNode = nullptr;
        }
}

void EctDataFlow::Init() {
    BuildDataFlowNodes();
    analyzer_ = std::make_unique<EctDUChainAnalyzer>(graph_, loops_, *this);
    analyzer_->Build();
    // The dead-code run reads the use chains, so it follows the analyzer's Build. At level 2 it
    // runs alone and evaluator_ stays null, which is why the hooks below test that pointer.
    if (rules_.Level() >= 2) {
        deadCode_ = std::make_unique<EctDeadCode>(*this, loops_);
        deadCode_->Run();
    }
    if (rules_.Level() >= 3) {
        evaluator_ = std::make_unique<EctEvaluator>(*this);
        evaluator_->EvaluateAll();
    }
}

void EctDataFlow::EndUpdate() {
    // An end without a begin is ignored, so the count never falls below zero.
    if (updates_ == 0) return;
    // With two nested batches the first end takes the count from 2 to 1 and does nothing more; the
    // second reaches 0 and iterates.
    if (--updates_ == 0 && evaluator_ != nullptr) evaluator_->Iterate();
}

// Second half of an erasure: NodeErasing has already unlinked the element, and uses queued
// meanwhile are evaluated now unless a batch is open.
void EctDataFlow::NodeErased(const Position&) {
    if (evaluator_ != nullptr && updates_ == 0) evaluator_->Iterate();
}

bool EctDataFlow::RemoveDeadCode() { return deadCode_ != nullptr && deadCode_->RemoveDeadCode(); }

bool EctDataFlow::IsDeadAfter(const Position& position, std::uint32_t resource) const {
    // False is the cautious answer: the caller has to treat the value as still needed.
    if (deadCode_ == nullptr) return false;
    EctDUChain* chain = position.Element()->dataFlowNode->GetDefChain(resource);
    if (chain == nullptr) chain = analyzer_->FindChain(position, resource);
    return deadCode_->IsDeadAfter(position, chain, resource);
}

void EctDataFlow::BuildDataFlowNodes() {
    const auto n = static_cast<std::uint32_t>(rules_.ResourceCount());
    EctBitSet mentioned;
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        // The pseudo elements go in before the node loop below, so they get nodes like the other
        // elements of their block.
        if (b == graph_.Entry())
            entry_ = b->Insert(b->Begin(), nullptr, EctBlockElementKind::Entry);
        else if (b == graph_.Exit())
            exit_ = b->Insert(b->End(), nullptr, EctBlockElementKind::Exit);
        b->SetDataFlow(std::make_unique<EctBlockDataFlow>(b));
        if (loops_.IsUnreachable(b)) {
            EctBlockElement* first = b->First();
            // The label has to stay first in its block, so the pseudo element goes right behind
            // it. The second walk skips the label in the same way to find it again.
            const bool afterLabel = first != nullptr && first->kind == EctBlockElementKind::Label;
            b->Insert(EctBasicBlock::Position(afterLabel ? first->next : first, b), nullptr,
                      EctBlockElementKind::UnreachableEntry);
        }
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) {
            CreateDataFlowNode(EctBasicBlock::Position(e, b), EctBitSet(n), EctBitSet(n));
            mentioned |= e->dataFlowNode->UsedSet();
            mentioned |= e->dataFlowNode->DefinedSet();
        }
    }
    // The entries define every resource any element mentions.
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        // A second walk is needed because the mentioned set is complete only after the last block:
        // a resource first used there must still be defined at the entry.
        if (b != graph_.Entry() && !loops_.IsUnreachable(b)) continue;
        EctBlockElement* first = b->First();
        if (first != nullptr && first->kind == EctBlockElementKind::Label) first = first->next;
        // Only the bits are set here. The chains for them come later, when Init lets the analyzer
        // build.
        if (first != nullptr) first->dataFlowNode->AddToDefinedSet(mentioned);
    }
}

void EctDataFlow::CreateDataFlowNode(const Position& position, EctBitSet used, EctBitSet defined) {
    EctBlockElement* element = position.Element();
    // A second node would overwrite the raw pointer and leak the first.
    GeAssert(element->dataFlowNode == nullptr, "Trying to add multiple data flow nodes.");
    const auto n = static_cast<std::uint32_t>(rules_.ResourceCount());
    const bool memory = rules_.HasMemoryEffect(position);
    // Below level 4 a memory effect alone keeps the element, whatever MustKeep says; from level 4
    // on MustKeep decides by itself.
    const bool keep = rules_.Level() < 4 && memory ? true : rules_.MustKeep(position);
    // When the rules cannot tell the uses and definitions, the element counts as using and
    // defining every resource, so nothing is assumed to pass it untouched.
    if (!rules_.GetUsesDefs(position, used, defined)) {
        used.Fill(n);
        defined.Fill(n);
    }
    rules_.ExpandVirtual(used);
    rules_.ExpandVirtual(defined);
    element->dataFlowNode = new EctDataFlowNode(position, std::move(used), std::move(defined), keep);
}

void EctDataFlow::NodeInserted(const Position& position) {
    const auto n = static_cast<std::uint32_t>(rules_.ResourceCount());
    CreateDataFlowNode(position, EctBitSet(n), EctBitSet(n));
    EctDataFlowNode* node = position.Element()->dataFlowNode;
    // These must be copies: setting a null chain resets the resource's bit in the node's own set,
    // which would change the set under the loop and lose what the analyzer has to link.
    const EctBitSet used = node->UsedSet();
    const EctBitSet defined = node->DefinedSet();
    // The chains are made by the analyzer: the sets fill again as it links them.
    for (const std::uint32_t r : used) node->SetUseChain(r, nullptr);
    for (const std::uint32_t r : defined) node->SetDefChain(r, nullptr);
    analyzer_->NodeInserted(position, used, defined);
    if (evaluator_ != nullptr) {
        evaluator_->Queue(position);
        if (updates_ == 0) evaluator_->Iterate();
    }
}

void EctDataFlow::NodeErasing(const Position& position) {
    EctBlockElement* element = position.Element();
    // The order matters: the position leaves the work list first, the analyzer unlinks while the
    // node still exists, and only then is the node deleted with the chains it defines.
    if (evaluator_ != nullptr) evaluator_->Forget(position);
    analyzer_->NodeErasing(position);
    delete element->dataFlowNode;
    element->dataFlowNode = nullptr;
}

void EctDataFlow::NodeReplaced(const Position& old, const Position& added) {
    const auto n = static_cast<std::uint32_t>(rules_.ResourceCount());
    // Both nodes exist until the analyzer has seen them, so links can pass from the old element to
    // the added one before the old node and its remaining chains are deleted.
    CreateDataFlowNode(added, EctBitSet(n), EctBitSet(n));
    EctDataFlowNode* node = added.Element()->dataFlowNode;
    const EctBitSet used = node->UsedSet();
    const EctBitSet defined = node->DefinedSet();
    for (const std::uint32_t r : used) node->SetUseChain(r, nullptr);
    for (const std::uint32_t r : defined) node->SetDefChain(r, nullptr);
    EctBlockElement* element = old.Element();
    if (evaluator_ != nullptr) evaluator_->Forget(old);
    analyzer_->NodeReplaced(old, added, used, defined);
    // The added position is only queued here; it waits for the next Iterate.
    if (evaluator_ != nullptr) evaluator_->Queue(added);
    delete element->dataFlowNode;
    element->dataFlowNode = nullptr;
}
