/*
 * Defines the SAM8 instruction groups, whose constructors settle which registers, flags and page
 * state an instruction reads and writes and, where it varies, how many bytes it takes. They
 * collect resources from the operands with Uses and Defs and add the condition flags; the size
 * comes from the operand forms or from the connected output link. Clone goes back through a
 * constructor, so these facts are derived anew, and state set after construction has to be copied
 * by hand. Branches also judge whether a distance fits their span, and some groups write several
 * lines for one instruction.
 */
#include "core/compiler_core/src/target/instr/TaInstrSet.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace TaInstrSet {
namespace {

using namespace TaResource;

void Add(EctBitSet& set, std::initializer_list<std::int32_t> resources) {
    for (std::int32_t r : resources) set.Set(static_cast<std::uint32_t>(r));
}
// A null operand adds nothing here or in Defs, so constructors can pass optional operands without
// a test.
void Uses(const TaOp* op, EctBitSet& set) {
    if (op != nullptr) op->CollectUses(set);
}
void Defs(const TaOp* op, EctBitSet& set) {
    if (op != nullptr) op->CollectDefs(set);
}

bool IsReg(const TaOp* op) { return op != nullptr && op->AsRegister() != nullptr; }
bool IsRegInd(const TaOp* op) { return op != nullptr && op->AsRegisterIndirect() != nullptr; }
// A constant operand is an address in the register file; an immediate number is a different
// operand kind.
bool IsDirect(const TaOp* op) { return op != nullptr && op->AsConstant() != nullptr; }
bool IsSym(const TaOp* op) { return op != nullptr && op->AsSymbol() != nullptr; }
bool IsMemoryPrefix(const TaOp* op) { return op != nullptr && op->AsPrefix() != nullptr && !op->IsImmediate(); }

// An immediate source is stored as a one-byte clone; every other operand as it is.
TaOp* Narrow(TaOp* op) {
    // The caller's operand may be in use elsewhere, so the size is changed on a clone. Null passes
    // through.
    if (op == nullptr || !op->IsImmediate()) return op;
    TaOp* copy = op->Clone();
    copy->SetSize(1);
    return copy;
}

// Clones even if the size already fits; op must not be null.
TaOp* Sized(TaOp* op, std::uint8_t size) {
    TaOp* copy = op->Clone();
    copy->SetSize(size);
    return copy;
}

// Two bytes when a register is combined with a register or a register-indirect source.
std::uint8_t RegisterFormSize(const TaOp* dst, const TaOp* src) { return IsReg(dst) && (IsReg(src) || IsRegInd(src)) ? 2 : 3; }

// An instruction that sets the page pointer is not counted as needing its old value; otherwise an
// earlier setting would look as if it were still wanted.
void DropPagePointerRead(EctBitSet& written, EctBitSet& read) {
    if (written.Test(kPagePointer) && read.Test(kPagePointer)) read.Reset(kPagePointer);
}

// An operand whose text names no label: registers, numbers, and memory through a register
// with a number or a register as index.
bool NamesNoLabel(const TaOp* op) {
    if (op == nullptr || op->AsRegister() != nullptr || op->AsRegisterBit() != nullptr || op->AsConstant() != nullptr ||
        op->AsConstantImm() != nullptr || op->AsConstantIndirect() != nullptr || op->AsConstantBit() != nullptr)
        return true;
    // An index is judged by the same rule, and a missing one passes as null. Kinds not listed
    // here, such as symbols and labels, answer false, which costs a fresh measurement but no wrong
    // size.
    const TaOpRegisterIndirect* indirect = op->AsRegisterIndirect();
    return indirect != nullptr && NamesNoLabel(indirect->Index());
}

// The bytes the built-in assembler makes of the instruction's line. A line that names no label
// has the same bytes wherever it stands (the assembler asks nothing of the module for it), and
// the same few loads come back thousands of times in a module: their sizes are remembered by
// text while one output generator is connected.
std::uint8_t Measured(const TaInstr& instr) {
    // Without a connected output link there is nothing to measure with, and the size stays 0.
    EbkOutputLink* link = EbkOutputLink::Get();
    if (link == nullptr) return 0;
    static std::string text;
    // Callers are constructor bodies: the base has already stored the operands, and no comment is
    // attached yet, so the text is just mnemonic and operands.
    instr.WriteAsmText(text);
    if (!NamesNoLabel(instr.GetOperand(0)) || !NamesNoLabel(instr.GetOperand(1)) || !NamesNoLabel(instr.GetOperand(2)))
        return static_cast<std::uint8_t>(link->InstructionSize(text) & 0xFF);
    static std::unordered_map<std::string, std::uint8_t> sizes;
    static std::uint64_t measuredWith = 0;
    // A new connection may measure differently, so sizes from the previous one are dropped before
    // the lookup.
    if (measuredWith != EbkOutputLink::Connection()) {
        sizes.clear();
        measuredWith = EbkOutputLink::Connection();
    }
    auto known = sizes.find(text);
    if (known != sizes.end()) return known->second;
    const auto size = static_cast<std::uint8_t>(link->InstructionSize(text) & 0xFF);
    // A line the assembler refused is measured again, so that each one is reported.
    if (size != 0) sizes.emplace(text, size);
    return size;
}

// The page state an operand of LDW depends on: the bank for a direct address in set 1,
// the page pointer for every other register-file access.
void PageResource(const TaOp* op, EctBitSet& read) {
    if (const TaOpConstant* c = op->AsConstant()) {
        // Only the low byte of the address decides: 0xC5 depends on the bank, 0x40 on the page
        // pointer. The page pointer's own address is the exception and counts as a page pointer
        // read although it lies above 0xC0.
        read.Set(!c->IsPagePointer() && (c->Value() & 0xFF) >= 0xC0 ? kBank : kPagePointer);
    } else if (IsSym(op) || IsRegInd(op) || IsMemoryPrefix(op)) {
        read.Set(kPagePointer);
    }
}

// Gives the operand form that LDW keeps: byte 0 of a one-byte clone for a symbol or direct
// address, a two-byte clone for the rest.
TaOp* LdwStored(TaOp* op) {
    if (IsSym(op) || IsDirect(op)) {
        TaOp* one = Sized(op, 1);
        TaOp* byte = one->GetIndex(TaByte{0});
        // The clone served only to reach GetIndex and was not adopted by an instruction, so it is
        // deleted directly.
        delete one;
        return byte;
    }
    return Sized(op, 2);
}

// True for a label with a nonzero intrinsic id, given directly or through a prefix. CALL uses this
// to decide whether to add the resources of an ordinary call.
bool IsRoutineLabel(const TaOp* op) {
    if (op == nullptr) return false;
    if (const TaOpLabel* label = op->AsLabel()) return label->IntrinsicId() != 0;
    if (const TaOpPrefix* prefix = op->AsPrefix()) return prefix->IsIntrinsicLabel();
    return false;
}

// The limit itself still fits, in both directions: with 125, distances of 125 and -125 are in
// range and 126 is not.
bool OutOfRange(std::int32_t distance, std::int32_t limit) { return std::abs(distance) > limit; }

}  // namespace

