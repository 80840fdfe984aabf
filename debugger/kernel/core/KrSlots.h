#pragma once

struct DkKernelFunctions_1;

// The kernel table is filled family by family; each family's slots live beside its sources.
// Execution requests, stop and reset, client-owned breakpoints, step algorithms for clients,
// the cycle counter and the clock.
void KrFillExecutionSlots(DkKernelFunctions_1& table);
