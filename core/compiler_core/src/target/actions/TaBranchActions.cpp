// The code-generation actions of labels, jumps, conditions and conditional branches. Before a
// label, a jump or the instruction that sets the flags of a branch they release pending
// argument space, so that every path into a label has the same stack depth, and they clear the
// register page so that both sides of a branch see page 0.
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/actions/TaActionSupport.h"
#include "core/compiler_core/src/target/actions/TaActions.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaLibraryCalls.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"

using namespace TaActions;
using namespace TaInstrSet;

namespace {

void StackCleanup() {
    if (TaTargetLink* link = TaRequireTargetLink("GenStackCleanup")) link->GenStackCleanup(true);
}

void ClearPage() {
    if (TaTargetLink* link = TaRequireTargetLink("GenClearPage")) link->GenClearPage();
}

// The label of a label or jump node as an operand.
TaOp* LabelOf(const CgDerivation* record) { return new TaOpLabel(const_cast<BeLabel*>(NodeOf(record)->Label())); }

void Place(BeLabel* label) {
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(label);
}

// A record whose value is a condition code.
std::uint32_t CodeOf(const CgDerivation* record) { return static_cast<std::uint32_t>(record->value); }
void SetCode(CgDerivation* record, std::uint32_t code) { record->value = static_cast<std::intptr_t>(code); }

void Or(TaOp* dst, TaOp* src) { TaSupport::Emit(new LOGIC(TaOpcode::OR, dst, src)); }

// ORs the upper bytes of a 2- or 4-byte value into its byte 0 (which is overwritten).
void OrIntoByte0(const TaOp& value, int size) {
    const TaOp& v = *TaSized(value, size);
    for (int byte = 1; byte < size; ++byte) Or(TaByteOf(v, 0), TaByteOf(v, byte));
}

// Collects the bytes of a 2- or 4-byte value into a scratch register, leaving the value intact.
void OrIntoScratch(const TaOp& value, int size) {
    TaOpRegister* scratch = FreshRegister();
    const TaOp& v = *TaSized(value, size);
    StackCleanup();
    TaSupport::Emit(new LD(scratch, TaByteOf(v, size == 2 ? 1 : 0)));
    if (size == 2) return Or(scratch->Clone(), TaByteOf(v, 0));
    for (int byte = 1; byte < size; ++byte) Or(scratch->Clone(), TaByteOf(v, byte));
}

void CompareJump(CgDerivation* below, int size, bool onTrue) {
    const CgDerivation* comparison = below->left;
    const std::uint32_t code = onTrue ? CodeOf(comparison) : TaInvertCondition(CodeOf(comparison));
    StackCleanup();
    ClearPage();
    gen_compare_jump_P03(code, size, TaSized(*OpOf(comparison->left), size), TaSized(*OpOf(comparison->right), size),
                         LabelOf(below));
}

void SubtractJump(CgDerivation* below, int size, bool onTrue) {
    const CgDerivation* comparison = below->left;
    StackCleanup();
    TaSupport::BinOp(1, size, OpOf(comparison->left), OpOf(comparison->right));
    ClearPage();
    TaCond::GenerateCondJump(onTrue ? CodeOf(comparison) : TaInvertCondition(CodeOf(comparison)), LabelOf(below));
}

void ZeroTestJump(CgDerivation* below, int size, bool scratch, std::uint32_t code) {
    const TaOp& value = *OpOf(below->left->left);
    if (scratch) {
        OrIntoScratch(value, size);
    } else {
        StackCleanup();
        OrIntoByte0(value, size);
    }
    ClearPage();
    TaCond::GenerateCondJump(code, LabelOf(below));
}

}  // namespace

void TaPlaceLabel(CgDerivation* below, CgDerivation*) {
    StackCleanup();
    Place(const_cast<BeLabel*>(NodeOf(below)->Label()));
}

void TaJump(CgDerivation* below, CgDerivation*) {
    StackCleanup();
    TaSupport::Emit(new JMP(LabelOf(below)));
}

void TaJoin1(CgDerivation* below, CgDerivation*) {
    gen_move_P04(1, OpOf(below->left), OpOf(below->right));
    Place(const_cast<BeLabel*>(NodeOf(below)->Label()));
}

