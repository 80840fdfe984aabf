/*
 * Names a variable's memory, its address, the memory it points to or one of its bits in assembler
 * syntax, and splits these into bytes and words. The memory attribute of the variable's type is
 * read at construction and settles whether the operand is wide, in the register file or paged; the
 * text and the parts follow from that. Subclasses share the base's variable and offset, and
 * override Copy so that the common Clone returns their own type. Their As... methods answer for
 * one class each, which keeps a variable from comparing equal to its address. Label names come
 * from the current output link.
 */
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

namespace {

// Memory attribute indices of the memory keywords.
constexpr std::uint8_t kNearAttribute = 38;
constexpr std::uint8_t kCodeAttribute = 39;
constexpr std::uint8_t kFirstRegisterFileAttribute = 2;   // "__tiny"
constexpr std::uint8_t kLastRegisterFileAttribute = 37;   // "__bank1"
constexpr std::uint8_t kFirstPagedAttribute = 4;          // "__tinyp"
constexpr std::uint8_t kLastPagedAttribute = 35;          // "__tiny2p15"

// A missing type fails the check and then counts as attribute 0, which the constructor classes as
// wide.
std::uint8_t AttributeOf(const quillc::PaSymbol* symbol) {
    const quillc::PaType* type = symbol != nullptr ? symbol->Type() : nullptr;
    GeAssert(type != nullptr && type->HasMemoryAttribute(), "IsSymEAX: MemAttr not set");
    return type != nullptr ? type->MemoryAttribute() : 0;
}

TaOp* WithFlags(TaOp* op, std::uint8_t flags) {
    if (op != nullptr) op->AddAccessFlags(flags);
    return op;
}

}  // namespace

TaOpSymbol::TaOpSymbol(const void* location, const quillc::PaSymbol* symbol, std::int32_t offset)
    : location_(location), symbol_(symbol), offset_(static_cast<std::int16_t>(offset)) {
    const std::uint8_t x = AttributeOf(symbol);
    // Attributes 36 and 37 are in the register file but not paged, so registerFile_ can be true
    // while paged_ is false.
    wide_ = x == 0 || x == kNearAttribute || x == kCodeAttribute;
    registerFile_ = x >= kFirstRegisterFileAttribute && x <= kLastRegisterFileAttribute;
    paged_ = x >= kFirstPagedAttribute && x <= kLastPagedAttribute;
}

std::uint8_t TaOpSymbol::MemoryAttribute() const { return AttributeOf(symbol_); }

TaOpSymbolImm* TaOpSymbol::Immediate() const { return new TaOpSymbolImm(location_, symbol_, offset_); }
TaOpSymbolIndirect* TaOpSymbol::Indirect() const { return new TaOpSymbolIndirect(location_, symbol_, offset_); }
TaOpSymbolBit* TaOpSymbol::Bit(std::uint8_t bit) const { return new TaOpSymbolBit(location_, symbol_, offset_, bit); }
TaOpSymbol* TaOpSymbol::ToSymbol() const { return new TaOpSymbol(location_, symbol_, offset_); }

TaOp* TaOpSymbol::PageOperand() const {
    const std::uint8_t x = MemoryAttribute();
    // Attributes 2 and 3 lie in page 0. For 4 and 5 the page is known only from the address, so
    // its high byte is used.
    if (x == 2 || x == 3) return new TaOpConstantImm(0, TaParst::kUnsignedChar);
    if (x == 4 || x == 5) return new TaOpPrefix(TaOpPrefix::kImmHigh, Clone());
    // From 6 on, two neighbouring attributes share a page: 6 and 7 give 1, 34 and 35 give 15.
    if (x >= 6 && x <= kLastPagedAttribute) return new TaOpConstantImm(static_cast<std::uint32_t>((x - 4) / 2), TaParst::kUnsignedChar);
    return nullptr;
}

std::string TaOpSymbol::LabelName() const {
    EbkOutputLink* link = EbkOutputLink::Get();
    // Without an output link there is no label to ask for, and the name comes out empty.
    if (link == nullptr) return std::string();
    return link->LabelName(link->SymbolLabel(symbol_));
}

bool TaOpSymbol::Equals(const TaOp& other) const {
    const TaOpSymbol* s = other.AsSymbol();
    // The symbol and the offset decide; the location handle and the memory kind are not compared.
    return s != nullptr && SameVariable(*s);
}

TaOp* TaOpSymbol::Clone() const { return WithFlags(Copy(), AccessFlags()); }

std::string TaOpSymbol::Put() const {
    const std::string n = LabelName();
    if (offset_ == 0) return n;
    // The offset goes into LOW only, cut to eight bits, so the address wraps inside the page and
    // never carries into HIGH. Offset 3 on label v gives "(HIGH(v)<<8) | LOW(v+3)", and offset -1
    // is written as +255.
    if (paged_) return "(HIGH(" + n + ")<<8) | LOW(" + n + "+" + std::to_string(offset_ & 0xFF) + ")";
    // A negative number brings its own sign, so "+" is added for positive offsets only.
    const std::string o = offset_ > 0 ? "+" + std::to_string(offset_) : std::to_string(offset_);
    return wide_ ? "LWRD(" + n + o + ")" : n + o;
}

