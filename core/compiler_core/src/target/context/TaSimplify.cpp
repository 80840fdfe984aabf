/*
 * Rewrites one machine instruction at a time into a simpler form, or removes it, from the values
 * known before and after it and from the registers and flags that nothing reads afterwards.
 * TaSimplify picks a handler by opcode; the handler builds a Facts for the position, tries its
 * rules in order and stops at the first that applies, so one call makes at most one rewrite and
 * later sweeps build on it. Values are compared as value numbers, so two registers can be known
 * equal without being constant. Rules that look at earlier instructions stay inside the basic
 * block. A handler that returns true has moved the position to the replacement, or to what the
 * block's Erase returned.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/target/context/TaContextOptimize.h"
#include "core/compiler_core/src/target/context/TaEvaluate.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaIntrinsic.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

using namespace TaResource;
using namespace TaInstrSet;
using V = EctValueNumberPtr;
using Position = EctBasicBlock::Position;

// The questions the rules ask at one instruction.
class Facts {
public:
    // The answers hold for this position and the instruction now standing there. After a Replace
    // or Erase they are out of date, which is why each handler makes its own Facts and returns
    // right after a rewrite.
    Facts(EctTracker& tracker, const Position& position) : pair_(tracker.MakeContextPair(position)) {}
    bool Dead(std::int32_t r) const { return pair_.IsDeadAfter(static_cast<std::uint32_t>(r)); }
    bool AllDead(std::initializer_list<std::int32_t> rs) const {
        for (const std::int32_t r : rs)
            if (!Dead(r)) return false;
        return true;
    }
    V Before(std::int32_t r) const { return pair_.Input().Get(static_cast<std::uint32_t>(r)); }
    V After(std::int32_t r) const { return pair_.Output().Get(static_cast<std::uint32_t>(r)); }
    // An unknown or non-constant value gives an empty optional, which compares unequal to every
    // number. Tests such as Constant(v) == 0 therefore fail when nothing is known, without a
    // separate check.
    static std::optional<std::uint64_t> Constant(const V& v) {
        if (!v || !v.IsConstant()) return std::nullopt;
        return v->GetConstant();
    }
    const EctContextPair& Pair() const { return pair_; }

private:
    EctContextPair pair_;
};

EbkCodeNode* CodeNodeAt(const Position& p) {
    return p.Element() != nullptr && p.Element()->node != nullptr ? p.Element()->node->AsCodeNode() : nullptr;
}

EctBasicBlock& BlockOf(const Position& p) { return *p.Element()->block; }

// The new instruction keeps the old one's side effects.
TaInstr* Inherit(TaInstr* made, const TaInstr& old) {
    made->RaiseSideEffects(old.HasSideEffects());
    return made;
}

// Replaces the instruction, carrying the call-frame transfers over when `carry` is set.
void Replace(Position& p, TaInstr* made, bool carry) {
    BtTransferList transfers;
    // The transfers are copied while p still names the old node; after the Replace below, p names
    // the new element and CodeNodeAt finds the new node.
    if (carry)
        if (const EbkCodeNode* code = CodeNodeAt(p)) transfers = code->Transfers();
    p = BlockOf(p).Replace(p, made);
    if (carry && !transfers.IsEmpty())
        if (EbkCodeNode* code = CodeNodeAt(p)) code->SetTransfers(std::move(transfers));
}

void Erase(Position& p) { p = BlockOf(p).Erase(p); }

// An instruction with side effects (a volatile access) stays even when its results are not
// needed.
bool Erasable(const TaInstr& instr) { return !instr.HasSideEffects(); }

// Compares all 32 bits: an immediate stored as 0xFFFFFFFF does not match 255, so a caller that
// means the byte -1 has to test both.
bool IsImmediate(const TaOp* op, std::uint32_t value) {
    const TaOpConstantImm* imm = op != nullptr ? op->AsConstantImm() : nullptr;
    return imm != nullptr && imm->Value() == value;
}

// Gives null for a null operand, for an operand that is no register and for a register that is no
// single byte, such as a pair, so callers need only one test.
const TaOpRegister* ByteRegister(const TaOp* op) {
    const TaOpRegister* reg = op != nullptr ? op->AsRegister() : nullptr;
    return reg != nullptr && IsByte(reg->Number()) ? reg : nullptr;
}

// The position of the only set bit in a byte mask: 0x10 gives 4. Zero, a mask with several bits
// such as 0x18, and a bit above 7 all give -1.
int BitIndex(std::uint32_t mask) {
    for (int b = 0; b < 8; ++b)
        if (mask == (1u << b)) return b;
    return -1;
}

bool CoreFamily2() { return TaGlobalState::Instance().coreFamily == 2; }

// The immediate of a known value: a constant only (no location is tracked).
TaOp* ValueToOperand(const V& value) {
    if (const auto c = Facts::Constant(value)) return new TaOpConstantImm(static_cast<std::uint32_t>(*c), 6);
    return nullptr;
}

// A source register whose value is a known constant, as a byte immediate.
TaOp* ConstantSource(const TaOp* src, const Facts& facts) {
    const TaOpRegister* reg = ByteRegister(src);
    if (reg == nullptr) return nullptr;
    const auto c = Facts::Constant(facts.Before(reg->Number()));
    return c ? new TaOpConstantImm(static_cast<std::uint32_t>(*c), 2) : nullptr;
}

// The lowest-numbered byte register other than dst holding the value before the instruction.
std::int32_t RegisterHolding(const V& value, std::int32_t dst, const Facts& facts) {
    if (!value) return -1;
    // The numbers run against the register names, R(3) being below R(0), so the lowest number is
    // not the lowest-named register.
    for (std::int32_t r = 0; r < kFirstPair; ++r)
        if (r != dst && facts.Before(r).IsSame(value)) return r;
    return -1;
}

TaInstr* InstructionAt(const Position& p) {
    const EbkCodeNode* code = CodeNodeAt(p);
    return code != nullptr ? dynamic_cast<TaInstr*>(code->Instruction()) : nullptr;
}

// Steps back to the nearest code node of the block; false at the block's start or at a phi
// element.
bool PreviousCodeNode(Position& p) {
    for (EctBlockElement* e = p.Element() != nullptr ? p.Element()->previous : nullptr; e != nullptr; e = e->previous) {
        if (e->kind == EctBlockElementKind::PhiLabel) return false;
        if (e->kind == EctBlockElementKind::Instruction && e->node != nullptr && e->node->AsCodeNode() != nullptr) {
            p = Position(e, e->block);
            return true;
        }
    }
    return false;
}

// Steps back to the nearest instruction of the block that writes the register.
bool RegisterDefinedEarlier(Position& p, std::int32_t r) {
    for (Position q = p; PreviousCodeNode(q);) {
        const TaInstr* instr = InstructionAt(q);
        // What a node without a TaInstr writes cannot be asked, so the search gives up instead of
        // stepping over it.
        if (instr == nullptr) return false;
        EctBitSet written;
        EctBitSet read;
        instr->GetUsesDefs(written, read);
        // A write of a pair is also a write of its bytes. Without the expansion a load of RR2
        // would not count as a writer of R2 or R3.
        TaExpandRegisterPairs(written);
        if (written.Test(static_cast<std::uint32_t>(r))) {
            p = q;
            return true;
        }
    }
    return false;
}

// AND r,#bit after a rotate of r, when only the zero flag of the pair is used: the mask rotated
// the other way tests the same bit of r before the rotate.
bool FoldRotateIntoMask(TaInstr& instr, Position& p, const Facts& facts) {
    const TaOpRegister* reg = ByteRegister(instr.GetOperand(0));
    const TaOpConstantImm* imm = instr.GetOperand(1)->AsConstantImm();
    if (instr.Code() != TaOpcode::AND || reg == nullptr || imm == nullptr || BitIndex(imm->Value()) < 0) return false;
    // The zero flag may stay live, because the new mask gives the same one. The register must be
    // dead since it will hold its unrotated value, and kC because the carry the rotate sets goes
    // away with it.
    if (!facts.AllDead({kS, kV, kC, reg->Number()})) return false;
    Position rotate = p;
    // Only the code node directly before the AND is considered, so nothing between the two can
    // read the rotated register or the rotate's flags.
    if (!PreviousCodeNode(rotate)) return false;
    const TaInstr* previous = InstructionAt(rotate);
    if (previous == nullptr || (previous->Code() != TaOpcode::RR && previous->Code() != TaOpcode::RL) ||
        previous->GetOperand(0) == nullptr || !previous->GetOperand(0)->Equals(*instr.GetOperand(0)) ||
        previous->HasSideEffects())
        return false;
    const std::uint32_t u = imm->Value();
    std::uint32_t mask = 0;
    // After RR, bit n is the old bit n+1 and bit 7 is the old bit 0, so mask 1 becomes 2 and mask
    // 128 becomes 256, wrapped to 1. After RL it goes the other way: mask 8 becomes 4 and mask 1
    // becomes 128.
    if (previous->Code() == TaOpcode::RR)
        mask = 2 * u == 256 ? 1 : 2 * u;
    else
        mask = u == 1 ? 128 : u / 2;
    TaOp* dst = instr.GetOperand(0);
    BlockOf(p).Erase(rotate);
    Replace(p, new LOGIC(TaOpcode::AND, dst, new TaOpConstantImm(mask, 2)), false);
    return true;
}

bool SimplifyArith(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    TaOp* dst = instr.GetOperand(0);
    TaOp* src = instr.GetOperand(1);
    const std::int32_t code = instr.Code();
    // The shorter forms below do not set these three flags as the addition does, so a live one,
    // such as the carry an ADC reads next, blocks them.
    const bool carryFlagsDead = facts.AllDead({kC, kD, kH});
    if (code == TaOpcode::ADD && carryFlagsDead) {
        if (IsImmediate(src, 1)) {
            Replace(p, Inherit(new ARITH(TaOpcode::INC, dst), instr), true);
            return true;
        }
        // Adding 255 to a byte is subtracting 1 modulo 256: 5 + 255 = 260, whose low byte is 4.
        // The immediate may be stored as 255 or as a 32-bit -1.
        if (IsImmediate(src, 0xFFFFFFFFu) || IsImmediate(src, 255)) {
            Replace(p, Inherit(new ARITH(TaOpcode::DEC, dst), instr), false);
            return true;
        }
    }
    // With the carry known to be 0, ADC and ADD give the same result and flags, so no flag has to
    // be dead. The instruction that cleared the carry may then lose its last reader.
    if (code == TaOpcode::ADC && Facts::Constant(facts.Before(kC)) == std::uint64_t{0}) {
        Replace(p, Inherit(new ARITH(TaOpcode::ADD, dst, src), instr), false);
        return true;
    }
    // Applies only when the destination is no register. Reading the constant directly frees the
    // source register, whose load can then die.
    if ((code == TaOpcode::ADD || code == TaOpcode::ADC) && dst->AsRegister() == nullptr)
        if (TaOp* imm = ConstantSource(src, facts)) {
            Replace(p, Inherit(new ARITH(code, dst, imm), instr), true);
            return true;
        }
    if (code != TaOpcode::INC && code != TaOpcode::DEC && code != TaOpcode::INCW && code != TaOpcode::DECW)
        if (const TaOpRegister* reg = ByteRegister(dst);
            reg != nullptr && !instr.HasSideEffects() && carryFlagsDead && facts.AllDead({kS, kZ, kV})) {
            // Another register may already hold the result, as when the same sum is computed
            // twice; a copy of it replaces the computation. A load sets none of the flags, hence
            // the test that all six are dead.
            const std::int32_t holder = RegisterHolding(facts.After(reg->Number()), reg->Number(), facts);
            if (holder >= 0) {
                Replace(p, Inherit(new LD(dst, TaOpRegister::Create(holder)), instr), false);
                return true;
            }
        }
    return false;
}

bool SimplifyLogic(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    TaOp* dst = instr.GetOperand(0);
    TaOp* src = instr.GetOperand(1);
    const std::int32_t code = instr.Code();
    const TaOpRegister* reg = ByteRegister(dst);
    if (dst->AsRegister() == nullptr)
        if (TaOp* imm = ConstantSource(src, facts)) {
            Replace(p, Inherit(new LOGIC(code, dst, imm), instr), true);
            return true;
        }
    const TaOpConstant* direct = dst->AsConstant();
    if (CoreFamily2() && code == TaOpcode::AND && direct != nullptr && direct->IsPagePointer() &&
        IsImmediate(src, 0xFC) && Erasable(instr) &&
        (facts.Dead(kPagePointer) || Facts::Constant(facts.Before(kPagePointer)) == std::uint64_t{0})) {
        Erase(p);
        return true;
    }
    const bool flagsDead = facts.AllDead({kZ, kS, kV});
    // With a live flag the instruction cannot be dropped or turned into a form that sets flags
    // differently. Folding a rotate is still possible, because it keeps the zero flag.
    if (!flagsDead) return FoldRotateIntoMask(instr, p, facts);
    if (reg != nullptr && Erasable(instr) && facts.Before(reg->Number()).IsSame(facts.After(reg->Number()))) {
        Erase(p);
        return true;
    }
    const TaOpConstantImm* imm = src->AsConstantImm();
    if (reg != nullptr && imm != nullptr && !CoreFamily2()) {
        const std::uint32_t u = imm->Value();
        // OR with 0x10 sets bit 4, XOR with 0x10 flips it, and AND with 0xEF clears it, since
        // ~0xEF & 0xFF is 0x10. AND with 0x10 matches none of these: its complement 0xEF has seven
        // bits set.
        int b = -1;
        std::int32_t bitCode = 0;
        if (code == TaOpcode::OR && (b = BitIndex(u)) >= 0) bitCode = TaOpcode::BITS;
        if (code == TaOpcode::XOR && (b = BitIndex(u)) >= 0) bitCode = TaOpcode::BITC;
        if (code == TaOpcode::AND && (b = BitIndex(~u & 0xFFu)) >= 0) bitCode = TaOpcode::BITR;
        if (bitCode != 0) {
            Replace(p, Inherit(new BIT(bitCode, reg->Bit(static_cast<std::uint8_t>(b))), instr), false);
            return true;
        }
    }
    if (imm != nullptr && !instr.HasSideEffects()) {
        // Only the low eight bits act on a byte, so an immediate stored as 0xFFFFFFFF counts as
        // 0xFF here.
        const std::uint32_t low = imm->Value() & 0xFFu;
        // AND with 0xFF and OR or XOR with 0 leave the operand as it was. This also covers memory
        // operands, for which the comparison of register values above does not apply.
        if ((code == TaOpcode::AND && low == 0xFF) || (code != TaOpcode::AND && low == 0)) {
            Erase(p);
            return true;
        }
        if (code == TaOpcode::AND && low == 0) {
            Replace(p, Inherit(new CLR(dst), instr), false);
            return true;
        }
    }
    if (FoldRotateIntoMask(instr, p, facts)) return true;
    // The result is known although the operation is still there: 0x0C OR 0x30 is loaded as 60. The
    // operation's read of the old value then no longer keeps the earlier load alive.
    if (reg != nullptr && !instr.HasSideEffects())
        if (TaOp* value = ValueToOperand(facts.After(reg->Number()))) {
            Replace(p, new LD(dst, value), false);
            return true;
        }
    return false;
}

bool SimplifyCompare(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    bool same = true;
    // The comparison has no result but its flags. It can go when each flag is either unread
    // afterwards or already has the value the comparison would give it.
    for (const std::int32_t flag : {kC, kZ, kS, kV})
        if (!facts.Dead(flag) && !facts.Before(flag).IsSame(facts.After(flag))) same = false;
    if (same && Erasable(instr)) {
        Erase(p);
        return true;
    }
    TaOp* dst = instr.GetOperand(0);
    // OR of a register with itself leaves it unchanged and sets the zero flag exactly when it is
    // 0, as CP with 0 does. The carry, sign and overflow flags must be dead because they are not
    // promised to agree.
    if (facts.AllDead({kC, kS, kV}) && dst->AsRegister() != nullptr && IsImmediate(instr.GetOperand(1), 0)) {
        Replace(p, Inherit(new LOGIC(TaOpcode::OR, dst, dst), instr), false);
        return true;
    }
    return false;
}

bool SimplifyClear(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    if (instr.Written().Test(kPagePointer) && Erasable(instr)) {
        if ((facts.Dead(kPagePointer) && !CoreFamily2()) ||
            facts.Before(kPagePointer).IsSame(facts.After(kPagePointer))) {
            Erase(p);
            return true;
        }
    }
    const TaOpRegisterIndirect* indirect = instr.GetOperand(0)->AsRegisterIndirect();
    // With the pointer register's value known, the clear addresses the byte directly and no longer
    // needs the register. The memory kind is carried over so that the address still means the same
    // space. Only the plain form qualifies, as the new address is the register's value alone.
    if (indirect != nullptr && indirect->GetForm() == TaOpRegisterIndirect::kPlain && IsByte(indirect->Number()))
        if (const auto c = Facts::Constant(facts.Before(indirect->Number()))) {
            Replace(
                p, Inherit(new CLR(new TaOpConstant(static_cast<std::uint32_t>(*c), indirect->GetMemoryKind())), instr),
                false);
            return true;
        }
    return false;
}

// Finds the label directly or behind a prefix. An id of 0 means that the call goes to no known
// routine.
TaIntrinsic::Id RoutineOf(const TaInstr& call) {
    const TaOp* target = call.GetOperand(0);
    if (target == nullptr) return 0;
    if (const TaOpLabel* label = target->AsLabel()) return label->IntrinsicId();
    if (const TaOpPrefix* prefix = target->AsPrefix(); prefix != nullptr && prefix->IsIntrinsicLabel())
        return prefix->Operand()->AsLabel()->IntrinsicId();
    return 0;
}

bool IsRoutine(TaIntrinsic::Id id, const char* name) {
    // The name is tested for null before it goes into a std::string, which must not be built from
    // a null pointer.
    const char* routine = id != 0 ? TaIntrinsic::RoutineName(id) : nullptr;
    return routine != nullptr && std::string(routine) == name;
}

// Calls of the byte division and shift routines whose second operand is known: a short inline
// sequence does their work.
bool SimplifyCall(TaInstr& instr, Position& p, EctTracker& tracker) {
    const TaIntrinsic::Id id = RoutineOf(instr);
    if (id == 0) return false;
    const Facts facts(tracker, p);
    const auto reg = [](int n) { return TaOpRegister::Create(R(n)); };
    // The inline form leaves R13 alone, so whatever the routine would return there must not be
    // needed.
    if (IsRoutine(id, "?UC_DIVMOD_L01") && Facts::Constant(facts.Before(R(13))) == std::uint64_t{2} &&
        facts.Dead(R(13))) {
        // RRC shifts the carry into bit 7, so the carry has to be cleared first for an unsigned
        // halving: R15 = 7 becomes 3. Without the RCF a set carry would add 128.
        BlockOf(p).InsertBefore(p, new RCF());
        Replace(p, new SHIFT(TaOpcode::RRC, reg(15)), false);
        return true;
    }
    if (IsRoutine(id, "?C_SHL_L01") && !CoreFamily2()) {
        const auto count = Facts::Constant(facts.Before(R(14)));
        // Adding R15 to itself shifts it left by one, the top bit falling out of the byte: 0x81
        // becomes 0x02.
        if (count == std::uint64_t{1}) {
            Replace(p, new ARITH(TaOpcode::ADD, reg(15), reg(15)), false);
            return true;
        }
        // MULT takes its byte factor from the even register of the pair and writes a 16-bit
        // product to both, so R15 is first copied to R14. For R15 = 0x21 the product is 0x108,
        // leaving 0x08 in R15, the byte shifted by three. R14 receives the high byte and so must
        // be dead.
        if (count == std::uint64_t{3} && facts.Dead(R(14))) {
            BlockOf(p).InsertBefore(p, new LD(reg(14), reg(15)));
            Replace(p, new MULT(TaOpRegister::Create(RR(14)), new TaOpConstantImm(8, 2)), false);
            return true;
        }
    }
    return false;
}

// In the closing sweeps, a one-bit mask whose zero flag only a short JR reads becomes a jump on
// the register's bit.
bool SimplifyJump(TaInstr& instr, Position& p, EctTracker& tracker) {
    const auto* jr = dynamic_cast<const JR*>(&instr);
    if (!TaContextFinalSweep || CoreFamily2() || jr == nullptr || instr.Size() != 2 ||
        (jr->Condition() != 13 && jr->Condition() != 14))
        return false;
    Position mask = p;
    // Finds the nearest writer of the zero flag, so no instruction between it and the jump sets
    // that flag again. Success also means that the node there has a TaInstr.
    if (!RegisterDefinedEarlier(mask, kZ)) return false;
    const TaInstr* found = InstructionAt(mask);
    const TaOpRegister* reg = found != nullptr ? ByteRegister(found->GetOperand(0)) : nullptr;
    const TaOpConstantImm* imm =
        found != nullptr && found->GetOperand(1) != nullptr ? found->GetOperand(1)->AsConstantImm() : nullptr;
    if (found->Code() != TaOpcode::AND || reg == nullptr || imm == nullptr || found->HasSideEffects()) return false;
    const int bit = BitIndex(imm->Value());
    if (bit < 0) return false;
    const Facts atMask(tracker, mask);
    const Facts atJump(tracker, p);
    // The AND will go, so the register will reach the jump unmasked. This needs three things:
    // nothing changes the register between mask and jump, nothing reads the masked value or the
    // mask's sign and overflow flags, and nothing reads the zero flag after the jump.
    if (!atMask.After(reg->Number()).IsSame(atJump.Before(reg->Number())) || !atMask.AllDead({reg->Number(), kS, kV}) ||
        !atJump.Dead(kZ))
        return false;
    // reg points into the mask instruction, so the bit operand is made before that instruction is
    // erased.
    TaOp* bitOperand = reg->Bit(static_cast<std::uint8_t>(bit));
    TaOp* label = instr.GetOperand(0);
    // Condition 13 jumps on a zero result, that is, when the tested bit is clear, hence BTJRF; 14
    // jumps when it is set, hence BTJRT. AND R5,#8 with condition 13 becomes a BTJRF on R5.3.
    TaInstr* made = jr->Condition() == 13 ? static_cast<TaInstr*>(new BTJRF(label, bitOperand))
                                          : static_cast<TaInstr*>(new BTJRT(label, bitOperand));
    Inherit(made, instr);
    BlockOf(p).Erase(mask);
    Replace(p, made, false);
    return true;
}

// Builds the value number of a byte with its halves exchanged, to compare with a tracked value.
// For 0x35 the shifts give 0x350 and 0x03, their union is 0x353, and the last mask leaves 0x53.
V SwapNibbles(const V& v) { return v.Lsl(V(4)).Ior(v.Lsr(V(4)).And(V(15))).And(V(255)); }

TaOp* PagePointer() { return new TaOpConstant(TaOpConstant::kPagePointerAddress, TaParst::kBank0); }

bool SimplifyPage(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    if (instr.Code() == TaOpcode::SETDSTPAGE) {
        // A known page value is tried before the SWAP, since a plain load needs neither the old
        // page value nor the flags.
        if (TaOp* value = ValueToOperand(facts.After(kPagePointer))) {
            Replace(p, new LD(PagePointer(), value), false);
            return true;
        }
        if (SwapNibbles(facts.Before(kPagePointer)).IsSame(facts.After(kPagePointer))) {
            Replace(p, new SWAP(PagePointer()), false);
            return true;
        }
        return false;
    }
    // LOWCLRPAGE: nothing to clear, or the flags are free for the AND alone.
    if (Facts::Constant(facts.Before(kPagePointer)) == std::uint64_t{0}) {
        Erase(p);
        return true;
    }
    // The AND writes these flags. 252 clears the two lowest bits of the page pointer and keeps the
    // other six.
    if (facts.AllDead({kZ, kS, kV})) {
        Replace(p, Inherit(new LOGIC(TaOpcode::AND, PagePointer(), new TaOpConstantImm(252, 2)), instr), false);
        return true;
    }
    return false;
}

// The forms CLR writes: a register, a symbol, a direct constant, or a prefix that is no
// immediate; with `indirect`, a plain register-indirect operand too.
bool Clearable(const TaOp* op, bool prefix, bool indirect) {
    if (op->AsRegister() != nullptr || op->AsSymbol() != nullptr || op->AsConstant() != nullptr) return true;
    if (prefix && op->AsPrefix() != nullptr && !op->IsImmediate()) return true;
    const TaOpRegisterIndirect* through = op->AsRegisterIndirect();
    return indirect && through != nullptr && through->GetForm() == TaOpRegisterIndirect::kPlain;
}

// Another byte register holding the value the register holds before the instruction, to read in
// its place once the register dies there: the one no earlier instruction of the block writes
// (R0 first), else the one whose nearest writer stands first in the block.
TaOp* EquivalentRegister(std::int32_t r, const Position& p, const Facts& facts) {
    if (!facts.Dead(r)) return nullptr;
    const V value = facts.Before(r);
    if (!value) return nullptr;
    std::int32_t best = -1;
    std::int32_t bestDistance = -1;  // code nodes back to the nearest writer; the block's start is farthest
    constexpr std::int32_t kUnwritten = 1 << 30;
    // Higher numbers come first and only a strictly greater distance replaces the best, so a tie
    // goes to the higher number, which is the lower-named register. In this numbering R(0) stands
    // above R(1).
    for (std::int32_t candidate = kFirstPair - 1; candidate >= 0; --candidate) {
        if (!facts.Before(candidate).IsSame(value)) continue;
        std::int32_t distance = kUnwritten;
        std::int32_t steps = 0;
        // A walk that ends without meeting a writer leaves the distance at kUnwritten, which is
        // larger than any count of steps. Preferring the oldest holder makes readers of a copy
        // read the original, so that the copy can die.
        for (Position s = p; PreviousCodeNode(s);) {
            ++steps;
            const TaInstr* instr = InstructionAt(s);
            if (instr == nullptr) break;
            EctBitSet written;
            EctBitSet read;
            instr->GetUsesDefs(written, read);
            TaExpandRegisterPairs(written);
            if (written.Test(static_cast<std::uint32_t>(candidate))) {
                distance = steps;
                break;
            }
        }
        if (distance > bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // When r itself is the oldest holder there is nothing to gain, and the load stays as it is.
    return best >= 0 && best != r ? TaOpRegister::Create(best) : nullptr;
}

bool SimplifyLoad(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    TaOp* dst = instr.GetOperand(0);
    TaOp* src = instr.GetOperand(1);
    if (instr.Written().Test(kPagePointer) && Erasable(instr) &&
        facts.Before(kPagePointer).IsSame(facts.After(kPagePointer))) {
        Erase(p);
        return true;
    }
    if (IsImmediate(src, 0) && Clearable(dst, true, false)) {
        Replace(p, Inherit(new CLR(dst), instr), false);
        return true;
    }
    // What follows reads the source's value: a volatile load stays as it is.
    if (instr.HasSideEffects()) return false;
    const TaOpRegister* from = ByteRegister(src);
    if (from == nullptr) return false;
    if (ByteRegister(dst) != nullptr) {
        // Takes the constant itself, so the load no longer depends on the source register.
        if (TaOp* value = ValueToOperand(facts.After(from->Number()))) {
            Replace(p, new LD(dst, value), false);
            return true;
        }
        if (facts.AllDead({kZ, kS, kV})) {
            // The destination may already be one away from the wanted value. If it holds 8 and the
            // source 7, the difference is 1 and DEC gives 7; a difference of -1, all 64 bits set,
            // calls for INC. Both write the zero, sign and overflow flags, which a load does not,
            // so those must be dead.
            const V difference = facts.Before(ByteRegister(dst)->Number()).Sub(facts.Before(from->Number()));
            const auto c = Facts::Constant(difference);
            if (c == std::uint64_t{1}) {
                Replace(p, new ARITH(TaOpcode::DEC, dst), false);
                return true;
            }
            if (c == ~std::uint64_t{0}) {
                Replace(p, new ARITH(TaOpcode::INC, dst), false);
                return true;
            }
        }
    }
    if (Facts::Constant(facts.Before(from->Number())) == std::uint64_t{0} && Clearable(dst, false, true)) {
        Replace(p, new CLR(dst), false);
        return true;
    }
    if (TaOp* other = EquivalentRegister(from->Number(), p, facts)) {
        Replace(p, new LD(dst, other), false);
        return true;
    }
    if (TaContextFinalSweep && dst->Equals(*src)) {
        Erase(p);
        return true;
    }
    return false;
}

// Byte `index` (0 the low byte) of a 16-bit register pair or immediate.
TaOp* WordByte(const TaOp* op, int index) {
    TaOp* word = op->Clone();
    word->SetSize(2);
    TaOp* byte = word->GetIndex(TaByte{index});
    delete word;
    return byte;
}

// A word load between register pairs, or of an immediate into one, whose effect on one byte
// is nothing or is not needed loads the other byte alone; one that changes nothing goes.
bool SimplifyWordLoad(TaInstr& instr, Position& p, EctTracker& tracker) {
    const TaOp* dst = instr.GetOperand(0);
    const TaOp* src = instr.GetOperand(1);
    const TaOpRegister* pair = dst->AsRegister();
    if (pair == nullptr || !IsPair(pair->Number()) || instr.HasSideEffects()) return false;
    const TaOpRegister* from = src->AsRegister();
    if ((from == nullptr || !IsPair(from->Number())) && src->AsConstantImm() == nullptr) return false;
    const Facts facts(tracker, p);
    if (facts.Before(pair->Number()).IsSame(facts.After(pair->Number()))) {
        Erase(p);
        return true;
    }
    TaOp* lowByte = WordByte(dst, 0);
    TaOp* highByte = WordByte(dst, 1);
    const TaOpRegister* r0 = ByteRegister(lowByte);
    const TaOpRegister* r1 = ByteRegister(highByte);
    if (r0 == nullptr || r1 == nullptr) return false;
    const std::int32_t b0 = r0->Number();
    const std::int32_t b1 = r1->Number();
    // A byte that keeps its value first, then a byte nothing reads.
    const bool keeps0 = facts.Before(b0).IsSame(facts.After(b0));
    const bool keeps1 = !keeps0 && facts.Before(b1).IsSame(facts.After(b1));
    // A high byte that keeps its value blocks this branch unless the low one does too, so a dead
    // low byte does not cause a pointless load of the high one. If only R10 of RR10 is read, LDW
    // RR10,#0x1234 becomes LD R10,#18, as 0x12 is 18.
    if (keeps0 || (!keeps1 && facts.Dead(b0))) {
        Replace(p, new LD(highByte, WordByte(src, 1)), false);
        return true;
    }
    // The same for the low byte: if only R5 of RR4 is read, LDW RR4,RR6 becomes LD R5,R7.
    if (keeps1 || facts.Dead(b1)) {
        Replace(p, new LD(lowByte, WordByte(src, 0)), false);
        return true;
    }
    return false;
}

}  // namespace

bool TaSimplify(TaInstr& instr, Position& position, EctTracker& tracker) {
    EctDataFlow* flow = tracker.DataFlow();
    // The rules rest on knowing what is dead, so without the data flow or its dead-code part
    // nothing is rewritten.
    if (flow == nullptr || flow->DeadCode() == nullptr) return false;
    // An instruction that moves the stack keeps its place and form: its call-frame transfers
    // describe it.
    if (const EbkCodeNode* code = CodeNodeAt(position); code == nullptr || !code->Transfers().IsEmpty()) return false;
    switch (instr.Code()) {
    case TaOpcode::ADD:
    case TaOpcode::ADC:
    case TaOpcode::SUB:
    case TaOpcode::SBC: return SimplifyArith(instr, position, tracker);
    case TaOpcode::AND:
    case TaOpcode::OR:
    case TaOpcode::XOR: return SimplifyLogic(instr, position, tracker);
    case TaOpcode::CP: return SimplifyCompare(instr, position, tracker);
    case TaOpcode::LD: return SimplifyLoad(instr, position, tracker);
    case TaOpcode::LDW: return SimplifyWordLoad(instr, position, tracker);
    case TaOpcode::CLR: return SimplifyClear(instr, position, tracker);
    case TaOpcode::CALL: return SimplifyCall(instr, position, tracker);
    case TaOpcode::JR: return SimplifyJump(instr, position, tracker);
    case TaOpcode::SETDSTPAGE:
    case TaOpcode::LOWCLRPAGE: return SimplifyPage(instr, position, tracker);
    default: {
        EctBlockElement* element = position.Element();
        if (!instr.Simplify(element, tracker)) return false;
        // Simplify may have changed the element through its reference. When it leaves none, the
        // position keeps the block it was in.
        position = Position(element, element != nullptr ? element->block : position.Block());
        return true;
    }
    }
}
