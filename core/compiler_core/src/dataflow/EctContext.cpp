/*
 * Reads and writes the value numbers an instruction's resources hold, by way of the def-use chains
 * of its data-flow node. A context picks the use or the definition chain by its kind, and asks the
 * analyzer for the reaching chain when the node has none. Virtual resources take a detour through
 * the rules, which get the context itself to work with. The context pair binds one view before and
 * one after the same instruction, and combines them with the liveness and chain queries of the
 * data flow to tell what is dead, unchanged or redundant.
 */
#include "core/compiler_core/src/dataflow/EctContext.h"

#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"
#include "core/compiler_core/src/dataflow/EctDUChainAnalyzer.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/dataflow/EctRules.h"

namespace {
void Refuse(const char* text) { MsConsole::Instance().InternalError("EctContext", text); }
}  // namespace

EctRules& EctContext::Rules() const { return owner_.Rules(); }
int EctContext::Width(std::uint32_t resource) const { return Rules().Width(resource); }

EctValueNumberPtr EctContext::Get(std::uint32_t resource) const {
    if (Rules().IsVirtual(resource)) return Rules().GetVirtualResource(resource, *this);
    return GetReal(resource);
}

EctValueNumberPtr EctContext::GetReal(std::uint32_t resource) const {
    EctDUChain* chain = nullptr;
    switch (kind_) {
    case Kind::Before: chain = node_.GetUseChain(resource); break;
    case Kind::After:
    case Kind::Outputs: chain = node_.GetDefChain(resource); break;
    case Kind::Inputs:
        // The node's used set is the contract of an evaluation: a read outside it is reported as
        // an internal error.
        if (!node_.UsedSet().Test(resource)) Refuse("Illegal read from the input context!");
        chain = node_.GetUseChain(resource);
        break;
    }
    // What the instruction does not touch has the value that reaches it.
    if (chain == nullptr) chain = owner_.Analyzer().FindChain(node_.GetPosition(), resource);
    // GetValue gives a chain without a value an unknown one and tells the listeners, so even a
    // read can send a notice.
    return chain->GetValue();
}

void EctContext::Set(std::uint32_t resource, const EctValueNumberPtr& value) const {
    // The input context has its own message; the second test catches the Before and After kinds.
    if (kind_ == Kind::Inputs) Refuse("Cannot write to the input context!");
    if (kind_ != Kind::Outputs) Refuse("Cannot write to an input context!");
    if (Rules().IsVirtual(resource))
        Rules().SetVirtualResource(resource, value, *this);
    else
        SetReal(resource, value);
}

void EctContext::SetReal(std::uint32_t resource, const EctValueNumberPtr& value) const {
    EctDUChain* chain = node_.GetDefChain(resource);
    if (chain == nullptr) return;  // the instruction does not define it: nothing to record
    // The value is cut to the resource's width and then masked, so the chain does not keep bits
    // the resource cannot hold.
    chain->SetValue(value.Truncate(Width(resource)).And(Rules().Mask(resource)));
}

void EctContext::Refresh(std::uint32_t resource) const {
    EctDUChain* chain = node_.GetDefChain(resource);
    // PeekValue is used because GetValue would create the missing value that is being tested for
    // here.
    const EctValueNumberPtr current = chain != nullptr ? chain->PeekValue() : EctValueNumberPtr();
    // A missing or top value becomes unknown at the resource's own width. An unknown one is read
    // and set again, which fits it to width and mask, since a chain's default is 32 bits wide. Any
    // other value stays.
    if (!current || current->IsTop())
        Set(resource, EctValueNumberPtr::Unknown(Width(resource)));
    else if (current->IsUnknown())
        Set(resource, Get(resource));
}

// The position must name an element with a data-flow node; the end position has no element to bind
// to.
EctContextPair::EctContextPair(EctDataFlow& owner, const Position& position)
    : owner_(owner), position_(position), input_(owner, *position.Element()->dataFlowNode, EctContext::Kind::Before),
      output_(owner, *position.Element()->dataFlowNode, EctContext::Kind::After) {}