// ---- ARITH

ARITH::ARITH(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, Narrow(src)) {
    Add(written_, {kC, kZ, kS, kV, kH, kD});
    Defs(dst, written_);
    // Subtracting a register from itself with carry gives a value that depends on the carry alone:
    // 0x37 - 0x37 - 1 is 0xFF whatever the register held. The register is therefore not recorded
    // as read, while the carry still is, below.
    const bool sbcOnItself = code == TaOpcode::SBC && IsReg(dst) && src != nullptr && dst->Equals(*src);
    if (!sbcOnItself) {
        Uses(dst, read_);
        Uses(src, read_);
    }
    if (code == TaOpcode::ADC || code == TaOpcode::SBC) read_.Set(kC);
    // Judged on the operands as given: register with register takes 2 bytes, register with an
    // immediate takes 3.
    size_ = RegisterFormSize(dst, src);
}

// The one-operand form. INCW and DECW keep a two-byte clone of the operand, the others a one-byte
// clone. Carry is not among the written flags, so a carry computed earlier stays live across it.
// INC of a register takes one byte, other cases two.
ARITH::ARITH(std::int32_t code, TaOp* op)
    : TaInstr(code, op != nullptr ? Sized(op, code == TaOpcode::INCW || code == TaOpcode::DECW ? 2 : 1) : nullptr) {
    Add(written_, {kZ, kS, kV});
    Defs(op, written_);
    Uses(op, read_);
    size_ = code == TaOpcode::INC && IsReg(op) ? 1 : 2;
}

