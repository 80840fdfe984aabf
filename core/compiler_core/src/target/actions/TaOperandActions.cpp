// The code-generation actions that turn a matched sub-tree into an operand for the actions
// above them: register-indirect and indexed operands, direct and immediate symbols, narrowed
// views of wider values. Only the two that build a pointer from an address value emit code.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

using namespace TaActions;

namespace {

// The record's operand must already be a register when this runs, because the result of AsRegister
// is dereferenced without a test.
const TaOpRegister& RegisterOf(const CgDerivation* record) { return *OpOf(record)->AsRegister(); }

// The constant of a bare constant child, as a signed number.
std::int32_t ConstantOf(const CgDerivation* record) { return static_cast<std::int32_t>(NodeOf(record)->ConstantWord(0)); }

// Keeps bits 0 to 7 as an unsigned value: a constant of -1 gives 255, and 0x102 gives 2.
std::int32_t LowByte(const CgDerivation* record) { return ConstantOf(record) & 0xFF; }
// The same byte read with its sign: 0xFE gives -2 here, where LowByte gives 254.
std::int32_t SignedLowByte(const CgDerivation* record) { return static_cast<std::int8_t>(ConstantOf(record) & 0xFF); }

}  // namespace

void TaIndirectThrough(CgDerivation* below, CgDerivation* result) { SetOp(result, RegisterOf(below).Indirect()); }

void TaIndirectPaged(CgDerivation* below, CgDerivation* result) {
    SetOp(result, RegisterOf(below).IndirectOffset(0, TaParst::kTinyP));
}

void TaIndirectOffset(CgDerivation* below, CgDerivation* result) {
    // The offset wraps to a signed 16-bit value, so 0xFFFE addresses two bytes below the register
    // and 0x10004 becomes 4.
    const std::int32_t offset = static_cast<std::int16_t>(ConstantOf(below->right) & 0xFFFF);
    SetOp(result, RegisterOf(below->left).IndirectOffset(offset, NodeOf(below)->TypeId()));
}

void TaNarrowByte0(CgDerivation* below, CgDerivation* result) { SetOp(result, TaByteOf(*OpOf(below->left), 0)); }

// Unlike TaNarrowByte0, the operand is first viewed as two bytes wide, so that byte 0 is picked
// from a two-byte value whatever width the operand carried.
void TaNarrowByte0Of2(CgDerivation* below, CgDerivation* result) {
    SetOp(result, TaByteOf(*TaSized(*OpOf(below->left), 2), 0));
}

void TaNarrowWord0Of4(CgDerivation* below, CgDerivation* result) {
    SetOp(result, TaWordOf(*TaSized(*OpOf(below->left), 4), 0));
}

void TaSymbolDirect(CgDerivation* below, CgDerivation* result) { SetOp(result, SymbolOf(*NodeOf(below), 0)); }

void TaSymbolOffset(CgDerivation* below, CgDerivation* result) {
    SetOp(result, SymbolOf(*NodeOf(below->left), LowByte(below->right)));
}

void TaSymbolSignedOffset(CgDerivation* below, CgDerivation* result) {
    // The variable is the operand of the cast the left pattern matched.
    const CgCvm* cast = NodeOf(below->left);
    // A left node without a first operand is itself taken as the variable.
    const CgCvm* variable = cast->Op1() != nullptr ? cast->Op1() : cast;
    SetOp(result, SymbolOf(*variable, SignedLowByte(below->right))->WithKind(TaParst::kTinyP));
}

// The symbol operand was already formed by the action below; TaSymbolImmNode instead builds it
// from the node.
void TaSymbolImmediate(CgDerivation* below, CgDerivation* result) {
    const TaOpSymbol* symbol = OpOf(below)->AsSymbol();
    SetOp(result, symbol->Immediate());
}

void TaSymbolImmNode(CgDerivation* below, CgDerivation* result) {
    TaOpSymbol* symbol = SymbolOf(*NodeOf(below), 0);
    SetOp(result, symbol->Immediate());
}

// The offset enters the symbol before its immediate form is taken, so both end up in one operand
// and no addition is emitted.
void TaSymbolImmOffset(CgDerivation* below, CgDerivation* result) {
    TaOpSymbol* symbol = SymbolOf(*NodeOf(below->left), LowByte(below->right));
    SetOp(result, symbol->Immediate());
}

void TaIndirectFromAddress(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    const TaOp& address = *OpOf(below);
    // Only byte 0 of the address is moved into the new register. Byte 1 is attached to the pointer
    // as its index register without a move, so the result still refers to the address operand.
    gen_move_P04(1, reg, TaByteOf(*TaSized(address, 2), 0));
    TaOpRegisterIndirect* pointer = reg->Indirect();
    pointer->SetIndexRegister(TaByteOf(*TaSized(address, 2), 1));
    SetOp(result, pointer);
}

void TaIndexedFromAddress(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    // With the base register at zero, the indexed access reaches exactly the address that the
    // operand gives.
    gen_move_P04(1, reg, new TaOpConstantImm(0, TaParst::kUnsignedChar));
    SetOp(result, reg->IndirectIndexed(OpOf(below), TaParst::kTinyP));
}
