/*
 * Moves values between the debugged program's memory, typed SsValue objects and DeValue objects,
 * and handles bit-fields and display text on the way. Typed reads and writes size a byte buffer
 * from the value type and pass it through the processor descriptor with the context's remapper.
 * They report failure by exception, whereas DeLvalueAt and DeConvertValue turn a DeExprException
 * into 0xffff. The one-liner formatter is state shared by the whole file, and a format scope
 * offers it only if it was set before the scope was made.
 */
#include "debugger/kernel/expr/DeValueAccess.h"

#include <vector>

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTypeRules.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuTargetTables.h"

using namespace dbginfo;

namespace {

// Reading more than the shown limit lets DeQuoteText notice a text that reaches the limit and add
// the dots.
constexpr std::size_t kArrayTextBytes = 63;
constexpr std::size_t kShownCharacters = 60;

// Computes (1 << width) - 1 in the given type: width 3 goes from 1 to 8 to 7.
SsValue Mask(const SsAbstractType* type, std::uint32_t width) {
    SsValue mask(type, 1);
    mask <<= SsValue(type, static_cast<std::int32_t>(width));
    mask -= SsValue(type, 1);
    return mask;
}

}  // namespace

std::int32_t DeBasicTypeCode(const PaType& type) {
    const PaType& plain = DePlain(type);
    // Enumerations must be tested first: they are integer types too and would otherwise answer
    // with their own CType. Pointers are scalar but yield 0.
    if (const PaIntegerType* integer = plain.AsIntegerType())
        if (const PaEnumType* enumeration = integer->AsEnumType()) return DeEnumSummaryOf(*enumeration).representation;
    const PaScalarType* scalar = plain.AsScalarType();
    return scalar && !plain.AsPointerType() ? scalar->CType() : 0;
}

const SsAbstractType* DeValueTypeOf(const PaType& type) { return SsProxyTypeFor(DuSymbolValueType(type)); }

// The buffer must hold the full size of the type, since no length is passed along.
void DeValueFromBytes(SsValue& value, const SsAbstractType* type, const std::uint8_t* bytes) {
    value = SsValue(type);
    value.AssignBytes(bytes);
}

void DeValueToBytes(const SsValue& value, std::uint8_t* bytes) { value.ToBytes(bytes); }

SsValue DeReadTypedValue(const DcLocation& location, const PaType& type, const DuContext& context) {
    const SsAbstractType* valueType = DeValueTypeOf(type);
    std::vector<std::uint8_t> bytes(SsByteSize(*valueType));
    const SsProxyType* proxy = valueType->AsProxy();
    if (DuProcessor().ReadTypedValue(context.Remapper(), proxy ? proxy->Handle() : nullptr, &location, bytes.data(),
                                     static_cast<std::uint32_t>(bytes.size())) != 0)
        throw DeSubExprException(12);
    SsValue value(valueType);
    DeValueFromBytes(value, valueType, bytes.data());
    return value;
}

void DeWriteTypedValue(const DcLocation& location, const PaType& type, const DuContext& context, const SsValue& value) {
    const SsAbstractType* valueType = DeValueTypeOf(type);
    // Casting to the destination's type first makes the byte count and layout match the object in
    // memory, whatever type the given value has.
    SsValue converted(valueType);
    converted.CastAssign(value);
    std::vector<std::uint8_t> bytes(SsByteSize(*valueType));
    DeValueToBytes(converted, bytes.data());
    const SsProxyType* proxy = valueType->AsProxy();
    if (DuProcessor().WriteTypedValue(context.Remapper(), proxy ? proxy->Handle() : nullptr, &location, bytes.data(),
                                      static_cast<std::uint32_t>(bytes.size())) != 0)
        throw DeSubExprException(11);
}

// With 0xB4, offset 2 and width 3, the shift gives 0x2D, whose low three bits are 101. An unsigned
// container yields 5; a signed one takes the top bit as the sign and yields -3.
SsValue DeExtractBitField(const SsValue& container, std::uint32_t offset, std::uint32_t width) {
    SsValue field = container;
    const SsAbstractType* type = container.Type();
    if (offset != 0) field >>= SsValue(type, static_cast<std::int32_t>(offset));
    if (type->IsSigned()) return field.SignExtend(width);
    return field & Mask(type, width);
}