EbkInstruction* ARITH::Clone() const {
    // The second operand tells which constructor made this instruction.
    if (GetOperand(1) != nullptr) return Finish(new ARITH(Code(), GetOperand(0), GetOperand(1)));
    return Finish(new ARITH(Code(), GetOperand(0)));
}

MULT::MULT(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::MULT, dst, Narrow(src)) {
    Defs(dst, written_);
    Add(written_, {kC, kZ, kS, kV});
    Uses(dst, read_);
    Uses(src, read_);
}

EbkInstruction* MULT::Clone() const { return Finish(new MULT(GetOperand(0), GetOperand(1))); }

LOGIC::LOGIC(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, Narrow(src)) {
    // Unlike ARITH, carry is left out, so a carry set before a logic instruction can still be used
    // after it.
    Add(written_, {kZ, kS, kV});
    Defs(dst, written_);
    Uses(dst, read_);
    Uses(src, read_);
    size_ = RegisterFormSize(dst, src);
}

EbkInstruction* LOGIC::Clone() const { return Finish(new LOGIC(Code(), GetOperand(0), GetOperand(1))); }

BITLOGIC::BITLOGIC(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, src) {
    Add(written_, {kZ, kS, kV});
    Defs(dst, written_);
    Uses(dst, read_);
    Uses(src, read_);
}

EbkInstruction* BITLOGIC::Clone() const { return Finish(new BITLOGIC(Code(), GetOperand(0), GetOperand(1))); }

SHIFT::SHIFT(std::int32_t code, TaOp* op) : TaInstr(code, op) {
    Add(written_, {kC, kZ, kS, kV});
    Defs(op, written_);
    Uses(op, read_);
    // These two rotate through the carry, so the incoming carry is an input; the plain rotates and
    // shifts only write it.
    if (code == TaOpcode::RLC || code == TaOpcode::RRC) read_.Set(kC);
}

EbkInstruction* SHIFT::Clone() const { return Finish(new SHIFT(Code(), GetOperand(0))); }

BIT::BIT(std::int32_t code, TaOp* op) : TaInstr(code, op) {
    Add(written_, {kZ, kS, kV});
    Defs(op, written_);
    // The bits that the instruction leaves alone come from the old value, so the operand is read
    // as well as written.
    Uses(op, read_);
}

EbkInstruction* BIT::Clone() const { return Finish(new BIT(Code(), GetOperand(0))); }

LDB::LDB(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::LDB, dst, src) {
    // Neither side may be register-indirect or a register pair. Each violation is reported with
    // its own message.
    if (IsRegInd(src)) report_internal_error("LDB", "Illegal src register indirect operand", 1603);
    if (IsReg(src) && IsPair(src->AsRegister()->Number())) report_internal_error("LDB", "Illegal src register operand", 1611);
    if (IsRegInd(dst)) report_internal_error("LDB", "Illegal dst register indirect operand", 1616);
    if (IsReg(dst) && IsPair(dst->AsRegister()->Number())) report_internal_error("LDB", "Illegal dst register operand", 1624);
    Defs(dst, written_);
    Uses(src, read_);
    // A bit load changes one bit and keeps the others, so the old destination matters.
    Uses(dst, read_);
}

EbkInstruction* LDB::Clone() const { return Finish(new LDB(GetOperand(0), GetOperand(1))); }

// ---- Loads

LD::LD(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::LD, dst, Narrow(src)) {
    Defs(dst, written_);
    Uses(src, read_);
    // A destination that is not a plain register needs its address worked out, which reads pointer
    // or index registers and page state. For a plain register nothing is read, so its old value
    // can die here.
    if (dst != nullptr && (IsRegInd(dst) || IsDirect(dst) || dst->AsConstantIndirect() != nullptr || IsSym(dst) ||
                           dst->AsSymbolIndirect() != nullptr || dst->AsPrefix() != nullptr))
        Uses(dst, read_);
    DropPagePointerRead(written_, read_);
    // Must stay in the body, after the base has stored the operands, because the measured text is
    // printed from them.
    size_ = Measured(*this);
}

EbkInstruction* LD::Clone() const { return Finish(new LD(GetOperand(0), GetOperand(1))); }

// Prepares the stored operands first and then delegates, since the second constructor needs both
// forms. Neither operand may be null.
LDW::LDW(TaOp* dst, TaOp* src) : LDW(dst, src, LdwStored(dst), LdwStored(src)) {}

