// The code-generation actions of two-operand operations, compound assignments, read-modify-
// write sequences, post-increments and the 8-bit multiply. The byte arithmetic itself is
// TaSupport::BinOp's; the actions decide where the operation happens (on the memory operand,
// on a register variable, or on a register loaded first and stored back) and what the rule
// yields.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaLibraryCalls.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaActions;

namespace {

std::int32_t TypeOf(const CgDerivation* below) { return TaSupport::BinOpType(*NodeOf(below)); }

// The left operand with the node's access flags, its kind unchanged.
TaOp* Flagged(const CgDerivation* below) {
    TaOp* copy = OpOf(below->left)->Clone();
    copy->AddAccessFlags(TaSupport::AccessFlag(*NodeOf(below)));
    return copy;
}

// The register variable of the left child: its record becomes the variable's register.
TaOpRegister* RegvarOf(CgDerivation* record) {
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(record)->RegisterHandle()));
    SetOp(record, reg);
    return reg;
}

// The register variable with the node's access flags (a copy; the record keeps the register).
TaOp* FlaggedRegvar(CgDerivation* below) {
    TaOp* copy = RegvarOf(below->left)->Clone();
    copy->AddAccessFlags(TaSupport::AccessFlag(*NodeOf(below)));
    return copy;
}

// Load, operate in a register, store back; the register holds the new value.
void ReadModifyWrite(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(size, reg, MemoryView(below));
    TaSupport::BinOp(TypeOf(below), size, reg, OpOf(below->right));
    gen_move_P04(size, MemoryView(below), reg);
    SetOp(result, reg);
}

// A register variable operated on in place, its new value then copied to a fresh register.
void RegvarWithValue(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    TaOp* variable = FlaggedRegvar(below);
    TaSupport::BinOp(TypeOf(below), size, variable, OpOf(below->right));
    TaOp* source = variable->Clone();
    source->AddAccessFlags(variable->RawAccessFlags());
    gen_move_P04(size, reg, source->WithKind(NodeOf(below)->Op1()->TypeId()));
    SetOp(result, reg);
}

// A post-increment of memory: new value computed, stored, then the step undone in the
// register, which yields the old value.
void PostIncrementMemory(std::int32_t size, CgDerivation* below, CgDerivation* result, std::int32_t kind) {
    const CgCvm* node = NodeOf(below);
    const std::int32_t type = TypeOf(below);
    const std::uint32_t step = static_cast<std::uint32_t>(node->Step());
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(size, reg, MemoryView(below));
    TaSupport::BinOp(type, size, reg, new TaOpConstantImm(step, kind));
    gen_move_P04(size, MemoryView(below), reg);
    TaSupport::BinOp(type, size, reg, new TaOpConstantImm(0u - step, kind == TaParst::kInt ? kind : TaParst::kSignedChar));
    SetOp(result, reg);
}

void PostIncrementRegister(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    const CgCvm* node = NodeOf(below);
    TaOpRegister* reg = FreshRegister();
    TaOp* left = OpOf(below->left);
    gen_move_P04(size, reg, size == 1 ? left : TaSized(*Flagged(below), size));
    TaSupport::BinOp(TypeOf(below), size, left,
                     new TaOpConstantImm(static_cast<std::uint32_t>(node->Step()), TaParst::kUnsignedChar));
    SetOp(result, reg);
}

}  // namespace

// ---- Two-operand operations in registers (the copy action yields the left value)

void TaOperateInPlace1(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 1, OpOf(below->left), OpOf(below->right));
}

namespace {
void MaskedOperation(std::int32_t size, CgDerivation* below) {
    const CgCvm* node = NodeOf(below);
    TaOp* right = OpOf(below->right);
    if (node->Kind() == 27 && node->Op2() != nullptr && node->Op2()->Kind() == CgCvm::kConst)
        right = TaWidenAndMask(*node, right);
    TaSupport::BinOp(TaSupport::BinOpType(*node), size, OpOf(below->left), right);
}
}  // namespace

