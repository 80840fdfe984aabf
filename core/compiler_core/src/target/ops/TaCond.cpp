#include "core/compiler_core/src/target/ops/TaCond.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

namespace {

// The condition operands of JR.
enum JumpCondition : std::int32_t { UGE = 1, ULT = 2, GE = 3, GT = 4, UGT = 5, LE = 6, ULE = 7, LT = 8, Z = 13, NZ = 14 };

struct CondRow {
    std::int32_t jump;
    std::uint32_t flip;
    std::uint32_t invert;
};

constexpr CondRow kConditions[] = {
    {Z, 100, 101},   {NZ, 101, 100},  {LT, 106, 108},  {ULT, 107, 109}, {LE, 108, 106},
    {ULE, 109, 107}, {GT, 102, 104},  {UGT, 103, 105}, {GE, 104, 102},  {UGE, 105, 103},
    {ULT, 111, 113}, {UGT, 110, 112}, {ULE, 113, 111}, {UGE, 112, 110},
};

const CondRow* Row(std::uint32_t code) {
    return code >= TaCond::kFirst && code <= TaCond::kLast ? &kConditions[code - TaCond::kFirst] : nullptr;
}

// The parse-tree codes of signed operands; 7 and 8 (float and its kin) have codes of their own.
bool IsSignedType(std::int32_t type) { return type == 1 || type == 3 || type == 5 || type == 7; }

// The three jumps of an ordered relation: on the most significant byte (strict, in the code's
// own signedness), on the middle bytes (strict, unsigned) and on byte 0 (the relation, unsigned).
struct OrderedJumps {
    std::int32_t top;
    std::int32_t middle;
    std::int32_t bottom;
};

constexpr OrderedJumps kOrdered[] = {
    {LT, ULT, ULT},  {ULT, ULT, ULT}, {LT, ULT, ULE}, {ULT, ULT, ULE},
    {GT, UGT, UGT},  {UGT, UGT, UGT}, {GT, UGT, UGE}, {UGT, UGT, UGE},
};

void Compare(TaOp* first, TaOp* second, int byte) {
    TaSupport::Emit(new TaInstrSet::CP(TaByteOf(*first, byte), TaByteOf(*second, byte)));
}

void Jump(std::int32_t condition, TaOp* label) { TaSupport::Emit(new TaInstrSet::JR(condition, label)); }

}  // namespace

std::uint32_t TaCond::GetType(const CgCvm& node) {
    // The comparison node carries the type its operands are compared in. An operand's own type
    // may differ: a conversion that changes no bits (int to unsigned int and back) is left out
    // of the tree, so `(int)u < 0` has an unsigned operand and `s < u` a signed one.
    const std::int32_t type = node.TypeId();
    const bool floatKind = type == 7 || type == 8;
    const bool isSigned = IsSignedType(type);
    switch (node.Kind()) {
        case 34:
            return floatKind ? 110 : isSigned ? kSignedLess : kUnsignedLess;
        case 35:
            return floatKind ? 113 : isSigned ? kSignedGreaterEqual : kUnsignedGreaterEqual;
        case 36:
            return kEqual;
        case 37:
            return kNotEqual;
        default:
            TaInternalError("TaCond::GetType", "Illegal CVM", node.Kind(), 0, -1);
            return 0;
    }
}

std::int32_t TaCond::JumpCondition(std::uint32_t code) {
    const CondRow* row = Row(code);
    return row != nullptr ? row->jump : 0;
}

void TaCond::GenerateCondJump(std::uint32_t code, TaOp* label) {
    const CondRow* row = Row(code);
    if (row == nullptr) {
        TaInternalError("TaCond::GenerateCondJump", "Illegal condition", static_cast<std::int32_t>(code), 0, -1);
        return;
    }
    Jump(row->jump, label);
}

std::uint32_t TaFlipCondition(std::uint32_t code) {
    const CondRow* row = Row(code);
    return row != nullptr ? row->flip : 0;
}

std::uint32_t TaInvertCondition(std::uint32_t code) {
    const CondRow* row = Row(code);
    return row != nullptr ? row->invert : 0;
}

void gen_compare_jump_P03(std::uint32_t code, std::int32_t size, TaOp* first, TaOp* second, TaOp* label) {
    if (size != 2 && size != 4) {
        TaInternalError("gen_compare_jump_P03", "illegal opsize", size, 0, -1);
        return;
    }
    if (code < TaCond::kEqual || code > TaCond::kUnsignedGreaterEqual) {
        TaInternalError("gen_compare_jump_P03", "illegal condition", static_cast<std::int32_t>(code), 0, -1);
        return;
    }
    const int top = size - 1;
    if (code == TaCond::kNotEqual) {
        // Any differing byte decides: high byte first for words, byte 0 first for longs.
        for (int k = 0; k < size; ++k) {
            Compare(first, second, size == 2 ? top - k : k);
            Jump(NZ, label);
        }
        return;
    }
    // The label behind the sequence, where a decided "false" goes; made only once the call is
    // known good, so a refused call leaves no label without a node.
    auto* skip = new TaOpLabel();
    if (code == TaCond::kEqual) {
        for (int k = 0; k < size; ++k) {
            Compare(first, second, size == 2 ? top - k : k);
            Jump(k == top ? Z : NZ, k == top ? label : skip);
        }
    } else {
        const OrderedJumps& jumps = kOrdered[code - TaCond::kSignedLess];
        for (int byte = top; byte > 0; --byte) {
            Compare(first, second, byte);
            Jump(byte == top ? jumps.top : jumps.middle, label);
            Jump(NZ, skip);
        }
        Compare(first, second, 0);
        Jump(jumps.bottom, label);
    }
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(skip->Label());
}
