/*
 * Prints, compares and splits operands built on one number: a memory location, a bit of it, an
 * immediate value, or memory reached through a pointer held there. The derived kinds share value_
 * and kind_ and override what differs in text, equality or splitting. New operands start with size
 * 0, so the size has to be set before a location is split into bytes or a one-byte operand is
 * printed.
 */
#include "core/compiler_core/src/target/instr/TaOpConstant.h"

#include <cstdio>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"

TaOpConstant::TaOpConstant(std::uint32_t value, std::int32_t kind)
    : value_(value), kind_(kind), wide_(TaParst::IsWide(kind)), registerFile_(TaParst::IsRegisterFile(kind)) {}

bool TaOpConstant::IsPagePointer() const { return value_ == kPagePointerAddress && kind_ == TaParst::kBank0; }
bool TaOpConstant::IsFlagsRegister() const { return value_ == kFlagsAddress && kind_ == TaParst::kBank0; }

// The three conversions pass on address and kind but neither size nor access flags.
TaOpConstantBit* TaOpConstant::Bit(std::uint8_t bit) const { return new TaOpConstantBit(value_, kind_, bit); }
TaOpConstantImm* TaOpConstant::Immediate() const { return new TaOpConstantImm(value_, kind_); }
TaOpConstantIndirect* TaOpConstant::Indirect() const { return new TaOpConstantIndirect(value_, kind_); }

bool TaOpConstant::Equals(const TaOp& other) const {
    // The kind is not compared, since the text shows only the address: equal addresses of equal
    // size match across memories.
    const TaOpConstant* c = other.AsConstant();
    return c != nullptr && c->value_ == value_ && c->Size() == Size();
}

TaOp* TaOpConstant::Clone() const {
    // Copy is virtual, so this one body clones bit, immediate and indirect operands as their own
    // kind.
    TaOpConstant* copy = Copy();
    copy->AddAccessFlags(AccessFlags());
    return copy;
}

std::string TaOpConstant::AddressText() const {
    char buffer[16];
    // Value 0x1D5 prints as 0xD5 at size 1 and as 0x1D5 at any other size, 0 included.
    std::snprintf(buffer, sizeof buffer, "0x%X", Size() == 1 ? value_ & 0xFF : value_);
    return buffer;
}

std::string TaOpConstant::Put() const { return AddressText(); }

TaOp* TaOpConstant::GetIndex(TaByte byte) const {
    // The most significant byte lies at the lowest address: with size 4 at 0x20, byte 0 is 0x23
    // and byte 3 is 0x20.
    auto* op = new TaOpConstant(value_ + Size() - static_cast<std::uint32_t>(byte.index) - 1, kind_);
    op->AddAccessFlags(AccessFlags());
    return op;
}

TaOp* TaOpConstant::GetIndex(TaWord word) const {
    GeAssert(word.index >= 0 && word.index < 2, "Illegal word index constant");
    // The low word is the second one in memory, so a four-byte value at 0x20 has word 0 at 0x22
    // and word 1 at 0x20. Size() plays no part here.
    auto* op = new TaOpConstant(value_ + (word.index == 0 ? 2 : 0), kind_);
    op->AddAccessFlags(AccessFlags());
    return op;
}

TaOp* TaOpConstant::WithKind(std::int32_t kind) {
    auto* copy = static_cast<TaOpConstant*>(Clone());
    copy->kind_ = kind;
    return copy;
}

void TaOpConstant::CollectUses(EctBitSet& set) const {
    // This test is separate from the chain below, so a read of the flags register at 0xD5 depends
    // on the bank as well as on the five flags.
    if (value_ >= 0xC0 && value_ <= 0xFF) set.Set(TaResource::kBank);
    if (IsPagePointer()) {
        set.Set(TaResource::kPagePointer);
    } else if (IsFlagsRegister()) {
        for (std::int32_t flag : {TaResource::kC, TaResource::kZ, TaResource::kS, TaResource::kH, TaResource::kD})
            set.Set(static_cast<std::uint32_t>(flag));
    }
    // Locations of these kinds are reached through the page pointer, so its value must still be
    // the right one when the operand is read.
    if (kind_ == TaParst::kTiny || kind_ == TaParst::kTiny2 || (kind_ >= TaParst::kTinyP && kind_ < TaParst::kBank0))
        set.Set(TaResource::kPagePointer);
}

