/*
 * Emits byte-wise instruction sequences for integer arithmetic, logic, shifts and sign extension,
 * and for work on the exponent of floats. Functions that take a tree node turn its kind into a
 * small operation number, and the matching emitter takes that number with a size of 1, 2 or 4
 * bytes. Byte 0 is the least significant, and multi-byte sequences pass the carry flag from one
 * instruction to the next, so their order must not change and nothing that alters the carry may
 * come between. The target link supplies setup and cleanup around binary operations and calls the
 * runtime routines for general shifts.
 */
#include "core/compiler_core/src/target/ops/TaArithmetic.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/TaTargetLink.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

using namespace TaInstrSet;

namespace {

// The values index the two opcode tables below, and tests such as type <= kSubtract depend on the
// arithmetic operations coming first.
enum BinOpKind : std::int32_t { kAdd = 0, kSubtract = 1, kAnd = 2, kOr = 3, kXor = 4 };

constexpr std::int32_t kFirstByte[] = {TaOpcode::ADD, TaOpcode::SUB, TaOpcode::AND, TaOpcode::OR, TaOpcode::XOR};
// Bytes after the first must take in the carry or borrow, hence ADC and SBC. Logical operations
// have none, so their opcodes are the same in both tables.
constexpr std::int32_t kFurtherBytes[] = {TaOpcode::ADC, TaOpcode::SBC, TaOpcode::AND, TaOpcode::OR, TaOpcode::XOR};

TaOp* Imm(std::uint32_t value, std::int32_t kind = TaParst::kUnsignedChar) { return new TaOpConstantImm(value, kind); }

void EmitBinary(std::int32_t code, TaOp* dst, TaOp* src) {
    if (code == TaOpcode::AND || code == TaOpcode::OR || code == TaOpcode::XOR)
        TaSupport::Emit(new LOGIC(code, dst, src));
    else
        TaSupport::Emit(new ARITH(code, dst, src));
}

void EmitUnary(std::int32_t code, TaOp* op) { TaSupport::Emit(new ARITH(code, op)); }
void Shift(std::int32_t code, TaOp* op) { TaSupport::Emit(new SHIFT(code, op)); }

TaOp* B(const TaOp& op, int byte) { return TaByteOf(op, byte); }

// The value of an immediate number source, when it is one.
bool ImmediateValue(const TaOp& op, std::uint32_t& value) {
    const TaOpConstantImm* imm = op.AsConstantImm();
    if (imm == nullptr) return false;
    value = imm->Value();
    return true;
}

// Word increments are shorter than ADD/ADC, but INCW and DECW are not used where the function
// asks for byte arithmetic, on the cores without them, or without data alignment.
bool WordIncrementAllowed(TaTargetLink& link) {
    const TaGlobalState& state = TaGlobalState::Instance();
    return !link.NoWordIncrement() && state.coreFamily != 2 && !state.dataAlignmentDisabled;
}

void BinOpBytes(std::int32_t type, std::int32_t size, const TaOp& d, const TaOp& s, TaTargetLink& link) {
    std::uint32_t value = 0;
    const bool immediate = ImmediateValue(s, value);
    // Adding 0xFF to a byte equals subtracting 1: 5 + 255 = 260, whose low byte is 4. Add and
    // subtract therefore swap INC and DEC for this value.
    if (size == 1 && type <= kSubtract && immediate) {
        if (value == 1) return EmitUnary(type == kAdd ? TaOpcode::INC : TaOpcode::DEC, B(d, 0));
        if ((value & 0xFF) == 0xFF) return EmitUnary(type == kAdd ? TaOpcode::DEC : TaOpcode::INC, B(d, 0));
    }
    // Only addition is shortened here; a two-byte subtraction goes through SUB and SBC below.
    // 0xFFFF and 0xFFFE act as -1 and -2, because the sum wraps at 16 bits.
    if (size == 2 && type == kAdd && immediate && WordIncrementAllowed(link)) {
        const std::uint32_t word = value & 0xFFFF;
        const bool plainDestination = d.AccessFlags() == 0;
        if (word == 1) return EmitUnary(TaOpcode::INCW, TaSized(d, 2));
        if (word == 0xFFFF) return EmitUnary(TaOpcode::DECW, TaSized(d, 2));
        // A step of two takes two instructions, each reading and writing the destination, so it is
        // used only when the destination has no access flags.
        if ((word == 2 || word == 0xFFFE) && plainDestination) {
            const std::int32_t code = word == 2 ? TaOpcode::INCW : TaOpcode::DECW;
            EmitUnary(code, TaSized(d, 2));
            return EmitUnary(code, TaSized(d, 2));
        }
    }
    // Starts at the low byte so the carry moves upwards: for 0x00FF + 0x0101, ADD gives 0x00 with
    // carry, then ADC gives 0 + 1 + 1 = 2, so 0x0200.
    for (int byte = 0; byte < size; ++byte)
        EmitBinary(byte == 0 ? kFirstByte[type] : kFurtherBytes[type], B(d, byte), B(s, byte));
}

}  // namespace

