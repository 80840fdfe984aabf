/*
 * Emits the load and the add or subtract instructions that frame and call code asks for, splitting
 * a multi-byte value into byte or word steps. Both routines check their arguments first, so a
 * rejected call emits nothing.
 */
#include "core/compiler_core/src/target/codegen/TaOpsLink.h"

#include "core/compiler_core/src/sam8/TaInstrSet.h"
#include "core/compiler_core/src/sam8/TaInternalError.h"
#include "core/compiler_core/src/sam8/TaOp.h"
#include "core/compiler_core/src/sam8/TaSupport.h"

namespace TaOpsLink {

// Accepts 1 to 4 bytes. Wider moves stamp the size on both operands before taking parts of them,
// and run from the highest part to the lowest, so overlapping operands work only if no part is
// overwritten before it is read.
void Move(std::int32_t size, TaOp* dst, TaOp* src) {
    if (size < 1 || size > 4) {
        TaInternalError("gen_move_P04", "illegal size", size, 0, -1);
        return;
    }
    if (size == 1) {
        TaSupport::Emit(new TaInstrSet::LD(dst, src));
        return;
    }
    // Register values move by words where they have them, a three-byte value byte by byte.
    dst->SetSize(static_cast<std::uint8_t>(size));
    src->SetSize(static_cast<std::uint8_t>(size));
    if (size == 3) {
        for (int k = 2; k >= 0; --k)
            TaSupport::Emit(new TaInstrSet::LD(dst->GetIndex(TaByte{k}), src->GetIndex(TaByte{k})));
        return;
    }
    if (size == 2) {
        TaSupport::Emit(new TaInstrSet::LDW(dst, src));
        return;
    }
    for (int k = 1; k >= 0; --k)
        TaSupport::Emit(new TaInstrSet::LDW(dst->GetIndex(TaWord{k}), src->GetIndex(TaWord{k})));
}

// Unlike Move, this takes no three-byte operands.
void BinOp(std::int32_t operation, std::int32_t size, TaOp* dst, TaOp* src) {
    if (operation != kAdd && operation != kSub) {
        TaInternalError("TaSupport::BinOp", "illegal binop", operation, 0, -1);
        return;
    }
    if (size != 1 && size != 2 && size != 4) {
        TaInternalError("TaSupport::BinOp", "illegal operand size", size, 0, -1);
        return;
    }
    // Byte 0 must come first, since each later byte consumes the carry of the one before: a
    // two-byte subtract is SUB on byte 0, then SBC on byte 1. Nothing that changes the carry may
    // be emitted in between.
    for (int k = 0; k < size; ++k) {
        const std::int32_t code = operation == kAdd ? (k == 0 ? TaOpcode::ADD : TaOpcode::ADC)
                                                    : (k == 0 ? TaOpcode::SUB : TaOpcode::SBC);
        TaSupport::Emit(new TaInstrSet::ARITH(code, dst->GetIndex(TaByte{k}), src->GetIndex(TaByte{k})));
    }
}

}  // namespace TaOpsLink