void TaJoin2(CgDerivation* below, CgDerivation*) {
    gen_move_P04(2, OpOf(below->left), OpOf(below->right));
    StackCleanup();
    Place(const_cast<BeLabel*>(NodeOf(below)->Label()));
}

void TaJoin4(CgDerivation* below, CgDerivation*) {
    gen_move_P04(4, OpOf(below->left), OpOf(below->right));
    Place(const_cast<BeLabel*>(NodeOf(below)->Label()));
}

void TaJumpIfTrue(CgDerivation* below, CgDerivation*) {
    ClearPage();
    TaCond::GenerateCondJump(CodeOf(below->left), LabelOf(below));
}

void TaJumpIfFalse(CgDerivation* below, CgDerivation*) {
    ClearPage();
    TaCond::GenerateCondJump(TaInvertCondition(CodeOf(below->left)), LabelOf(below));
}

void TaCompareJump2(CgDerivation* below, CgDerivation*) { CompareJump(below, 2, true); }
void TaCompareJumpNot2(CgDerivation* below, CgDerivation*) { CompareJump(below, 2, false); }
void TaCompareJump4(CgDerivation* below, CgDerivation*) { CompareJump(below, 4, true); }
void TaCompareJumpNot4(CgDerivation* below, CgDerivation*) { CompareJump(below, 4, false); }
void TaSubtractJump2(CgDerivation* below, CgDerivation*) { SubtractJump(below, 2, true); }
void TaSubtractJumpNot2(CgDerivation* below, CgDerivation*) { SubtractJump(below, 2, false); }
void TaSubtractJump4(CgDerivation* below, CgDerivation*) { SubtractJump(below, 4, true); }
void TaSubtractJumpNot4(CgDerivation* below, CgDerivation*) { SubtractJump(below, 4, false); }
void TaZeroJump4(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 4, false, TaCond::kEqual); }
void TaNonZeroJump4(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 4, false, TaCond::kNotEqual); }
void TaZeroJumpScratch4(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 4, true, TaCond::kEqual); }
void TaNonZeroJumpScratch4(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 4, true, TaCond::kNotEqual); }
void TaZeroJump2(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 2, false, TaCond::kEqual); }
void TaNonZeroJump2(CgDerivation* below, CgDerivation*) { ZeroTestJump(below, 2, false, TaCond::kNotEqual); }

void TaCompareBytes(CgDerivation* below, CgDerivation*) {
    StackCleanup();
    ClearPage();
    TaSupport::Emit(new CP(OpOf(below->left), OpOf(below->right)));
}

void TaByteTruth(CgDerivation* below, CgDerivation* result) {
    TaOp* x = OpOf(below);
    StackCleanup();
    ClearPage();
    TaSupport::Emit(new TM(x, x));
    SetCode(result, TaCond::kNotEqual);
}

void TaWordNegative(CgDerivation* below, CgDerivation* result) {
    const CgCvm* node = NodeOf(below);
    StackCleanup();
    ClearPage();
    TaSupport::Emit(new CP(TaByteOf(*TaSized(*OpOf(below->left), 2), 1), new TaOpConstantImm(0, TaParst::kUnsignedChar)));
    // Signed or not as the comparison is, which its operand's own type need not show.
    SetCode(result, TaParst::IsSigned(node->TypeId()) ? TaCond::kSignedLess : TaCond::kUnsignedLess);
}

void TaWordTruthInPlace(CgDerivation* below, CgDerivation* result) {
    StackCleanup();
    OrIntoByte0(*OpOf(below), 2);
    SetCode(result, TaCond::kNotEqual);
}

void TaWordTruth(CgDerivation* below, CgDerivation* result) {
    OrIntoScratch(*OpOf(below), 2);
    SetCode(result, TaCond::kNotEqual);
}

void TaLongTruthInPlace(CgDerivation* below, CgDerivation* result) {
    StackCleanup();
    OrIntoByte0(*OpOf(below), 4);
    SetCode(result, TaCond::kNotEqual);
}

void TaLongTruth(CgDerivation* below, CgDerivation* result) {
    OrIntoScratch(*OpOf(below), 4);
    SetCode(result, TaCond::kNotEqual);
}

