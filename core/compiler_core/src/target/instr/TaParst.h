#pragma once
#include <cstdint>

namespace quillc {
class PaType;
}

// The one code space of value types and memory kinds shared by the code generator's tree
// nodes, the memory keywords and the operands: 1-9 value types, 10-50 memory kinds, 51 void,
// 52 and 53 aggregates.
namespace TaParst {
inline constexpr std::int32_t kSignedChar = 1;
inline constexpr std::int32_t kUnsignedChar = 2;
inline constexpr std::int32_t kInt = 3;
inline constexpr std::int32_t kUnsignedInt = 4;
inline constexpr std::int32_t kLong = 5;
inline constexpr std::int32_t kUnsignedLong = 6;
inline constexpr std::int32_t kFloat = 7;
inline constexpr std::int32_t kTiny = 10;
inline constexpr std::int32_t kTiny2 = 11;
inline constexpr std::int32_t kNear = 12;
inline constexpr std::int32_t kCode = 13;
inline constexpr std::int32_t kTinyP = 14;
inline constexpr std::int32_t kTiny2P = 15;
inline constexpr std::int32_t kTinyP1 = 16;   // to 30: "__tinyp1" ... "__tinyp15"
inline constexpr std::int32_t kTiny2P1 = 31;  // to 45: "__tiny2p1" ... "__tiny2p15"
inline constexpr std::int32_t kBank0 = 46;
inline constexpr std::int32_t kBank1 = 47;
inline constexpr std::int32_t kGeneric = 48;
inline constexpr std::int32_t kFunc = 49;
inline constexpr std::int32_t kTinyFunc = 50;
inline constexpr std::int32_t kVoid = 51;

// Bytes of a code; 52 and 53 ask the type. An invalid code is reported ("TaParst::Size",
// "Illegal parser type") and gives 0.
std::uint32_t Size(std::int32_t code, const quillc::PaType* type = nullptr);
// Base-2 logarithm of the size for codes 1-50 (48 gives 2, the long codes 3).
std::uint32_t SizeClass(std::int32_t code);
bool IsSigned(std::int32_t code);
// Memory reached with 16-bit addresses.
constexpr bool IsWide(std::int32_t code) { return code == kNear || code == kCode; }
// Register-file memory, the two banks included.
constexpr bool IsRegisterFile(std::int32_t code) { return code == kTiny || code == kTiny2 || (code >= kTinyP && code <= kBank1); }
}  // namespace TaParst
