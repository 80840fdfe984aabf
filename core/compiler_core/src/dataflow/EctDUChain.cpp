/*
 * Keeps the links between definitions and their uses consistent in both directions: a chain lists
 * its uses, and each ordinary use's node names its chain. Phi nodes are chains that also list
 * operands, and each operand records the phi's position as a use. Changes of uses and values are
 * announced to one global set of listeners, so the order of updates and notices within a method
 * matters. Uses at block heads are kept in the chain's list alone.
 */
#include "core/compiler_core/src/dataflow/EctDUChain.h"

#include <algorithm>
#include <map>

#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"

namespace {

// Chains and listeners draw from one counter, which gives an order by creation that does not
// depend on addresses.
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

// The listeners by creation: every notice of every chain goes to each, in that order.
std::map<std::uint64_t, EctDUChain::Callback*>& Listeners() {
    // The map is never deleted, so a listener destroyed during program exit can still remove
    // itself from it.
    static auto* listeners = new std::map<std::uint64_t, EctDUChain::Callback*>;
    return *listeners;
}

template <class Call>
void TellAll(Call call) {
    // The loop stands on the listener's map entry during the call, so a listener must not be
    // destroyed inside its own notice.
    for (auto& [serial, listener] : Listeners()) call(*listener);
}

// At a block head several chains of one resource can meet as operands of a phi, so the node's
// single use slot per resource cannot stand for them.
bool IsHead(const EctBasicBlock::Position& use) {
    const EctBlockElementKind kind = use.Element()->kind;
    return kind == EctBlockElementKind::Label || kind == EctBlockElementKind::PhiLabel;
}

}  // namespace

EctDUChain::Callback::Callback() : serial_(NextSerial()) { Listeners().emplace(serial_, this); }

EctDUChain::Callback::~Callback() { Listeners().erase(serial_); }

EctDUChain::EctDUChain(const Position& definition) : definition_(definition), serial_(NextSerial()) {}

EctDUChain::~EctDUChain() = default;

bool EctDUChain::HasUse(const Position& use) const { return std::find(uses_.begin(), uses_.end(), use) != uses_.end(); }

void EctDUChain::TellUseMoved(const Position& use, EctDUChain* from, EctDUChain* to) {
    TellAll([&](Callback& c) { c.UseMoved(use, from, to); });
}

void EctDUChain::AddUse(const Position& use, std::uint32_t resource) {
    // A use already listed is ignored without a notice.
    if (HasUse(use)) return;
    uses_.push_back(use);
    if (!IsHead(use)) {
        EctDataFlowNode* node = use.Element()->dataFlowNode;
        EctDUChain* previous = node->GetUseChain(resource);
        // The move is told while the node still names the old chain. The old chain's list is not
        // touched here; MoveUseTo takes the use out of it.
        if (previous != nullptr && previous != this) TellUseMoved(use, previous, this);
        node->SetUseChain(resource, this);
    }
    TellAll([&](Callback& c) { c.UseAdded(resource, this, use); });
}

void EctDUChain::RemoveUse(const Position& use, std::uint32_t resource) {
    const auto found = std::find(uses_.begin(), uses_.end(), use);
    if (found == uses_.end()) return;
    uses_.erase(found);
    TellAll([&](Callback& c) { c.UseRemoved(resource, this, use); });
    // The slot is cleared after the notice, so listeners still find this chain at the node.
    if (!IsHead(use)) use.Element()->dataFlowNode->SetUseChain(resource, nullptr);
}

void EctDUChain::MoveUse(const Position& use, EctDUChain* to, std::uint32_t resource) {
    if (to == this) return;
    // A use at a phi label belongs to a phi operand, so the phi's operand list must change with
    // it. The two operand calls update the use lists of both chains.
    if (use.Element()->kind == EctBlockElementKind::PhiLabel) {
        EctPhiNode* phi = use.Element()->dataFlowNode->GetDefChain(resource)->AsPhi();
        phi->RemoveOperand(this, resource);
        phi->AddOperand(to, resource);
    } else {
        // The use stays in this chain's list as well, until MoveUseTo erases it.
        to->AddUse(use, resource);
    }
    TellUseMoved(use, this, to);
}

void EctDUChain::MoveUseTo(const Position& use, EctDUChain* to, std::uint32_t resource) {
    if (to == this) return;
    const bool phiOperand = use.Element()->kind == EctBlockElementKind::PhiLabel;
    MoveUse(use, to, resource);
    // A phi operand has already left the list through the phi node.
    if (!phiOperand) {
        // The use is erased directly, because RemoveUse would clear the node's slot, which by now
        // names the new chain.
        const auto found = std::find(uses_.begin(), uses_.end(), use);
        if (found != uses_.end()) uses_.erase(found);
    }
}