void TaMaskedOperation1(CgDerivation* below, CgDerivation*) { MaskedOperation(1, below); }
void TaMaskedOperation2(CgDerivation* below, CgDerivation*) { MaskedOperation(2, below); }
void TaMaskedOperation4(CgDerivation* below, CgDerivation*) { MaskedOperation(4, below); }

// ---- Compound assignments

// A byte of memory updated in place by its right operand. The rules reach it with the step of
// 1 or -1 as the right child itself (its record holds the constant's node) and, from the
// compound assignments, with the operand the right child's action made (a register or an
// immediate).
void TaStepMemory(CgDerivation* below, CgDerivation*) {
    const CgCvm* right = NodeOf(below)->Op2();
    TaOp* source = NodeOf(below->right) == right ? new TaOpConstantImm(right->ConstantWord(0), TaParst::kUnsignedChar)
                                                 : OpOf(below->right);
    TaSupport::BinOp(TypeOf(below), 1, MemoryView(below), source);
}

void TaUpdateDirect1Value(CgDerivation* below, CgDerivation* result) {
    TaOp* memory = Flagged(below);
    TaSupport::BinOp(TypeOf(below), 1, memory, OpOf(below->right));
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, memory);
    SetOp(result, reg);
}

void TaUpdateDirect1(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 1, Flagged(below), OpOf(below->right));
}

void TaUpdateDirect2Value(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    TaOp* memory = Flagged(below);
    gen_move_P04(2, reg, memory);
    TaSupport::BinOp(TypeOf(below), 2, reg, OpOf(below->right));
    gen_move_P04(2, memory, reg);
    SetOp(result, reg);
}

void TaWordStep(CgDerivation* below, CgDerivation*) {
    // Add 1 / add -1 / subtract 1 / subtract -1 of a word through a byte register.
    const CgCvm* node = NodeOf(below);
    const bool add = TaSupport::BinOpType(*node) == 0;
    const bool minusOne = (NodeOf(below->right)->ConstantWord(0) & 0xFFFF) == 0xFFFF;
    TaSupport::Emit(new TaInstrSet::ARITH(add != minusOne ? TaOpcode::INCW : TaOpcode::DECW, OpOf(below->left)));
}

void TaUpdateMemory1(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 1, MemoryView(below), OpOf(below->right));
}
void TaUpdateMemory2(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 2, MemoryView(below), OpOf(below->right));
}
void TaUpdateMemory4(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 4, MemoryView(below), OpOf(below->right));
}

void TaUpdateRegvar1(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 1, FlaggedRegvar(below), OpOf(below->right));
}
void TaUpdateRegvar2(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 2, FlaggedRegvar(below), OpOf(below->right));
}
void TaUpdateRegvar4(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TypeOf(below), 4, FlaggedRegvar(below), OpOf(below->right));
}

void TaReadModifyWrite1(CgDerivation* below, CgDerivation* result) { ReadModifyWrite(1, below, result); }
void TaReadModifyWrite2(CgDerivation* below, CgDerivation* result) { ReadModifyWrite(2, below, result); }
void TaReadModifyWrite4(CgDerivation* below, CgDerivation* result) { ReadModifyWrite(4, below, result); }

// ---- Post-increments (the result is the old value)

void TaPostIncrementMemory1(CgDerivation* below, CgDerivation* result) {
    PostIncrementMemory(1, below, result, TaParst::kUnsignedChar);
}
void TaPostIncrementMemory2(CgDerivation* below, CgDerivation* result) {
    PostIncrementMemory(2, below, result, TaParst::kUnsignedChar);
}
void TaPostIncrementMemoryWord(CgDerivation* below, CgDerivation* result) {
    PostIncrementMemory(2, below, result, TaParst::kInt);
}
void TaPostIncrementMemory4(CgDerivation* below, CgDerivation* result) {
    PostIncrementMemory(4, below, result, TaParst::kUnsignedChar);
}
void TaPostIncrementRegister1(CgDerivation* below, CgDerivation* result) { PostIncrementRegister(1, below, result); }
void TaPostIncrementRegister2(CgDerivation* below, CgDerivation* result) { PostIncrementRegister(2, below, result); }
void TaPostIncrementRegister4(CgDerivation* below, CgDerivation* result) { PostIncrementRegister(4, below, result); }