bool EctContextPair::IsDeadAfter(std::uint32_t resource) const {
    if (!owner_.Rules().IsVirtual(resource)) return owner_.IsDeadAfter(position_, resource);
    // A virtual resource is replaced by its parts, and a single live part keeps the whole alive.
    EctBitSet parts;
    parts.Set(resource);
    owner_.Rules().ExpandVirtual(parts);
    for (const std::uint32_t part : parts)
        if (!owner_.IsDeadAfter(position_, part)) return false;
    return true;
}

bool EctContextPair::FilterByValue(EctBitSet& candidates, const EctValueNumberPtr& value) const {
    EctBitSet real;
    // The loop walks a copy because candidates are reset on the way. Virtual resources are
    // composed and compared one by one, while real ones are gathered for a single chain query.
    for (const std::uint32_t r : EctBitSet(candidates)) {
        if (!owner_.Rules().IsVirtual(r)) {
            real.Set(r);
            continue;
        }
        const EctValueNumberPtr held = input_.Get(r);
        if (!held.IsSame(value)) candidates.Reset(r);
    }
    if (!real.IsEmpty()) {
        const std::vector<EctDUChain*> chains = owner_.Analyzer().FindChains(position_, real);
        // The chains are indexed by resource number. A null value matches no real candidate, so
        // all of those are dropped.
        for (const std::uint32_t r : real)
            if (chains[r] == nullptr || !value || !chains[r]->GetValue()->IsEqual(*value.Get())) candidates.Reset(r);
    }
    return !candidates.IsEmpty();
}

bool EctContextPair::GetReachingDefinition(std::uint32_t resource, Position& definition) const {
    EctBitSet parts;
    parts.Set(resource);
    owner_.Rules().ExpandVirtual(parts);
    const EctDataFlowNode& node = *position_.Element()->dataFlowNode;
    for (const std::uint32_t r : parts) {
        // The node's own use chain is preferred; the search is needed only for a part the
        // instruction does not use.
        EctDUChain* chain = node.GetUseChain(r);
        if (chain == nullptr) chain = owner_.Analyzer().FindChain(position_, r);
        // The position is stored before the phi test, so on a false answer it names the place of
        // the phi.
        definition = chain->Definition();
        if (chain->AsPhi() != nullptr) return false;
    }
    return true;
}

bool EctContextPair::ReachesOnly(std::uint32_t resource, const Position& position) const {
    // An instruction that does not define the resource has no chain to follow, and the answer is
    // false.
    EctDUChain* chain = position_.Element()->dataFlowNode->GetDefChain(resource);
    return chain != nullptr && owner_.Analyzer().ReachesOnly(chain, resource, position);
}

bool EctContextPair::KeepsValue(std::uint32_t resource) const {
    // A real resource without a definition chain cannot have changed. A virtual one may have
    // changed in a part, so its composed values are compared.
    if (!owner_.Rules().IsVirtual(resource) && position_.Element()->dataFlowNode->GetDefChain(resource) == nullptr)
        return true;
    return input_.Get(resource).IsSame(output_.Get(resource));
}

bool EctContextPair::IsRedundant() const {
    const EctDataFlowNode& node = *position_.Element()->dataFlowNode;
    switch (position_.Element()->kind) {
    case EctBlockElementKind::Label:
    case EctBlockElementKind::PhiLabel:
    case EctBlockElementKind::Entry:
    case EctBlockElementKind::Exit: return false;
    default: break;
    }
    // An instruction that defines nothing would pass the loop below and count as redundant, so one
    // needed for another effect depends on this mark.
    if (node.IsKeep()) return false;
    // One definition that is both live afterwards and different from the value before is enough to
    // keep the instruction.
    for (const std::uint32_t r : node.DefinedSet())
        if (node.GetDefChain(r) != nullptr && !IsDeadAfter(r) && !KeepsValue(r)) return false;
    return true;
}
