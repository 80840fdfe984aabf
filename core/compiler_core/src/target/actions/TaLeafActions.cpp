// The code-generation actions of leaves and address trees: immediates, direct and indexed
// operands, memory operands of indirections, loads into registers, moves between register
// classes and register variables. Most form an operand for the actions above them; the loads
// emit through the move generator.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaNodeOperands.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

using namespace TaActions;

namespace {

// A constant, or the fixed address of a located variable (the system registers of the banks are
// reached only through their addresses).
std::uint32_t ConstantOf(const CgDerivation* record) {
    std::uint32_t address = 0;
    return TaFixedAddress(*NodeOf(record), address) ? address : NodeOf(record)->ConstantWord(0);
}

TaOpSymbolImm* SymImm(const CgCvm& node, std::int32_t offset) {
    TaOpSymbol* symbol = SymbolOf(node, offset);
    return symbol->Immediate();
}

TaOpRegister* RegVar(const CgCvm& node) { return TaSupport::Reg(get_regvar_C01(node.RegisterHandle())); }

void ChainLoad(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(size, reg, OpOf(below));
    SetOp(result, reg);
}

void FrameElement(std::int32_t kind, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* base = FreshRegister();
    SetOp(result, base->IndirectOffset(TaFrameOffsetOf(*NodeOf(below)), kind));
}

}  // namespace

// ---- Immediates and direct operands

void TaImm8(CgDerivation* below, CgDerivation* result) {
    const CgCvm* node = NodeOf(below);
    SetOp(result, new TaOpConstantImm(node->ConstantWord(0) & 0xFF, node->TypeId()));
}

void TaConst8(CgDerivation* below, CgDerivation* result) {
    const CgCvm* node = NodeOf(below);
    SetOp(result, new TaOpConstant(ConstantOf(below) & 0xFF, node->TypeId()));
}

void TaConstWhole(CgDerivation* below, CgDerivation* result) {
    const CgCvm* node = NodeOf(below);
    SetOp(result, new TaOpConstant(node->ConstantWord(0), node->TypeId()));
}

void TaConstSum(CgDerivation* below, CgDerivation* result) {
    // Only the low byte of the sum remains: a register-file address.
    const std::uint32_t sum = (ConstantOf(below->left) + ConstantOf(below->right)) & 0xFF;
    SetOp(result, new TaOpConstant(sum, NodeOf(below->left)->TypeId()));
}

void TaSymbolPlusConstant(CgDerivation* below, CgDerivation* result) {
    SetOp(result, SymbolOf(*NodeOf(below->left), static_cast<std::int32_t>(ConstantOf(below->right))));
}

void TaImm16(CgDerivation* below, CgDerivation* result) {
    SetOp(result, new TaOpConstantImm(NodeOf(below)->ConstantWord(0), TaParst::kUnsignedInt));
}

void TaImm32(CgDerivation* below, CgDerivation* result) {
    SetOp(result, new TaOpConstantImm(NodeOf(below)->ConstantWord(0), TaParst::kUnsignedLong));
}

void TaImmediateOf(CgDerivation* below, CgDerivation* result) { SetOp(result, GetImm(*OpOf(below))); }

void TaAbsInd8(CgDerivation* below, CgDerivation* result) { SetOp(result, GetAbsInd8(*OpOf(below))); }

void TaCallTargetImm(CgDerivation* below, CgDerivation* result) { SetOp(result, GetImm(*NodeOf(below))); }

void TaCallTargetDirect(CgDerivation* below, CgDerivation* result) { SetOp(result, TaSupport::GetDirect(*NodeOf(below))); }

// ---- Register-indirect and indexed operands

void TaPointerFromSymbol(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, SymImm(*NodeOf(below), 0));
    SetOp(result, reg->Indirect());
}

void TaIndexedBySymbol(CgDerivation* below, CgDerivation* result) {
    SetOp(result, OpOf(below->left)->AsRegister()->IndirectIndexed(SymImm(*NodeOf(below->right), 0), TaParst::kTiny));
}

