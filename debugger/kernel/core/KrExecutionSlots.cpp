// The execution family of the kernel table: the slot layer over the execution thread's entry
// points (pre-execution, flag normalisation, argument records) and the step algorithms that a
// client drives itself.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "debugger/kernel/core/DxExecution.h"
#include "debugger/kernel/core/DxStepAlgorithm.h"
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuSourceLocation.h"

namespace {

// Null while no driver is set, so the slots below test it before each use of the table.
const DbDriverFunctions_1* Driver() {
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}

// Clients pass flags as 32-bit words; any nonzero value, 2 as well as 1, counts as set.
bool Flag(std::uint32_t flag) { return flag != 0; }

std::uint32_t Go() {
    // Pre-execution work must be done before the run is requested, and the step slots below keep
    // the same order.
    KrPreExecution();
    return DxGo();
}

// The entry point is a template argument, so each instantiation is a plain function whose address
// fits a table slot. The 16-bit status is widened without sign extension.
template <std::uint16_t (*Entry)(bool, std::uint32_t, void*)>
std::uint32_t SourceStep(std::uint32_t flag, std::uint32_t clientId, void* executor) {
    KrPreExecution();
    return Entry(Flag(flag), clientId, executor);
}

template <std::uint16_t (*Entry)(std::uint32_t, void*)>
std::uint32_t InstructionStep(std::uint32_t clientId, void* executor) {
    KrPreExecution();
    return Entry(clientId, executor);
}

std::uint32_t GoToLocations(std::uint32_t count, const DkLocationRecord* locations) {
    // A null array is accepted only with a count of 0, which passes an empty list on.
    if (count > 0 && !locations) return kDkFailed;
    std::vector<DkLocationRecord> list(locations, locations + count);
    KrPreExecution();
    return DxGoToLocations(list);
}

std::uint32_t GoToSource(const DkSourcePositionRecord* position) {
    if (!position || !position->file) return kDkFailed;
    // An unknown file or a line without code posts nothing and tells no one.
    std::unique_ptr<DuSourceLocation> resolved;
    // The resolved location serves only as a test here; DxGoToSource is given the file, line and
    // column again. Testing before KrPreExecution keeps a bad position free of side effects.
    if (!DxResolveSourcePosition(position->file, position->line, position->column, resolved)) return kDkFailed;
    KrPreExecution();
    return DxGoToSource(position->file, position->line, position->column);
}

// Skips KrPreExecution, as a stop request starts no run.
std::uint32_t Stop(std::uint32_t clientId, void* executor) { return DxRequestStop(clientId, executor); }

std::uint32_t GetCycleCounter(std::uint64_t* cycles) {
    if (!Driver() || !cycles) return kDkFailed;
    return Driver()->GetCycleCounter(cycles);
}

std::uint32_t GetClockFrequency(std::uint64_t* hertz) {
    if (!Driver() || !hertz) return kDkFailed;
    return Driver()->GetClockFrequency(hertz);
}

std::uint32_t SetBreakpoint(const DkBreakRecord* breakpoint, std::uint32_t clientId, void* executor,
                            std::uint32_t* handle) {
    return DxSetBreakpoint(breakpoint, clientId, executor, handle);
}

std::uint32_t RemoveBreakpoint(std::uint32_t handle) { return DxRemoveBreakpoint(handle); }

std::uint32_t IsValidBreakKind(std::uint32_t kind) {
    // Folds any nonzero driver answer to 1; without a driver no kind is valid.
    return Driver() && Driver()->IsValidBreakKind(static_cast<std::int32_t>(kind)) ? 1 : 0;
}

DxStepAlgorithm* Algorithm(DkStepAlgorithmHandle* handle) { return reinterpret_cast<DxStepAlgorithm*>(handle); }

// A null context means the global one. Ownership passes to the client, which must hand the
// algorithm back to FreeStepAlgorithm.
DkStepAlgorithmHandle* NewStepAlgorithm(std::uint32_t kind, DkContextHandle* context, std::uint32_t flag) {
    const DuContext& on = context ? *reinterpret_cast<const DuContext*>(context) : DxGlobalContext();
    return reinterpret_cast<DkStepAlgorithmHandle*>(DxMakeStepAlgorithm(kind, on, Flag(flag)).release());
}

void FreeStepAlgorithm(DkStepAlgorithmHandle* handle) { delete Algorithm(handle); }

// Asks the algorithm for its next action. For kDxRunToLocations the client fetches the targets
// with StepAlgorithmLocations, runs, and reports through StepAlgorithmOnStop; for
// kDxOneInstruction it steps once and reports through StepAlgorithmOnStep.
std::uint32_t StepAlgorithmStart(DkStepAlgorithmHandle* handle) {
    if (!handle) return kDxDone;
    const int action = Algorithm(handle)->Next();
    // Any other action, like a null handle, reaches the client as kDxDone, so it has just three
    // results to handle. BeforeRun is called only when a run will really follow.
    if (action != kDxRunToLocations && action != kDxOneInstruction) return kDxDone;
    Algorithm(handle)->BeforeRun();
    return static_cast<std::uint32_t>(action);
}

std::uint32_t StepAlgorithmLocations(DkStepAlgorithmHandle* handle, DkLocationRecord** out) {
    if (out) *out = nullptr;
    if (!handle || !out) return 0;
    std::vector<DcLocation> locations;
    Algorithm(handle)->GetLocations(locations);
    if (locations.empty()) return 0;
    // The client gets its own copy, which stays valid when the algorithm moves on or is freed, and
    // which it must release itself.
    auto* array = static_cast<DkLocationRecord*>(std::calloc(locations.size(), sizeof(DkLocationRecord)));
    if (!array) return 0;
    // Keeps the algorithm's order, so entry i of the array is location i of its list.
    for (std::size_t i = 0; i < locations.size(); ++i)
        array[i] = DkLocationRecord{locations[i].zone, locations[i].spare, locations[i].address};
    *out = array;
    return static_cast<std::uint32_t>(locations.size());
}

// Hands the index on unchanged and unchecked; a null handle is ignored.
void StepAlgorithmOnStop(DkStepAlgorithmHandle* handle, std::uint32_t index) {
    if (handle) Algorithm(handle)->OnLocationReached(index);
}

void StepAlgorithmOnStep(DkStepAlgorithmHandle* handle) {
    if (handle) Algorithm(handle)->OnStep();
}

}  // namespace

