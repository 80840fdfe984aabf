#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "debugger/kernel/model/DiVariableExpression.h"
#include "debugger/kernel/model/DuContext.h"

// The bytes of a variable that one read or write handles: the variable's type size, the size
// of its value (the target value type of its scalar view, else the type size), and the window
// of bytes asked for.
struct DuVarWindow {
    std::uint64_t typeSize = 0;
    std::uint64_t valueSize = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Reads and writes a variable fragment by fragment, as its location expression lays it out over
// registers and memory. Fragments are taken in order, each covering the next bytes of the variable;
// a memory fragment without a size covers the rest of it. Failures throw the sub-expression errors:
// 5 a window beyond the type, 10 a fragment that cannot be reached, 12 a register that cannot be
// accessed, a register fragment of more than 8 bytes, or fragments that cover less than the value.
// Computed addresses are taken in `memoryType`; a resource tuple lays the value over its
// registers in the tuple's order.

// Reads the window into `out` (window length bytes). The whole variable is assembled in a buffer
// of its own type size, so that no size of the debug information overflows a fixed buffer.
void DuReadFragments(const OgLocationExprPtr& expression, const DuContext& context, std::int32_t memoryType,
                  const DuVarWindow& window, std::uint8_t* out);
void DuReadFragments(const DiVariableExpression& location, const DuContext& context, const DuVarWindow& window,
                  std::uint8_t* out);
// The whole variable (offset 0, its type size) as target bytes.
std::vector<std::uint8_t> DuReadVariableBytes(const OgLocationExprPtr& expression, const DuContext& context,
                                              std::int32_t memoryType, std::uint64_t typeSize,
                                              std::uint64_t valueSize);
std::vector<std::uint8_t> DuReadVariableBytes(const DiVariableExpression& location, const DuContext& context,
                                              std::uint64_t typeSize, std::uint64_t valueSize);
// Writes the window's bytes from `data`; fragments outside the window are not accessed.
void DuWriteFragments(const OgLocationExprPtr& expression, const DuContext& context, std::int32_t memoryType,
                   const DuVarWindow& window, const std::uint8_t* data);
void DuWriteFragments(const DiVariableExpression& location, const DuContext& context, const DuVarWindow& window,
                   const std::uint8_t* data);
