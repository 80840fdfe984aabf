/*
 * Gives register operands and memory operands reached through a register their assembler text,
 * their byte and word parts and the resources they read or write. A register operand makes the bit
 * and memory operands built on it. GetIndex and WithKind then work on a clone of a memory operand,
 * so one already in use keeps its meaning, while the base and form of the clone may be rewritten
 * to suit the new memory kind. Cloning a memory operand does not pass on its size, which GetIndex
 * depends on. An index is borrowed until Adopt makes a copy with an index of its own.
 */
#include "core/compiler_core/src/target/instr/TaOpRegister.h"

#include <cstdio>
#include <memory>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace {

// Derived operands are new objects, so the access flags of their source have to be handed on; null
// passes through.
TaOp* WithFlags(TaOp* op, std::uint8_t flags) {
    if (op != nullptr) op->AddAccessFlags(flags);
    return op;
}

// The register file's own memories take a one-byte address. A pointer into them may still be
// held in a pair (a two-byte pointer value, or a byte address added into the low byte of a
// two-byte offset): the address is then the pair's low byte, since no instruction reaches the
// register file through a pair.
bool OneByteAddress(std::int32_t kind) { return kind == TaParst::kTiny || kind == TaParst::kTiny2; }

}  // namespace

// ---- TaOpRegister

TaOpRegister::TaOpRegister(std::int32_t number) : number_(static_cast<std::int16_t>(number)) {
    // The check tests the argument rather than the narrowed member, so 65536 cannot slip by as
    // register 0.
    GeAssert(number >= 0 && number <= TaResource::kLastRegister, "TaOpRegister - register number out of range (%d)",
             static_cast<int>(number));
}

bool TaOpRegister::IsPairRegister() const { return TaResource::IsPair(Number()); }
bool TaOpRegister::IsByteRegister() const { return TaResource::IsByte(Number()); }

std::string TaOpRegister::Text(std::int32_t number) {
    const char* name = TaResource::Name(number);
    return name != nullptr ? name : "No register here :-(";
}

TaOpRegisterIndirect* TaOpRegister::Indirect() const {
    return new TaOpRegisterIndirect(Number(), TaOpRegisterIndirect::kPlain, 0, 0, nullptr);
}

// An offset of 0 gives the plain form. For the two kinds whose page comes with the pointer, a pair
// is split at once into address and page; the form becomes kPaged and the offset is kept.
TaOpRegisterIndirect* TaOpRegister::IndirectOffset(std::int32_t offset, std::int32_t kind) const {
    auto* op = new TaOpRegisterIndirect(Number(), offset == 0 ? TaOpRegisterIndirect::kPlain : TaOpRegisterIndirect::kOffset,
                                        offset, kind, nullptr);
    if ((kind == TaParst::kTinyP || kind == TaParst::kTiny2P) && op->IsPairRegister()) op->ConvertToPaged();
    return op;
}

TaOpRegisterIndirect* TaOpRegister::IndirectIndexed(TaOp* index, std::int32_t kind) const {
    // A constant index of 0 adds nothing to the address, so it is dropped in favour of the plain
    // form. Otherwise the pointer is stored as given, without taking ownership.
    const TaOpConstantImm* imm = index != nullptr ? index->AsConstantImm() : nullptr;
    if (imm != nullptr && imm->Value() == 0)
        return new TaOpRegisterIndirect(Number(), TaOpRegisterIndirect::kPlain, 0, kind, nullptr);
    return new TaOpRegisterIndirect(Number(), TaOpRegisterIndirect::kIndexed, 0, kind, index);
}

TaOpRegisterBit* TaOpRegister::Bit(std::uint8_t bit) const { return new TaOpRegisterBit(Number(), bit); }

// Bit and memory operands answer null to AsRegister, so a register does not compare equal to an
// access through that same register.
bool TaOpRegister::Equals(const TaOp& other) const {
    const TaOpRegister* reg = other.AsRegister();
    return reg != nullptr && reg->Number() == Number();
}