void KrFillExecutionSlots(DkKernelFunctions_1& table) {
    table.Go = Go;
    table.StepInto = SourceStep<DxStepInto>;
    table.StepOver = SourceStep<DxStepOver>;
    table.NextStatement = SourceStep<DxNextStatement>;
    table.StepOut = SourceStep<DxStepOut>;
    table.InstructionStepInto = InstructionStep<DxInstructionStepInto>;
    table.InstructionStepOver = InstructionStep<DxInstructionStepOver>;
    table.GoToLocations = GoToLocations;
    table.GoToSource = GoToSource;
    table.Stop = Stop;
    // Brace initialisation turns the answer into the table's 32-bit word and would reject a
    // narrowing conversion at compile time.
    table.IsExecuting = [] { return std::uint32_t{DxIsExecuting()}; };
    table.IsKernelThread = [] { return std::uint32_t{DxIsKernelThread()}; };
    table.GetCycleCounter = GetCycleCounter;
    table.GetClockFrequency = GetClockFrequency;
    table.SetBreakpoint = SetBreakpoint;
    table.RemoveBreakpoint = RemoveBreakpoint;
    table.IsValidBreakKind = IsValidBreakKind;
    table.NewStepAlgorithm = NewStepAlgorithm;
    table.FreeStepAlgorithm = FreeStepAlgorithm;
    table.StepAlgorithmStart = StepAlgorithmStart;
    table.StepAlgorithmLocations = StepAlgorithmLocations;
    table.StepAlgorithmOnStop = StepAlgorithmOnStop;
    table.StepAlgorithmOnStep = StepAlgorithmOnStep;
    // Releases the calloc block from StepAlgorithmLocations; null is harmless.
    table.FreeArray5 = [](void* array) { std::free(array); };
    table.DriverCommand = [](const char* name, std::uint32_t word, std::uint8_t* result) -> std::uint32_t {
        if (!Driver() || !name) return kDkFailed;
        // The driver's own status code is translated into the kernel's before the client sees it,
        // while the result buffer goes to the driver as given.
        return KrMapDriverStatus(Driver()->Command(name, word, result));
    };
}