LDW::LDW(TaOp* dst, TaOp* src, TaOp* storedDst, TaOp* storedSrc) : TaInstr(TaOpcode::LDW, storedDst, storedSrc) {
    Uses(storedSrc, read_);
    Defs(storedDst, written_);
    // Page state is judged on the operands as given, registers on the stored forms.
    PageResource(dst, read_);
    PageResource(src, read_);
    if (IsRegInd(dst) || IsDirect(dst) || IsSym(dst) || IsMemoryPrefix(dst)) Uses(storedDst, read_);
    size_ = src->IsImmediate() ? 4 : 3;
}

EbkInstruction* LDW::Clone() const { return Finish(new LDW(GetOperand(0), GetOperand(1))); }

LDC::LDC(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::LDC, dst, Narrow(src)) {
    Defs(dst, written_);
    Uses(src, read_);
    // Storing through a register reads that register for the address.
    if (IsRegInd(dst)) Uses(dst, read_);
    size_ = Measured(*this);
}

EbkInstruction* LDC::Clone() const { return Finish(new LDC(GetOperand(0), GetOperand(1))); }

LDE::LDE(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::LDE, dst, Narrow(src)) {
    Defs(dst, written_);
    Uses(src, read_);
    if (IsRegInd(dst)) Uses(dst, read_);
    size_ = Measured(*this);
}

EbkInstruction* LDE::Clone() const { return Finish(new LDE(GetOperand(0), GetOperand(1))); }

LDCI::LDCI(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, src) {
    Uses(src, read_);
    if (IsRegInd(dst)) Uses(dst, read_);
    // The address register steps: the instruction writes what it reads of the source.
    EctBitSet stepped;
    // Collected apart from read_, which may already hold the address registers of dst. Only the
    // source's registers are to be marked as stepped.
    Uses(src, stepped);
    written_ = stepped;
    Defs(dst, written_);
}

EbkInstruction* LDCI::Clone() const { return Finish(new LDCI(Code(), GetOperand(0), GetOperand(1))); }

LDEPI::LDEPI(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, src) {
    if (IsRegInd(dst)) Uses(dst, read_);
    // The order matters: at this point read_ holds just the address registers of dst, which this
    // instruction steps. With the source added first, its registers would count as modified too.
    written_ = read_;
    Defs(dst, written_);
    Uses(src, read_);
}

EbkInstruction* LDEPI::Clone() const { return Finish(new LDEPI(Code(), GetOperand(0), GetOperand(1))); }

// ---- Compares and single-operand groups

CP::CP(std::int32_t code, TaOp* dst, TaOp* src) : TaInstr(code, dst, Narrow(src)) {
    // TM leaves carry and the other two flags alone, so values in them survive it. Neither code
    // has a Defs call, because a comparison changes no operand.
    if (code == TaOpcode::TM)
        Add(written_, {kZ, kS, kV});
    else
        Add(written_, {kC, kZ, kS, kV, kH, kD});
    Uses(src, read_);
    Uses(dst, read_);
    size_ = RegisterFormSize(dst, src);
    // Looks at the stored operands: 4 for register against register, 6 for the rest.
    cost_ = IsReg(GetOperand(0)) && IsReg(GetOperand(1)) ? 4 : 6;
}

EbkInstruction* CP::Clone() const { return Finish(new CP(GetOperand(0), GetOperand(1))); }
// CP::Clone passes no code to its constructor, so TM has to build its own kind here; otherwise a
// copied test would turn into a compare.
EbkInstruction* TM::Clone() const { return Finish(new TM(GetOperand(0), GetOperand(1))); }

BCP::BCP(TaOp* dst, TaOp* src) : TaInstr(TaOpcode::BCP, dst, src) {
    Add(written_, {kZ, kS, kV});
    Defs(dst, written_);
    Uses(src, read_);
    Uses(dst, read_);
}

EbkInstruction* BCP::Clone() const { return Finish(new BCP(GetOperand(0), GetOperand(1))); }

CLR::CLR(TaOp* op) : TaInstr(TaOpcode::CLR, op) {
    Defs(op, written_);
    // Clearing does not depend on the old value, so the operand is read only where its address has
    // to be worked out. No flags are recorded as written.
    if (IsRegInd(op) || IsDirect(op) || IsSym(op) || IsMemoryPrefix(op)) Uses(op, read_);
    DropPagePointerRead(written_, read_);
}

EbkInstruction* CLR::Clone() const { return Finish(new CLR(GetOperand(0))); }

