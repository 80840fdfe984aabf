#pragma once

struct DkKernelFunctions_1;

// The kernel table is filled family by family; each family's slots live beside its sources.
// Execution requests, stop and reset, client-owned breakpoints, step algorithms for clients,
// the cycle counter and the clock.
void KrFillExecutionSlots(DkKernelFunctions_1& table);
// Context handles, the kernel's contexts, memory through a context's remapper.
void KrFillContextSlots(DkKernelFunctions_1& table);
// Debug-information queries, statements and source text.
void KrFillStatementSlots(DkKernelFunctions_1& table);
// Memory image files.
void KrFillImageSlots(DkKernelFunctions_1& table);
// Register groups, location conversion, pointer zones and stacks of the processor descriptor;
// the driver's metadata.
void KrFillTargetSlots(DkKernelFunctions_1& table);
// Symbols: kind views, names, locations, searches by name and kind.
void KrFillSymbolSlots(DkKernelFunctions_1& table);
// Types and host types, a symbol's type and value, type texts.
void KrFillTypeSlots(DkKernelFunctions_1& table);
// Values, expressions and macro files; installs the evaluator's ties to the kernel.
void KrFillExprSlots(DkKernelFunctions_1& table);
// The task provider hook.
void KrFillTaskSlots(DkKernelFunctions_1& table);
// A client that goes away is no longer the task provider.
struct DkClientFunctions_1;
void KrForgetTaskProvider(const DkClientFunctions_1* client);