// Putting 2 into 0xB4 at offset 2, width 3: the mask 7 becomes 0x1C, clearing it leaves 0xA0, and
// adding 2 << 2 gives 0xA8. Value bits beyond the width are dropped, so 10 would store 2 as well.
SsValue DeInsertBitField(const SsValue& container, const SsValue& fieldValue, std::uint32_t offset, std::uint32_t width) {
    const SsAbstractType* type = fieldValue.Type();
    SsValue mask = Mask(type, width);
    SsValue field = fieldValue & mask;
    if (offset != 0) {
        field <<= SsValue(type, static_cast<std::int32_t>(offset));
        mask <<= SsValue(type, static_cast<std::int32_t>(offset));
    }
    SsValue result = container;
    result &= container.Converted(mask.Complement());
    result |= container.Converted(field);
    return result;
}

std::string DeQuoteText(const std::string& text) {
    std::string taken = text.substr(0, kArrayTextBytes);
    if (taken.size() >= kShownCharacters) taken = taken.substr(0, kShownCharacters) + "...";
    return "\"" + taken + "\"";
}

std::string DeCharArrayText(const DcLocation& location, const DeEvalScope& scope) {
    std::uint8_t bytes[kArrayTextBytes] = {};
    if (scope.Context().Read8(location, kArrayTextBytes, bytes, 8, nullptr) != 0) return std::string();
    std::string text;
    // Stops at the first zero byte or at the end of the buffer, so an array without a terminator
    // is still bounded.
    for (std::size_t i = 0; i < kArrayTextBytes && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
    return DeQuoteText(text);
}

namespace {
DeOneLinerFormatter oneLinerFormatter = nullptr;
}  // namespace

void DeSetOneLinerFormatter(DeOneLinerFormatter formatter) { oneLinerFormatter = formatter; }

DeFormatScope DeFormatScopeFor(const DuContext& context) {
    DeFormatScope scope;
    // Presence is tested here, but the pointer is read again when a text is wanted, so the
    // formatter must stay set while such scopes are in use. Both lambdas copy the context and do
    // not depend on the caller's object.
    if (oneLinerFormatter)
        scope.oneLiner = [context](const DeTargetDatum& datum) { return oneLinerFormatter(datum, context); };
    scope.readMemory = [context](const DkLocationRecord& at, std::size_t count, std::uint8_t* out) {
        return context.Read8(DcLocation(at.zone, at.address), static_cast<std::uint32_t>(count), out, 8, nullptr) == 0;
    };
    return scope;
}

std::uint16_t DeLvalueAt(const DcLocation& location, const PaType& type, const DuContext& context, DeValue& out) {
    try {
        const PaType* placed = &type;
        // A type without a memory attribute is replaced by the type its default-memory pointer
        // refers to. Without such a type no lvalue can be made, and out stays unchanged.
        if (!type.HasMemoryAttribute()) {
            const PaPointerType* pointer = type.PointerToDefaultMemory();
            if (!pointer || !pointer->Ref()) return 0xffff;
            placed = pointer->Ref();
        }
        out = DeValue(DeLocation(DeTargetLocation(DuVarAccess(location, placed, context), *placed)));
        return 0;
    } catch (const DeExprException&) {
        return 0xffff;
    }
}

std::uint16_t DeConvertValue(const DeValue& value, const PaType& type, DeValue& out) {
    try {
        if (!value.IsTarget()) return 0xffff;
        // The datum is fetched once, so the permission check and the conversion see the same data.
        // Host values were refused above.
        const DeTargetDatum datum = value.TargetDatum();
        if (!DeConversionAllowed(datum.Type(), type)) return 0xffff;
        out = DeValue(DeConvertDatum(datum, type));
        return 0;
    } catch (const DeExprException&) {
        return 0xffff;
    }
}