COM::COM(std::int32_t code, TaOp* op) : TaInstr(code, op) {
    // SWAP also affects the carry, which COM leaves intact.
    if (code == TaOpcode::SWAP)
        Add(written_, {kC, kZ, kS, kV});
    else
        Add(written_, {kZ, kS, kV});
    Defs(op, written_);
    Uses(op, read_);
}

EbkInstruction* COM::Clone() const { return Finish(new COM(GetOperand(0))); }
EbkInstruction* SWAP::Clone() const { return Finish(new SWAP(GetOperand(0))); }

Simple::Simple(std::int32_t code) : TaInstr(code) {}

EbkInstruction* Simple::Clone() const {
    // Each code maps back to its own class. A code without a case is cloned as NOP, so a new
    // simple instruction needs a case here.
    switch (Code()) {
        case TaOpcode::RCF: return Finish(new RCF);
        case TaOpcode::STOP: return Finish(new STOP);
        case TaOpcode::IDLE: return Finish(new IDLE);
        case TaOpcode::WFI: return Finish(new WFI);
        case TaOpcode::DI: return new DI;  // sets its own flag
        case TaOpcode::EI: return new EI;
        case TaOpcode::RET: return Finish(new RET);
        default: return Finish(new NOP);
    }
}

RCF::RCF() : Simple(TaOpcode::RCF) { written_.Set(kC); }

// ---- Branches

const char* JR::ConditionText(std::int32_t condition) {
    // The comma is part of the text because the label follows directly. Null marks a number that
    // is not a condition, which WriteAsmText reports.
    switch (condition) {
        case 1: return "UGE,";
        case 2: return "ULT,";
        case 3: return "GE,";
        case 4: return "GT,";
        case 5: return "UGT,";
        case 6: return "LE,";
        case 7: return "ULE,";
        case 8: return "LT,";
        case 13: return "Z,";
        case 14: return "NZ,";
        default: return nullptr;
    }
}

JR::JR(std::int32_t condition, TaOp* label) : TaInstrCondBranch(TaOpcode::JR, label), condition_(condition) {
    // Records just the flags the condition tests, so the others may die before the jump: ULT needs
    // carry, GT needs zero, sign and overflow. Opposite conditions share one set, which keeps the
    // reads the same when a jump is inverted.
    switch (condition) {
        case 1:
        case 2: Add(read_, {kC}); break;
        case 3:
        case 8: Add(read_, {kS, kV}); break;
        case 4:
        case 6: Add(read_, {kZ, kS, kV}); break;
        case 5:
        case 7: Add(read_, {kC, kZ}); break;
        case 13:
        case 14: Add(read_, {kZ}); break;
        default: TaInternalError("TaCond::GenerateCondJump", "Illegal condition", condition, 0, 4441);
    }
}

// Only the two-byte form has a limit; once the span is larger, the distance no longer matters.
bool JR::IsOutOfRange(std::int32_t distance, std::int32_t span) { return span == 2 && OutOfRange(distance, 125); }

bool JR::IsSame(const EbkInstruction& other) const {
    const auto* o = dynamic_cast<const JR*>(&other);
    // Stricter than the base: the span and condition must agree and both labels must be present,
    // so a jump without a label equals nothing.
    return o != nullptr && o->span_ == span_ && o->condition_ == condition_ && GetOperand(0) != nullptr &&
           o->GetOperand(0) != nullptr && GetOperand(0)->Equals(*o->GetOperand(0));
}

EbkInstruction* JR::Clone() const { return Finish(new JR(condition_, GetOperand(0))); }

bool JR::IsSameKindOfBranch(const EbkInstruction& other) const {
    const auto* o = dynamic_cast<const JR*>(&other);
    // Compares the condition alone; the labels may differ.
    return o != nullptr && o->condition_ == condition_;
}

std::int32_t JR::OppositeCondition(std::int32_t condition) {
    // The conditions come in pairs: UGE/ULT, GE/LT, GT/LE, UGT/ULE, Z/NZ.
    switch (condition) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 8;
    case 8: return 3;
    case 4: return 6;
    case 6: return 4;
    case 5: return 7;
    case 7: return 5;
    case 13: return 14;
    case 14: return 13;
    default: return 0;
    }
}

EbkInstruction* JR::Inverted() const {
    const std::int32_t opposite = OppositeCondition(condition_);
    // A GE jump (3) becomes a new LT jump (8) to the same label, and this instruction stays as it
    // is. Null comes back when the condition has no opposite, so callers must test for it.
    return opposite != 0 ? Finish(new JR(opposite, GetOperand(0))) : nullptr;
}

