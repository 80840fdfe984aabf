/*
 * Gives typed and raw access to a variable, a constant or a place in the target. A constructor
 * settles type, location and permissions once, and Part and Member derive narrowed copies from
 * that. Typed reads and writes go through the symbol when there is one and otherwise through the
 * processor at the location, while raw ones prefer the location. A bit field is cut out after its
 * whole storage unit is read, and merged into the unit before it is written.
 */
#include "debugger/kernel/model/DuVarAccess.h"

#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuVariableSymbol.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

std::uint64_t DuTypeSize(const PaType* type) {
    const PaDataType* data = type ? type->AsDataType() : nullptr;
    return data ? data->Size() : 0;
}

std::uint64_t DuValueSize(const PaType* type) {
    if (type && type->AsScalarType() && DuKernel().SymbolValueType) {
        // Bits round up to whole bytes, so a 20-bit value type counts as 27 / 8 = 3 bytes. Without
        // a value type the debug type's size is used below.
        if (const SsAbstractType* value = DuKernel().SymbolValueType(*type)) return (value->BitCount() + 7) / 8;
    }
    return DuTypeSize(type);
}

DbTargetType* DuTargetTypeOf(const PaType* type) {
    if (!type || !type->AsScalarType() || !DuKernel().TargetType) return nullptr;
    return DuKernel().TargetType(*type);
}

DuVarAccess::DuVarAccess(const DuSymbol& symbol, const DuContext& context)
    : type_(symbol.GetType()), context_(context), symbol_(&symbol) {
    // A constant is readable even without a location, and writable_ stays false, so both Write and
    // WriteRaw refuse it with error 11.
    if (symbol.AsConstantSymbol()) {
        located_ = symbol.GetLocationIn(&context, location_);
        if (located_) text_ = DuFormatLocation(location_);
        readable_ = true;
        return;
    }
    const DuVariableSymbol* variable = symbol.AsVariableSymbol();
    if (!variable) throw DeSubExprException(12);
    DuVariableSymbol::Info info;
    variable->GetInfo(&context, info);
    if (!info.valid) throw DeSubExprException(12);
    readable_ = true;
    writable_ = info.writable != 0;
    located_ = info.located != 0;
    location_ = info.location;
    text_ = info.text;
}

// symbol_ stays null here, which sends Read and Write to the processor's typed access at the
// location.
DuVarAccess::DuVarAccess(const DcLocation& location, const PaType* type, const DuContext& context)
    : type_(type), readable_(true), writable_(true), located_(true), location_(location),
      text_(DuFormatLocation(location)), context_(context) {}

DuVarAccess DuVarAccess::Part(const PaType* type, std::uint32_t offset) const {
    DuVarAccess part = *this;
    part.type_ = type;
    part.part_ = true;
    // Offsets add up over nested parts: a part at 4 of a part at 8 has partOffset_ 12. The
    // location is moved separately at each step.
    part.partOffset_ += offset;
    // Only a memory location is advanced. In other zones a part of a symbol keeps the location and
    // relies on partOffset_, and a part without a symbol is refused, since nothing could then tell
    // where it starts.
    if (located_ && ZoneIsMemory(location_.GetZone())) {
        part.location_.AddRaw(offset);
        part.text_ = DuFormatLocation(part.location_);
    } else if (!symbol_) {
        throw DeSubExprException(12);
    }
    return part;
}

namespace {

// Bit fields are taken from, and merged into, the value bytes read as a little-endian integer of
// at most 64 bits.
std::uint64_t FieldMask(std::uint32_t width) { return width >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1; }

std::uint64_t ToInteger(const DuValue& value) {
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < value.bytes.size() && i < 8; ++i) number |= std::uint64_t(value.bytes[i]) << (8 * i);
    return number;
}

// Overwrites at most the first eight bytes; the length and any later bytes stay as they were.
void FromInteger(DuValue& value, std::uint64_t number) {
    for (std::size_t i = 0; i < value.bytes.size() && i < 8; ++i) value.bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
}

}  // namespace

DuVarAccess DuVarAccess::Member(const PaType* type, std::uint32_t offset, bool isBitfield, std::uint32_t bitOffset,
                                std::uint32_t bitWidth) const {
    DuVarAccess member = Part(type, offset);
    member.isBitfield_ = isBitfield;
    member.bitOffset_ = bitOffset;
    member.bitWidth_ = bitWidth;
    return member;
}

void DuVarAccess::Read(DuValue& out) const {
    ReadWhole(out);
    // With bit offset 3 and width 2, a unit of 0x18 gives 0x18 >> 3 = 3, masked to 3. The result
    // keeps the unit's byte count and is not sign-extended. Offsets from 64 on skip this, as the
    // shift would be undefined.
    if (isBitfield_ && bitOffset_ < 64) FromInteger(out, (ToInteger(out) >> bitOffset_) & FieldMask(bitWidth_));
}

void DuVarAccess::ReadWhole(DuValue& out) const {
    if (symbol_) {
        // The flag is tested rather than the offset, because a part at offset 0 still has a type
        // of its own.
        if (part_)
            symbol_->ReadPart(out, context_, type_, partOffset_);
        else
            symbol_->Read(out, context_);
        return;
    }
    if (!located_) throw DeSubExprException(15);
    const std::uint64_t size = DuTypeSize(type_);
    out.type = type_;
    out.bytes.assign(size, 0);
    if (DuProcessor().ReadTypedValue(context_.Remapper(), DuTargetTypeOf(type_), &location_, out.bytes.data(),
                                     static_cast<std::uint32_t>(size)) != 0)
        throw DeSubExprException(12);
}

