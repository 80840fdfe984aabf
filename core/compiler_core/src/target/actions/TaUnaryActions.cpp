// The short shifts, negation and complement, and the widening conversions of integers and
// addresses: the unary operations the SAM8 does in registers without a runtime routine.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

using namespace TaActions;

namespace {

TaOp* Byte(std::uint32_t value) { return new TaOpConstantImm(value, TaParst::kUnsignedChar); }

// The page a one-byte address of a paged type lies in, by its type code.
std::uint32_t PageOfKind(std::int32_t kind) {
    if (kind >= TaParst::kTinyP1 && kind < TaParst::kTiny2P1) return static_cast<std::uint32_t>(kind - TaParst::kTinyP1 + 1);
    if (kind >= TaParst::kTiny2P1 && kind < TaParst::kBank0) return static_cast<std::uint32_t>(kind - TaParst::kTiny2P1 + 1);
    return 0;
}

void ShiftByOne(std::int32_t size, CgDerivation* below) {
    const CgCvm& node = *NodeOf(below);
    gen_shift_imm_P05(get_shift_type_P05(node), size, OpOf(below->left),
                      static_cast<std::int32_t>(node.Op2()->ConstantWord(0)));
}

void Unary(std::int32_t size, CgDerivation* below) {
    gen_unop_P05(get_unop_type_P05(*NodeOf(below)), size, OpOf(below->left));
}

}  // namespace

void TaShiftByteByOne(CgDerivation* below, CgDerivation*) { ShiftByOne(1, below); }
void TaShiftPairByOne(CgDerivation* below, CgDerivation*) { ShiftByOne(2, below); }

void TaShiftRightByEight(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, TaByteOf(*reg, 0), TaByteOf(*OpOf(below->left), 1));
    gen_move_P04(1, TaByteOf(*reg, 1), Byte(0));
    SetOp(result, reg);
}

// A byte in R14 shifted left by 2 to 6: MULT RR14 by the power of two; the product's low byte,
// R15, is the result.
void TaShiftByMultiply(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* product = FreshRegister();
    const auto count = static_cast<std::int32_t>(NodeOf(below)->Op2()->ConstantWord(0) & 0xFF);
    TaSupport::GenMultPow2(TaOpRegister::Create(16), count);
    SetOp(result, product);
}

void TaUnary1(CgDerivation* below, CgDerivation*) { Unary(1, below); }
void TaUnary2(CgDerivation* below, CgDerivation*) { Unary(2, below); }
void TaUnary4(CgDerivation* below, CgDerivation*) { Unary(4, below); }

void TaWidenUnsigned8To16(CgDerivation* below, CgDerivation* result) {
    // The source is no paged address (the grammar sends those to the page extension below):
    // its high byte is 0.
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, TaByteOf(*reg, 0), OpOf(below->left));
    gen_move_P04(1, TaByteOf(*reg, 1), Byte(0));
    SetOp(result, reg);
}

void TaWidenSigned8To16(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, TaByteOf(*reg, 0), OpOf(below->left));
    TaSignExtend8To16(reg);
    SetOp(result, reg);
}

void TaWidenPagedAddress(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, TaByteOf(*reg, 0), OpOf(below->left));
    gen_move_P04(1, TaByteOf(*reg, 1), Byte(PageOfKind(NodeOf(below)->SourceType())));
    SetOp(result, reg);
}

void TaWiden16To32Unsigned(CgDerivation* below, CgDerivation* result) {
    // A __near address widens into the near space's upper word 1, a __code address into 2.
    const std::int32_t kind = NodeOf(below)->SourceType();
    const std::uint32_t space = kind == TaParst::kNear ? 1 : kind == TaParst::kCode ? 2 : 0;
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, TaWordOf(*reg, 0), OpOf(below->left));
    gen_move_P04(2, TaWordOf(*reg, 1), new TaOpConstantImm(space, TaParst::kUnsignedChar));
    SetOp(result, reg);
}

void TaWiden24To32(CgDerivation* below, CgDerivation* result) {
    // Byte 0 of a three-byte register is its most significant byte.
    TaOpRegister* reg = FreshRegister();
    const TaOp& value = *OpOf(below->left);
    gen_move_P04(2, TaWordOf(*reg, 0), TaWordOf(value, 0));
    gen_move_P04(1, TaByteOf(*reg, 2), TaByteOf(value, 0));
    gen_move_P04(1, TaByteOf(*reg, 3), Byte(0));
    SetOp(result, reg);
}

// A shift by a count in a register: the runtime routine, with the value and the count already in
// the registers the routine takes them in.
void TaShiftRoutine1(CgDerivation* below, CgDerivation*) { gen_shift_P05(get_shift_type_P05(*NodeOf(below)), 1); }
void TaShiftRoutine2(CgDerivation* below, CgDerivation*) { gen_shift_P05(get_shift_type_P05(*NodeOf(below)), 2); }
void TaShiftRoutine4(CgDerivation* below, CgDerivation*) { gen_shift_P05(get_shift_type_P05(*NodeOf(below)), 4); }