TaOp* TaOpRegister::Clone() const { return WithFlags(new TaOpRegister(Number()), AccessFlags()); }

std::string TaOpRegister::Put() const { return Text(Number()); }

TaOp* TaOpRegister::GetIndex(TaByte byte) const {
    // A negative number from ByteOf means there is no such byte, which the caller sees as null.
    const std::int32_t reg = TaResource::ByteOf(Number(), byte.index);
    return reg < 0 ? nullptr : WithFlags(new TaOpRegister(reg), AccessFlags());
}

TaOp* TaOpRegister::GetIndex(TaWord word) const {
    if (TaResource::IsByte(Number())) return nullptr;
    const std::int32_t reg = TaResource::WordOf(Number(), word.index);
    return reg < 0 ? nullptr : WithFlags(new TaOpRegister(reg), AccessFlags());
}

void TaOpRegister::CollectUses(EctBitSet& set) const {
    if (Number() >= 0) set.Set(static_cast<std::uint32_t>(Number()));
    TaExpandRegisterPairs(set);
}

// Naming the class bypasses virtual dispatch, so a subclass that overrides CollectUses cannot
// change what is reported as written.
void TaOpRegister::CollectDefs(EctBitSet& set) const { TaOpRegister::CollectUses(set); }

// ---- TaOpRegisterBit

TaOp* TaOpRegisterBit::Clone() const { return WithFlags(new TaOpRegisterBit(Number(), bit_), AccessFlags()); }

std::string TaOpRegisterBit::Put() const { return Text(Number()) + "." + std::to_string(bit_); }

// ---- TaOpRegisterIndirect

TaOpRegisterIndirect::TaOpRegisterIndirect(std::int32_t base, Form form, std::int32_t offset, std::int32_t kind, TaOp* index)
    : TaOpRegister(base),
      form_(form),
      offset_(static_cast<std::int16_t>(offset)),
      kind_(kind),
      index_(index),
      wide_(TaResource::IsPair(base)),
      registerFile_(TaResource::IsByte(base)) {}

TaOpRegisterIndirect::~TaOpRegisterIndirect() {
    // Only Adopt sets ownsIndex_, after storing an index it has cloned; a borrowed index is left
    // alone.
    if (ownsIndex_) index_->Release();
}

void TaOpRegisterIndirect::ConvertToPaged() {
    // Pair k splits into byte registers 2k and 2k+1, the address within the page and the page.
    // With k = 3 the base becomes 6 and the index 7. k has to be read before SetNumber overwrites
    // the pair number.
    const std::int32_t k = Number() - TaResource::kFirstPair;
    SetNumber(2 * k);
    index_ = new TaOpRegister(2 * k + 1);
    form_ = kPaged;
    registerFile_ = true;
    wide_ = false;
}

void TaOpRegisterIndirect::NarrowToLowByte() {
    SetNumber(TaResource::ByteOf(Number(), 0));
    registerFile_ = true;
    wide_ = false;
}

void TaOpRegisterIndirect::SetIndexRegister(TaOp* index) {
    form_ = kPaged;
    index_ = index;
}

TaOp* TaOpRegisterIndirect::PageOperand() const {
    if (form_ == kIndexed && IsByteRegister() && index_ != nullptr) return index_->GetIndex(TaByte{1});
    return index_;
}

TaOp* TaOpRegisterIndirect::Adopt() {
    if (index_ == nullptr) return TaOp::Adopt();
    auto* copy = static_cast<TaOpRegisterIndirect*>(Clone());
    // Clone leaves the size out, and without it GetIndex could not place the bytes of the value.
    copy->SetSize(Size());
    copy->AddAccessFlags(AccessFlags());
    // Out of the collector, the copy lives until the instruction that adopted it releases it.
    TaOpShared::Collector().Remove(copy);
    // The copy's index is a floating clone; the instruction gets an index of its own, so
    // releasing the instruction frees it without touching the operand Adopt was called on.
    TaOp* own = index_->Clone();
    own->SetSize(index_->Size());
    own->AddAccessFlags(index_->AccessFlags());
    TaOpShared::Collector().Remove(own);
    copy->index_ = own;
    copy->ownsIndex_ = true;
    return copy;
}

