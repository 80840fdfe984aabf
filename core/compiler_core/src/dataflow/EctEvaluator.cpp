/*
 * Assigns value numbers to the chains by evaluating elements until no more work is queued.
 * Evaluate makes sure the inputs have values, lets the rules set the outputs, and falls back to
 * unknown where they give none. The callback turns a changed value into new work for the chain's
 * uses. EvaluateAll visits everything once after seeding the phi operands, while later edits only
 * queue positions and call Iterate.
 */
#include "core/compiler_core/src/dataflow/EctEvaluator.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

EctEvaluator::EctEvaluator(EctDataFlow& owner)
    : graph_(owner.Graph()), owner_(owner), rules_(owner.Rules()), callback_(std::make_unique<Callback>()) {}

EctEvaluator::~EctEvaluator() = default;

void EctEvaluator::Callback::ValueChanged(EctDUChain* chain) {
    for (std::size_t i = 0; i < chain->UseCount(); ++i) Add(chain->Use(i));
}

void EctEvaluator::Callback::UseMoved(const Position& use, EctDUChain* from, EctDUChain* to) {
    // A use that moves between chains with the same value would evaluate to the same result. If
    // either value is missing, it has to be evaluated again.
    if (from->PeekValue() && to->PeekValue() && from->PeekValue().IsSame(to->PeekValue())) return;
    Add(use);
}

void EctEvaluator::Queue(const Position& position) { callback_->worklist.insert(position); }

void EctEvaluator::Forget(const Position& position) { callback_->worklist.erase(position); }

bool EctEvaluator::IsQueued(const Position& position) const { return callback_->worklist.count(position) != 0; }

void EctEvaluator::Evaluate(const Position& position) {
    EctBlockElement* element = position.Element();
    EctDataFlowNode* node = element->dataFlowNode;
    const EctContext input(owner_, *node, EctContext::Kind::Inputs);
    const EctContext output(owner_, *node, EctContext::Kind::Outputs);
    // Taken off the list before the evaluation, so that a change made by it can queue the same
    // position again, as when a loop feeds a phi its own result.
    callback_->worklist.erase(position);
    const auto unknown = [&](std::uint32_t r) { return EctValueNumberPtr::Unknown(rules_.Width(r)); };
    if (element->kind == EctBlockElementKind::PhiLabel) {
        for (const std::uint32_t r : node->DefinedSet())
            if (EctPhiNode* phi = node->GetDefChain(r)->AsPhi())
                for (std::size_t i = 0; i < phi->OperandCount(); ++i)
                    if (!phi->Operand(i)->PeekValue()) phi->Operand(i)->SetValue(unknown(r));
    } else if (element->kind != EctBlockElementKind::Label) {
        // Every input gets a value before the rules look at it; one not computed yet counts as
        // unknown.
        for (const std::uint32_t r : node->UsedSet())
            if (EctDUChain* chain = node->GetUseChain(r); chain != nullptr && !chain->PeekValue())
                chain->SetValue(unknown(r));
    }
    const bool handled = rules_.Evaluate(input, output, position);
    for (const std::uint32_t r : EctBitSet(node->DefinedSet())) {
        if (handled) {
            // After a handled instruction no result may stay empty or top, so those become
            // unknown. Phi labels and pseudo elements keep what the rules left, so a phi may
            // remain top.
            if (element->kind != EctBlockElementKind::Instruction) continue;
            EctDUChain* chain = node->GetDefChain(r);
            if (chain != nullptr && (!chain->PeekValue() || chain->PeekValue()->IsTop())) chain->SetValue(unknown(r));
        } else {
            output.Set(r, unknown(r));
        }
    }
}

bool EctEvaluator::EvaluateAll() {
    // Top has to be in place before the first walk: a loop's back edge has no value when its head
    // is reached, and Evaluate would otherwise fix that operand as unknown too early.
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextInList()) {
        EctBlockElement* head = b->First();
        if (head == nullptr || head->kind != EctBlockElementKind::PhiLabel) continue;
        for (const std::uint32_t r : head->dataFlowNode->DefinedSet())
            if (EctPhiNode* phi = head->dataFlowNode->GetDefChain(r)->AsPhi())
                for (std::size_t i = 0; i < phi->OperandCount(); ++i)
                    if (!phi->Operand(i)->PeekValue())
                        phi->Operand(i)->SetValue(EctValueNumberPtr::Top(rules_.Width(r)));
    }
    for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextForward())
        for (EctBlockElement* e = b->First(); e != nullptr; e = e->next) Evaluate(Position(e, b));
    return Iterate();
}

// Walks the blocks in forward order and evaluates what is queued, rather than following the work
// list's own order. A position queued behind the walk is picked up by the next one.
bool EctEvaluator::Iterate() {
    // A limit no real function reaches: values settle in a few passes, but a fault must not hang
    // the compilation.
    std::uint32_t limit = (1u << 27) - 1;
    if (!callback_->worklist.empty()) {
        for (;;) {
            callback_->changed = false;
            while (!callback_->worklist.empty()) {
                bool evaluated = false;
                for (EctBasicBlock* b = graph_.Entry(); b != nullptr; b = b->NextForward())
                    for (EctBlockElement* e = b->First(); e != nullptr; e = e->next)
                        if (IsQueued(Position(e, b))) {
                            Evaluate(Position(e, b));
                            evaluated = true;
                        }
                // What no walk meets lies in no block any more.
                if (!evaluated) callback_->worklist.clear();
            }
            // The limit drops only after a round that changed something, so an empty work list or
            // a settled round leaves it above zero and the result is true.
            if (!callback_->changed || --limit == 0) break;
        }
    }
    GeAssert(limit > 0, "Value numbering was terminated");
    return limit > 0;
}
