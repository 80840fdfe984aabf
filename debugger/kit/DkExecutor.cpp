/*
 * Sends run, step and stop commands to the kernel and translates the answers executors give it.
 * The DkExecutor methods pass their own address along, which the kernel hands back through the
 * client table when it calls Execute, OnStopped or Check. The free functions for stepping and
 * stopping use one shared default executor. Most calls go through WithKernel, which turns a
 * missing kernel table into kDkFailed. DkStopSynchronous adds a wait with a time limit on top of
 * the asynchronous stop.
 */
#include "debugger/kit/DkExecutor.h"

#include <chrono>
#include <thread>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"
#include "debugger/kit/DkStatement.h"

namespace {

// The kernel is given this object's address, so it has to be a static and not a local of the
// command that uses it.
DkExecutor& DefaultExecutor() {
    static DkExecutor executor;
    return executor;
}

template <typename Call>
std::uint16_t WithKernel(Call call) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? DkStatus(call(*kernel)) : kDkFailed;
}

}  // namespace

// 0 stays 0, and 2 to 7 move up by one, so 2 becomes 3 and 7 becomes 8. Everything else, including
// 1, 8 and negative numbers, becomes 1, so the kernel never receives a 2 from here.
std::uint32_t DkExecutorAnswerToKernel(int answer) {
    if (answer == 0) return 0;
    if (answer >= 2 && answer <= 7) return static_cast<std::uint32_t>(answer + 1);
    return 1;
}

// The executor must stay alive after this returns, because the kernel can call it back later. This
// applies to all the stepping methods and to Stop.
std::uint16_t DkExecutor::StepInto(std::uint32_t flag) {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.StepInto(flag, DkClientHandle(), this); });
}
std::uint16_t DkExecutor::StepOver(std::uint32_t flag) {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.StepOver(flag, DkClientHandle(), this); });
}
std::uint16_t DkExecutor::NextStatement(std::uint32_t flag) {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.NextStatement(flag, DkClientHandle(), this); });
}
std::uint16_t DkExecutor::StepOut(std::uint32_t flag) {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.StepOut(flag, DkClientHandle(), this); });
}
std::uint16_t DkExecutor::InstructionStepInto() {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.InstructionStepInto(DkClientHandle(), this); });
}
std::uint16_t DkExecutor::InstructionStepOver() {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.InstructionStepOver(DkClientHandle(), this); });
}
std::uint16_t DkExecutor::Stop() {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.Stop(DkClientHandle(), this); });
}

// Returns 0 when the target is stopped, nothing was running or there is no kernel, and -1 when the
// time ran out.
int DkStopSynchronous(int seconds) {
    if (!DkKernelTable()) return 0;
    // Held on the heap so that ownership can move to another place later without changing the
    // address the kernel was given.
    auto stopper = std::make_unique<SyncronousStopper>();
    if (stopper->Stop() == kDkFailed) return 0;  // nothing runs
    using namespace std::chrono_literals;
    // Polls in steps of 100 ms: 2 seconds give a budget of 2000 and at most 20 sleeps. With 0
    // seconds the flag is checked without any waiting.
    for (int budget = seconds * 1000; !stopper->stopped && budget > 0; budget -= 100)
        std::this_thread::sleep_for(100ms);
    // Looked at once more, since the stop may have arrived during the last sleep.
    if (stopper->stopped) return 0;
    // The kernel still holds the request and may call the stopper later: keep it alive.
    DkState().abandonedStoppers.push_back(std::move(stopper));
    return -1;
}

std::uint16_t DkGo() { return WithKernel([](const DkKernelFunctions_1& k) { return k.Go(); }); }
std::uint16_t DkStepInto(std::uint32_t flag) { return DefaultExecutor().StepInto(flag); }
std::uint16_t DkStepOver(std::uint32_t flag) { return DefaultExecutor().StepOver(flag); }
std::uint16_t DkNextStatement(std::uint32_t flag) { return DefaultExecutor().NextStatement(flag); }
std::uint16_t DkStepOut(std::uint32_t flag) { return DefaultExecutor().StepOut(flag); }
std::uint16_t DkInstructionStepInto() { return DefaultExecutor().InstructionStepInto(); }
std::uint16_t DkInstructionStepOver() { return DefaultExecutor().InstructionStepOver(); }
std::uint16_t DkStop() { return DefaultExecutor().Stop(); }
std::uint16_t DkReset() { return WithKernel([](const DkKernelFunctions_1& k) { return k.Reset(); }); }

bool DkIsTargetExecuting() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && kernel->IsExecuting() != 0;
}

bool DkIsKernelThread() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && kernel->IsKernelThread() != 0;
}

std::uint16_t DkGoToLocation(const DcLocation& location) { return DkGoToLocations({location}); }

std::uint16_t DkGoToLocations(const std::vector<DcLocation>& locations) {
    // The kernel expects one contiguous array of plain records, so the locations are converted
    // first; the vector lives until the call has returned.
    std::vector<DkLocationRecord> records;
    records.reserve(locations.size());
    for (const DcLocation& l : locations) records.push_back(l.Record());
    return WithKernel([&](const DkKernelFunctions_1& k) {
        return k.GoToLocations(static_cast<std::uint32_t>(records.size()), records.data());
    });
}

std::uint16_t DkGoToSource(const DkSourcePosition& position) {
    const DkSourcePositionRecord record{position.GetLine(), position.GetColumn(), position.GetFile().c_str()};
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.GoToSource(&record); });
}

std::uint16_t DkGetCycleCounter(std::uint64_t& cycles) {
    return WithKernel([&](const DkKernelFunctions_1& k) { return k.GetCycleCounter(&cycles); });
}

std::uint64_t DkGetClockFrequency() {
    // The status of the call is dropped, so 0 is the only sign of failure, and a caller must test
    // for it before dividing by the frequency.
    std::uint64_t hertz = 0;
    WithKernel([&](const DkKernelFunctions_1& k) { return k.GetClockFrequency(&hertz); });
    return hertz;
}

bool DkIsValidBreakKind(std::int32_t kind) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    const auto valid = [&](std::uint32_t kernelKind) { return kernel->IsValidBreakKind(kernelKind) != 0; };
    switch (kind) {
    case 1: return valid(kDkBreakCode);
    case 2: return valid(kDkBreakRead);
    case 3: return valid(kDkBreakWrite);
    // An access breakpoint is planted as a read and a write breakpoint, so the target has to
    // support both.
    case 4: return valid(kDkBreakRead) && valid(kDkBreakWrite);
    default: return false;
    }
}