void TaOpConstant::CollectDefs(EctBitSet& set) const {
    if (IsPagePointer()) {
        set.Set(TaResource::kPagePointer);
    } else if (IsFlagsRegister()) {
        for (std::int32_t flag : {TaResource::kC, TaResource::kZ, TaResource::kS, TaResource::kH, TaResource::kD})
            set.Set(static_cast<std::uint32_t>(flag));
    } else {
        set.Set(TaResource::kMemory);
    }
}

bool TaOpConstantBit::Equals(const TaOp& other) const {
    const TaOpConstantBit* c = other.AsConstantBit();
    return c != nullptr && c->value_ == value_ && c->bit_ == bit_ && c->Size() == Size();
}

std::string TaOpConstantBit::Put() const { return AddressText() + "." + std::to_string(bit_); }

TaOpConstant* TaOpConstantImm::ToConstant() const {
    auto* op = new TaOpConstant(value_, kind_);
    op->AddAccessFlags(AccessFlags());
    return op;
}

bool TaOpConstantImm::Equals(const TaOp& other) const {
    const TaOpConstantImm* c = other.AsConstantImm();
    return c != nullptr && c->value_ == value_ && c->Size() == Size();
}

std::string TaOpConstantImm::Put() const {
    // The number is decimal and cut to the operand's width: 0x1234 prints as #52 at size 1 and as
    // #4660 otherwise.
    return "#" + std::to_string(Size() == 1 ? value_ & 0xFF : value_ & 0xFFFF);
}

TaOp* TaOpConstantImm::GetIndex(TaByte byte) const {
    std::uint32_t value = value_;
    // For an address into a paged memory the high byte comes from the kind, not from value_: zero
    // for the two kinds here, the kind's distance from 15 or 30 for the ranges below.
    if (kind_ == TaParst::kTiny || kind_ == TaParst::kTiny2)
        value &= 0xFF;
    else if (kind_ >= TaParst::kTinyP1 && kind_ < TaParst::kTiny2P1)
        value = (static_cast<std::uint32_t>(kind_ - 15) << 8) | (value & 0xFF);
    else if (kind_ >= TaParst::kTiny2P1 && kind_ < TaParst::kBank0)
        value = (static_cast<std::uint32_t>(kind_ - 30) << 8) | (value & 0xFF);
    if (byte.index < 0 || byte.index > 3) {
        GeAssert(false, "TaOpConstantImm::GetIndex - Unhandled index size");
        return nullptr;
    }
    // Shifts count from the least significant end, so byte 0 of 0x1234 is 0x34 and byte 1 is 0x12.
    return new TaOpConstantImm((value >> (8 * byte.index)) & 0xFF, TaParst::kUnsignedChar);
}

TaOp* TaOpConstantImm::GetIndex(TaWord word) const {
    if (word.index == 0) return new TaOpConstantImm(value_ & 0xFFFF, TaParst::kUnsignedInt);
    if (word.index == 1) return new TaOpConstantImm(value_ >> 16, TaParst::kUnsignedInt);
    GeAssert(false, "TaOpConstantImm::GetIndex - Unhandled index size");
    return nullptr;
}

bool TaOpConstantIndirect::Equals(const TaOp& other) const {
    const TaOpConstantIndirect* c = other.AsConstantIndirect();
    return c != nullptr && c->value_ == value_ && c->Size() == Size();
}

TaOp* TaOpConstantIndirect::GetIndex(TaByte) const {
    GeAssert(false, "TaOpConstantIndirect::GetIndex - Unhandled index size");
    return nullptr;
}
