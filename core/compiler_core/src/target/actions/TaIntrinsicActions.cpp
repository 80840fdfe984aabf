// The code-generation actions of the intrinsic functions and of inline assembler. An intrinsic
// is no call: it becomes its instruction, or a few instructions on its argument's registers.
// The argument list under an intrinsic node holds the first argument in its right record and
// the rest in its left one.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

using namespace TaActions;
using namespace TaInstrSet;

namespace {

// The system mode register, which holds the global interrupt enable: its address in set 1 and
// the enable bit, by core class (the reduced cores moved both).
constexpr std::uint32_t kSystemModeRegister = 0xDE;
constexpr std::uint32_t kSystemModeRegisterReduced = 0xDF;
constexpr std::uint8_t kEnableBit = 0;
constexpr std::uint32_t kEnableMaskReduced = 0x04;

// Conditions of JR.
constexpr std::int32_t kZero = 13;

bool ReducedCore() { return TaGlobalState::Instance().coreFamily == 2; }

// The first argument's operand and the second's.
TaOp* FirstArgument(const CgDerivation* below) { return OpOf(below->left->right); }
TaOp* SecondArgument(const CgDerivation* below) { return OpOf(below->left->left->right); }

// Byte `index` of a four-byte floating-point value.
TaOp* FloatByte(const TaOp& value, int index) { return TaByteOf(*TaSized(value, 4), index); }

void Logic(std::int32_t code, TaOp* destination, std::uint32_t mask) {
    TaSupport::Emit(new LOGIC(code, destination, new TaOpConstantImm(mask, TaParst::kUnsignedChar)));
}

void Shift(std::int32_t code, TaOp* operand) { TaSupport::Emit(new SHIFT(code, operand)); }

}  // namespace

void TaIntrinsicStatement(CgDerivation* below, CgDerivation*) {
    const auto* intrinsic = dynamic_cast<const CgIntrinsicCvm*>(NodeOf(below));
    if (intrinsic == nullptr) return;
    if (TaTargetLink* link = TaRequireTargetLink("GenIntrinsic")) link->GenIntrinsic(intrinsic->IntrinsicNumber());
}

void TaGetInterruptState(CgDerivation*, CgDerivation* result) {
    TaOpRegister* state = FreshRegister();
    const std::uint32_t address = ReducedCore() ? kSystemModeRegisterReduced : kSystemModeRegister;
    gen_move_P04(1, state, new TaOpConstant(address, TaParst::kBank0));
    SetOp(result, state);
}

// Restores the enable bit only: a state with interrupts disabled leaves them as they are now,
// so the sequence never needs a DI.
void TaSetInterruptState(CgDerivation* below, CgDerivation*) {
    TaOp* state = FirstArgument(below);
    auto* skip = new TaOpLabel();
    if (ReducedCore()) {
        Logic(TaOpcode::AND, state, kEnableMaskReduced);
        TaSupport::Emit(new JR(kZero, skip));
    } else {
        TaSupport::Emit(new BTJRF(skip, state->AsRegister()->Bit(kEnableBit)));
    }
    TaSupport::Emit(new EI());
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(skip->Label());
}

// Byte 3 holds the sign and the upper seven exponent bits, byte 2 the lowest exponent bit and
// the upper seven mantissa bits.
void TaFabs(CgDerivation* below, CgDerivation*) { Logic(TaOpcode::AND, FloatByte(*FirstArgument(below), 3), 0x7F); }

// The exponent becomes 126 (a value in [0.5, 1)); sign and mantissa stay.
void TaDoubleNormalizeExponent(CgDerivation* below, CgDerivation*) {
    const TaOp& x = *FirstArgument(below);
    Logic(TaOpcode::AND, FloatByte(x, 3), 0x80);
    Logic(TaOpcode::AND, FloatByte(x, 2), 0x7F);
    Logic(TaOpcode::OR, FloatByte(x, 3), 0x3F);
}

// The first three rotations gather the eight exponent bits in byte 3 and park the sign in bit 7
// of byte 2; after the addition the last three put sign and exponent back.
void TaDoubleAddExponent(CgDerivation* below, CgDerivation*) {
    const TaOp& x = *FirstArgument(below);
    Shift(TaOpcode::RL, FloatByte(x, 2));
    Shift(TaOpcode::RLC, FloatByte(x, 3));
    Shift(TaOpcode::RRC, FloatByte(x, 2));
    TaSupport::Emit(new ARITH(TaOpcode::ADD, FloatByte(x, 3), SecondArgument(below)));
    Shift(TaOpcode::RL, FloatByte(x, 2));
    Shift(TaOpcode::RRC, FloatByte(x, 3));
    Shift(TaOpcode::RRC, FloatByte(x, 2));
}

// The exponent field minus 126: the two rotations bring its eight bits into byte 1 of a copy
// of the value's upper word.
void TaDoubleGetExponent(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* word = FreshRegister();
    TaOpRegister* exponent = FreshRegister();
    gen_move_P04(2, word, TaWordOf(*TaSized(*FirstArgument(below), 4), 1));
    const TaOp& upper = *TaSized(*word, 2);
    Shift(TaOpcode::RL, TaByteOf(upper, 0));
    Shift(TaOpcode::RLC, TaByteOf(upper, 1));
    TaSupport::Emit(new ARITH(TaOpcode::SUB, TaByteOf(upper, 1), new TaOpConstantImm(126, TaParst::kUnsignedChar)));
    gen_move_P04(1, exponent, TaByteOf(upper, 1));
    SetOp(result, exponent);
}

// The two delay forms stand in the rule table for terminals the classification never gives.
void TaDelay(CgDerivation*, CgDerivation*) { TaSupport::Emit(new NOP()); }

void TaLongDelay(CgDerivation*, CgDerivation*) {
    TaSupport::Emit(new NOP());
    TaSupport::Emit(new NOP());
    if (ReducedCore()) TaSupport::Emit(new NOP());
}

void TaInlineAssembler(CgDerivation* below, CgDerivation*) {
    TaSupport::Emit(new INLINE(NodeOf(below)->AsmText()));
}
