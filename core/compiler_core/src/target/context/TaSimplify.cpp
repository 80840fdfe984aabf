#include <cstdint>
#include <optional>

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctDataFlow.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/target/context/TaEvaluate.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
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
    Facts(EctTracker& tracker, const Position& position) : pair_(tracker.MakeContextPair(position)) {}
    bool Dead(std::int32_t r) const { return pair_.IsDeadAfter(static_cast<std::uint32_t>(r)); }
    bool AllDead(std::initializer_list<std::int32_t> rs) const {
        for (const std::int32_t r : rs)
            if (!Dead(r)) return false;
        return true;
    }
    V Before(std::int32_t r) const { return pair_.Input().Get(static_cast<std::uint32_t>(r)); }
    V After(std::int32_t r) const { return pair_.Output().Get(static_cast<std::uint32_t>(r)); }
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

bool IsImmediate(const TaOp* op, std::uint32_t value) {
    const TaOpConstantImm* imm = op != nullptr ? op->AsConstantImm() : nullptr;
    return imm != nullptr && imm->Value() == value;
}

const TaOpRegister* ByteRegister(const TaOp* op) {
    const TaOpRegister* reg = op != nullptr ? op->AsRegister() : nullptr;
    return reg != nullptr && IsByte(reg->Number()) ? reg : nullptr;
}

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
    for (std::int32_t r = 0; r < kFirstPair; ++r)
        if (r != dst && facts.Before(r).IsSame(value)) return r;
    return -1;
}

bool SimplifyArith(TaInstr& instr, Position& p, EctTracker& tracker) {
    const Facts facts(tracker, p);
    TaOp* dst = instr.GetOperand(0);
    TaOp* src = instr.GetOperand(1);
    const std::int32_t code = instr.Code();
    const bool carryFlagsDead = facts.AllDead({kC, kD, kH});
    if (code == TaOpcode::ADD && carryFlagsDead) {
        if (IsImmediate(src, 1)) {
            Replace(p, Inherit(new ARITH(TaOpcode::INC, dst), instr), true);
            return true;
        }
        if (IsImmediate(src, 0xFFFFFFFFu) || IsImmediate(src, 255)) {
            Replace(p, Inherit(new ARITH(TaOpcode::DEC, dst), instr), false);
            return true;
        }
    }
    if (code == TaOpcode::ADC && Facts::Constant(facts.Before(kC)) == std::uint64_t{0}) {
        Replace(p, Inherit(new ARITH(TaOpcode::ADD, dst, src), instr), false);
        return true;
    }
    if ((code == TaOpcode::ADD || code == TaOpcode::ADC) && dst->AsRegister() == nullptr)
        if (TaOp* imm = ConstantSource(src, facts)) {
            Replace(p, Inherit(new ARITH(code, dst, imm), instr), true);
            return true;
        }
    if (code != TaOpcode::INC && code != TaOpcode::DEC && code != TaOpcode::INCW && code != TaOpcode::DECW)
        if (const TaOpRegister* reg = ByteRegister(dst);
            reg != nullptr && !instr.HasSideEffects() && carryFlagsDead && facts.AllDead({kS, kZ, kV})) {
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
    if (!flagsDead) return false;
    if (reg != nullptr && Erasable(instr) && facts.Before(reg->Number()).IsSame(facts.After(reg->Number()))) {
        Erase(p);
        return true;
    }
    const TaOpConstantImm* imm = src->AsConstantImm();
    if (reg != nullptr && imm != nullptr && !CoreFamily2()) {
        const std::uint32_t u = imm->Value();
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
        const std::uint32_t low = imm->Value() & 0xFFu;
        if ((code == TaOpcode::AND && low == 0xFF) || (code != TaOpcode::AND && low == 0)) {
            Erase(p);
            return true;
        }
        if (code == TaOpcode::AND && low == 0) {
            Replace(p, Inherit(new CLR(dst), instr), false);
            return true;
        }
    }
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
    for (const std::int32_t flag : {kC, kZ, kS, kV})
        if (!facts.Dead(flag) && !facts.Before(flag).IsSame(facts.After(flag))) same = false;
    if (same && Erasable(instr)) {
        Erase(p);
        return true;
    }
    TaOp* dst = instr.GetOperand(0);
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
    if (indirect != nullptr && indirect->GetForm() == TaOpRegisterIndirect::kPlain && IsByte(indirect->Number()))
        if (const auto c = Facts::Constant(facts.Before(indirect->Number()))) {
            Replace(
                p, Inherit(new CLR(new TaOpConstant(static_cast<std::uint32_t>(*c), indirect->GetMemoryKind())), instr),
                false);
            return true;
        }
    return false;
}

}  // namespace

bool TaSimplify(TaInstr& instr, Position& position, EctTracker& tracker) {
    EctDataFlow* flow = tracker.DataFlow();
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
    case TaOpcode::CLR: return SimplifyClear(instr, position, tracker);
    default: {
        EctBlockElement* element = position.Element();
        if (!instr.Simplify(element, tracker)) return false;
        position = Position(element, element != nullptr ? element->block : position.Block());
        return true;
    }
    }
}