void TaMultiply8(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* pair = FreshRegister();
    TaOpRegister* reg = FreshRegister();
    // MULT multiplies the pair's even (high) register and leaves the product in the pair.
    gen_move_P04(1, TaByteOf(*pair, 1), OpOf(below->left));
    TaSupport::Emit(new TaInstrSet::MULT(pair->Clone(), OpOf(below->right)));
    gen_move_P04(1, reg, TaByteOf(*pair, 0));
    SetOp(result, reg);
}

// The operands are already in the routine's registers. The allocation action requested the
// registers the routine destroys besides them (`destroyed`); they are taken from the queue and
// left unused. The grammar takes the result from the left or the right operand's registers.
void LibraryOperation(int destroyed, CgDerivation* below) {
    for (int i = 0; i < destroyed; ++i) FreshRegister();
    if (TaTargetLink* link = TaRequireTargetLink("LibraryOperation"))
        link->GenIntrinsic(get_libcall_type_P03(*NodeOf(below)));
}

void TaLibraryOperation1(CgDerivation* below, CgDerivation*) { LibraryOperation(3, below); }
void TaLibraryOperation2(CgDerivation* below, CgDerivation*) { LibraryOperation(1, below); }
void TaLibraryOperation4(CgDerivation* below, CgDerivation*) { LibraryOperation(0, below); }
void TaLibraryConversion(CgDerivation* below, CgDerivation*) { LibraryOperation(1, below); }

// ---- Read-modify-write arithmetic of compound assignments

void TaUpdateRegvarValue1(CgDerivation* below, CgDerivation* result) { RegvarWithValue(1, below, result); }
void TaUpdateRegvarValue2(CgDerivation* below, CgDerivation* result) { RegvarWithValue(2, below, result); }
void TaUpdateRegvarValue4(CgDerivation* below, CgDerivation* result) { RegvarWithValue(4, below, result); }

void TaUpdateByteInMemoryValue(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    TaOp* right = OpOf(below->right);
    const TaOpConstantImm* imm = right->AsConstantImm();
    if (imm != nullptr && imm->Value() == 1) {
        // INC or DEC on the memory itself, then the new value loaded.
        TaSupport::BinOp(TypeOf(below), 1, Flagged(below), right);
        gen_move_P04(1, reg, MemoryView(below));
    } else {
        gen_move_P04(1, reg, MemoryView(below));
        TaSupport::BinOp(TypeOf(below), 1, reg, right);
        gen_move_P04(1, MemoryView(below), reg);
    }
    SetOp(result, reg);
}

void TaUpdateOffsetByte(CgDerivation* below, CgDerivation* result) {
    // Only byte 0 (the offset within the page) changes; byte 1 (the page) is carried unchanged.
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, reg, MemoryView(below));
    TaSupport::BinOp(TypeOf(below), 1, TaByteOf(*reg, 0), OpOf(below->right));
    gen_move_P04(2, MemoryView(below), reg);
    SetOp(result, reg);
}

void TaAddToOffsetByte(CgDerivation* below, CgDerivation*) {
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, TaByteOf(*TaSized(*OpOf(below->left), 2), 0), OpOf(below->right)));
}

void TaSubtractFromOffsetByte(CgDerivation* below, CgDerivation*) {
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::SUB, TaByteOf(*TaSized(*OpOf(below->left), 2), 0), OpOf(below->right)));
}
