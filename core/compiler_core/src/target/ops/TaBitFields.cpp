#include "core/compiler_core/src/target/ops/TaBitFields.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOp.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaInstrSet;

namespace {

constexpr const char* kRoutine = "gen_sign_extend_P05";

void Shift(std::int32_t code, TaOp* op) { TaSupport::Emit(new SHIFT(code, op)); }

// Bit 0 of `byte` into every bit of it: RR puts it into the carry, SBC leaves 0 or -1.
void SpreadBitZero(TaOp* byte) {
    Shift(TaOpcode::RR, byte);
    TaSupport::Emit(new ARITH(TaOpcode::SBC, byte->Clone(), byte->Clone()));
}

// Bit 7 of `byte` into every bit of it.
void SpreadBitSeven(TaOp* byte) {
    Shift(TaOpcode::RL, byte);
    TaSupport::Emit(new ARITH(TaOpcode::SBC, byte->Clone(), byte->Clone()));
}

// Bit 6 of `byte` into bit 7: RL brings it to bit 7, SRA shifts back keeping it there.
void SpreadBitSix(TaOp* byte) {
    Shift(TaOpcode::RL, byte);
    Shift(TaOpcode::SRA, byte->Clone());
}

void CallRoutine(TaIntrinsic::Id id) {
    if (TaTargetLink* link = TaRequireTargetLink(kRoutine)) link->GenIntrinsic(id);
}

void Byte1(std::int32_t s, const TaOp& value) {
    if (s > 7) return TaInternalError(kRoutine, "illegal bit C", s, 0, -1);
    if (s == 0) return SpreadBitZero(TaByteOf(value, 0));
    if (s <= 5) return CallRoutine(88 + (s - 1));
    if (s == 6) SpreadBitSix(TaByteOf(value, 0));
}

void Byte2(std::int32_t s, const TaOp& value) {
    if (s > 15) return TaInternalError(kRoutine, "illegal bit S", s, 0, -1);
    if (s == 0) {
        SpreadBitZero(TaByteOf(value, 0));
        gen_move_P04(1, TaByteOf(value, 1), TaByteOf(value, 0));
    } else if (s <= 6) {
        CallRoutine(93 + (s - 1));
    } else if (s == 7) {
        gen_move_P04(1, TaByteOf(value, 1), TaByteOf(value, 0));
        SpreadBitSeven(TaByteOf(value, 1));
    } else if (s == 8) {
        SpreadBitZero(TaByteOf(value, 1));
    } else if (s <= 13) {
        CallRoutine(99 + (s - 9));
    } else if (s == 14) {
        SpreadBitSix(TaByteOf(value, 1));
    }
}

void Byte4(std::int32_t s, const TaOp& value) {
    if (s > 31) return TaInternalError(kRoutine, "illegal bit L", s, 0, -1);
    if (s <= 15) {
        CallRoutine(104 + s);
    } else if (s == 16) {
        SpreadBitZero(TaByteOf(value, 2));
        gen_move_P04(1, TaByteOf(value, 3), TaByteOf(value, 2));
    } else if (s <= 22) {
        CallRoutine(120 + (s - 17));
    } else if (s == 23) {
        gen_move_P04(1, TaByteOf(value, 3), TaByteOf(value, 2));
        SpreadBitSeven(TaByteOf(value, 3));
    } else if (s == 24) {
        SpreadBitZero(TaByteOf(value, 3));
    } else if (s <= 29) {
        CallRoutine(126 + (s - 25));
    } else if (s == 30) {
        SpreadBitSix(TaByteOf(value, 3));
    }
}

}  // namespace

void gen_sign_extend_P05(std::int32_t size, TaOp* operand, const CgCvm& node) {
    const std::int32_t s = (node.BitWidth() - 1) & 31;
    switch (size) {
    case 1: return Byte1(s, *TaSized(*operand, 1));
    case 2: return Byte2(s, *TaSized(*operand, 2));
    case 4: return Byte4(s, *TaSized(*operand, 4));
    default: TaInternalError(kRoutine, "illegal size", size, 0, -1);
    }
}
