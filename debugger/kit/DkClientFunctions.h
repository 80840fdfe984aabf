/*
 * Lays down the two function tables a library hands to the kernel: the client table for callbacks
 * and the smaller plug-in table for start and exit. Both are plain structs of function pointers,
 * so the position of a slot is the contract and the numbers beside the slots must stay true.
 * Callbacks that concern an object take its address as a void* first argument, and the client side
 * casts it back to the class it belongs to. The plug-in table's Init brings the kernel's own table
 * in the other direction.
 */
#pragma once
#include <cstdint>

#include "debugger/kit/DkRecords.h"

// These types are used here only through pointers, so declaring them is enough.
struct DkKernelFunctions_1;
struct DkSymbolHandle;
struct DkUleHandle;
struct DkUserBreakpointHandle;

// A client slot whose family is not served yet.
using DkClientSlot = std::uint32_t (*)();

// The table through which the kernel calls back into every library that registered as its
// client. Every library's copy of the kit builds one.
struct DkClientFunctions_1 {
    std::uint32_t (*ClientMajor)();                                                   // 0
    std::uint32_t (*ClientMinor)();                                                   // 1
    DkClientIdentity (*GetIdentity)();                                                // 2
    // In slots 3 to 5 outSize counts the terminating zero. The answer is 1 when out holds the full
    // result and 0 when there is none or it does not fit.
    std::uint32_t (*ResolveAlias)(void* resolver, const char* text, char* out, std::uint32_t outSize);  // 3
    std::uint32_t (*ExpandPath)(void* expander, const char* text, char* out, std::uint32_t outSize);    // 4
    std::uint32_t (*ExpandPathRelative)(void* expander, const char* text, const char* base, char* out,
                                        std::uint32_t outSize);                       // 5
    // Slot 6: the index of the candidate the client's resolver chooses, negative for none.
    std::int32_t (*ResolveSymbol)(void* resolver, const char* name, std::uint32_t count,
                                  DkSymbolHandle* const* symbols);            // 6
    void (*Notify)(std::uint32_t code);                                               // 7
    // The answers of slots 8 to 10 are kernel codes, not the raw results of the executor's
    // methods; DkExecutorAnswerToKernel translates between them.
    std::uint32_t (*ExecutorExecute)(void* executor);                                 // 8
    std::uint32_t (*ExecutorOnStopped)(void* executor);                               // 9
    std::uint32_t (*ExecutorCheck)(void* executor);                                   // 10
    // Slots 11 to 15: a client's DkLocationRemapper, which the kernel names first.
    std::uint32_t (*RemapRead)(void* remapper, const DkLocationRecord* location, std::uint32_t count,
                               std::uint8_t* buffer, std::uint8_t* status);    // 11
    std::uint32_t (*RemapWrite)(void* remapper, const DkLocationRecord* location, std::uint32_t count,
                                const std::uint8_t* data, std::uint8_t* status);  // 12
    // The location record is written even when the returned status is a failure, so the status has
    // to be looked at first.
    std::uint32_t (*RemapGetLocation)(void* remapper, DkLocationRecord* location);  // 13
    std::uint32_t (*RemapSetLocation)(void* remapper, const DkLocationRecord* location);  // 14
    std::uint32_t (*RemapQuery)(void* remapper);                                      // 15
    void (*LogMessage)(std::uint32_t severity, const char* text);                     // 16
    void (*RegisterMacroFunctions)();                                                 // 17
    void (*UnregisterMacroFunctions)();                                               // 18
    // Declared with the placeholder type although the function stored here takes four arguments.
    // The pointer must be cast back to that signature before it is called.
    DkClientSlot CallMacroFunction;                                                   // 19
    std::uint32_t (*TaskGetList)(std::uint32_t* count, std::uint32_t** tasks);        // 20
    void (*TaskFreeList)(std::uint32_t* tasks);                                       // 21
    void (*TaskGetName)(std::uint32_t task, char* name, std::uint32_t nameSize);      // 22
    std::uint32_t (*TaskQuery3)();                                                    // 23
    std::uint32_t (*TaskTest)(std::uint32_t task);                                    // 24
    // DkClientTable::Get first lays slots 25 to 38 down as null and then passes the table to
    // DkFillBreakpointClientSlots. A slot added to this group needs its null there as well, to
    // keep the positional list in step.
    std::uint32_t (*CategoryGetName)(void* provider, char* out, std::uint32_t outSize);  // 25
    std::uint32_t (*CategoryGetDescription)(void* provider, char* out, std::uint32_t outSize);  // 26
    std::uint32_t (*CategorySupportsType)(void* provider, std::uint32_t type);  // 27
    DkUserBreakpointHandle* (*CategoryCreateBreakpoint)(void* provider, DkUleHandle* expression, std::uint32_t type);  // 28
    std::uint32_t (*CategoryDeleteBreakpoint)(void* provider, void* breakpoint);  // 29
    std::uint32_t (*BreakpointGetId)(void* breakpoint);  // 30
    DkUleHandle* (*BreakpointGetUle)(void* breakpoint);  // 31
    void (*BreakpointSetUle)(void* breakpoint, DkUleHandle* expression);  // 32
    std::uint32_t (*BreakpointIsEnabled)(void* breakpoint);  // 33
    std::uint32_t (*BreakpointSetEnabled)(void* breakpoint, std::uint32_t enabled);  // 34
    std::uint32_t (*BreakpointGetType)(void* breakpoint);  // 35
    const char* (*CategoryGetEnabledMarkName)(void* provider);  // 36
    const char* (*CategoryGetDisabledMarkName)(void* provider);  // 37
    std::uint32_t (*BreakpointGetText)(void* breakpoint, char* out, std::uint32_t outSize, std::uint32_t longForm);  // 38
};
inline constexpr int kDkClientSlotCount = 39;
// Catches a slot added or dropped without a new count: with 8-byte pointers the table must measure
// 39 * 8 = 312 bytes. It cannot notice two slots that changed places.
static_assert(sizeof(DkClientFunctions_1) == kDkClientSlotCount * sizeof(void*),
              "every client slot is one function pointer");
// The kernel learns these numbers by calling slots 0 and 1; the table itself has no version field.
inline constexpr std::uint32_t kDkClientMajor = 1;
inline constexpr std::uint32_t kDkClientMinor = 4;

// The table a plug-in library answers PluginApi_3 with.
struct DkPluginFunctions_1 {
    std::int32_t (*GetApiMajorVersion)();                         // 0
    std::int32_t (*GetApiMinorVersion)();                         // 1
    std::int32_t (*Init)(const DkKernelFunctions_1* kernel);      // 2
    std::int32_t (*Exit)();                                       // 3
};
using DkPluginEntry = const DkPluginFunctions_1* (*)();
// The exported function must carry exactly this name, so a definition with C++ name mangling would
// not be found under it.
inline constexpr const char* kDkPluginEntryName = "PluginApi_3";
