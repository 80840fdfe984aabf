#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Arithmetic, logic, unary and shift operations on 1-, 2- and 4-byte values, expanded byte by
// byte into SAM8 instructions (TaSupport::BinOp is declared with TaSupport), and the fixed
// sequences for sign extension, multiplication by a power of two and float exponents.

// The mask to AND with where the AND's parent ORs in a constant: bytes the OR sets anyway are
// widened into the mask, so they need no instruction of their own. Otherwise the source.
TaOp* TaWidenAndMask(const CgCvm& andNode, TaOp* source);

// 1 float negation, 2 complement, 3 two's-complement negation.
std::int32_t get_unop_type_P05(const CgCvm& node);
void gen_unop_P05(std::int32_t type, std::int32_t size, TaOp* operand);

// 1 left, 2 arithmetic right, 3 logical right.
std::int32_t get_shift_type_P05(const CgCvm& node);
// The runtime routine that shifts a value already in its registers by a variable count.
void gen_shift_P05(std::int32_t type, std::int32_t size);
// Shifts the operand by one place (the count must be 1).
void gen_shift_imm_P05(std::int32_t type, std::int32_t size, TaOp* operand, std::int32_t count);

// 1 << n for n 0-7, else -1.
std::int32_t TaBitMask(std::int32_t n);
// The bit number of a one-bit byte mask, else -1.
std::int32_t TaBitNumber(std::int32_t mask);

void TaSignExtend8To16(TaOp* operand);
void TaSignExtend16To32(TaOp* operand);
// Keeps sign and mantissa and sets the exponent to 126 (a magnitude in [0.5, 1)).
void TaFloatNormalizeExponent(TaOp* operand);
void TaFloatAddExponent(TaOp* operand, TaOp* immediate);
// Leaves exponent - 126 in byte 1 of the float's high word.
void TaFloatExponentOf(TaOp* operand);
