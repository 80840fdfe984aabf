/*
 * Emits the code that widens a signed bit field to its whole operand and that moves one-bit fields
 * between bit 0 and their place in a byte. gen_sign_extend_P05 turns the field width into a
 * sign-bit position and hands it to the helper for the operand's size, which emits a short
 * sequence, calls a runtime routine, or emits nothing when the sign bit is already the operand's
 * top bit. HandleBit builds on TaBitDown and TaBitUp, which touch byte 0 alone. The order of calls
 * here is the order of the generated instructions.
 */
#include "core/compiler_core/src/target/ops/TaBitFields.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOp.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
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
    // Whatever the rotated byte holds cancels out: a set bit gives byte - byte - 1 = 0xFF, a clear
    // one 0.
    TaSupport::Emit(new ARITH(TaOpcode::SBC, byte->Clone(), byte->Clone()));
}

// Bit 7 of `byte` into every bit of it.
void SpreadBitSeven(TaOp* byte) {
    Shift(TaOpcode::RL, byte);
    TaSupport::Emit(new ARITH(TaOpcode::SBC, byte->Clone(), byte->Clone()));
}

// Bit 6 of `byte` into bit 7: RL brings it to bit 7, SRA shifts back keeping it there.
void SpreadBitSix(TaOp* byte) {
    // A 7-bit field holding 0x40 becomes 0x80 after RL and 0xC0 after SRA, which is -64 as a whole
    // byte; bits 0 to 5 return to their places.
    Shift(TaOpcode::RL, byte);
    Shift(TaOpcode::SRA, byte->Clone());
}

void CallRoutine(TaIntrinsic::Id id) {
    if (TaTargetLink* link = TaRequireTargetLink(kRoutine)) link->GenIntrinsic(id);
}

void Byte1(std::int32_t s, const TaOp& value) {
    if (s > 7) return TaInternalError(kRoutine, "illegal bit C", s, 0, -1);
    if (s == 0) return SpreadBitZero(TaByteOf(value, 0));
    // Positions 1 to 5 select ids 88 to 92. Position 7 passes every test without emitting
    // anything, because the field already fills the byte.
    if (s <= 5) return CallRoutine(88 + (s - 1));
    if (s == 6) SpreadBitSix(TaByteOf(value, 0));
}

void Byte2(std::int32_t s, const TaOp& value) {
    if (s > 15) return TaInternalError(kRoutine, "illegal bit S", s, 0, -1);
    if (s == 0) {
        SpreadBitZero(TaByteOf(value, 0));
        // The copy must follow the spread: byte 0 is now 0 or 0xFF, which is also the right value
        // for byte 1.
        gen_move_P04(1, TaByteOf(value, 1), TaByteOf(value, 0));
    } else if (s <= 6) {
        // Positions 1 to 6 select ids 93 to 98, and 9 to 13 further down select 99 to 103.
        // Position 15 needs no code.
        CallRoutine(93 + (s - 1));
    } else if (s == 7) {
        // Byte 0 is complete as it stands, so the sign is spread in a copy of it; 0x80 becomes
        // 0xFF80.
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
        // Each position in the low word has its own routine, ids 104 to 119. Positions 17 to 22
        // continue with 120 to 125 and 25 to 29 with 126 to 130, while position 31 needs no code.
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
    // The sign bit sits at width - 1, so a width of 5 gives 4. The mask turns a width of 0 into
    // 31, which the 1- and 2-byte helpers reject.
    const std::int32_t s = (node.BitWidth() - 1) & 31;
    switch (size) {
    case 1: return Byte1(s, *TaSized(*operand, 1));
    case 2: return Byte2(s, *TaSized(*operand, 2));
    case 4: return Byte4(s, *TaSized(*operand, 4));
    default: TaInternalError(kRoutine, "illegal size", size, 0, -1);
    }
}

void TaBitDown(TaOp* operand, std::int32_t bit) {
    TaOp* b0 = TaByteOf(*operand, 0);
    // Rotates by the shorter way round, so at most four instructions are emitted: bit 6 takes two
    // RL instead of six RR.
    if (bit >= 4)
        for (std::int32_t i = bit; i < 8; ++i) Shift(TaOpcode::RL, b0->Clone());
    else
        for (std::int32_t i = 0; i < bit; ++i) Shift(TaOpcode::RR, b0->Clone());
}

void TaBitUp(TaOp* operand, std::int32_t bit) {
    TaOp* b0 = TaByteOf(*operand, 0);
    if (bit >= 4)
        for (std::int32_t i = bit; i < 8; ++i) Shift(TaOpcode::RR, b0->Clone());
    else
        for (std::int32_t i = 0; i < bit; ++i) Shift(TaOpcode::RL, b0->Clone());
}

void TaSupport::HandleBit(std::int32_t mode, TaOp* operand, const CgCvm& node) {
    constexpr const char* kHandleBit = "TaSupport::HandleBit";
    if (node.BitWidth() != 1) return TaInternalError(kHandleBit, "not a 1-bit bitfield", node.BitWidth(), 0, -1);
    const std::int32_t k = node.BitOffset();
    if (k > 7) return TaInternalError(kHandleBit, "too big 1-bit bitfield offset", k, 0, -1);
    TaOp* b0 = TaByteOf(*operand, 0);
    switch (mode) {
    case -1: return TaBitDown(operand, k);
    case 0: {
        TaBitDown(operand, k);
        // Clears the neighbours that rotated along, and sets the zero flag that the jump for
        // signed fields tests.
        TaSupport::Emit(new LOGIC(TaOpcode::AND, b0->Clone(), new TaOpConstantImm(1, TaParst::kUnsignedChar)));
        if (!TaParst::IsSigned(node.TypeId())) return;
        // A signed one-bit field reads as 0 or -1.
        auto* done = new TaOpLabel();
        TaCond::GenerateCondJump(TaCond::kEqual, done);
        TaSupport::Emit(new LD(b0->Clone(), new TaOpConstantImm(0xFF, 1)));
        if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(done->Label());
        return;
    }
    case 1:
        // Masking comes before the rotation, so the other seven bits end up zero. For offset 5 a
        // value of 3 is cut to 1, and three RR make it 0x20.
        TaSupport::Emit(new LOGIC(TaOpcode::AND, b0->Clone(), new TaOpConstantImm(1, TaParst::kUnsignedChar)));
        return TaBitUp(operand, k);
    default: TaInternalError(kHandleBit, "bad type", mode, 0, -1);
    }
}

TaOp* TaSupport::GetBitOp(const CgCvm& node, TaOp* operand) {
    // Only the position within a byte is kept, so offset 11 becomes bit 3; the operand itself must
    // name the byte that holds it.
    const auto bit = static_cast<std::uint8_t>(node.BitOffset() & 7);
    if (const TaOpRegister* reg = operand->AsRegister()) return reg->Bit(bit);
    if (const TaOpSymbol* symbol = operand->AsSymbol()) return symbol->Bit(bit);
    if (const TaOpConstant* constant = operand->AsConstant()) return constant->Bit(bit);
    report_internal_error("GetBitOp", "Illegal op type", 1826);
    return nullptr;
}