// Several node kinds share one operation. The result is meant as the type argument of BinOp.
std::int32_t TaSupport::BinOpType(const CgCvm& node) {
    switch (node.Kind()) {
        case 13: case 18: case 49: case 51: case 52: case 54: case 56:
            return kAdd;
        case 14: case 19: case 50: case 55: case 57:
            return kSubtract;
        case 27: case 30:
            return kAnd;
        case 28: case 31:
            return kOr;
        case 29: case 32:
            return kXor;
        default:
            TaInternalError("BinOpType", "Illegal CVM", node.Kind(), 0, -1);
            return kAdd;
    }
}

void TaSupport::BinOp(std::int32_t type, std::int32_t size, TaOp* destination, TaOp* source) {
    if (type < kAdd || type > kXor) {
        TaInternalError("TaSupport::BinOp", "illegal binop", type, 0, -1);
        return;
    }
    TaTargetLink* link = TaRequireTargetLink("BinOp");
    if (link == nullptr) return;
    // Setup and cleanup enclose the emitted bytes as a pair. The type and link checks come before
    // setup, so their early returns leave nothing to clean up.
    link->TwoOperandSetup("BinOp", *destination, *source);
    if (size == 1 || size == 2 || size == 4)
        BinOpBytes(type, size, *TaSized(*destination, size), *TaSized(*source, size), *link);
    else
        TaInternalError("TaSupport::BinOp", "illegal operand size", size, 0, -1);
    link->OperationCleanup();
}

// For (x & c2) | c1, the mask may gain bits that the OR sets anyway without changing the result. A
// mask byte that becomes 0xFF leaves its byte of x unchanged. With c2 = 0x00F0 and c1 = 0xFF0F,
// byte 0 becomes 0xF0 | 0x0F = 0xFF and byte 1 becomes 0xFF. Without such a parent or an immediate
// source, the source is returned as it came.
TaOp* TaWidenAndMask(const CgCvm& andNode, TaOp* source) {
    const CgCvm* parent = andNode.Parent();
    if (parent == nullptr || parent->Kind() != 28 || parent->Op2() == nullptr || parent->Op2()->Kind() != CgCvm::kConst ||
        source == nullptr || !source->IsImmediate() || andNode.Op2() == nullptr)
        return source;
    const std::uint32_t c1 = parent->Op2()->ConstantWord(0);
    std::uint32_t c2 = andNode.Op2()->ConstantWord(0);
    for (int byte = 0; byte < 4; ++byte) {
        const std::uint32_t shift = 8u * static_cast<std::uint32_t>(byte);
        const std::uint32_t orByte = (c1 >> shift) & 0xFF;
        // A zero mask byte stays zero unless the OR byte is 0xFF, so a byte that the AND clears
        // completely is not turned into a partial mask.
        if (((c2 >> shift) & 0xFF) != 0 || orByte == 0xFF) c2 |= orByte << shift;
    }
    return Imm(c2, TaParst::kUnsignedLong);
}

// Yields the type for gen_unop_P05: 1 turns a float's sign, 2 complements, 3 negates an integer.
std::int32_t get_unop_type_P05(const CgCvm& node) {
    switch (node.Kind()) {
        case 11:
            return node.TypeId() == TaParst::kFloat ? 1 : 3;
        case 12:
            return 2;
        default:
            TaInternalError("get_unop_type_P05", "Illegal CVM", node.Kind(), 0, -1);
            return 0;
    }
}

