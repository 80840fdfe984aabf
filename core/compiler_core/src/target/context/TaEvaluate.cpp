/*
 * Models SAM8 instructions as operations on value numbers, so that known register, flag, page and
 * bank values can be followed through the code. TaEvaluate picks the case by opcode; operands are
 * read through TaReadOperandValue, results go out through WriteOperand, and flags are set
 * separately. Inputs that are not in the node's used set, and operands that cannot be followed,
 * become unknown values of the right width. A false answer means that the instruction is not
 * modelled. Flags that an instruction writes but that get no value here are left for the caller to
 * treat as unknown.
 */
#include "core/compiler_core/src/target/context/TaEvaluate.h"

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDataFlowNode.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOp.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

using V = EctValueNumberPtr;
using namespace TaResource;

// The input context refuses a resource the instruction does not read: such a value is unknown
// to the instruction's meaning.
bool Readable(const EctContext& input, std::int32_t resource) {
    // A composite is checked byte by byte, so a pair with only one byte in the used set is not
    // readable.
    const EctBitSet& used = input.Node().UsedSet();
    if (IsComposite(resource)) {
        for (int i = 0; i < ByteCount(resource); ++i)
            if (!used.Test(static_cast<std::uint32_t>(ByteOf(resource, i)))) return false;
        return true;
    }
    return used.Test(static_cast<std::uint32_t>(resource));
}

// Yields an unknown value instead of asking the context for something it would refuse.
V Get(const EctContext& input, std::int32_t resource, int bits) {
    if (!Readable(input, resource)) return V::Unknown(bits);
    return input.Get(static_cast<std::uint32_t>(resource));
}

void Set(const EctContext& output, std::int32_t resource, const V& value) {
    output.Set(static_cast<std::uint32_t>(resource), value);
}

bool IsPagePointer(const TaOp& op) {
    const TaOpConstant* constant = op.AsConstant();
    return constant != nullptr && constant->IsPagePointer();
}

void WriteOperand(const TaOp& op, const V& value, const EctContext& output, int size) {
    if (const TaOpRegister* reg = op.AsRegister()) {
        // A register whose width differs from the operation gets no value, so a one-byte result is
        // never stored as the value of a pair.
        if (ByteCount(reg->Number()) == size) Set(output, reg->Number(), value);
        return;
    }
    if (IsPagePointer(op) && size == 1) Set(output, kPagePointer, value);
    // Every other place is memory, which is not tracked.
}

// Takes the source width before the target width, the reverse of the order Extend expects.
V Zext(const V& value, int from, int to) { return value.Extend(to, from, false); }

void ByteResultFlags(const EctContext& output, const V& r) {
    Set(output, kZ, r.IsZero(8));
    Set(output, kS, r.SignBit(8));
}

// The carry out of an 8-bit addition or the borrow of a subtraction.
V CarryOf(const V& d, const V& s, const V& carryIn, bool subtract) {
    // Nine bits leave room for the carry in bit 8: 200 + 100 is 300, or 0x12C, so the carry is 1.
    // For 5 - 10 the nine-bit result is 0x1FB, whose bit 8 is the borrow.
    V wide = subtract ? Zext(d, 8, 9).Sub(Zext(s, 8, 9)) : Zext(d, 8, 9).Add(Zext(s, 8, 9));
    // An empty carry means that the instruction takes none in; a carry of unknown value is still a
    // value and is included.
    if (carryIn) wide = subtract ? wide.Sub(Zext(carryIn, 1, 9)) : wide.Add(Zext(carryIn, 1, 9));
    return wide.Bit(8);
}

