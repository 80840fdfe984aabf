#pragma once
#include <cstdint>

class TaOp;

// The operand classes the move and arithmetic generators choose their instructions by.

// Memory kinds addressed in the register file through the page pointer: __tiny, __tiny2, the
// paged kinds and the two banks.
constexpr bool TaIsPagedKind(std::int32_t kind) { return kind == 10 || kind == 11 || (kind >= 14 && kind <= 47); }
// __near and __code: memory reached by 16-bit addresses.
constexpr bool TaIsExternalKind(std::int32_t kind) { return kind == 12 || kind == 13; }

// A register-file location named directly: an address byte prefix, or a symbol or constant
// address of a paged kind.
bool TaIsDirect8(const TaOp& op);
// External memory named directly.
bool TaIsDirect16(const TaOp& op);
// Register-file memory through a register.
bool TaIsIndirect8(const TaOp& op);
// Register-file memory through a symbol or constant address (the "abs8_ind8" form).
bool TaIsAbs8Ind8(const TaOp& op);
// External memory through a register.
bool TaIsIndirect16(const TaOp& op);

// A floating copy of the operand with the size set, ready to be split into bytes and words.
TaOp* TaSized(const TaOp& op, std::int32_t size);
// Byte or word `index` of an operand (0 the least significant) as an operand of that size.
TaOp* TaByteOf(const TaOp& op, int index);
TaOp* TaWordOf(const TaOp& op, int index);
