#pragma once
#include <cstdint>

#include "debugger/kit/DkRecords.h"

struct DkKernelFunctions_1;

// A driver slot whose family is not served yet.
using DbDriverSlot = std::uint32_t (*)();

// The target driver's function table: how the kernel runs and inspects the target. Positions
// are fixed; a driver answers DriverApi_3 with it.
struct DbDriverFunctions_1 {
    std::uint32_t (*GetApiMajorVersion)();                                        // 0
    std::uint32_t (*GetApiMinorVersion)();                                        // 1
    std::uint32_t (*Init)(const DkKernelFunctions_1* kernel);                     // 2
    std::uint32_t (*Configure)(std::int32_t argc, const char* const* argv);       // 3
    std::uint32_t (*StartSession)();                                              // 4
    std::uint32_t (*EndSession)();                                                // 5
    std::uint32_t (*IsValidBreakKind)(std::int32_t kind);                         // 6
    // Slot 7: 0 with the new break's handle, 10 while the target runs.
    std::uint32_t (*SetBreak)(const DkBreakRecord* breakpoint, std::uint32_t* handle);  // 7
    std::uint32_t (*ClearBreak)(std::uint32_t handle);                            // 8
    std::uint32_t (*ReadMemory)(const DkLocationRecord* location, std::uint32_t count, std::uint8_t* data,
                                std::uint8_t* status);                            // 9
    std::uint32_t (*WriteMemory)(const DkLocationRecord* location, std::uint32_t count, const std::uint8_t* data,
                                 std::uint8_t* status);                           // 10
    std::uint32_t (*GetCycleCounter)(std::uint64_t* cycles);                      // 11
    std::uint32_t (*GetClockFrequency)(std::uint64_t* hertz);                     // 12
    std::uint32_t (*PrepareTarget)();                                             // 13
    std::uint32_t (*BeginDownload)(const char* fileName);                         // 14
    std::uint32_t (*CheckModule)(const char* moduleName);                         // 15
    std::uint32_t (*EndDownload)(const DkLocationRecord* entry);                  // 16
    std::uint32_t (*Reset)();                                                     // 17
    std::uint32_t (*Go)(std::uint32_t* stopReason);                               // 18
    std::uint32_t (*Step)(std::uint32_t* stopReason);                             // 19
    // Slot 20: the handles of the first `count` breaks that caused the last stop; a caller never
    // asks for more than Go or Step reported.
    std::uint32_t (*GetSystemBreaks)(std::uint32_t count, std::uint32_t* handles);  // 20
    std::uint32_t (*Stop)();                                                      // 21
    std::uint32_t (*GetPc)(DkLocationRecord* pc);                                 // 22
    std::uint32_t (*SetPc)(const DkLocationRecord* pc);                           // 23
    std::uint32_t (*Command)(const char* name, std::uint32_t word, std::uint8_t* result);  // 24
    // Slots 25 to 34: metadata the driver collects (code and data coverage), by id; 0 is no id.
    std::uint32_t (*FindMetaData)(const char* name);                              // 25
    std::uint32_t (*ClearMetaData)(std::uint32_t id);                             // 26
    std::uint32_t (*EnableMetaData)(std::uint32_t id, std::uint32_t on);          // 27
    std::uint32_t (*IsMetaDataEnabled)(std::uint32_t id);                         // 28
    std::uint32_t (*ReadMetaData)(std::uint32_t id, const DkLocationRecord* location, std::uint32_t count,
                                  std::uint8_t* values);                          // 29
    std::uint32_t (*Reserved30)();                                                // 30
    std::uint32_t (*Reserved31)();                                                // 31
    // Slots 32 to 34 exist from major version 2 on. A session file's path comes from the caller:
    // there is no file dialog to ask.
    std::uint32_t (*HasMetaData)(std::uint32_t id);                               // 32
    std::uint32_t (*SaveMetaData)(std::uint32_t id, const char* path);            // 33
    std::uint32_t (*LoadMetaData)(std::uint32_t id, const char* path);            // 34
};
inline constexpr int kDbDriverSlotCount = 35;
static_assert(sizeof(DbDriverFunctions_1) == kDbDriverSlotCount * sizeof(void*), "every driver slot is one function pointer");
inline constexpr std::uint32_t kDbDriverMajor = 2;
inline constexpr std::uint32_t kDbDriverMinor = 2;
inline constexpr const char* kDbDriverEntryName = "DriverApi_3";
