// The code-generation actions of bit fields: the sign extension of a signed field's value, and
// the one-bit fields the optimizer leaves as bit loads and bit stores of a byte. On the first
// core family the rules use the bit instructions on the field's bit (LDB, BAND, BOR, BXOR, and
// BTJRT or BTJRF for a test); on the others the byte goes through a register and its bit is
// rotated into place, masked and merged. A one-bit field reads as 0 or 1, a signed one as 0
// or -1.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaBitFields.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

using namespace TaActions;
using namespace TaInstrSet;

namespace {

constexpr const char* kRoutine = "TaBitFieldActions";

// Back-end kinds of the jumps and comparisons over a tested bit.
constexpr std::int32_t kJumpIfTrue = 6;
constexpr std::int32_t kNotEqual = 37;

void Emit(TaInstr* instruction) { TaSupport::Emit(instruction); }

// The reduced cores have none of the bit instructions (LDB, BCP, BITS, BITR, BITC, BTJR).
bool FullInstructionSet() { return TaGlobalState::Instance().coreFamily != 2; }

TaOp* Imm(std::uint32_t value) { return new TaOpConstantImm(value & 0xFFu, TaParst::kUnsignedChar); }

std::uint32_t Mask(const CgCvm& bit) { return static_cast<std::uint32_t>(TaBitMask(bit.BitOffset() & 7)); }
std::uint32_t NotMask(const CgCvm& bit) { return ~Mask(bit) & 0xFFu; }

// The page or bank setting the byte operand needs around an instruction on one of its bits,
// and the return to page and bank 0 after it.
void Around(TaOp* byte) {
    if (TaTargetLink* link = TaRequireTargetLink(kRoutine)) link->TwoOperandSetup(kRoutine, *byte, *byte);
}
void After() {
    if (TaTargetLink* link = TaRequireTargetLink(kRoutine)) link->OperationCleanup();
}

void StackCleanup() {
    if (TaTargetLink* link = TaRequireTargetLink("GenStackCleanup")) link->GenStackCleanup(true);
}

void Place(TaOpLabel* label) {
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(label->Label());
}

// The bit node's bit of the byte operand, with the node's access flags.
TaOp* BitOf(const CgCvm& bit, TaOp* byte) {
    TaOp* op = TaSupport::GetBitOp(bit, byte);
    if (op != nullptr) op->AddAccessFlags(TaSupport::AccessFlag(bit));
    return op;
}

// The byte a bit node reads or writes, seen through the node's pointer operand.
TaOp* ByteOf(const CgDerivation* bitRecord) { return MemoryView(bitRecord); }

// Bit 0 of `value`, the field's value, into the whole register: 0 or 1, 0 or -1 signed.
void Widen(const CgCvm& bit, TaOpRegister* value) {
    if (TaParst::IsSigned(bit.TypeId())) {
        Emit(new SHIFT(TaOpcode::RR, value->Clone()));
        Emit(new ARITH(TaOpcode::SBC, value->Clone(), value->Clone()));
    }
}

// The bit into bit 0 of a fresh register by LDB (the register named whole, its bit 0
// implied); `clear` first clears the register, so that it holds the bit's value as a byte.
TaOpRegister* LoadBit(const CgCvm& bit, TaOp* byte, bool clear) {
    TaOpRegister* reg = FreshRegister();
    if (clear && !TaParst::IsSigned(bit.TypeId())) Emit(new CLR(reg->Clone()));
    Around(byte);
    Emit(new LDB(reg->Clone(), BitOf(bit, byte)));
    After();
    return reg;
}

// A bit test of the first core family: the jump is taken exactly for a set bit when its kind,
// its comparison and the constant compared with say so.
bool TakenForSetBit(const CgDerivation* below) {
    const CgCvm* jump = NodeOf(below);
    const CgCvm* comparison = jump->Op1();
    const bool trueForSet = (comparison->Kind() == kNotEqual) == ((comparison->Op2()->ConstantWord(0) & 0xFFu) == 0);
    return (jump->Kind() == kJumpIfTrue) == trueForSet;
}

void BitJump(const CgDerivation* below, TaOp* bitOperand) {
    auto* label = new TaOpLabel(const_cast<BeLabel*>(NodeOf(below)->Label()));
    StackCleanup();
    if (TakenForSetBit(below))
        Emit(new BTJRT(label, bitOperand));
    else
        Emit(new BTJRF(label, bitOperand));
}

// The record of the bit node under a jump's comparison.
const CgDerivation* TestedBit(const CgDerivation* below) { return below->left->left; }

// Destination bit d of byte D := source bit s of byte S (s, d from the two bit nodes), through
// the registers p and q; `invert` stores the complement of the source bit.
void CopyBit(const CgCvm& destinationBit, TaOp* destination, const CgCvm& sourceBit, TaOp* source, bool invert) {
    TaOpRegister* p = FreshRegister();
    TaOpRegister* q = FreshRegister();
    const auto d = static_cast<std::uint8_t>(destinationBit.BitOffset() & 7);
    const auto s = static_cast<std::uint8_t>(sourceBit.BitOffset() & 7);
    const bool sameByte = destination->Equals(*source);
    gen_move_P04(1, p, source);
    TaOpRegister* target = p;
    if (!sameByte) {
        gen_move_P04(1, q, destination);
        target = q;
    }
    if (!FullInstructionSet()) {
        // Without the bit instructions the source bit is rotated to bit 0, masked, inverted
        // when asked, rotated to its place and merged into the destination byte.
        TaBitDown(p, s);
        Emit(new LOGIC(TaOpcode::AND, p->Clone(), Imm(1)));
        if (invert) Emit(new LOGIC(TaOpcode::XOR, p->Clone(), Imm(1)));
        TaBitUp(p, d);
        if (sameByte) gen_move_P04(1, q, destination);
        Emit(new LOGIC(TaOpcode::AND, q->Clone(), Imm(~(1u << d))));
        Emit(new LOGIC(TaOpcode::OR, q->Clone(), p->Clone()));
        gen_move_P04(1, destination, q->Clone());
        return;
    }
    if (sameByte && d == s) {
        if (invert) Emit(new BIT(TaOpcode::BITC, p->Bit(d)));
    } else {
        // The destination bit first takes the value that a clear source bit gives it, then the
        // other value unless the source bit says otherwise.
        auto* skip = new TaOpLabel();
        Emit(new BIT(invert ? TaOpcode::BITS : TaOpcode::BITR, target->Bit(d)));
        Emit(new BTJRF(skip, p->Bit(s)));
        Emit(new BIT(invert ? TaOpcode::BITR : TaOpcode::BITS, target->Bit(d)));
        Place(skip);
    }
    gen_move_P04(1, destination, target->Clone());
}

// A byte register's bit stored into a byte of memory through a register: bit 0 of `value` is
// moved to the field's place and merged into the byte, which is written back.
void StoreValueBit(const CgCvm& bit, TaOp* byte, TaOp* value) {
    TaOpRegister* r = FreshRegister();
    TaSupport::HandleBit(1, value, bit);
    gen_move_P04(1, r, byte);
    Emit(new LOGIC(TaOpcode::AND, r->Clone(), Imm(NotMask(bit))));
    Emit(new LOGIC(TaOpcode::OR, value->Clone(), r->Clone()));
    gen_move_P04(1, byte, value);
}

}  // namespace

