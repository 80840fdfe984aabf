#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkRecords.h"

// The execution requests of the kernel: tested and posted under the execution lock from any
// thread, carried out on the kernel thread, which drives the driver's blocking runs and steps
// and decides after every stop, from the answers of breakpoint owners, stop requesters and the
// request's executor, whether execution goes on. Results are 16-bit statuses.

// Execution request codes, also the results of every run and step.
enum DkExecRequest : std::uint32_t {
    kDxRun = 0,
    kDxFinished = 1,
    kDxStopped = 2,
    kDxStepInto = 3,
    kDxStepOver = 4,
    kDxNextStatement = 5,
    kDxStepOut = 6,
    kDxInstructionStepInto = 7,
    kDxInstructionStepOver = 8,
};

std::uint16_t DxGo();
std::uint16_t DxStepInto(bool flag, std::uint32_t clientId, void* cookie);
std::uint16_t DxStepOver(bool flag, std::uint32_t clientId, void* cookie);
std::uint16_t DxNextStatement(bool flag, std::uint32_t clientId, void* cookie);
std::uint16_t DxStepOut(bool flag, std::uint32_t clientId, void* cookie);
std::uint16_t DxInstructionStepInto(std::uint32_t clientId, void* cookie);
std::uint16_t DxInstructionStepOver(std::uint32_t clientId, void* cookie);
std::uint16_t DxGoToLocations(const std::vector<DkLocationRecord>& locations);
std::uint16_t DxGoToSource(const std::string& file, std::uint32_t line, std::uint32_t column);
std::uint16_t DxRequestStop(std::uint32_t clientId, void* cookie);
std::uint16_t DxResetTarget(std::uint32_t clientId, void* cookie);
bool DxIsExecuting();
bool DxIsKernelThread();
std::uint16_t DxStartKernelThread();
// Ends the kernel thread; a run still in the driver is asked to stop first, then it is joined.
void DxStopKernelThread();
std::uint16_t DxSetBreakpoint(const DkBreakRecord* breakpoint, std::uint32_t clientId, void* cookie,
                              std::uint32_t* handle);
std::uint16_t DxRemoveBreakpoint(std::uint32_t handle);
// A client that goes away takes its breakpoint ownerships, stop requests and executor with it.
void DxForgetClient(std::uint32_t clientId);
