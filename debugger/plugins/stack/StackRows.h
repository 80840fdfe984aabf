#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkStack.h"
#include "debugger/kit/DkValue.h"

// How the stack window wants a stack's rows.
struct StackRowOptions {
    bool ShowOffsets = true;
    std::int32_t UnitWidth = 1;  // 1, 2 or 4 (8 is formatted too)
    bool ShowVariables = true;
};

// One row of the stack window: a unit of plain memory, or a scalar part of a local variable.
struct StackRow {
    enum Column { kLocation = 0, kData = 1, kVariable = 2, kValue = 3, kFrame = 4 };
    DkValue value;  // the variable's value; empty for plain memory
    DcLocation location;
    std::uint32_t width = 1;
    std::vector<std::string> texts;  // two, or five with the variables
};

// The rows of the live part of one stack, in address order: the stack pointer's side of the
// stack (cut to the byte limit when the settings ask, or when the stack pointer is outside
// its stack), each byte or unit of plain memory a row, and, with the variables, the locals of
// every frame on the call stack laid out member by member and element by element. Memory is
// read in the kernel's current context; the target must be stopped.
void StackBuildRows(const DkStackInfo& stack, const StackRowOptions& options, std::vector<StackRow>& rows);