void gen_unop_P05(std::int32_t type, std::int32_t size, TaOp* operand) {
    if (type == 1) {
        // The sign bit turns for every value, zeros included: -(+0) is -0, as C's IEEE
        // arithmetic has it (and the runtime's routines give signed zeros).
        TaSupport::Emit(new LOGIC(TaOpcode::XOR, B(*TaSized(*operand, 4), 3), Imm(0x80)));
        return;
    }
    if (type != 2 && type != 3) {
        TaInternalError("gen_unop_P05", "illegal operation", type, 0, -1);
        return;
    }
    if (size != 1 && size != 2 && size != 4) {
        TaInternalError("gen_unop_P05", "illegal operand size", size, 0, -1);
        return;
    }
    const TaOp& value = *TaSized(*operand, size);
    // Negation is complement plus one, and all bytes must be complemented before the addition:
    // 0x0100 becomes 0xFEFF, then 0xFF00. Wider values go through BinOp so that the carry reaches
    // the upper bytes.
    for (int byte = 0; byte < size; ++byte) TaSupport::Emit(new COM(B(value, byte)));
    if (type != 3) return;
    if (size == 1)
        EmitUnary(TaOpcode::INC, B(value, 0));
    else
        TaSupport::BinOp(kAdd, size, operand, Imm(1, TaParst::kUnsignedLong));
}

// Signedness matters only to the right: signed types get the arithmetic shift 2, unsigned the
// logical shift 3, and a left shift is 1 for both.
std::int32_t get_shift_type_P05(const CgCvm& node) {
    switch (node.Kind()) {
        case 23: case 25:
            return TaParst::IsSigned(node.TypeId()) ? 2 : 3;
        case 24: case 26:
            return 1;
        default:
            TaInternalError("get_shift_type_P05", "Not a shift operator", node.Kind(), 0, -1);
            return 0;
    }
}

void gen_shift_P05(std::int32_t type, std::int32_t size) {
    // Routine ids by shift type (left, arithmetic right, logical right) and size (1, 2, 4).
    static constexpr TaIntrinsic::Id kRoutines[3][3] = {{131, 132, 133}, {135, 137, 139}, {134, 136, 138}};
    // The size picks the column and the type the row, so an arithmetic right shift of two bytes
    // takes routine 137. Both are checked before the table is read.
    const int column = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : -1;
    if (column < 0) {
        TaInternalError("gen_shift_P05", "illegal operand size", size, 0, -1);
        return;
    }
    if (type < 1 || type > 3) {
        TaInternalError("gen_shift_P05", "illegal operation", type, 0, -1);
        return;
    }
    if (TaTargetLink* link = TaRequireTargetLink("gen_shift_P05")) link->GenIntrinsic(kRoutines[type - 1][column]);
}

// Emits a shift by exactly one bit. Size 4 passes the checks but emits nothing, so callers have to
// use gen_shift_P05 for it.
void gen_shift_imm_P05(std::int32_t type, std::int32_t size, TaOp* operand, std::int32_t count) {
    if (count != 1) {
        TaInternalError("gen_shift_imm_P05", "illegal count", count, 0, -1);
        return;
    }
    if (size != 1 && size != 2 && size != 4) {
        TaInternalError("gen_shift_imm_P05", "illegal operand size", size, 0, -1);
        return;
    }
    if (type < 1 || type > 3) {
        TaInternalError("gen_shift_imm_P05", "illegal operation", type, 0, -1);
        return;
    }
    // Four-byte values are shifted only by the runtime routines.
    if (size == 4) return;
    const TaOp& value = *TaSized(*operand, size);
    if (type == 1) {
        // Adding a byte to itself doubles it. For two bytes the carry is cleared so that a 0
        // enters at the bottom, then bit 7 of byte 0 moves through the carry into byte 1: 0x0180
        // becomes 0x0300.
        if (size == 1) return EmitBinary(TaOpcode::ADD, B(value, 0), B(value, 0));
        TaSupport::Emit(new RCF());
        Shift(TaOpcode::RLC, B(value, 0));
        return Shift(TaOpcode::RLC, B(value, 1));
    }
    if (type == 2) {
        // Right shifts start at the top byte. SRA repeats the sign bit and leaves bit 0 in the
        // carry for RRC to take in: 0x8100 becomes 0xC080.
        Shift(TaOpcode::SRA, B(value, size - 1));
        if (size == 2) Shift(TaOpcode::RRC, B(value, 0));
        return;
    }
    // The cleared carry puts a 0 into the top bit, which makes this shift unsigned.
    TaSupport::Emit(new RCF());
    for (int byte = size - 1; byte >= 0; --byte) Shift(TaOpcode::RRC, B(value, byte));
}

