// The code-generation actions of generic pointers: conversions into and out of the three-byte
// form, offsets, loads and stores through the runtime routines, pushes, comparisons and jumps.
// Every one of them reads and writes the one layout of a generic pointer that
// target/support/TaPointerTypes.h describes: the memory class in byte 0, the 16-bit address in
// word 0 (bytes 1 and 2).
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaIntrinsic.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaPointerTypes.h"

using namespace TaActions;
using namespace TaInstrSet;

namespace {

// Immediates of the class byte and of the zero address bytes.
TaOp* Byte(std::uint32_t value) { return new TaOpConstantImm(value, TaParst::kUnsignedChar); }

void Emit2(std::int32_t code, TaOp* dst, TaOp* src) { TaSupport::Emit(new ARITH(code, dst, src)); }
void Or(TaOp* dst, TaOp* src) { TaSupport::Emit(new LOGIC(TaOpcode::OR, dst, src)); }

void StackCleanup() {
    if (TaTargetLink* link = TaRequireTargetLink("GenStackCleanup")) link->GenStackCleanup(true);
}

void Call(TaIntrinsic::Id id) {
    if (TaTargetLink* link = TaRequireTargetLink("GenIntrinsic")) link->GenIntrinsic(id);
}

// The routine of a core family: class 2 (reduced cores), class 1 (two-page cores), class 0.
TaIntrinsic::Id ByFamily(TaIntrinsic::Id family2, TaIntrinsic::Id family1, TaIntrinsic::Id family0) {
    const std::uint32_t family = TaGlobalState::Instance().coreFamily;
    return family == 2 ? family2 : family == 1 ? family1 : family0;
}

// A 16-bit pointer value into word 0 of a fresh generic pointer, the class into byte 0.
void FromWord(CgDerivation* below, CgDerivation* result, std::uint32_t memoryClass) {
    TaOpRegister* pointer = FreshRegister();
    gen_move_P04(2, TaWordOf(*pointer, 0), TaSized(*OpOf(below->left), 2));
    TaSupport::Emit(new LD(TaByteOf(*pointer, 0), Byte(memoryClass)));
    SetOp(result, pointer);
}

// The generic pointer's three bytes ORed into byte 0, whose zero flag then tells a null
// pointer. Byte 0 is overwritten.
void OrAllBytes(const TaOp& pointer) {
    const TaOp& p = *TaSized(pointer, 3);
    Or(TaByteOf(p, 0), TaByteOf(p, 1));
    Or(TaByteOf(p, 0), TaByteOf(p, 2));
}

void Compare(CgDerivation* below, CgDerivation* result, std::uint32_t code, bool equality) {
    const TaOp& left = *TaSized(*OpOf(below->left), 3);
    const TaOp& right = *TaSized(*OpOf(below->right), 3);
    StackCleanup();
    // The address first, the class last: the class ranks above the address.
    Emit2(TaOpcode::SUB, TaByteOf(left, 1), TaByteOf(right, 1));
    Emit2(TaOpcode::SBC, TaByteOf(left, 2), TaByteOf(right, 2));
    Emit2(TaOpcode::SBC, TaByteOf(left, 0), TaByteOf(right, 0));
    if (equality) OrAllBytes(left);
    result->value = static_cast<std::intptr_t>(code);
}

TaOp* LabelOf(const CgDerivation* record) { return new TaOpLabel(const_cast<BeLabel*>(NodeOf(record)->Label())); }

void ZeroJump(CgDerivation* below, const TaOp& pointer, std::uint32_t code, bool clearPage) {
    StackCleanup();
    OrAllBytes(pointer);
    if (clearPage)
        if (TaTargetLink* link = TaRequireTargetLink("GenClearPage")) link->GenClearPage();
    TaCond::GenerateCondJump(code, LabelOf(below));
}

}  // namespace

// A variable's address as a generic pointer: the variable's 16-bit address and the class of
// its memory (the address and the class in the one layout, so that the loads, stores and
// block moves read it as every conversion writes it).
void TaGenericAddress(CgDerivation* below, CgDerivation* result) {
    TaOpSymbol* symbol = SymbolOf(*NodeOf(below), 0);
    TaOpRegister* pointer = FreshRegister();
    gen_move_P04(2, TaWordOf(*pointer, 0), symbol->Immediate());
    TaSupport::Emit(new LD(TaByteOf(*pointer, 0), Byte(TaGenericClassOfMemory(symbol->MemoryAttribute()))));
    SetOp(result, pointer);
}

void TaTinyToGeneric(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* pointer = FreshRegister();
    gen_move_P04(1, TaByteOf(*pointer, 1), TaSized(*OpOf(below->left), 1));
    TaSupport::Emit(new LD(TaByteOf(*pointer, 2), Byte(0)));
    TaSupport::Emit(new LD(TaByteOf(*pointer, 0), Byte(kGenericRegisterFile)));
    SetOp(result, pointer);
}

