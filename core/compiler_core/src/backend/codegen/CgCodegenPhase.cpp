/*
 * Runs the code actions over a rewritten tree and keeps the debug information in step with them.
 * The hooks called around each node mark call points, emit spill and reload code through the
 * interface, and add or remove variable locations in the emitted set. Each change of that set is
 * recorded in a recorder made on demand, which StatementDone hands over to the interface. The
 * register queue of the allocator is read in step with the spill records, so the order of the
 * hooks matters.
 */
#include "core/compiler_core/src/backend/codegen/CgCodegenPhase.h"

#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgInterface.h"
#include "core/compiler_core/src/backend/codegen/CgDerivationPath.h"
#include "core/compiler_core/src/backend/codegen/CgRegisterAllocation.h"
#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

namespace {

bool IsCall(const CgCvm* node) {
    const std::int32_t kind = node->Kind();
    return kind == BeCvmConstants::kIntrinsic || kind == BeCvmConstants::kCall || kind == BeCvmConstants::kVirtualCall;
}

// The cast is unchecked and relies on the three kinds tested by IsCall being the ones built as
// CgCallCvmBase.
CgCallCvmBase* AsCall(CgCvm* node) { return IsCall(node) ? static_cast<CgCallCvmBase*>(node) : nullptr; }

// Every variable location is recorded, a register parameter's too: nothing else tells the debug
// information where a parameter lives, and its incoming register holds it only until that
// register's last use.
bool RecordsNothing(CgLocation*) { return false; }

}  // namespace

CgCodegenPhase::CgCodegenPhase(const TaGrammar& tables, CgInterface& interface, CgRegisterAllocation& allocator,
                               const CgLocationSetLookup* lookup, EmptyActionTest emptyAction)
    : CgTreeRewriter(tables), interface_(interface), allocator_(allocator), emitted_(lookup),
      emptyAction_(std::move(emptyAction)) {}

CgCodegenPhase::~CgCodegenPhase() = default;

VariableLocationRecorder& CgCodegenPhase::Recorder() {
    // Made on first use, so a statement that records nothing leaves no recorder to hand over.
    if (!recorder_) recorder_ = std::make_unique<VariableLocationRecorder>();
    return *recorder_;
}

void CgCodegenPhase::AddEmitted(CgLocation* location) {
    // A location already in the set is not recorded a second time.
    if (!location || emitted_.Contains(location)) return;
    // Only variable locations have a place in the set; others (functions, labels) pass.
    if (CgLocationSet::NumberOf(location) < 0) return;
    if (!RecordsNothing(location)) {
        const void* variable = location->Variable();
        const std::int32_t offset = location->Offset();
        int reg = -1;
        int first = 0;
        int second = 0;
        // The register case is tried first, then the frame, then static; a numbered location that
        // is none of them trips the assertion.
        if (location->InRegister(reg)) {
            std::vector<int> tuple;
            interface_.RegisterTuple(tuple, reg);
            Recorder().RecordRegister(variable, offset, tuple);
        } else if (location->FrameWord1(first) && location->FrameWord2(second)) {
            // Passes the second frame word and its distance from the first: words 4 and 6 give 6
            // and 2.
            if (variable) Recorder().RecordLocation(variable, offset, VariableLocationRecorder::kFrame, second, second - first);
        } else if (location->IsStatic()) {
            if (variable) Recorder().RecordLocation(variable, offset, VariableLocationRecorder::kStatic, 0, 0);
        } else {
            GeAssert(false, "Unknown location");
        }
    }
    emitted_.Insert(location);
}

void CgCodegenPhase::RemoveEmitted(CgLocation* location) {
    if (!location || !emitted_.Contains(location)) return;
    // Closes the range opened by AddEmitted under the same variable and offset.
    if (location->Variable() && !RecordsNothing(location))
        Recorder().RecordLocation(location->Variable(), location->Offset(), VariableLocationRecorder::kGone, 0, 0);
    emitted_.Remove(location);
}

void CgCodegenPhase::BeginBlock(BeLocationSet* live) {
    const auto* set = dynamic_cast<const CgLocationSet*>(live);
    // Gathered first, because RemoveEmitted changes emitted_ and must not run while it is being
    // iterated.
    std::vector<CgLocation*> leaving;
    // Static locations stay in the set even when the new block does not list them. With a null
    // set, or one of another class, the other locations all leave and none is added.
    for (CgLocation* location : emitted_)
        if (location && !(set && set->Contains(location)) && !location->IsStatic()) leaving.push_back(location);
    for (CgLocation* location : leaving) RemoveEmitted(location);
    if (!set) return;
    for (CgLocation* location : *set) AddEmitted(location);
}

void CgCodegenPhase::PassStatement(DiStatement* statement) { Recorder().Mark(statement); }

void CgCodegenPhase::StatementDone() {
    // Ownership passes to the interface; the next call of Recorder starts a new one.
    if (recorder_) interface_.TakeOverRecorder(recorder_.release());
}

