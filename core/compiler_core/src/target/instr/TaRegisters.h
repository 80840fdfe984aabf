#pragma once
#include <cstdint>

#include "core/compiler_core/src/regset/EctBitSet.h"

// The SAM8 resource numbering that operands, instructions, register sets and the register
// allocator share: byte registers 0-15 (0 is R15, 15 is R0), pairs 16-23 (16 is RR14, 23 is
// RR0), four-byte registers 24-27, three-byte groups 28 and 29, the flags, memory, the page
// pointer, the bank selection and the back end's "IP". 30 and 37 name no resource.
namespace TaResource {
inline constexpr std::int32_t kFirstPair = 16;
inline constexpr std::int32_t kFirstQuad = 24;
inline constexpr std::int32_t kFirstTriple = 28;
inline constexpr std::int32_t kLastRegister = 29;
inline constexpr std::int32_t kZ = 31;
inline constexpr std::int32_t kC = 32;
inline constexpr std::int32_t kS = 33;
inline constexpr std::int32_t kV = 34;
inline constexpr std::int32_t kD = 35;
inline constexpr std::int32_t kH = 36;
inline constexpr std::int32_t kMemory = 38;
inline constexpr std::int32_t kPagePointer = 39;
inline constexpr std::int32_t kBank = 40;
inline constexpr std::int32_t kIP = 41;
inline constexpr std::uint32_t kCount = 42;

// R(n) as a resource number.
constexpr std::int32_t R(int n) { return 15 - n; }
// RR(2m) as a resource number.
constexpr std::int32_t RR(int n) { return kFirstPair + (14 - n) / 2; }

constexpr bool IsByte(std::int32_t r) { return r >= 0 && r < kFirstPair; }
constexpr bool IsPair(std::int32_t r) { return r >= kFirstPair && r < kFirstQuad; }
constexpr bool IsComposite(std::int32_t r) { return r >= kFirstPair && r <= kLastRegister; }

// The resource of byte `index` (0 the least significant) of a register, or -1 when the
// register has no such byte.
std::int32_t ByteOf(std::int32_t reg, int index);
// The pair of word `index` of a register, or -1.
std::int32_t WordOf(std::int32_t reg, int index);
// Number of bytes of a register 0-29; 0 for other numbers.
int ByteCount(std::int32_t reg);
// "R15" ... "R0", "RR14" ... "RR0"; other numbers have no text.
const char* Name(std::int32_t reg);
}  // namespace TaResource

// Replaces every pair, four-byte register and three-byte group in a register set by its byte
// registers.
void TaExpandRegisterPairs(EctBitSet& set);