void TaSignExtend1(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(1, OpOf(below->left), *NodeOf(below)); }
void TaSignExtend2(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(2, OpOf(below->left), *NodeOf(below)); }
void TaSignExtend4(CgDerivation* below, CgDerivation*) { gen_sign_extend_P05(4, OpOf(below->left), *NodeOf(below)); }

// ---- Bit loads

void TaLoadBitToBit0(CgDerivation* below, CgDerivation* result) {
    SetOp(result, LoadBit(*NodeOf(below), ByteOf(below), false));
}

void TaLoadBitValue(CgDerivation* below, CgDerivation* result) {
    const CgCvm& bit = *NodeOf(below);
    TaOpRegister* reg = LoadBit(bit, ByteOf(below), true);
    Widen(bit, reg);
    SetOp(result, reg);
}

void TaLoadBitGeneral(CgDerivation* below, CgDerivation* result) {
    const CgCvm& bit = *NodeOf(below);
    TaOp* byte = ByteOf(below);
    // The bit instructions of a register's bit exist on the full instruction set only.
    if (byte->AsRegister() != nullptr && (bit.BitOffset() & 7) != 0 && FullInstructionSet()) {
        TaOpRegister* reg = LoadBit(bit, byte, true);
        Widen(bit, reg);
        SetOp(result, reg);
        return;
    }
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, byte);
    TaSupport::HandleBit(0, reg, bit);
    SetOp(result, reg);
}

// ---- Bit tests of the first core family

void TaJumpOnRegvarBit(CgDerivation* below, CgDerivation*) {
    const CgDerivation* bitRecord = TestedBit(below);
    CgDerivation* variable = bitRecord->left;
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(variable)->RegisterHandle()));
    SetOp(variable, reg);
    BitJump(below, BitOf(*NodeOf(bitRecord), reg->Clone()));
}

// The register under the bit node holds the byte's address (a pointer's value, a frame
// element's address), not the byte: the byte is read through it.
void TaJumpOnByteBit(CgDerivation* below, CgDerivation*) {
    const CgDerivation* bitRecord = TestedBit(below);
    const CgCvm& bit = *NodeOf(bitRecord);
    TaOp* byte = OpOf(bitRecord->left)->AsRegister()->Indirect()->WithKind(bit.Op1()->TypeId());
    byte->AddAccessFlags(TaSupport::AccessFlag(bit));
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, byte);
    BitJump(below, BitOf(bit, reg->Clone()));
}

void TaJumpOnMemoryBit(CgDerivation* below, CgDerivation*) {
    const CgDerivation* bitRecord = TestedBit(below);
    TaOpRegister* reg = FreshRegister();
    gen_move_P04(1, reg, ByteOf(bitRecord));
    BitJump(below, BitOf(*NodeOf(bitRecord), reg->Clone()));
}