void JR::WriteAsmText(std::string& line) const {
    // The condition is printed the same way in both forms; the span selects the mnemonic.
    line = PadMnemonic(span_ == 2 ? "JR" : "JP");
    if (const char* text = ConditionText(condition_))
        line += text;
    else
        TaInternalError("TaCond::GenerateCondJump", "Illegal condition", condition_, 0, 4622);
    if (GetOperand(0) != nullptr) line += GetOperand(0)->Put();
    AppendComment(line);
}

JMP::JMP(TaOp* label) : TaInstrUncondBranch(TaOpcode::JP, label) {}

std::int32_t JMP::Size() {
    // A return jump has no two-byte form, so a short span is raised before it is reported. This is
    // why Size can change the object.
    if (returnJump_ && span_ == 2) span_ = 3;
    return span_;
}

bool JMP::IsOutOfRange(std::int32_t distance, std::int32_t span) { return span == 2 && OutOfRange(distance, 125); }

EbkInstruction* JMP::Clone() const {
    auto* copy = new JMP(GetOperand(0));
    // The constructor makes an ordinary jump, so the return state, the span and the read set have
    // to be copied; without them a cloned return would no longer end the flow.
    copy->returnJump_ = returnJump_;
    copy->span_ = span_;
    copy->read_ = read_;
    return Finish(copy);
}

void JMP::WriteAsmText(std::string& line) const {
    // A return jump is printed as JP even at span 2, in agreement with the three bytes that Size
    // reports.
    const bool shortForm = span_ == 2 && !returnJump_;
    line = PadMnemonic(shortForm ? "JR" : "JP");
    if (GetOperand(0) != nullptr) line += GetOperand(0)->Put();
    AppendComment(line);
}

void JMP::SetReturnJump(const EctBitSet* read) {
    TaInstrUncondBranch::SetReturnJump(read);
    span_ = 3;
}

// The label is operand 0 and the tested bit operand 1. The bit is only tested, so nothing is
// recorded as written.
BTJR::BTJR(std::int32_t code, TaOp* label, TaOp* bit) : TaInstrCondBranch(code, label, bit, nullptr) { Uses(bit, read_); }

bool BTJR::IsOutOfRange(std::int32_t distance, std::int32_t span) { return span == 3 && OutOfRange(distance, 124); }

EbkInstruction* BTJR::Clone() const {
    auto* copy = new BTJR(Code(), GetOperand(0), GetOperand(1));
    copy->span_ = span_;
    copy->read_ = read_;
    return Finish(copy);
}

void BTJR::Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) {
    // Span 6 means that the target is too far for the relative test, which is then written as two
    // instructions.
    if (span_ != 6) {
        TaInstr::Output(part, graph, node);
        return;
    }
    // The test is reversed to skip the long jump: BTJRF becomes BTJRT to $+6, and 3 bytes of test
    // plus 3 of JP put $+6 just behind the pair. When the original condition holds, control falls
    // into the JP.
    std::string test = PadMnemonic(Code() == TaOpcode::BTJRF ? "BTJRT" : "BTJRF") + "$+6";
    if (GetOperand(1) != nullptr) test += "," + GetOperand(1)->Put();
    part.AddInstructionLine(WithComment(test), 3);
    std::string jump = PadMnemonic("JP");
    if (GetOperand(0) != nullptr) jump += GetOperand(0)->Put();
    part.AddInstructionLine(jump, 3);
}

DJNZ::DJNZ(TaOp* reg, TaOp* label) : TaInstrCondBranch(TaOpcode::DJNZ, reg, label, nullptr) {
    // The base assumes the target in slot 0, but here the counter register comes first; without
    // this, Destination would look at the register.
    SetDestinationIndex(1);
    Uses(reg, read_);
    // The register is decremented, so it is written as well as read.
    Defs(reg, written_);
}

// There is one form only, so the span is ignored and a target beyond 124 bytes is out of range at
// any span.
bool DJNZ::IsOutOfRange(std::int32_t distance, std::int32_t) { return OutOfRange(distance, 124); }

EbkInstruction* DJNZ::Clone() const { return Finish(new DJNZ(GetOperand(0), GetOperand(1))); }