bool EvaluateArith(const TaInstr& instr, const EctContext& in, const EctContext& out) {
    const TaOp& dst = *instr.GetOperand(0);
    switch (instr.Code()) {
    case TaOpcode::ADD:
    case TaOpcode::ADC:
    case TaOpcode::SUB:
    case TaOpcode::SBC: {
        const TaOp& src = *instr.GetOperand(1);
        const bool subtract = instr.Code() == TaOpcode::SUB || instr.Code() == TaOpcode::SBC;
        const bool withCarry = instr.Code() == TaOpcode::ADC || instr.Code() == TaOpcode::SBC;
        V d;
        V s;
        if (instr.Code() == TaOpcode::SBC && dst.Equals(src)) {
            // SBC r,r is 0 minus the carry whatever r holds.
            d = V::Unknown(8);
            // Using the same unknown for both operands lets the subtraction cancel: a carry of 1
            // gives 0xFF and a carry of 0 gives 0. With side effects the source is read
            // separately, so the two are not tied together.
            s = instr.HasSideEffects() ? TaReadOperandValue(src, in, 1) : d;
        } else {
            d = TaReadOperandValue(dst, in, 1);
            s = TaReadOperandValue(src, in, 1);
        }
        const V carry = withCarry ? Get(in, kC, 1) : V();
        V r = subtract ? d.Sub(s) : d.Add(s);
        if (withCarry) r = subtract ? r.Sub(Zext(carry, 1, 8)) : r.Add(Zext(carry, 1, 8));
        // The result wraps to a byte, so 200 + 100 leaves 44. The carry is worked out separately
        // from the untruncated operands.
        r = r.Truncate(8);
        WriteOperand(dst, r, out, 1);
        Set(out, kC, CarryOf(d, s, carry, subtract));
        ByteResultFlags(out, r);
        Set(out, kD, V(subtract ? 1 : 0));
        return true;
    }
    case TaOpcode::INC:
    case TaOpcode::DEC: {
        // Adding 255 modulo 256 is the same as subtracting 1: 5 + 255 is 260, which truncates to
        // 4. No carry is set for INC or DEC.
        const V r = TaReadOperandValue(dst, in, 1).Add(V(instr.Code() == TaOpcode::INC ? 1 : 255)).Truncate(8);
        WriteOperand(dst, r, out, 1);
        ByteResultFlags(out, r);
        return true;
    }
    case TaOpcode::INCW:
    case TaOpcode::DECW: {
        // The same wrap at 16 bits: DECW of 0 gives 0xFFFF, with Z 0 and S 1 taken from the full
        // word and not from one byte.
        const V r = TaReadOperandValue(dst, in, 2).Add(V(instr.Code() == TaOpcode::INCW ? 1 : 0xFFFF)).Truncate(16);
        WriteOperand(dst, r, out, 2);
        Set(out, kZ, r.IsZero(16));
        Set(out, kS, r.SignBit(16));
        return true;
    }
    default: return false;
    }
}

bool EvaluateLogic(const TaInstr& instr, const EctContext& in, const EctContext& out) {
    const TaOp& dst = *instr.GetOperand(0);
    const TaOp& src = *instr.GetOperand(1);
    const V d = TaReadOperandValue(dst, in, 1);
    const V s = TaReadOperandValue(src, in, 1);
    V r;
    switch (instr.Code()) {
    case TaOpcode::AND: r = d.And(s); break;
    case TaOpcode::OR: r = d.Ior(s); break;
    case TaOpcode::XOR: r = d.Xor(s); break;
    default: return false;
    }
    WriteOperand(dst, r, out, 1);
    ByteResultFlags(out, r);
    Set(out, kV, V(0));
    // Must come after WriteOperand, because it replaces the page value stored there.
    // TaReadOperandValue gives an unknown for PP on these cores, so the page is derived from the
    // source alone: AND with 0xFC yields page 0, and OR with 2 yields page 2.
    if (TaGlobalState::Instance().coreFamily == 2 && IsPagePointer(dst)) {
        // The page instructions of these cores keep only the low two bits of PP.
        const TaOpConstantImm* imm = src.AsConstantImm();
        if (instr.Code() == TaOpcode::AND && imm != nullptr && imm->Value() == 0xFC)
            Set(out, kPagePointer, V(0));
        else if (instr.Code() == TaOpcode::OR)
            Set(out, kPagePointer, s.And(V(3)));
    }
    return true;
}

// Only flags are set; neither operand is written. TM takes Z and S from the AND of the operands
// and gives C no value, while CP uses the difference: comparing 5 with 10 gives 0xFB, so Z is 0, S
// is 1 and C is 1.
bool EvaluateCompare(const TaInstr& instr, const EctContext& in, const EctContext& out) {
    const V d = TaReadOperandValue(*instr.GetOperand(0), in, 1);
    const V s = TaReadOperandValue(*instr.GetOperand(1), in, 1);
    if (instr.Code() == TaOpcode::TM) {
        ByteResultFlags(out, d.And(s));
        Set(out, kV, V(0));
        return true;
    }
    ByteResultFlags(out, d.Sub(s).Truncate(8));
    Set(out, kC, CarryOf(d, s, V(), true));
    return true;
}

// The left shift can push bits above the byte, so the final mask is needed: 0xA5 gives 0x0A joined
// with 0xA50, which is 0xA5A, and the mask leaves 0x5A.
V SwapNibbles(const V& v) { return v.Lsr(V(4)).And(V(15)).Ior(v.Lsl(V(4))).And(V(255)); }

bool EvaluateBit(const TaInstr& instr, const EctContext& in, const EctContext& out) {
    const TaOpRegisterBit* bit = instr.GetOperand(0)->AsRegisterBit();
    // Bits of anything but a single byte register are refused, and the instruction then counts as
    // not modelled.
    if (bit == nullptr || !IsByte(bit->Number())) return false;
    const V v = Get(in, bit->Number(), 8);
    // For bit 3 the mask is 0x08: BITS joins it in, BITC flips it, and BITR keeps the others with
    // 0xF7.
    const int mask = 1 << bit->BitNumber();
    switch (instr.Code()) {
    case TaOpcode::BITC: Set(out, bit->Number(), v.Xor(V(mask))); break;
    case TaOpcode::BITR: Set(out, bit->Number(), v.And(V(~mask & 0xFF))); break;
    case TaOpcode::BITS: Set(out, bit->Number(), v.Ior(V(mask))); break;
    default: return false;
    }
    return true;
}

