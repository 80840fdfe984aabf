#pragma once
#include <cstdint>
#include <vector>

#include "debugger/batch/BatStackUsage.h"

// The application's stacks as the processor descriptor reports them through the kernel.
std::vector<BatStack> BatKernelStacks();
// Target memory through the kernel's global context: true when every byte could be accessed.
bool BatReadGlobal(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes);
bool BatWriteGlobal(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes);
// The driver's record of the bytes pushes write, emptied and switched on: its id, 0 when the
// driver keeps none.
std::uint32_t BatWatchPushes();
bool BatReadPushes(std::uint32_t id, const DcLocation& at, std::uint32_t count, std::uint8_t* flags);