TaOp* TaOpRegisterIndirect::Clone() const {
    TaOpRegisterIndirect* copy = nullptr;
    switch (form_) {
        case kPlain:
            copy = new TaOpRegisterIndirect(Number(), kPlain, offset_, kind_, nullptr);
            break;
        case kOffset:
            // IndirectOffset turns a zero offset back into the plain form.
            copy = IndirectOffset(offset_, kind_);
            break;
        case kIndexed:
        case kPaged: {
            TaOp* index = index_ != nullptr ? index_->Clone() : nullptr;
            if (index != nullptr) index->SetSize(index_->Size());
            copy = new TaOpRegisterIndirect(Number(), form_, offset_, kind_, index);
            break;
        }
    }
    // The constructor derives both flags from the base register alone; copying them keeps the
    // clone's answers equal to the source's.
    copy->wide_ = wide_;
    copy->registerFile_ = registerFile_;
    return WithFlags(copy, AccessFlags());
}

TaOpRegisterIndirect* TaOpRegisterIndirect::CloneWithOffset(std::int32_t raise) const {
    auto* copy = static_cast<TaOpRegisterIndirect*>(Clone());
    // The sum is cut to 16 bits. A plain operand that gains an offset must also change form,
    // because Clone and WithKind choose by form.
    copy->offset_ = static_cast<std::int16_t>(copy->offset_ + raise);
    if (copy->form_ == kPlain && copy->offset_ != 0) copy->form_ = kOffset;
    return copy;
}

std::string TaOpRegisterIndirect::Put() const {
    const std::string r = Text(Number());
    const bool byteBase = IsByteRegister();
    // Through a byte register only the low eight bits of the offset count, so an offset of 256 is
    // written as none.
    const bool hasOffset = byteBase ? (offset_ & 0xFF) != 0 : offset_ != 0;
    char buffer[64];
    if (form_ == kIndexed && index_ != nullptr) {
        const std::string d = std::to_string(offset_);
        if (index_->IsImmediate() && IsPairRegister()) {
            std::string s;
            bool known = true;
            // ToSymbol yields the name without the immediate's own "#", which the "#N:" in front
            // already supplies.
            if (const TaOpSymbolImm* sym = index_->AsSymbolImm()) {
                s = std::unique_ptr<TaOp>(sym->ToSymbol())->Put();
            } else if (const TaOpConstantImm* imm = index_->AsConstantImm()) {
                // A 16-bit displacement: the address wraps within the 64K of the memory.
                s = std::unique_ptr<TaOp>(new TaOpConstant(imm->Value() & 0xFFFFu, imm->Kind()))->Put();
            } else {
                // After the report the text is still built, by the general form below.
                known = false;
                report_internal_error("TaOpRegisterIndirect::Put", "offset type not supported", -1);
            }
            if (known) return hasOffset ? "#N:(" + s + "+" + d + ")[" + r + "]" : "#N:" + s + "[" + r + "]";
        }
        const TaOpConstantImm* imm = index_->AsConstantImm();
        if (imm != nullptr && (imm->Value() & 0xFF) == 0) return hasOffset ? d + "[" + r + "]" : "@" + r;
        // What remains uses one byte of displacement, so only byte 0 of the index is written.
        std::unique_ptr<TaOp> low(index_->GetIndex(TaByte{0}));
        const std::string b = low != nullptr ? low->Put() : std::string();
        return hasOffset ? b + "+" + d + "[" + r + "]" : b + "[" + r + "]";
    }
    if (!hasOffset) return "@" + r;
    // For a wider base the short form holds a signed byte: 127 gives "#T:127[", 128 gives
    // "#N:128[" and -129 wraps to "#N:65407[".
    if (byteBase)
        std::snprintf(buffer, sizeof buffer, "#0x%02X[", static_cast<unsigned>(offset_ & 0xFF));
    else if (offset_ >= -128 && offset_ <= 127)
        std::snprintf(buffer, sizeof buffer, "#T:%d[", static_cast<int>(offset_));
    else  // a 16-bit displacement: the address wraps within the 64K of the memory
        std::snprintf(buffer, sizeof buffer, "#N:%u[", static_cast<unsigned>(offset_) & 0xFFFFu);
    return buffer + r + "]";
}

