#pragma once
#include <cstdint>
#include <vector>

#include "debugger/batch/BatStackUsage.h"

// The application's stacks as the processor descriptor reports them through the kernel.
std::vector<BatStack> BatKernelStacks();
// Target memory through the kernel's global context: true when every byte could be accessed.
bool BatReadGlobal(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes);
bool BatWriteGlobal(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes);