TaOp* TaOpSymbol::GetIndex(TaByte byte) const {
    // The most significant byte comes first in memory. A two-byte variable at offset 4 has byte 0
    // at 5 and byte 1 at 4. The size must be set beforehand.
    auto* at = new TaOpSymbol(location_, symbol_, offset_ + Size() - 1 - byte.index);
    if (wide_) return WithFlags(at, AccessFlags());
    // Outside wide memory one byte is enough to address the location, so the name is wrapped in
    // LOW.
    return WithFlags(new TaOpPrefix(TaOpPrefix::kLow, at), AccessFlags());
}

TaOp* TaOpSymbol::GetIndex(TaWord word) const {
    // Word 1 is the high half and starts at the operand's own offset; word 0 lies two bytes on,
    // which presumes a four-byte value.
    if (word.index == 1) return AsSymbol() != nullptr ? Clone() : nullptr;
    if (word.index == 0) return WithFlags(new TaOpSymbol(location_, symbol_, offset_ + 2), AccessFlags());
    GeAssert(false, "TaOpSymbol::GetIndex - Unhandled index size");
    return nullptr;
}

TaOp* TaOpSymbol::WithKind(std::int32_t kind) {
    auto* copy = static_cast<TaOpSymbol*>(Clone());
    // Only the kind changes: the wide, register-file and paged flags still follow the variable's
    // type.
    copy->kind_ = kind;
    return copy;
}

void TaOpSymbol::CollectUses(EctBitSet& set) const {
    const std::uint8_t x = MemoryAttribute();
    // Attributes 36 and 37 are left out, as are the wide ones: accesses to them are not tied to
    // the page pointer.
    if (x >= kFirstRegisterFileAttribute && x <= kLastPagedAttribute) set.Set(TaResource::kPagePointer);
}

// Memory is one single resource here, so stores to different variables count as touching the same
// thing.
void TaOpSymbol::CollectDefs(EctBitSet& set) const { set.Set(TaResource::kMemory); }

// ---- TaOpSymbolImm

bool TaOpSymbolImm::Equals(const TaOp& other) const {
    const TaOpSymbolImm* s = other.AsSymbolImm();
    return s != nullptr && SameVariable(*s);
}

TaOp* TaOpSymbolImm::GetIndex(TaByte byte) const {
    // An address has two bytes, low and high. The prefix writes the "#" itself, so it wraps a
    // plain symbol rather than another immediate.
    if (byte.index == 0 || byte.index == 1)
        return new TaOpPrefix(byte.index == 0 ? TaOpPrefix::kImmLow : TaOpPrefix::kImmHigh,
                              new TaOpSymbol(Location(), Symbol(), Offset()));
    TaInternalError("TaOpSymbolImm::GetIndex", "Not implemented yet", byte.index, 0, -1);
    return nullptr;
}

TaOp* TaOpSymbolImm::GetIndex(TaWord word) const {
    if (word.index == 1) return nullptr;
    return TaOpSymbol::GetIndex(word);
}

// ---- TaOpSymbolIndirect

bool TaOpSymbolIndirect::Equals(const TaOp& other) const {
    const TaOpSymbolIndirect* s = other.AsSymbolIndirect();
    return s != nullptr && SameVariable(*s);
}

std::string TaOpSymbolIndirect::Put() const {
    const std::string n = "@" + LabelName();
    // Read as unsigned, an offset of -1 is written as "+65535", an address that wraps within 64K.
    const auto offset = static_cast<std::uint16_t>(Offset());
    return offset == 0 ? n : n + "+" + std::to_string(offset);
}

TaOp* TaOpSymbolIndirect::GetIndex(TaByte byte) const {
    // Just a single byte can be reached through the variable; a higher index is reported and gives
    // null.
    if (byte.index == 0) return Clone();
    TaInternalError("TaOpSymbolIndirect::GetIndex", "Illegal access", byte.index, 0, -1);
    return nullptr;
}

TaOp* TaOpSymbolIndirect::GetIndex(TaWord word) const {
    if (word.index == 1) return nullptr;
    return TaOpSymbol::GetIndex(word);
}

void TaOpSymbolIndirect::CollectUses(EctBitSet& set) const {
    TaOpSymbol::CollectUses(set);
    // Added whatever the variable's own attribute, so access through a wide variable counts as
    // well.
    set.Set(TaResource::kPagePointer);
}

// ---- TaOpSymbolBit

TaOpSymbol* TaOpSymbolBit::ToSymbol() const {
    TaOpSymbol* plain = TaOpSymbol::ToSymbol();
    // The base version makes a symbol without the flags, so they are added here.
    plain->AddAccessFlags(AccessFlags());
    return plain;
}

bool TaOpSymbolBit::Equals(const TaOp& other) const {
    const TaOpSymbolBit* s = other.AsSymbolBit();
    // Two bits of one variable differ, so the bit number has to match too.
    return s != nullptr && SameVariable(*s) && s->bit_ == bit_;
}

TaOp* TaOpSymbolBit::GetIndex(TaByte byte) const {
    TaInternalError("TaOpSymbolBit::GetIndex", "Illegal call", byte.index, 0, -1);
    return nullptr;
}

TaOp* TaOpSymbolBit::GetIndex(TaWord word) const {
    if (word.index == 1) return nullptr;
    return TaOpSymbol::GetIndex(word);
}