TaOp* TaOpRegisterIndirect::GetIndex(TaByte byte) const {
    const int s = Size();
    if (s < 1 || s > 4) return Clone();
    GeAssert(byte.index >= 0 && byte.index < s, "Illegal index");
    // Byte 0 is the least significant and lies at the highest address. In a four-byte value byte 0
    // is at offset +3 and byte 3 at +0.
    return CloneWithOffset(byte.index >= 0 && byte.index < s ? s - 1 - byte.index : 0);
}

TaOp* TaOpRegisterIndirect::GetIndex(TaWord word) const {
    const int s = Size();
    if (s == 1 || s == 2) {
        GeAssert(word.index == 0, "Illegal index");
        return Clone();
    }
    if (s == 4) {
        GeAssert(word.index == 0 || word.index == 1, "Illegal index");
        // The low word follows the high word in memory, hence two bytes further on.
        return word.index == 0 ? CloneWithOffset(2) : Clone();
    }
    return Clone();
}

TaOp* TaOpRegisterIndirect::WithKind(std::int32_t kind) {
    auto* copy = static_cast<TaOpRegisterIndirect*>(Clone());
    copy->kind_ = kind;
    // This has to come before the paging steps, and covers just the forms without an index, where
    // the pair alone holds the address.
    if (copy->IsPairRegister() && OneByteAddress(kind) && (form_ == kPlain || form_ == kOffset)) {
        copy->NarrowToLowByte();
        return copy;
    }
    // Operands with an offset or an index change their kind only; their base and form stay.
    if (form_ != kPlain && form_ != kPaged) return copy;
    if (copy->IsPairRegister() && kind >= TaParst::kTinyP && kind <= TaParst::kTiny2P1 + 14) {
        copy->ConvertToPaged();
    } else if (copy->IsByteRegister() && kind >= TaParst::kTinyP1 && kind <= TaParst::kTinyP1 + 14) {
        // The kind itself encodes the page: 16 to 30 give pages 1 to 15, so kind 18 becomes page
        // 3. In the second range below, 33 gives page 3 as well.
        copy->SetIndexRegister(new TaOpConstantImm(static_cast<std::uint32_t>(kind - 15), TaParst::kUnsignedChar));
    } else if (copy->IsByteRegister() && kind >= TaParst::kTiny2P1 && kind <= TaParst::kTiny2P1 + 14) {
        copy->SetIndexRegister(new TaOpConstantImm(static_cast<std::uint32_t>(kind - 30), TaParst::kUnsignedChar));
    }
    return copy;
}

void TaOpRegisterIndirect::CollectUses(EctBitSet& set) const {
    if (Number() >= 0) set.Set(static_cast<std::uint32_t>(Number()));
    // A byte register holds just the address within a page, so the access also depends on the page
    // pointer.
    if (IsByteRegister()) set.Set(TaResource::kPagePointer);
    TaExpandRegisterPairs(set);
}

void TaOpRegisterIndirect::CollectDefs(EctBitSet& set) const {
    // A store through the register changes memory, while the register keeps its value and is not
    // listed.
    set.Set(TaResource::kMemory);
    TaExpandRegisterPairs(set);
}
