// The accesses through a pointer that is stepped as part of them (the SAM8's POPUI, POPUD,
// PUSHUI, PUSHUD, LDCI and LDEI, or a pointer held in memory that is loaded, used and stored
// back stepped), and the stores of a paged variable's one-byte address.
// The pointer is the operand under the increment node of the pattern, not a child of the
// access itself: the records are followed down to it.
#include <cstdlib>

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

using namespace TaActions;

namespace {

// The pointer under the increment node that `step` (the record of that node) matched.
CgDerivation* PointerRecord(CgDerivation* step) { return step != nullptr ? step->left : nullptr; }

// The pointer as the access `access` reads or writes through it: its access flags and the
// memory kind of the access's address.
TaOp* Through(CgDerivation* pointer, const CgCvm& access) {
    TaOp* copy = OpOf(pointer)->Clone();
    copy->AddAccessFlags(TaSupport::AccessFlag(access));
    return copy->WithKind(access.Op1()->TypeId());
}

// A register-variable pointer: its record becomes the variable's register.
TaOpRegister* RegvarPointer(CgDerivation* pointer) {
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(pointer)->RegisterHandle()));
    SetOp(pointer, reg);
    return reg;
}

// A byte stored through the pointer after stepping it; the stored value is the right child's.
void StepAndStore(std::int32_t code, CgDerivation* below) {
    CgDerivation* step = below->left;
    TaOp* pointer = OpOf(PointerRecord(step))->Clone();
    pointer->AddAccessFlags(TaSupport::AccessFlag(*NodeOf(below)));
    pointer->AddAccessFlags(TaSupport::AccessFlag(*NodeOf(step)));
    gen_post_inc_P04(1, code, pointer, OpOf(below->right));
}

// 1 or 2 bytes loaded through the pointer, which then steps past them.
void LoadAndStep(std::int32_t size, std::int32_t code, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_post_inc_P04(size, code, reg, Through(PointerRecord(below->left), *NodeOf(below)));
    SetOp(result, reg);
}

// 1 or 2 bytes copied from the stepping pointer of the right child's load into the location at
// a direct address.
void CopyAndStep(std::int32_t size, std::int32_t code, CgDerivation* below) {
    CgDerivation* load = below->right;
    gen_post_inc_P04(size, code, MemoryView(below), Through(PointerRecord(load->left), *NodeOf(load)));
}

void StoreAddressLow(CgDerivation* below, TaOpRegister* reg) {
    gen_move_P04(1, reg, TaByteOf(*OpOf(below->right), 0));
    gen_move_P04(1, MemoryView(below), reg);
}

}  // namespace

void TaPushIncrement(CgDerivation* below, CgDerivation*) { StepAndStore(TaOpcode::PUSHUI, below); }
void TaPushDecrement(CgDerivation* below, CgDerivation*) { StepAndStore(TaOpcode::PUSHUD, below); }

void TaPopIncrement1(CgDerivation* below, CgDerivation* result) { LoadAndStep(1, TaOpcode::POPUI, below, result); }
void TaPopIncrement2(CgDerivation* below, CgDerivation* result) { LoadAndStep(2, TaOpcode::POPUI, below, result); }
void TaPopDecrement1(CgDerivation* below, CgDerivation* result) { LoadAndStep(1, TaOpcode::POPUD, below, result); }

void TaCopyPopIncrement1(CgDerivation* below, CgDerivation*) { CopyAndStep(1, TaOpcode::POPUI, below); }
void TaCopyPopIncrement2(CgDerivation* below, CgDerivation*) { CopyAndStep(2, TaOpcode::POPUI, below); }
void TaCopyPopDecrement1(CgDerivation* below, CgDerivation*) { CopyAndStep(1, TaOpcode::POPUD, below); }

void TaCopyPopDecrementRegvar2(CgDerivation* below, CgDerivation*) {
    RegvarPointer(PointerRecord(below->right->left));
    CopyAndStep(2, TaOpcode::POPUD, below);
}

void TaLoadIncrementRegvar(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    const CgCvm& load = *NodeOf(below);
    TaOp* pointer = RegvarPointer(PointerRecord(below->left))->Indirect();
    pointer->AddAccessFlags(TaSupport::AccessFlag(load));
    const std::int32_t kind = load.Op1()->TypeId();
    pointer = pointer->WithKind(kind);
    TaSupport::Emit(new TaInstrSet::LDCI(kind == TaParst::kCode ? TaOpcode::LDCI : TaOpcode::LDEI, reg, pointer));
    SetOp(result, reg);
}

void TaLoadPostIncrementMemory(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* pair = FreshRegister();
    TaOpRegister* reg = FreshRegister();
    const CgCvm& load = *NodeOf(below);
    const CgCvm& step = *load.Op1();
    TaOp* home = OpOf(PointerRecord(below->left))->Clone();
    home->AddAccessFlags(TaSupport::AccessFlag(load));
    home = home->WithKind(step.Op1()->TypeId());
    gen_move_P04(2, pair, home);
    // The byte is read through the pointer's old value; the move chooses LDC for program
    // memory, LDE for external data and the paged access for the register file's pages.
    TaOp* pointer = pair->Indirect();
    pointer->AddAccessFlags(TaSupport::AccessFlag(load));
    gen_move_P04(1, reg, pointer->WithKind(load.Op1()->TypeId()));
    TaSupport::BinOp(TaSupport::BinOpType(step), 2, pair->Clone(),
                     new TaOpConstantImm(static_cast<std::uint32_t>(std::abs(step.Step())), TaParst::kInt));
    gen_move_P04(2, home->Clone(), pair->Clone());
    SetOp(result, reg);
}

void TaStoreAddressLowValue(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    StoreAddressLow(below, reg);
    SetOp(result, reg);
}

void TaStoreAddressLowEffect(CgDerivation* below, CgDerivation*) { StoreAddressLow(below, FreshRegister()); }
