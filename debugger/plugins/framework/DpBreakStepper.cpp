/*
 * Carries one step of a task through as many runs and instruction steps as the step algorithm asks
 * for. Step starts the first action; from then on the kernel calls a breakpoint's Execute or
 * Check, which tells the algorithm what happened and returns its next decision as the executor's
 * answer. Decide plants the breakpoints of a run before returning 0, so they are in place when the
 * target goes on.
 */
#include "debugger/plugins/framework/DpBreakStepper.h"

#include "debugger/kit/DkExecutor.h"

namespace {

// The step algorithm's next actions.
constexpr int kRunToLocations = 1;
constexpr int kOneInstruction = 2;

// The executor's answers.
constexpr int kRunOn = 0;
constexpr int kStop = 1;
constexpr int kInstructionStepInto = 6;

}  // namespace

int DpBreakStepper::Decide() {
    switch (algorithm_.NextAction()) {
    case kRunToLocations: {
        std::vector<DcLocation> locations;
        algorithm_.GetLocations(locations);
        SetBreakpoints(locations, task_);
        return kRunOn;
    }
    case kOneInstruction: return kInstructionStepInto;
    default: return kStop;
    }
}

int DpBreakStepper::Step() {
    const int decision = Decide();
    if (decision == kRunOn) return Go(task_);
    if (decision == kInstructionStepInto) return InstructionStep(task_);
    return decision;
}

int DpBreakStepper::OnBreakHit(std::uint32_t index) {
    algorithm_.OnStop(index);
    return Decide();
}

int DpBreakStepper::Resume() {
    algorithm_.OnInstructionStepped();
    return Decide();
}

int DpSystemBreakStepper::Breakpoint::Execute() {
    // A hit in another task: that task runs through the step's code, the step waits.
    if (stepper_.GetPlugin().GetCurrentTask() != task_) return kRunOn;
    // Cleared before the algorithm is asked: OnBreakHit may plant the next run's breakpoints,
    // which a later clear would remove.
    stepper_.ClearBreakpoints();
    return stepper_.OnBreakHit(index_);
}

// If another task is current after the instruction step, the step ends here and the algorithm is
// not told.
int DpSystemBreakStepper::Breakpoint::Check() {
    if (stepper_.GetPlugin().GetCurrentTask() != task_) return kStop;
    return stepper_.Resume();
}

DpSystemBreakStepper::~DpSystemBreakStepper() { ClearBreakpoints(); }

void DpSystemBreakStepper::SetBreakpoints(const std::vector<DcLocation>& locations, DpRtosPlugin::Task& task) {
    const auto id = static_cast<std::uint32_t>(task.GetId());
    for (std::uint32_t i = 0; i < locations.size(); ++i) {
        // Slots are reused and only grow: after a list of three, a list of two reassigns slots 0
        // and 1 and unsets slot 2.
        if (i == breakpoints_.size()) breakpoints_.push_back(std::make_unique<Breakpoint>(*this, id, i));
        Breakpoint& breakpoint = *breakpoints_[i];
        breakpoint.Remove();
        breakpoint.Assign(id, i);
        if (breakpoint.SetKind(kDkBreakpointCode) == 0 && breakpoint.SetLocation(locations[i]) == 0) breakpoint.Set();
    }
    // A breakpoint of an earlier list would hand the algorithm an index of that list.
    for (size_t i = locations.size(); i < breakpoints_.size(); ++i) breakpoints_[i]->Remove();
}

// Unsets the breakpoints but keeps the objects, since Execute calls this from inside one of them
// and reads its index_ afterwards.
void DpSystemBreakStepper::ClearBreakpoints() {
    for (const std::unique_ptr<Breakpoint>& breakpoint : breakpoints_)
        if (breakpoint->IsSet()) breakpoint->Remove();
}

int DpSystemBreakStepper::Go(DpRtosPlugin::Task&) { return DkGo(); }

int DpSystemBreakStepper::InstructionStep(DpRtosPlugin::Task& task) {
    // The instruction step needs a breakpoint as its executor, even when no run has planted one;
    // Check does not read the index, so 0 will do.
    if (breakpoints_.empty())
        breakpoints_.push_back(std::make_unique<Breakpoint>(*this, static_cast<std::uint32_t>(task.GetId()), 0));
    return breakpoints_.front()->InstructionStepInto();
}