void CgCodegenPhase::PreAction(CgCvm* node, CgDerivation* derivation) {
    if (CgCallCvmBase* call = AsCall(node)) {
        // Marked before the call's code action runs, and the value is stored in the node for that
        // action to use. PostAction marks the return point once the action is over.
        if (DiCallPoint* point = call->Site().callPoint) call->SetCallPointValue(Recorder().Mark(point));
    }
    // The code actions read the node itself from the derivation.
    derivation->value = reinterpret_cast<std::intptr_t>(static_cast<BeCvm*>(node));
}

void CgCodegenPhase::PostAction(CgCvm* node, CgDerivation*) {
    if (CgCallCvmBase* call = AsCall(node)) {
        if (DiCallPoint* point = call->Site().returnPoint) Recorder().Mark(point);
    }
}

// A definition puts the node's location into the emitted set, and Used takes it out again; nodes
// without a location pass through both unharmed.
void CgCodegenPhase::Defined(CgCvm* node) { AddEmitted(node->Location()); }

void CgCodegenPhase::Used(CgCvm* node) { RemoveEmitted(node->Location()); }

// Every call node of the tree must have handed over its call and return points by now.
void CgCodegenPhase::RootDone(CgCvm* root) {
    // An explicit stack replaces recursion, so a deep tree does not use up the call stack. Op2 is
    // pushed first so that Op1 is visited first.
    std::vector<CgCvm*> work{root};
    while (!work.empty()) {
        CgCvm* node = work.back();
        work.pop_back();
        if (!node) continue;
        if (CgCallCvmBase* call = AsCall(node)) call->CheckPointsTaken();
        work.push_back(node->Op2());
        work.push_back(node->Op1());
    }
}

void CgCodegenPhase::BeforeOperands(CgCvm* node) { interface_.BeforeOperands(*node); }

void CgCodegenPhase::BetweenOperands(CgCvm* node, CgDerivation* first) {
    // Sequence nodes have their own hook and no spill handling, here or in AfterOperands.
    if (node->Kind() == BeCvmConstants::kSequence) {
        interface_.BetweenOperands(*node);
        return;
    }
    // The registers of the spill nodes were queued in the order the records were made: the
    // list is newest first, so it is taken from its end.
    std::vector<spill_record*> records;
    for (spill_record* record = node->SpillRecords(); record; record = record->next) records.push_back(record);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        spill_record* record = *it;
        // The path leads from the first operand's derivation to the one whose value is held over
        // the second operand; if it leads nowhere, null is held.
        CgDerivation* holder = CgDerivationPath::Follow(first, record->path);
        allocator_.HoldSpill(*record, holder ? &holder->value : nullptr);
        const int spilled = allocator_.RegisterOf(record->home);
        // Takes the next register off the queue, so it must run exactly once per record, even if
        // no code is needed. Skipping it would give later records the wrong registers.
        const int target = allocator_.NextRegister();
        const int reload = allocator_.RegisterOf(record->restore);
        // If all three registers are the same, say 3, 3 and 3, the value never moves and no spill
        // code is made. Otherwise the answer is kept in the record for UnSpillRegister.
        if (!(spilled == target && target == reload))
            record->spill_code = reinterpret_cast<void*>(
                interface_.SpillRegister(record->home_class, spilled, target, reload));
    }
}

void CgCodegenPhase::AfterOperands(CgCvm* node, CgDerivation*) {
    if (node->Kind() == BeCvmConstants::kSequence) return;
    // Walks the list from its newest record, the reverse of BetweenOperands, so the last spill is
    // undone first.
    for (spill_record* record = node->SpillRecords(); record; record = record->next) {
        const int spilled = allocator_.RegisterOf(record->home);
        const int savedIn = allocator_.RegisterOf(record->split);
        // Again one register from the queue per record, whether or not a reload follows.
        const int reload = allocator_.NextRegister();
        if (!(spilled == savedIn && savedIn == reload))
            interface_.UnSpillRegister(record->home_class, reinterpret_cast<std::intptr_t>(record->spill_code), spilled,
                                       savedIn, reload, allocator_.SpillHolder(*record));
        // Released only now, since the reload above still asks for the holder.
        allocator_.HoldSpill(*record, nullptr);
    }
}

void CgCodegenPhase::Action(std::int32_t rule, CgDerivation* below, CgDerivation* result) {
    const TaGrammar& tables = Tables();
    TaAction action = nullptr;
    // A rule outside the table, or a grammar without code actions, is treated like a rule whose
    // action is null.
    if (rule >= 0 && rule < tables.ruleCount && tables.codegenActions) action = tables.codegenActions[rule];
    if (action) {
        action(below, result);
        return;
    }
    // Rules the target accepts as having no action end quietly here; any other is an error that
    // names the rule.
    if (emptyAction_ && emptyAction_(rule)) return;
    CgDriverError("CgCodegenPhase", "No code action for rule " + std::to_string(rule));
}