// A floating comparison is a call of the runtime's compare routine, which answers in the flags: C
// for below, Z for equal, and the sign flag differing from the overflow flag for below or
// unordered. Each relation is false when a NaN takes part (but `!=`, which is true): less branches
// on C, greater or equal on GE; their inversions, under a jump if false, are true for a NaN as C's
// negations are. The lowering hands over no negated floating comparison.
void TaFloatCondition(CgDerivation* below, CgDerivation* result) {
    const CgCvm& node = *NodeOf(below);
    StackCleanup();
    if (TaTargetLink* link = TaRequireTargetLink("GenIntrinsic")) link->GenIntrinsic(get_libcall_type_P03(node));
    switch (node.Kind()) {
    case 34: return SetCode(result, TaCond::kUnsignedLess);
    case 35: return SetCode(result, TaCond::kSignedGreaterEqual);
    case 36: return SetCode(result, TaCond::kEqual);
    default: return SetCode(result, TaCond::kNotEqual);
    }
}

void TaEqualCondition(CgDerivation*, CgDerivation* result) { SetCode(result, TaCond::kEqual); }
void TaNotEqualCondition(CgDerivation*, CgDerivation* result) { SetCode(result, TaCond::kNotEqual); }
void TaOrderedCondition(CgDerivation* below, CgDerivation* result) { SetCode(result, TaCond::GetType(*NodeOf(below))); }
void TaSwappedCondition(CgDerivation* below, CgDerivation* result) {
    SetCode(result, TaFlipCondition(TaCond::GetType(*NodeOf(below))));
}

// A comparison made a condition through the comparison nonterminal. The selection reaches
// that nonterminal from byte comparisons (a register against a byte operand) and from loaded
// bits compared with 0 or 1 alike, and cannot tell them apart: this one rule is chosen for
// both. A bit-load pattern keeps its operand's record, a byte register passed up a chain does
// not, so the records show which it is. Both take the scratch byte the allocation asked for.
void TaCompareCondition(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* scratch = FreshRegister();
    const CgDerivation* left = below->left;
    std::uint32_t code = CodeOf(below);
    if (left->left != nullptr) {
        const CgCvm* load = NodeOf(left);
        gen_move_P04(1, scratch, MemoryView(left));
        StackCleanup();
        ClearPage();
        TaSupport::Emit(new LOGIC(TaOpcode::AND, scratch->Clone(),
                                  new TaOpConstantImm(static_cast<std::uint32_t>(TaBitMask(load->BitOffset())), TaParst::kUnsignedChar)));
        // The AND leaves the flags of the bit itself: a comparison with 1 reads them inverted.
        if (NodeOf(below->right)->ConstantWord(0) != 0) code = TaInvertCondition(code);
    } else {
        StackCleanup();
        ClearPage();
        TaSupport::Emit(new CP(OpOf(left), OpOf(below->right)));
    }
    SetCode(result, code);
}

void TaSymbolBit0(CgDerivation* below, CgDerivation* result) { SetOp(result, OpOf(below->left)->AsSymbol()->Bit(0)); }

void TaSymbolShiftedBit(CgDerivation* below, CgDerivation* result) {
    const CgDerivation* shift = below->left;
    const std::uint32_t bit = NodeOf(shift->right)->ConstantWord(0);
    SetOp(result, OpOf(shift->left)->AsSymbol()->Bit(static_cast<std::uint8_t>(bit)));
}

void TaBitsEqual(CgDerivation* below, CgDerivation* result) {
    TaOpRegister* scratch = FreshRegister();
    StackCleanup();
    TaSupport::Emit(new CLR(scratch));
    TaSupport::Emit(new BITLOGIC(TaOpcode::BOR, scratch->Clone(), OpOf(below->left)));
    TaSupport::Emit(new BITLOGIC(TaOpcode::BXOR, scratch->Clone(), OpOf(below->right)));
    SetCode(result, TaCond::kEqual);
}

void TaBitsDiffer(CgDerivation* below, CgDerivation* result) {
    TaBitsEqual(below, result);
    SetCode(result, TaCond::kNotEqual);
}

void TaByteMaskTruth(CgDerivation* below, CgDerivation* result) {
    StackCleanup();
    ClearPage();
    TaSupport::Emit(new TM(OpOf(below->left), OpOf(below->right)));
    SetCode(result, TaCond::kNotEqual);
}