void EctDUChain::MoveUses(EctDUChain* to, const Predicate& predicate, std::uint32_t resource) {
    if (to == this) return;
    // The uses are collected first, since each move erases from the list being read.
    std::vector<Position> moving;
    for (const Position& use : uses_)
        if (predicate.Test(use)) moving.push_back(use);
    for (const Position& use : moving) MoveUseTo(use, to, resource);
}

void EctDUChain::MoveAllUses(EctDUChain* to, std::uint32_t resource) {
    struct All : Predicate {
        bool Test(const Position&) const override { return true; }
    };
    MoveUses(to, All(), resource);
}

EctValueNumberPtr EctDUChain::GetValue() {
    if (!value_) {
        // The default is 32 bits wide whatever the resource. It is stored before the notice, so a
        // listener that reads the value does not start this again.
        value_ = EctValueNumberPtr::Unknown(32);
        TellAll([&](Callback& c) { c.ValueChanged(this); });
    }
    return value_;
}

void EctDUChain::SetValue(const EctValueNumberPtr& value) {
    // The test compares the value objects, not their contents; setting the same object again sends
    // no notice.
    if (value.Get() == value_.Get()) return;
    value_ = value;
    TellAll([&](Callback& c) { c.ValueChanged(this); });
}

bool EctPhiNode::HasOperand(const EctDUChain* chain) const {
    return std::find(operands_.begin(), operands_.end(), chain) != operands_.end();
}

void EctPhiNode::AddOperand(EctDUChain* chain, std::uint32_t resource) {
    // Null and repeated chains are ignored, so each operand is listed once and records one use.
    if (chain == nullptr || HasOperand(chain)) return;
    operands_.push_back(chain);
    chain->AddUse(Definition(), resource);
}

void EctPhiNode::RemoveOperand(EctDUChain* chain, std::uint32_t resource) {
    const auto found = std::find(operands_.begin(), operands_.end(), chain);
    if (found == operands_.end()) return;
    // The operand leaves the list before its use is removed, so listeners of that notice see the
    // phi without it.
    operands_.erase(found);
    chain->RemoveUse(Definition(), resource);
}

void EctPhiNode::RemoveAllOperands(std::uint32_t resource) {
    // The list stays whole until the last use is gone. A listener must not change these operands
    // during the loop.
    for (EctDUChain* operand : operands_) operand->RemoveUse(Definition(), resource);
    operands_.clear();
}

void EctPhiNode::CollectSources(std::uint32_t resource, bool throughPhis, const EctBitSet* blocks, bool restrict,
                                EctChainSet& out) const {
    if (!throughPhis) {
        out.insert(operands_.begin(), operands_.end());
        return;
    }
    // Blocks by number, so the walk needs no address order either.
    std::map<std::uint32_t, EctBasicBlock*> defining;
    for (EctDUChain* operand : operands_)
        defining.emplace(operand->DefinitionBlock()->Number(), operand->DefinitionBlock());
    EctBitSet seen;
    // The phi's own block counts as visited, so a loop leading back to it does not open it again.
    seen.Set(DefinitionBlock()->Number());
    for (bool changed = true; changed;) {
        changed = false;
        // Each pass walks a copy, so blocks found in it wait for the next one. Every opened phi
        // marks its block as seen, which bounds the number of passes.
        for (const auto& [number, block] : std::map<std::uint32_t, EctBasicBlock*>(defining)) {
            // With `restrict` set, phis are opened only in the given blocks, and a null set opens
            // none.
            if (seen.Test(number) || (restrict && (blocks == nullptr || !blocks->Test(number)))) continue;
            EctDUChain* last = block->DataFlow()->GetDefChain(resource);
            if (last == nullptr || last->AsPhi() == nullptr) continue;
            seen.Set(number);
            for (std::size_t i = 0; i < last->AsPhi()->OperandCount(); ++i) {
                EctBasicBlock* b = last->AsPhi()->Operand(i)->DefinitionBlock();
                changed |= defining.emplace(b->Number(), b).second;
            }
            changed = true;
        }
    }
    for (const auto& [number, block] : defining) {
        EctDUChain* last = block->DataFlow()->GetDefChain(resource);
        // Opened phis are left out because their sources stand for them; a phi the restriction
        // kept closed is itself a source. If the operands come from blocks 1 and 2, and block 2
        // ends with a phi over blocks 4 and 5, the last definitions of 1, 4 and 5 are collected.
        if (last == nullptr || (last->AsPhi() != nullptr && seen.Test(number))) continue;
        out.insert(last);
    }
}