void TaFrameElementSmall(CgDerivation* below, CgDerivation* result) { FrameElement(TaParst::kTinyP, below, result); }
void TaFrameElementLarge(CgDerivation* below, CgDerivation* result) { FrameElement(TaParst::kNear, below, result); }

void TaIndexedTiny(CgDerivation* below, CgDerivation* result) {
    SetOp(result, OpOf(below->left)->AsRegister()->IndirectIndexed(OpOf(below->right), TaParst::kTinyP));
}

void TaIndexedByOperand(CgDerivation* below, CgDerivation* result) {
    SetOp(result, OpOf(below->left)->AsRegister()->IndirectIndexed(OpOf(below->right), NodeOf(below)->TypeId()));
}

void TaSymbolAddressInRegister(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, SymImm(*NodeOf(below->left), static_cast<std::int32_t>(ConstantOf(below->right))));
    SetOp(result, reg);
}

void TaPagedIndexed(CgDerivation* below, CgDerivation* result) {
    // The register holds the index: the symbol's offset byte is added to it, its page byte
    // becomes the page of the access.
    const TaOp& address = *TaSized(*SymImm(*NodeOf(below->left), 0), 2);
    TaOp* index = OpOf(below->right);
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, index, TaByteOf(address, 0)));
    TaOpRegisterIndirect* pointer = index->AsRegister()->Indirect();
    pointer->SetIndexRegister(TaByteOf(address, 1));
    SetOp(result, pointer);
}

void TaPagedIndexedSum(CgDerivation* below, CgDerivation* result) {
    // The inner addition's register takes the outer one and the symbol's offset byte; the
    // symbol's page byte becomes the page of the access.
    const CgDerivation* inner = below->left;
    const TaOp& address = *TaSized(*SymImm(*NodeOf(inner->left), 0), 2);
    TaOp* index = OpOf(inner->right);
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, index, OpOf(below->right)));
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, index->Clone(), TaByteOf(address, 0)));
    TaOpRegisterIndirect* pointer = index->AsRegister()->Indirect();
    pointer->SetIndexRegister(TaByteOf(address, 1));
    SetOp(result, pointer);
}

void TaSymbolPlusRegister(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, OpOf(below->right));
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, reg->Clone(), TaByteOf(*TaSized(*SymImm(*NodeOf(below->left), 0), 2), 0)));
    SetOp(result, reg);
}

void TaAddBytes(CgDerivation* below, CgDerivation*) {
    TaSupport::Emit(new TaInstrSet::ARITH(TaOpcode::ADD, OpOf(below->left), OpOf(below->right)));
}

void TaWordOperation(CgDerivation* below, CgDerivation*) {
    TaSupport::BinOp(TaSupport::BinOpType(*NodeOf(below)), 2, OpOf(below->left), OpOf(below->right));
}

// ---- Memory operands and loads

void TaMemoryOperand(CgDerivation* below, CgDerivation* result) { SetOp(result, MemoryView(below)); }

void TaFrameAddress(CgDerivation* below, CgDerivation* result) {
    // The first register is the frame base the allocation pass keeps live; only the second is
    // written.
    FreshRegister();
    TaOpRegister* reg = FreshRegister();
    GenLoadRel(reg, *NodeOf(below));
    SetOp(result, reg);
}

void TaChainLoad1(CgDerivation* below, CgDerivation* result) { ChainLoad(1, below, result); }
void TaChainLoad2(CgDerivation* below, CgDerivation* result) { ChainLoad(2, below, result); }
void TaChainLoad4(CgDerivation* below, CgDerivation* result) { ChainLoad(4, below, result); }

// ---- Register variables

void TaRegvarLeaf(CgDerivation* below, CgDerivation* result) { SetOp(result, RegVar(*NodeOf(below))); }

void TaRegvarRead(CgDerivation* below, CgDerivation*) { SetOp(below->left, RegVar(*NodeOf(below->left))); }