CPIJ::CPIJ(std::int32_t code, TaOp* compared, TaOp* second, TaOp* label)
    : TaInstrCondBranch(code, compared, Narrow(second), label) {
    // The label follows the two compared operands, so it sits in slot 2.
    SetDestinationIndex(2);
    Uses(second, read_);
    Defs(second, written_);
    Uses(compared, read_);
    Defs(compared, written_);
}

bool CPIJ::IsOutOfRange(std::int32_t distance, std::int32_t) { return OutOfRange(distance, 124); }

EbkInstruction* CPIJ::Clone() const { return Finish(new CPIJ(Code(), GetOperand(0), GetOperand(1), GetOperand(2))); }

// Takes the resource sets of this particular call and completes them with what the kind of target
// implies.
CALL::CALL(TaOp* target, const EctBitSet& read, const EctBitSet& written) : TaInstrCall(target) {
    size_ = target != nullptr && (IsRegInd(target) || target->IsImmediate()) ? 2 : 3;
    written_ = written;
    read_ = read;
    // A read of memory is kept as a flag instead of a member of the read set, so read_ itself does
    // not show it.
    if (read.Test(kMemory)) {
        read_.Reset(kMemory);
        memoryRead_ = true;
    }
    Uses(target, read_);
    // An ordinary call adds the registers it may overwrite and the page state it relies on. For an
    // intrinsic routine the given sets stand as the full statement, apart from the target's own
    // reads and the flags.
    if (!IsRoutineLabel(target)) {
        Add(written_, {kFirstQuad, RR(10)});
        Add(read_, {kPagePointer, kBank});
    }
    Add(written_, {kC, kZ, kS, kV, kH, kD});
    // Comes last so that pairs added above, such as RR(10), are expanded along with the given
    // ones.
    TaExpandRegisterPairs(written_);
    TaExpandRegisterPairs(read_);
}

bool CALL::EndsFlow() const {
    const TaOp* target = GetOperand(0);
    if (target == nullptr) return false;
    // Calls through a symbol or a register, and those to an intrinsic routine, end the flow; a
    // call to a plain label does not.
    if (target->AsSymbol() != nullptr || target->AsRegisterIndirect() != nullptr) return true;
    const TaOpLabel* label = target->AsLabel();
    return label != nullptr && label->IntrinsicId() != 0;
}

EbkInstruction* CALL::Clone() const {
    auto* copy = new CALL(GetOperand(0), read_, written_);
    // read_ has already lost its memory entry, so the constructor cannot find this out again.
    copy->memoryRead_ = memoryRead_;
    copy->frames_ = frames_;
    return Finish(copy);
}

void CALL::Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode* node) {
    // Reports the call to the segment part when there is one and frames were recorded: with the
    // callee if it is known, as an indirect call otherwise. The instruction line is written in
    // either case.
    if (OgSegmentPart* segmentPart = part.SegmentPart(); segmentPart != nullptr && frames_) {
        if (frames_->callee != nullptr)
            segmentPart->AddCallTo(frames_->callerFrame, frames_->callee, frames_->calleeFrame);
        else
            segmentPart->AddIndirectCall(frames_->callerFrame, frames_->calleeFrame);
    }
    TaInstr::Output(part, graph, node);
}

// ---- Special instructions

INLINE::INLINE(std::string text) : TaInstr(TaOpcode::INLINE), text_(std::move(text)) {
    EbkOutputLink* link = EbkOutputLink::Get();
    size_ = link != nullptr ? static_cast<std::int32_t>(link->InstructionSize(text_)) : 0;
    // Inline text is opaque, so it is taken to read and write every resource, which keeps values
    // from being carried across it. Text that begins with REQUIRE is exempt, though it too gets
    // the side-effect flag.
    if (text_.compare(0, 7, "REQUIRE") != 0 || text_.size() < 7) {
        written_.Fill(kCount);
        read_.Fill(kCount);
        TaExpandRegisterPairs(written_);
        TaExpandRegisterPairs(read_);
    }
    sideEffect_ = true;
}

void INLINE::Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode* node) { part.AddInlineText(node, text_); }

// Needs no Finish, since the constructor sets the side-effect flag itself.
EbkInstruction* INLINE::Clone() const { return new INLINE(text_); }

PUSHPOP::PUSHPOP(std::int32_t code, TaOp* op) : TaInstr(code, op), size_(2) {
    if (code == TaOpcode::POP) {
        // Popping into a plain register reads no operand register; other destinations need their
        // address registers and page state.
        if (!IsReg(op)) Uses(op, read_);
        Defs(op, written_);
        // The popped value replaces the page pointer, so its old value is not an input.
        if (op != nullptr && op->AsConstant() != nullptr && op->AsConstant()->IsPagePointer()) read_.Reset(kPagePointer);
    } else {
        Uses(op, read_);
    }
    // Applies to push and pop alike: a pop into an unused operand still shows an effect.
    written_.Set(kMemory);
}

