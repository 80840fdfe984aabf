// The loads, stores and register moves of the grammar. The move generator chooses the
// instructions; the actions decide which operands take part, how wide the move is and with
// which memory kind and access flags the memory operand is seen.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"

using namespace TaActions;

namespace {

// The value type of three-byte constants.
constexpr std::int32_t kThreeByteValue = 48;

void Load(std::int32_t size, CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(size, reg, MemoryView(below));
    SetOp(result, reg);
}

void Store(std::int32_t size, CgDerivation* below) { gen_move_P04(size, MemoryView(below), OpOf(below->right)); }

// A variable named by the left child, with the node's access flags and the memory kind of its
// first operand.
TaOp* VariableView(const CgDerivation* below) {
    const CgCvm* node = NodeOf(below);
    TaOp* symbol = SymbolOf(*NodeOf(below->left), 0);
    symbol->AddAccessFlags(TaSupport::AccessFlag(*node));
    return symbol->WithKind(node->Op1()->TypeId());
}

// The left child is a register variable: its record is rewritten to the variable's register,
// which the store then writes.
void StoreRegvar(std::int32_t size, CgDerivation* below) {
    const CgCvm* node = NodeOf(below);
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(below->left)->RegisterHandle()));
    SetOp(below->left, reg);
    TaOp* destination = reg->Clone();
    destination->AddAccessFlags(TaSupport::AccessFlag(*node));
    gen_move_P04(size, destination, OpOf(below->right));
}

void CopyMemory(std::int32_t size, CgDerivation* below) {
    // The source is the memory the right child's pattern reads through its own pointer.
    TaOp* source = MemoryView(below->right);
    gen_move_P04(size, MemoryView(below), source);
}

}  // namespace

void TaLoad1(CgDerivation* below, CgDerivation* result) { Load(1, below, result); }
void TaLoad2(CgDerivation* below, CgDerivation* result) { Load(2, below, result); }
void TaLoad3(CgDerivation* below, CgDerivation* result) { Load(3, below, result); }
void TaLoad4(CgDerivation* below, CgDerivation* result) { Load(4, below, result); }

void TaLoadVariable1(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, VariableView(below));
    SetOp(result, reg);
}

void TaStore1(CgDerivation* below, CgDerivation*) { Store(1, below); }
void TaStore2(CgDerivation* below, CgDerivation*) { Store(2, below); }
void TaStore3(CgDerivation* below, CgDerivation*) { Store(3, below); }
void TaStore4(CgDerivation* below, CgDerivation*) { Store(4, below); }

void TaStoreWide4(CgDerivation* below, CgDerivation*) {
    gen_move_P04(4, MemoryView(below), TaSized(*OpOf(below->right), 4));
}

void TaStoreVariable1(CgDerivation* below, CgDerivation*) { gen_move_P04(1, VariableView(below), OpOf(below->right)); }

void TaStoreAddressLow(CgDerivation* below, CgDerivation*) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, reg, OpOf(below->right));
    gen_move_P04(1, MemoryView(below), TaByteOf(*reg, 0));
}

void TaStoreRegvar1(CgDerivation* below, CgDerivation*) { StoreRegvar(1, below); }
void TaStoreRegvar2(CgDerivation* below, CgDerivation*) { StoreRegvar(2, below); }
void TaStoreRegvar4(CgDerivation* below, CgDerivation*) { StoreRegvar(4, below); }

void TaCopyMemory1(CgDerivation* below, CgDerivation*) { CopyMemory(1, below); }
void TaCopyMemory2(CgDerivation* below, CgDerivation*) { CopyMemory(2, below); }

void TaWiden16To32(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, TaWordOf(*reg, 0), OpOf(below->left));
    TaSignExtend16To32(reg);
    SetOp(result, reg);
}

void TaNarrow16To8(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, TaByteOf(*OpOf(below->left), 0));
    SetOp(result, reg);
}

void TaNarrow32To16(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(2, reg, TaWordOf(*OpOf(below->left), 0));
    SetOp(result, reg);
}

void TaValueTo3(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(3, reg, OpOf(below));
    SetOp(result, reg);
}

void TaConstant3(CgDerivation* below, CgDerivation* result) {
    // A three-byte value keeps its top byte in byte 0: the constant's bytes are rotated so.
    const std::uint32_t c = NodeOf(below)->ConstantWord(0);
    const std::uint32_t rotated = ((c << 8) & 0xFFFFFF) | ((c >> 16) & 0xFF);
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(3, reg, new TaOpConstantImm(rotated, kThreeByteValue));
    SetOp(result, reg);
}

void TaJoin3(CgDerivation* below, CgDerivation*) {
    if (TaTargetLink* link = TaRequireTargetLink("TaJoin3")) link->GenStackCleanup(true);
    gen_move_P04(3, OpOf(below->left), OpOf(below->right));
    const CgCvm* node = NodeOf(below);
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer())
        sink->NewLabelNode(const_cast<BeLabel*>(node->Label()));
}
