#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kit/DbProcFunctions.h"

// The SAM8 target value types the kernel's expression evaluator computes with: the type of each
// basic C type and of each pointer memory attribute, which type an operation works in, and how
// pointers encode locations. The type objects live as long as the library.

// Basic C type codes of the kernel: 1 to 16; anything else gets the 16-bit signed type.
const SsAbstractType* TdBasicType(std::int32_t code);
// Memory-attribute codes 0 to 40; anything else gets the code pointer.
const SsAbstractType* TdPointerType(std::uint32_t attribute);
// The 41 attributes and the row without a name that ends them.
const DbMemoryAttribute* TdMemoryAttributes();
inline constexpr std::uint16_t kTdDefaultDataPointer = 36;
inline constexpr std::uint16_t kTdDefaultCodePointer = 37;

// The basic type code a unary operation works in, or 23 when it is not allowed.
std::int32_t TdSizeClass(std::int32_t kind, std::int32_t code);
// The basic type code a binary operation works in, or 23 when it is not allowed.
std::int32_t TdConversionClass(std::int32_t kind, std::int32_t left, std::int32_t right);

// A location as a pointer value of `type` (most significant byte first): 0, or 0xffff for a
// zone pointers cannot reach. `size` is the room in `bytes`.
std::uint16_t TdMakePointerValue(const SsAbstractType* type, const DkLocationRecord& location, std::uint8_t* bytes,
                                 std::uint32_t size);
std::uint16_t TdPointerValueToLocation(const SsAbstractType* type, const std::uint8_t* bytes, DkLocationRecord& location);

// Fills the processor table's type slots (41, 42, 47 to 51, 53 to 99).
void TdFillTypeSlots(DbProcFunctions_1& table);
