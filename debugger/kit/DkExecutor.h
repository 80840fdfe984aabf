#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

// An object of a client that the kernel calls back for one execution request or breakpoint.
// Answers: 0, or 2 to 7 (handed to the kernel as 3 to 8); anything else counts as 1.
class DkExecutor {
public:
    virtual ~DkExecutor() = default;
    virtual int OnStopped() { return 1; }
    virtual int Check() { return 1; }
    virtual int Execute() { return 1; }

    std::uint16_t StepInto(std::uint32_t flag);
    std::uint16_t StepOver(std::uint32_t flag);
    std::uint16_t NextStatement(std::uint32_t flag);
    std::uint16_t StepOut(std::uint32_t flag);
    std::uint16_t InstructionStepInto();
    std::uint16_t InstructionStepOver();
    std::uint16_t Stop();
};

// The kernel's code for an executor's answer.
std::uint32_t DkExecutorAnswerToKernel(int answer);

// Waits for the target to stop after a stop request.
class SyncronousStopper : public DkExecutor {
public:
    int OnStopped() override {
        stopped = true;
        return 1;
    }
    std::atomic<bool> stopped{false};
};

// Asks the target to stop and waits at most `seconds`: 0 when it stopped (or nothing ran),
// -1 on time-out. A stopper the kernel may still call after a time-out is kept alive by the
// kit until the kernel is unloaded.
int DkStopSynchronous(int seconds);

std::uint16_t DkGo();
std::uint16_t DkStepInto(std::uint32_t flag);
std::uint16_t DkStepOver(std::uint32_t flag);
std::uint16_t DkNextStatement(std::uint32_t flag);
std::uint16_t DkStepOut(std::uint32_t flag);
std::uint16_t DkInstructionStepInto();
std::uint16_t DkInstructionStepOver();
std::uint16_t DkStop();
std::uint16_t DkReset();
bool DkIsTargetExecuting();
bool DkIsKernelThread();

namespace dkit { class DcLocation; }
class DkSourcePosition;
std::uint16_t DkGoToLocation(const dkit::DcLocation& location);
std::uint16_t DkGoToLocations(const std::vector<dkit::DcLocation>& locations);
std::uint16_t DkGoToSource(const DkSourcePosition& position);
std::uint16_t DkGetCycleCounter(std::uint64_t& cycles);
std::uint64_t DkGetClockFrequency();
// Kit kinds: 1 code, 2 data read, 3 data write, 4 access (valid when both read and write are).
bool DkIsValidBreakKind(std::int32_t kind);