// ---- Bit stores of the first core family

void TaStoreBit0(CgDerivation* below, CgDerivation*) {
    const CgCvm& bit = *NodeOf(below);
    TaOp* byte = ByteOf(below);
    TaOp* value = OpOf(below->right);
    Around(byte);
    Emit(new LDB(BitOf(bit, byte), value));
    After();
}

void TaStoreBitLogic(CgDerivation* below, CgDerivation*) {
    const CgCvm& bit = *NodeOf(below);
    const CgCvm& operation = *NodeOf(below->right);
    // The operation's left operand holds the first bit in bit 0 of a register; its right one is
    // a bit node.
    const CgDerivation* rightBit = below->right->right;
    TaOp* left = OpOf(below->right->left);
    TaOp* source = ByteOf(rightBit);
    const std::int32_t kind = TaSupport::BinOpType(operation);
    const std::int32_t code = kind == 2 ? TaOpcode::BAND : kind == 3 ? TaOpcode::BOR : TaOpcode::BXOR;
    Around(source);
    Emit(new BITLOGIC(code, left, BitOf(*NodeOf(rightBit), source)));
    After();
    TaOp* byte = ByteOf(below);
    Around(byte);
    Emit(new LDB(BitOf(bit, byte), left));
    After();
}

// ---- Bit stores, general forms

void TaStoreBitConstant(CgDerivation* below, CgDerivation*) {
    const CgCvm& bit = *NodeOf(below);
    const bool one = (NodeOf(below->right)->ConstantWord(0) & 1u) != 0;
    TaOp* byte = ByteOf(below);
    Around(byte);
    Emit(new LOGIC(one ? TaOpcode::OR : TaOpcode::AND, byte, Imm(one ? Mask(bit) : NotMask(bit))));
    After();
}

void TaStoreBitConstantIndirect(CgDerivation* below, CgDerivation*) {
    const CgCvm& bit = *NodeOf(below);
    const bool one = (NodeOf(below->right)->ConstantWord(0) & 1u) != 0;
    TaOp* byte = ByteOf(below);
    TaOpRegister* r = FreshRegister();
    gen_move_P04(1, r, byte);
    Emit(new LOGIC(one ? TaOpcode::OR : TaOpcode::AND, r->Clone(), Imm(one ? Mask(bit) : NotMask(bit))));
    gen_move_P04(1, byte, r);
}

void TaStoreBitValue(CgDerivation* below, CgDerivation*) {
    StoreValueBit(*NodeOf(below), ByteOf(below), OpOf(below->right));
}

// The value of an assignment to a one-bit field is the value the field then holds (0 or 1,
// 0 or -1 signed), not the byte it was merged into: the register the store leaves with the
// whole byte has the field's bit brought down again.
void TaStoreBitValueUsed(CgDerivation* below, CgDerivation* result) {
    const CgCvm& bit = *NodeOf(below);
    TaOp* value = OpOf(below->right);
    StoreValueBit(bit, ByteOf(below), value);
    TaSupport::HandleBit(0, value, bit);
    SetOp(result, value);
}

void TaCopyBit(CgDerivation* below, CgDerivation*) {
    const CgDerivation* source = below->right;
    CopyBit(*NodeOf(below), ByteOf(below), *NodeOf(source), ByteOf(source), false);
}

// The negation of a one-bit value is the value itself (-1 is 1 in one bit), its complement the
// other bit.
void TaCopyBitNegated(CgDerivation* below, CgDerivation*) {
    const CgCvm& operation = *NodeOf(below->right);
    const CgDerivation* source = below->right->left;
    const bool complement = operation.Kind() == 12;
    CopyBit(*NodeOf(below), ByteOf(below), *NodeOf(source), ByteOf(source), complement);
}

// ---- Bit comparison

void TaCompareBits(CgDerivation* below, CgDerivation*) {
    const CgDerivation* leftBit = below->left;
    const CgDerivation* rightBit = below->right;
    TaOpRegister* p = FreshRegister();
    TaOpRegister* q = FreshRegister();
    StackCleanup();
    gen_move_P04(1, p, ByteOf(leftBit));
    gen_move_P04(1, q, ByteOf(rightBit));
    const auto l = static_cast<std::uint8_t>(NodeOf(leftBit)->BitOffset() & 7);
    const auto r = static_cast<std::uint8_t>(NodeOf(rightBit)->BitOffset() & 7);
    if (!FullInstructionSet()) {
        // Both bits to bit 0 and compared there: the zero flag says they are equal.
        TaBitDown(p, l);
        TaBitDown(q, r);
        Emit(new LOGIC(TaOpcode::XOR, p->Clone(), q->Clone()));
        Emit(new LOGIC(TaOpcode::AND, p->Clone(), Imm(1)));
        return;
    }
    if (l != 0 && r == 0) {
        Emit(new BCP(q->Clone(), p->Bit(l)));
        return;
    }
    if (l != 0) TaSupport::HandleBit(-1, p, *NodeOf(leftBit));
    Emit(new BCP(p->Clone(), q->Bit(r)));
}
