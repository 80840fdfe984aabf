#include "core/compiler_core/src/backend/codegen/CgRegalPhase.h"

#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/forest/CgLocationTable.h"
#include "core/compiler_core/src/backend/codegen/CgDerivationPath.h"
#include "core/compiler_core/src/backend/codegen/CgRegisterAllocation.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

namespace {

// Every derivation node from `d` down: the node, then its first and second operand.
template <class Fn>
void ForEachBelow(CgDerivation* d, Fn&& fn) {
    if (!d) return;
    fn(d);
    ForEachBelow(d->left, fn);
    ForEachBelow(d->right, fn);
}

void Walk(CgRegisterAllocation& allocator, CgDerivation* d, std::uint32_t path, int depth, spill_record*& chain) {
    if (!d) return;
    if (depth >= CgDerivationPath::kMaxDepth) {
        CgDriverError("alloc_spill_regs", "Illegal arg-path");
    } else if (d->value) {
        chain = allocator.Spill(&d->value, path, chain);
    }
    // The node before its subtrees, the right subtree before the left.
    Walk(allocator, d->right, CgDerivationPath::Right(path, depth), depth + 1, chain);
    Walk(allocator, d->left, CgDerivationPath::Left(path, depth), depth + 1, chain);
}

}  // namespace

CgRegalPhase::CgRegalPhase(const TaGrammar& tables, CgInterface& interface, CgRegisterAllocation& allocator,
                           CgLocationTable& table, const CgLocationSetLookup* lookup)
    : CgTreeRewriter(tables), interface_(interface), allocator_(allocator), table_(table), live_(lookup) {}

void CgRegalPhase::Start() {
    for (int i = 0; i < table_.TrackedFrameCount(); ++i)
        if (CgFrameLocation* frame = table_.TrackedFrameAt(i)) frame->ResetPositions();
}

void CgRegalPhase::Finish() {
    ++position_;
    BlockBoundary(position_, CgLocationSet(live_.Lookup()));
}

void CgRegalPhase::BeginBlock(BeLocationSet* live) {
    ++position_;
    const CgLocationSet empty(live_.Lookup());
    const auto* set = dynamic_cast<const CgLocationSet*>(live);
    BlockBoundary(position_, set ? *set : empty);
    live_ = set ? *set : empty;
}

void CgRegalPhase::BlockBoundary(int position, const CgLocationSet& live) {
    for (CgRegisterLocation* candidate : table_.Candidates()) {
        regal_node* node = candidate->AllocatorNode();
        if (!node) continue;
        if (live.Contains(candidate)) {
            allocator_.Revive(node);
        } else {
            allocator_.Kill(node);
        }
    }
    allocator_.DissolveValues();
    for (int i = 0; i < table_.TrackedFrameCount(); ++i) {
        CgFrameLocation* frame = table_.TrackedFrameAt(i);
        if (!frame) continue;
        if (live.Contains(frame)) {
            frame->RecordPosition(position);
        } else if (live_.Contains(frame)) {
            frame->RecordPosition(position - 1);
        }
    }
}

void CgRegalPhase::PreAction(CgCvm* node, CgDerivation* derivation) {
    regal_node* handle = node->RegisterHandle();
    derivation->value = handle ? allocator_.Holding(handle) : 0;
    if (!handle || !allocator_.IsVariable(handle)) return;
    if (!node->FlagB()) allocator_.CountUse(handle);
    if (node->FlagA()) allocator_.DelayedKill(handle);
}

void CgRegalPhase::Defined(CgCvm* node) {
    regal_node* handle = node->RegisterHandle();
    if (handle && allocator_.IsVariable(handle)) allocator_.Revive(handle);
    ++position_;
    if (CgVariableLocation* location = node->ReferencedLocation()) {
        location->RecordPosition(static_cast<std::uint32_t>(position_));
        live_.Insert(location);
    }
}

void CgRegalPhase::Used(CgCvm* node) {
    // A definition that nothing reads (a complete one, marked as the last reference) ends the
    // variable's value at once. Defined revives the variable and so drops the delayed kill that
    // its pre-action set; without this the dead value would hold a register to the end of the
    // block, and a function whose unused parameters are copied into register candidates ran out
    // of registers at its entry.
    regal_node* handle = node->RegisterHandle();
    if (handle && allocator_.IsVariable(handle) && node->FlagB()) allocator_.Kill(handle);
    CgVariableLocation* location = node->ReferencedLocation();
    if (!location) return;
    live_.Remove(location);
    pendingDeaths_.push_back(location);
}

void CgRegalPhase::RootDone(CgCvm*) {
    for (auto it = pendingDeaths_.rbegin(); it != pendingDeaths_.rend(); ++it)
        (*it)->RecordPosition(static_cast<std::uint32_t>(position_));
    pendingDeaths_.clear();
}

spill_record* CgRegalPhase::SpillWalk(CgRegisterAllocation& allocator, CgDerivation* from) {
    spill_record* chain = nullptr;
    Walk(allocator, from, 1, 0, chain);
    return chain;
}

void CgRegalPhase::BetweenOperands(CgCvm* node, CgDerivation* first) {
    if (node->Kind() == BeCvmConstants::kSequence) {
        // The first operand of a sequence is done: its registers stay out of the way.
        ForEachBelow(first, [this](CgDerivation* d) {
            if (d->value) allocator_.KillValues(d->value);
        });
        return;
    }
    node->SetSpillRecords(SpillWalk(allocator_, first));
}

void CgRegalPhase::AfterOperands(CgCvm* node, CgDerivation* first) {
    if (node->Kind() == BeCvmConstants::kSequence) {
        ForEachBelow(first, [this](CgDerivation* d) {
            if (d->value) allocator_.ReviveValues(d->value);
        });
        return;
    }
    for (spill_record* record = node->SpillRecords(); record; record = record->next) {
        allocator_.Unspill(record, interface_.RegisterClass(record->home_class));
        record->list = nullptr;
    }
}

void CgRegalPhase::Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) {
    const TaGrammar& tables = Tables();
    if (rule < 0 || rule >= tables.ruleCount || !tables.regalActions) return;
    if (TaAction action = tables.regalActions[rule]) action(below, result);
}