PUSHPOP::PUSHPOP(std::int32_t code, TaOp* op0, TaOp* op1) : TaInstr(code, op0, op1), size_(3) {}

EbkInstruction* PUSHPOP::Clone() const {
    if (GetOperand(1) == nullptr) return Finish(new PUSHPOP(Code(), GetOperand(0)));
    return Finish(new PUSHPOP(Code(), GetOperand(0), GetOperand(1)));
}

SETPAGE::SETPAGE() : TaInstr(TaOpcode::SETPAGE) {
    Add(written_, {kPagePointer, kBank});
    read_.Set(kPagePointer);
    sideEffect_ = true;
}

EbkInstruction* SETPAGE::Clone() const { return new SETPAGE; }

SETDSTPAGE::SETDSTPAGE(TaOp* page) : TaInstr(TaOpcode::SETDSTPAGE, page) {
    written_.Set(kPagePointer);
    Uses(page, read_);
    EbkOutputLink* link = EbkOutputLink::Get();
    // Measures the very line that Output writes first, so text and size cannot drift apart.
    // Without a link it is 0.
    loadSize_ = link != nullptr ? link->InstructionSize(LoadLine()) & 0xFF : 0;
}

std::string SETDSTPAGE::LoadLine() const {
    return PadMnemonic("LD") + "0xDF," + (GetOperand(0) != nullptr ? GetOperand(0)->Put() : std::string());
}

void SETDSTPAGE::Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode*) {
    // The page number goes into 0xDF and SWAP then exchanges its halves: page 2 is loaded as 0x02
    // and becomes 0x20. The comment goes on the second line.
    part.AddInstructionLine(LoadLine(), loadSize_);
    part.AddInstructionLine(WithComment(PadMnemonic("SWAP") + "0xDF"), 2);
}

EbkInstruction* SETDSTPAGE::Clone() const { return Finish(new SETDSTPAGE(GetOperand(0))); }

LOWCLRPAGE::LOWCLRPAGE() : TaInstr(TaOpcode::LOWCLRPAGE) { written_.Set(kPagePointer); }

EbkInstruction* LOWCLRPAGE::Clone() const { return Finish(new LOWCLRPAGE); }

// The low two bits of the page pointer cleared with the flags kept: PUSH, AND and POP, the seven
// bytes the marker declares.
void LOWCLRPAGE::Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode*) {
    part.AddInstructionLine(PadMnemonic("PUSH") + "0xD5", 2);
    // 252 is 0xFC, so 0x23 becomes 0x20. AND changes the flags, which is why 0xD5 is pushed before
    // it and popped after it.
    part.AddInstructionLine(WithComment(PadMnemonic("AND") + "0xDF,#252"), 3);
    part.AddInstructionLine(PadMnemonic("POP") + "0xD5", 2);
}

SB::SB(bool bank1) : TaInstr(bank1 ? TaOpcode::SB1 : TaOpcode::SB0), bank1_(bank1) { written_.Set(kBank); }

EbkInstruction* SB::Clone() const { return Finish(new SB(bank1_)); }

TABLEJMP::TABLEJMP(TaOp* target) : TaInstr(TaOpcode::JP, target) {
    Uses(target, read_);
    // This JP is not one of the branch classes and offers no destination label; the flag marks it
    // as more than a register read.
    sideEffect_ = true;
}

EbkInstruction* TABLEJMP::Clone() const { return Finish(new TABLEJMP(GetOperand(0))); }

IRET::IRET(bool trailingJump, std::string function)
    : TaInstr(TaOpcode::IRET), trailingJump_(trailingJump), function_(std::move(function)) {}

void IRET::Output(EbkPartWriter& part, EbkGraph*, EbkCodeNode*) {
    part.AddInstructionLine("IRET", 1);
    // The optional jump to the named function adds 3 bytes to the one byte of IRET.
    if (trailingJump_) part.AddInstructionLine(WithComment(PadMnemonic("JP") + function_), 3);
}

EbkInstruction* IRET::Clone() const { return Finish(new IRET(trailingJump_, function_)); }

}  // namespace TaInstrSet