bool EvaluateCall(const TaInstr& instr, const EctContext&, const EctContext& out) {
    // What the call writes is unknown afterwards, except the page pointer: every routine
    // returns with page 0.
    if (instr.Written().Test(kPagePointer)) Set(out, kPagePointer, V(0));
    return true;
}

}  // namespace

EctValueNumberPtr TaReadOperandValue(const TaOp& op, const EctContext& input, int size) {
    const int bits = 8 * size;
    if (const TaOpRegister* reg = op.AsRegister()) {
        // The operand must be exactly as wide as the read; a pair read as one byte is unknown, not
        // its low half.
        if (ByteCount(reg->Number()) != size) return V::Unknown(bits);
        return Get(input, reg->Number(), bits);
    }
    if (const TaOpConstantImm* imm = op.AsConstantImm())
        return V::Constant(size == 1 ? imm->Value() & 0xFFu : imm->Value() & 0xFFFFu);
    // The page resource of the sam8xri family holds only the page bits of PP, whose other bits
    // (the interrupt state among them) it does not know.
    if (IsPagePointer(op) && size == 1 && TaGlobalState::Instance().coreFamily != 2) return Get(input, kPagePointer, 8);
    return V::Unknown(bits);
}

bool TaEvaluate(const TaInstr& instr, const EctContext& in, const EctContext& out) {
    switch (instr.Code()) {
    case TaOpcode::ADD:
    case TaOpcode::ADC:
    case TaOpcode::SUB:
    case TaOpcode::SBC:
    case TaOpcode::INC:
    case TaOpcode::DEC:
    case TaOpcode::INCW:
    case TaOpcode::DECW: return EvaluateArith(instr, in, out);
    case TaOpcode::AND:
    case TaOpcode::OR:
    case TaOpcode::XOR: return EvaluateLogic(instr, in, out);
    case TaOpcode::CP:
    case TaOpcode::TM: return EvaluateCompare(instr, in, out);
    case TaOpcode::RL: {
        const TaOp& dst = *instr.GetOperand(0);
        const V d = TaReadOperandValue(dst, in, 1);
        // The top bit goes both to the carry and round into bit 0: 0x81 becomes 0x03 with C set to
        // 1.
        const V top = d.Lsr(V(7)).And(V(1));
        const V r = d.Lsl(V(1)).Ior(top).And(V(255));
        Set(out, kC, top);
        WriteOperand(dst, r, out, 1);
        ByteResultFlags(out, r);
        return true;
    }
    case TaOpcode::BITC:
    case TaOpcode::BITR:
    case TaOpcode::BITS: return EvaluateBit(instr, in, out);
    case TaOpcode::LDB:
        // A register (or a register's bit) gets an unknown value from the caller; a byte of
        // memory is not tracked, so no read of it is folded from what LDB wrote.
        return true;
    case TaOpcode::LD:
        // No flag is given a value here, nor for LDW, CLR or SWAP below.
        WriteOperand(*instr.GetOperand(0), TaReadOperandValue(*instr.GetOperand(1), in, 1), out, 1);
        return true;
    case TaOpcode::LDW:
        WriteOperand(*instr.GetOperand(0), TaReadOperandValue(*instr.GetOperand(1), in, 2), out, 2);
        return true;
    case TaOpcode::CLR: WriteOperand(*instr.GetOperand(0), V(0), out, 1); return true;
    case TaOpcode::SWAP: {
        const TaOp& dst = *instr.GetOperand(0);
        WriteOperand(dst, SwapNibbles(TaReadOperandValue(dst, in, 1)), out, 1);
        return true;
    }
    case TaOpcode::RCF: Set(out, kC, V(0)); return true;
    case TaOpcode::SETPAGE:
        Set(out, kPagePointer, V(0));
        Set(out, kBank, V(0));
        return true;
    case TaOpcode::SETDSTPAGE:
        // The operand's nibbles change places on the way into PP, so an operand of 3 makes the
        // page value 0x30.
        Set(out, kPagePointer, SwapNibbles(TaReadOperandValue(*instr.GetOperand(0), in, 1)));
        return true;
    case TaOpcode::LOWCLRPAGE: Set(out, kPagePointer, V(0)); return true;
    case TaOpcode::SB0: Set(out, kBank, V(0)); return true;
    case TaOpcode::SB1: Set(out, kBank, V(1)); return true;
    case TaOpcode::CALL: return EvaluateCall(instr, in, out);
    default: return false;
    }
}
