#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"

// The target's stacks as the processor descriptor describes them, through the kernel.
struct DkStackInfo {
    bool valid = false;  // the stack's memory was found
    DcLocation start;    // first byte
    DcLocation end;      // one past the last byte
    std::string name;
    std::uint32_t stackPointer = 0;  // handed back to DkReadStackPointer
    // 0 and 1 grow towards lower addresses, 2 to 7 towards higher ones; what the stack pointer
    // addresses differs within each group.
    std::uint32_t kind = 0;
};

// One record per stack, in the kernel's order; the count.
std::uint32_t DkGetStacks(std::vector<DkStackInfo>& out);
// The stack pointer of a stack in a context: the kernel's status, `location` set on success.
std::uint16_t DkReadStackPointer(std::uint32_t stackPointer, DcLocation& location, const DkContext& context);

// Target memory as a given context sees it (the global context: as no frame remaps it).
std::uint16_t DkReadMemory8In(const DkContext& context, const DcLocation& location, std::uint32_t count,
                              std::uint8_t* buffer);
std::uint16_t DkWriteMemory8In(const DkContext& context, const DcLocation& location, std::uint32_t count,
                               const std::uint8_t* data);
