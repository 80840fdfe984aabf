#pragma once
#include <cstdint>

class CgCvm;
class TaOp;

// Copies of 1- to 4-byte values between registers, the register file, external memory and code
// memory, with the page and bank handling around them.

// destination := source, `size` bytes.
void gen_move_P04(std::int32_t size, TaOp* destination, TaOp* source);
// Pushes or pops through a user stack pointer: `code` is POPUD, POPUI, PUSHUD or PUSHUI.
void gen_post_inc_P04(std::int32_t size, std::int32_t code, TaOp* destination, TaOp* source);
// destination := frame pointer + the frame object's offset.
void GenLoadRel(TaOp* destination, const CgCvm& node);
// The frame object's offset from the frame pointer.
std::int32_t TaFrameOffsetOf(const CgCvm& node);
// The delay an EEPROM needs after a write to external memory (when that support is on).
void TaEepromWriteDelay(const TaOp& destinationByte);
