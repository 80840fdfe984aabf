#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Sign-extends the bit field whose value lies in bits 0 to width - 1 of `operand` (the width is
// the bit node's) to the whole operand of `size` bytes (1, 2 or 4): a few sign-bit positions in
// line, the others through the runtime's sign-extension routines, which take the operand in
// the registers the selection placed it in (R15, RR14, R12-R15).
void gen_sign_extend_P05(std::int32_t size, TaOp* operand, const CgCvm& node);

// Bit `bit` of the operand's byte 0 rotated down to bit 0 (RL for bits 4 to 7, RR for 1 to 3);
// the other bits rotate with it.
void TaBitDown(TaOp* operand, std::int32_t bit);
// Bit 0 of the operand's byte 0 rotated up to bit `bit`.
void TaBitUp(TaOp* operand, std::int32_t bit);