void TaPagedToGeneric(CgDerivation* below, CgDerivation* result) { FromWord(below, result, kGenericRegisterFile); }
void TaNearToGeneric(CgDerivation* below, CgDerivation* result) { FromWord(below, result, kGenericNear); }
void TaCodeToGeneric(CgDerivation* below, CgDerivation* result) { FromWord(below, result, kGenericCode); }

void TaGenericToByte(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, TaByteOf(*TaSized(*OpOf(below->left), 3), 1));
    SetOp(result, reg);
}

void TaGenericToWord(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, reg, TaWordOf(*TaSized(*OpOf(below->left), 3), 0));
    SetOp(result, reg);
}

// A long's low 24 bits: the class from its byte 2, the address from its word 0.
void TaLongToGeneric(CgDerivation* below, CgDerivation* result) {
    const TaOp& value = *TaSized(*OpOf(below->left), 4);
    TaOpRegister* pointer = FreshRegister();
    gen_move_P04(1, TaByteOf(*pointer, 0), TaByteOf(value, 2));
    gen_move_P04(2, TaWordOf(*pointer, 0), TaWordOf(value, 0));
    SetOp(result, pointer);
}

// The offset changes the address only: the class byte stays, an address that overflows wraps
// within its memory.
void TaGenericAddOffset(CgDerivation* below, CgDerivation*) {
    const TaOp& left = *TaSized(*OpOf(below->left), 3);
    const TaOp& right = *TaSized(*OpOf(below->right), 2);
    Emit2(TaOpcode::ADD, TaByteOf(left, 1), TaByteOf(right, 0));
    Emit2(TaOpcode::ADC, TaByteOf(left, 2), TaByteOf(right, 1));
}

void TaGenericSubtractOffset(CgDerivation* below, CgDerivation*) {
    const TaOp& left = *TaSized(*OpOf(below->left), 3);
    const TaOp& right = *TaSized(*OpOf(below->right), 2);
    Emit2(TaOpcode::SUB, TaByteOf(left, 1), TaByteOf(right, 0));
    Emit2(TaOpcode::SBC, TaByteOf(left, 2), TaByteOf(right, 1));
}

// Loads and stores: the pointer, the value and the result are in the registers the allocation
// fixed for the routine; a load takes its result register.
void TaGenericLoad1(CgDerivation*, CgDerivation* result) {
    SetOp(result, FreshRegister());
    Call(ByFamily(33, 34, 34));
}
void TaGenericLoad2(CgDerivation*, CgDerivation* result) {
    SetOp(result, FreshRegister());
    Call(ByFamily(35, 36, 36));
}
void TaGenericLoad3(CgDerivation*, CgDerivation* result) {
    SetOp(result, FreshRegister());
    Call(ByFamily(37, 38, 38));
}
void TaGenericLoad4(CgDerivation*, CgDerivation* result) {
    SetOp(result, FreshRegister());
    Call(ByFamily(39, 40, 40));
}
void TaGenericStore1(CgDerivation*, CgDerivation*) { Call(ByFamily(41, 42, 43)); }
void TaGenericStore2(CgDerivation*, CgDerivation*) { Call(ByFamily(44, 45, 46)); }
void TaGenericStore3(CgDerivation*, CgDerivation*) { Call(ByFamily(47, 48, 49)); }
void TaGenericStore4(CgDerivation*, CgDerivation*) { Call(ByFamily(50, 51, 52)); }

void TaGenericPush(CgDerivation* below, CgDerivation*) {
    if (TaTargetLink* link = TaRequireTargetLink("GenPush")) link->GenPush(3, OpOf(below->right));
}

void TaGenericEqual(CgDerivation* below, CgDerivation* result) { Compare(below, result, TaCond::kEqual, true); }
void TaGenericNotEqual(CgDerivation* below, CgDerivation* result) { Compare(below, result, TaCond::kNotEqual, true); }
void TaGenericLess(CgDerivation* below, CgDerivation* result) { Compare(below, result, TaCond::kUnsignedLess, false); }
void TaGenericGreaterEqual(CgDerivation* below, CgDerivation* result) {
    Compare(below, result, TaCond::kUnsignedGreaterEqual, false);
}
void TaGenericLessEqual(CgDerivation* below, CgDerivation* result) {
    Compare(below, result, TaCond::kUnsignedLessEqual, false);
}
void TaGenericGreater(CgDerivation* below, CgDerivation* result) {
    Compare(below, result, TaCond::kUnsignedGreater, false);
}

// Jumps on a pointer compared with null (803, 804: under an equality pattern) or tested as a
// truth value (809, 810).
void TaGenericNullJump(CgDerivation* below, CgDerivation*) {
    ZeroJump(below, *OpOf(below->left->left), TaCond::kEqual, true);
}
void TaGenericNonNullJump(CgDerivation* below, CgDerivation*) {
    ZeroJump(below, *OpOf(below->left->left), TaCond::kNotEqual, true);
}
void TaGenericFalseJump(CgDerivation* below, CgDerivation*) {
    ZeroJump(below, *OpOf(below->left), TaCond::kEqual, false);
}
void TaGenericTrueJump(CgDerivation* below, CgDerivation*) {
    ZeroJump(below, *OpOf(below->left), TaCond::kNotEqual, false);
}