void TaBitTruth(CgDerivation* below, CgDerivation* result) {
    const TaOpSymbolBit* bit = OpOf(below)->AsSymbolBit();
    StackCleanup();
    ClearPage();
    TaSupport::Emit(new TM(bit->ToSymbol(), new TaOpConstantImm(static_cast<std::uint32_t>(TaBitMask(bit->BitNumber())),
                                                                 TaParst::kUnsignedChar)));
    SetCode(result, TaCond::kNotEqual);
}

namespace {

// The bit a one-bit mask tests, of the register the pattern ANDs it with.
TaOp* MaskedBit(const CgDerivation* below) {
    const CgDerivation* masked = below->left;
    const std::int32_t bit = TaBitNumber(static_cast<std::int32_t>(NodeOf(masked->right)->ConstantWord(0) & 0xFF));
    return OpOf(masked->left)->AsRegister()->Bit(static_cast<std::uint8_t>(bit < 0 ? 0 : bit));
}

// The register variable a decrement-and-jump counts down: its record becomes the register.
TaOp* CountedRegister(CgDerivation* below) {
    CgDerivation* decrement = below->left;
    CgDerivation* variable = decrement->left;
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(variable)->RegisterHandle()));
    SetOp(variable, reg);
    TaOp* counted = reg->Clone();
    counted->AddAccessFlags(TaSupport::AccessFlag(*NodeOf(decrement)));
    return counted;
}

}  // namespace

void TaJumpIfBitSet(CgDerivation* below, CgDerivation*) {
    StackCleanup();
    TaSupport::Emit(new BTJRT(LabelOf(below), MaskedBit(below)));
}

void TaJumpIfBitClear(CgDerivation* below, CgDerivation*) {
    StackCleanup();
    TaSupport::Emit(new BTJRF(LabelOf(below), MaskedBit(below)));
}

void TaDecrementJumpNonZero(CgDerivation* below, CgDerivation*) {
    TaOp* counted = CountedRegister(below);
    StackCleanup();
    TaSupport::Emit(new DJNZ(counted, LabelOf(below)));
}

void TaDecrementJumpZero(CgDerivation* below, CgDerivation*) {
    TaOp* counted = CountedRegister(below);
    auto* skip = new TaOpLabel();
    StackCleanup();
    TaSupport::Emit(new DJNZ(counted, skip));
    TaSupport::Emit(new JMP(LabelOf(below)));
    Place(skip->Label());
}

void TaRegvarIndirect(CgDerivation* below, CgDerivation* result) {
    // The pointer is a register variable: its record becomes the register, then the memory
    // operand is made through it.
    CgDerivation* variable = below->left->left;
    TaOpRegister* reg = TaSupport::Reg(get_regvar_C01(NodeOf(variable)->RegisterHandle()));
    SetOp(variable, reg);
    const CgCvm* node = NodeOf(below);
    TaOp* memory = reg->Indirect();
    memory->AddAccessFlags(TaSupport::AccessFlag(*node));
    SetOp(result, memory->WithKind(node->Op1()->TypeId()));
}

namespace {

// CPIJE and CPIJNE compare a register with the byte its pointer names and advance the pointer;
// the label is their third operand.
template <class Instr>
void CompareThroughPointer(CgDerivation* below, bool registerOnLeft, bool cleanupFirst) {
    TaOp* reg = OpOf(registerOnLeft ? below->left : below->right);
    TaOp* pointer = OpOf(registerOnLeft ? below->right : below->left);
    if (cleanupFirst) {
        StackCleanup();
        ClearPage();
    } else {
        ClearPage();
        StackCleanup();
    }
    TaSupport::Emit(new Instr(reg, pointer, LabelOf(below)));
}

}  // namespace

void TaPointerEqualJump(CgDerivation* below, CgDerivation*) { CompareThroughPointer<CPIJE>(below, false, true); }
void TaPointerEqualJumpSwapped(CgDerivation* below, CgDerivation*) { CompareThroughPointer<CPIJE>(below, true, true); }
void TaPointerDifferJump(CgDerivation* below, CgDerivation*) { CompareThroughPointer<CPIJNE>(below, false, false); }
void TaPointerDifferJumpSwapped(CgDerivation* below, CgDerivation*) {
    CompareThroughPointer<CPIJNE>(below, true, true);
}