void DuVarAccess::Write(const DuValue& value) const {
    if (!type_ || !type_->AsScalarType() || !writable_) throw DeSubExprException(11);
    // The merge works on a copy, because reading the old unit overwrites it while the new field
    // bits are still needed from `value`.
    DuValue merged = value;
    if (isBitfield_ && bitOffset_ < 64) {
        // The other bits of the storage unit keep their values.
        ReadWhole(merged);
        // With offset 3 and width 2 the mask is 0x18: writing 1 into a unit of 0xFF gives 0xE7 |
        // 0x08 = 0xEF. Bits of the value beyond the field's width are masked away.
        const std::uint64_t mask = FieldMask(bitWidth_) << bitOffset_;
        FromInteger(merged, (ToInteger(merged) & ~mask) | ((ToInteger(value) << bitOffset_) & mask));
    }
    if (symbol_) {
        if (part_)
            symbol_->WritePart(type_, partOffset_, context_, merged);
        else
            symbol_->Write(context_, merged);
        return;
    }
    if (!located_) throw DeSubExprException(15);
    const std::uint64_t size = DuTypeSize(type_);
    // The length is checked first, so the processor is never handed fewer bytes than the size it
    // is told. A longer value is cut to its first `size` bytes.
    if (merged.bytes.size() < size ||
        DuProcessor().WriteTypedValue(context_.Remapper(), DuTargetTypeOf(type_), &location_, merged.bytes.data(),
                                      static_cast<std::uint32_t>(size)) != 0)
        throw DeSubExprException(11);
}

// Callers must handle both a returned status and an exception: error 12 is thrown when there is
// neither a location nor a variable symbol to read from.
std::int16_t DuVarAccess::ReadRaw(std::uint32_t count, std::uint8_t* buffer) const {
    if (located_) return context_.Read8(location_, count, buffer, 8, nullptr);
    const PaSymbol* symbol = symbol_ ? symbol_->GetPaSymbol() : nullptr;
    if (!symbol || !symbol->AsVariableSymbol()) throw DeSubExprException(12);
    return static_cast<std::int16_t>(DuCurrentModel().ReadBytes(symbol, partOffset_, count, buffer, context_));
}

// Raw bytes bypass the typed write, so the access's own permission is the only guard: a
// constant's location (a function's code, say) is not written through it.
std::int16_t DuVarAccess::WriteRaw(std::uint32_t count, const std::uint8_t* data) const {
    if (!writable_) throw DeSubExprException(11);
    if (located_) return context_.Write8(location_, count, data, 8, nullptr);
    const PaSymbol* symbol = symbol_ ? symbol_->GetPaSymbol() : nullptr;
    if (!symbol || !symbol->AsVariableSymbol()) throw DeSubExprException(12);
    return static_cast<std::int16_t>(DuCurrentModel().WriteBytes(symbol, partOffset_, count, data, context_));
}

std::string DuVarAccess::CharactersAt(std::uint32_t limit) const {
    std::string text;
    DcLocation at = location_;
    // One byte is fetched per access, so the text in front of an unreadable byte is still shown.
    for (std::uint32_t i = 0; i < limit; ++i, at = at.Plus(1)) {
        std::uint8_t byte = 0;
        if (context_.Read8(at, 1, &byte, 8, nullptr) != 0 || byte == 0) break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::string DuVarAccess::ValueText(int displayKind) const {
    if (const PaArrayType* array = type_ ? type_->AsArrayType() : nullptr) {
        const PaDataType* element = array->Element();
        const std::int32_t display =
            element && DuKernel().TypeDisplayClass ? DuKernel().TypeDisplayClass(*element) : 0;
        if (display < 1 || display > 3 || !located_) return "<array>";
        // A string that fills its array has no terminating zero: the text ends with the array.
        const std::uint64_t size = DuTypeSize(type_);
        // The limit is compared before the cast, so a huge size cannot be truncated to a small
        // one. An array of 10 bytes shows at most 10 characters, one of 200 or of size 0 at most
        // 63.
        return CharactersAt(size == 0 || size > kMaxArrayText ? kMaxArrayText : static_cast<std::uint32_t>(size));
    }
    if (!type_ || type_->AsVoidType()) return "<void>";
    static constexpr std::int32_t kDisplayKindTypes[] = {2, 3, 4, 5, 8, 9};
    DuValue value;
    if (displayKind >= 1 && displayKind <= 6) {
        if (!located_) throw DeSubExprException(15);
        // Kinds start at 1 and the table at 0: kind 5 picks entry 4, basic type code 8.
        const PaType* shown = DuCurrentModel().BasicType(kDisplayKindTypes[displayKind - 1]);
        if (!shown) throw DeSubExprException(12);
        // The temporary access has no symbol and no bit-field data, so it reads the plain storage
        // at the location.
        DuVarAccess(location_, shown, context_).Read(value);
    } else {
        Read(value);
    }
    return DuKernel().FormatValue ? DuKernel().FormatValue(value) : std::string();
}