// Multiplies by 1 << bit, so bit must be from 0 to 7, the range for which TaBitMask has a mask.
void TaSupport::GenMultPow2(TaOp* operand, std::int32_t bit) {
    TaSupport::Emit(new MULT(operand, Imm(static_cast<std::uint32_t>(TaBitMask(bit)))));
}

std::int32_t TaBitMask(std::int32_t n) { return n >= 0 && n <= 7 ? 1 << n : -1; }

// Inverse of TaBitMask: 0x10 gives 4, while zero or a mask with several bits gives -1.
std::int32_t TaBitNumber(std::int32_t mask) {
    for (int n = 0; n < 8; ++n)
        if (mask == 1 << n) return n;
    return -1;
}

// RL moves the copied sign bit into the carry, and subtracting a byte from itself with borrow
// leaves 0x00 or 0xFF: 0x85 becomes 0xFF85.
void TaSignExtend8To16(TaOp* operand) {
    const TaOp& value = *TaSized(*operand, 2);
    gen_move_P04(1, B(value, 1), B(value, 0));
    Shift(TaOpcode::RL, B(value, 1));
    EmitBinary(TaOpcode::SBC, B(value, 1), B(value, 1));
}

void TaSignExtend16To32(TaOp* operand) {
    const TaOp& value = *TaSized(*operand, 4);
    gen_move_P04(1, B(value, 2), B(value, 1));
    Shift(TaOpcode::RL, B(value, 2));
    EmitBinary(TaOpcode::SBC, B(value, 2), B(value, 2));
    // Byte 2 already holds the finished sign fill, so byte 3 is a copy of it.
    gen_move_P04(1, B(value, 3), B(value, 2));
}

void TaFloatNormalizeExponent(TaOp* operand) {
    const TaOp& value = *TaSized(*operand, 4);
    EmitBinary(TaOpcode::AND, B(value, 3), Imm(0x80));
    EmitBinary(TaOpcode::AND, B(value, 2), Imm(0x7F));
    EmitBinary(TaOpcode::OR, B(value, 3), Imm(0x3F));
}

// The exponent straddles bytes 3 and 2, so the first three rotates gather it in byte 3 and park
// the sign in bit 7 of byte 2, where ADD cannot disturb it. The last three put both back. Adding 1
// to 1.5 (0x3FC00000) gives 3.0 (0x40400000). The sum wraps at 8 bits without a range check.
void TaFloatAddExponent(TaOp* operand, TaOp* immediate) {
    const TaOp& value = *TaSized(*operand, 4);
    Shift(TaOpcode::RL, B(value, 2));
    Shift(TaOpcode::RLC, B(value, 3));
    Shift(TaOpcode::RRC, B(value, 2));
    EmitBinary(TaOpcode::ADD, B(value, 3), immediate);
    Shift(TaOpcode::RL, B(value, 2));
    Shift(TaOpcode::RRC, B(value, 3));
    Shift(TaOpcode::RRC, B(value, 2));
}

// Expects the upper two bytes of a float and leaves the exponent in byte 1. The bias of 126
// matches TaFloatNormalizeExponent: for 8.0, 0x4100 gives 130 - 126 = 4, and 0.5 * 2^4 = 8. Byte 0
// stays rotated.
void TaFloatExponentOf(TaOp* operand) {
    const TaOp& value = *TaSized(*operand, 2);
    Shift(TaOpcode::RL, B(value, 0));
    Shift(TaOpcode::RLC, B(value, 1));
    EmitBinary(TaOpcode::SUB, B(value, 1), Imm(126));
}
