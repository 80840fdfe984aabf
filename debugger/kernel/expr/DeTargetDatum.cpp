/*
 * Represents a value of the target program together with its type: scalars as an SsValue that
 * computes by the processor's rules, other objects as raw bytes. The factories at the end build
 * datums from text, a location or storage; operations work on copies and turn bad results into
 * exceptions. Format picks the display by the underlying type and passes scalars to FormatScalar,
 * which hands pointers to Pointer; Radix writes the plain numbers for both. The datum itself keeps
 * the type it was given, not the underlying one.
 */
#include "debugger/kernel/expr/DeTargetDatum.h"

#include <algorithm>
#include <cstdio>

#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValueStorage.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// Overflow is not among these bits, so arithmetic that overflows is no error here.
constexpr SsWord kBadResult = SsStatus::DivideByZero | SsStatus::Invalid;
// More bytes are read than are shown, so DeQuotedText can tell that a string goes on.
constexpr std::size_t kStringBytes = 63;
constexpr std::size_t kShownCharacters = 60;

const PaType& Plain(const PaType& type) {
    const PaType* plain = type.Underlying();
    return plain ? *plain : type;
}

const SsProxyType* ValueType(const PaType& type) { return SsProxyTypeFor(DuSymbolValueType(type)); }

// Placeholders and aggregates keep a typed value too: the processor's int.
constexpr int kIntCode = 6;
const SsProxyType* IntValueType() { return SsProxyTypeFor(SsProxyProcessor().GetBasicType(kIntCode)); }

// Gives 0 for a type that is not scalar, which IsCharacterCode rejects.
int CCode(const PaType& type) {
    const PaScalarType* scalar = Plain(type).AsScalarType();
    return scalar ? scalar->CType() : 0;
}

bool IsCharacterCode(int code) { return code >= 1 && code <= 3; }

void CheckResult(const SsValue& value) {
    if (value.Status() & kBadResult) throw DeSubExprException(5);
}

// Only ever lengthens: "1F" at width 4 becomes "001F", and width 0 changes nothing.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// The text up to the first zero byte, at most the bytes given.
std::string CString(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
    return text;
}

}  // namespace

std::string DeQuotedText(const std::string& text) {
    if (text.size() >= kShownCharacters) return "\"" + text.substr(0, kShownCharacters) + "...\"";
    return "\"" + text + "\"";
}

// A placeholder: it has a type and an int value, but ByteSize refuses it with error 15.
DeTargetDatum::DeTargetDatum(const PaType& intType)
    : kind_(kNone), value_(IntValueType()), type_(&intType) {}

// The type is kept by address and must outlive the datum.
DeTargetDatum::DeTargetDatum(const PaType& type, const SsValue& value)
    : kind_(kScalar), value_(value), type_(&type) {}

DeTargetDatum::DeTargetDatum(const PaType& type, DeByteBlock bytes)
    : kind_(kBytes), value_(IntValueType()), bytes_(std::move(bytes)), type_(&type) {}

std::uint64_t DeTargetDatum::ByteSize() const {
    switch (kind_) {
        // A scalar's size is that of the value type it computes in. For raw bytes the declared
        // size counts, and the block's length only when the type has none.
        case kScalar: return SsByteSize(*value_.Type());
        case kBytes: {
            const PaDataType* data = Plain(*type_).AsDataType();
            return data ? data->Size() : bytes_.size();
        }
        default: throw DeSubExprException(15);
    }
}

std::uint64_t DeTargetDatum::AsUnsigned64() const {
    SsWord low = 0, high = 0;
    value_.ToValue(&low, 0);
    value_.ToValue(&high, 1);
    return std::uint64_t{high} << 32 | low;
}

// Low word first, matching the order in which AsUnsigned64 reads them.
void DeTargetDatum::FromUnsigned64(std::uint64_t value) {
    value_.AssignInt64(static_cast<SsWord>(value), static_cast<SsWord>(value >> 32));
}

// The processor decodes the pointer's bytes, since an address may need more than a number. A value
// without a proxy type, or one the processor refuses, is error 2.
DkLocationRecord DeTargetDatum::ToLocation() const {
    const SsProxyType* type = value_.Type()->AsProxy();
    std::uint8_t bytes[32] = {};
    value_.ToBytes(bytes);
    DkLocationRecord location;
    if (!type || DkStatus(SsProxyProcessor().PointerValueToLocation(type->Handle(), bytes, &location)) != kDkOk)
        throw DeSubExprException(2);
    return location;
}

DeTargetDatum DeTargetDatum::Unary(int code) const {
    DeTargetDatum result(*this);
    result.value_.UnaryOperation(code);
    CheckResult(result.value_);
    return result;
}

// The result keeps the left operand's type, so the caller must have brought the operands to
// suitable types first. The check comes after the operation because failures such as a division by
// zero show only in the status.
DeTargetDatum DeTargetDatum::Binary(int code, const DeTargetDatum& other) const {
    DeTargetDatum result(*this);
    result.value_.BinaryOperation(code, other.value_);
    CheckResult(result.value_);
    return result;
}

// The type is passed in because a difference may not have its operands' type: two pointers give a
// number.
DeTargetDatum DeTargetDatum::Difference(const DeTargetDatum& other, const PaType& resultType) const {
    DeTargetDatum result(resultType, value_ - other.value_);
    CheckResult(result.value_);
    return result;
}

// Codes 11 to 16 are ==, !=, <, <=, > and >=; another code is error 15.
bool DeTargetDatum::Compare(int code, const DeTargetDatum& other) const {
    switch (code) {
        case 11: return value_ == other.value_;
        case 12: return value_ != other.value_;
        case 13: return value_ < other.value_;
        case 14: return value_ <= other.value_;
        case 15: return value_ > other.value_;
        case 16: return value_ >= other.value_;
        default: throw DeSubExprException(15);
    }
}

std::string DeTargetDatum::Radix(int mode, bool verbose) const {
    const char* letter = mode == 1 ? "b" : mode == 2 ? "o" : mode == 3 ? "D" : mode == 4 ? "X" : "d";
    char buffer[254] = {};
    value_.Type()->ToString(value_.Data(), buffer, sizeof buffer, letter);
    const unsigned bits = value_.Type()->BitCount();
    const bool pointer = value_.Type()->IsPointer();
    // Rounds up to whole digits: 16 bits take 4 hex digits and 17 take 5. In octal, three bits to
    // a digit, 16 bits take 6.
    const std::size_t hexWidth = (bits - 1) / 4 + 1;
    std::size_t width = 0;
    const char* prefix = "";
    switch (letter[0]) {
        case 'b': width = bits; prefix = "0b"; break;
        case 'o': width = (bits - 1) / 3 + 1; prefix = "0"; break;
        case 'X': width = hexWidth; prefix = "0x"; break;
        case 'D': break;
        default:
            // A pointer in the default form is padded and prefixed like a hex number; other types
            // keep their bare digits.
            if (pointer) {
                width = hexWidth;
                prefix = "0x";
            }
            break;
    }
    // Padding does not depend on verbose, which only adds the prefix: a 16-bit 1F is "001F" or
    // "0x001F".
    const std::string digits = Padded(buffer, width);
    return verbose ? prefix + digits : digits;
}

std::string DeTargetDatum::Pointer(int mode, bool verbose, const DeFormatScope& scope) const {
    const PaPointerType* pointer = Plain(*type_).AsPointerType();
    const PaType* pointee = pointer ? pointer->Ref() : nullptr;
    // Character pointers show the string they point to in these modes; in the others they are
    // plain numbers.
    if (pointee && IsCharacterCode(CCode(*pointee)) && (mode == 0 || mode == 5 || mode == 6)) {
        std::string text;
        bool read = false;
        if (scope.readMemory) {
            const DkLocationRecord at = ToLocation();
            std::uint8_t bytes[kStringBytes] = {};
            // Byte by byte: a string may end just before memory that cannot be read.
            std::size_t count = 0;
            for (; count < kStringBytes; ++count) {
                DkLocationRecord next = at;
                next.address += count;
                // A failed read ends the string but keeps the bytes already read.
                if (!scope.readMemory(next, 1, &bytes[count])) break;
                // Tells an empty string, which is shown as "", from memory where not even the
                // first byte could be read.
                read = true;
                if (bytes[count] == 0) break;
            }
            if (read) text = DeQuotedText(CString(bytes, count));
        }
        // The default form puts the address before the string. Modes 5 and 6 show the string
        // alone, or a fixed text if nothing was read.
        if (mode == 0) return Radix(0, verbose) + " " + text;
        return read ? text : DeText(kDeCharPointerUnreadable);
    }
    // An empty name means that no symbol lies there, and the plain number follows.
    if (mode == 0 && scope.symbolAt) {
        const std::string name = scope.symbolAt(ToLocation());
        if (!name.empty()) return name + " (" + Radix(0, verbose) + ")";
    }
    return Radix(mode, verbose);
}

std::string DeTargetDatum::FormatScalar(int mode, bool verbose, const DeFormatScope& scope) const {
    const PaType& type = Plain(*type_);
    if (type.AsPointerType()) return Pointer(mode, verbose, scope);
    // Floats know only the hex form and the default one; every other mode falls back to the
    // default.
    if (type.AsFloatType()) return Radix(mode == 4 ? 4 : 0, verbose);
    const PaIntegerType* integer = type.AsIntegerType();
    if (!integer) return Radix(mode, verbose);
    const int code = CCode(type);
    if (mode == 0) {
        if (const PaEnumType* enumeration = integer->AsEnumType()) {
            PaEnumTypeConstantIterator constants;
            enumeration->Constants(constants);
            for (; !constants.AtEnd(); constants.Next()) {
                // Each constant is read in the datum's own type, so both have the same width and
                // both words can be compared. The first match wins; a value without a constant
                // goes on to the forms below.
                SsValue constant(value_.Type());
                constants.Value(constant);
                SsWord a = 0, b = 0, c = 0, d = 0;
                constant.ToValue(&a, 0);
                constant.ToValue(&b, 1);
                value_.ToValue(&c, 0);
                value_.ToValue(&d, 1);
                if (a == c && b == d) return constants.Name();
            }
        }
        if (code == 15) return value_.IsZero() ? "false" : "true";
    }
    if ((mode == 0 && IsCharacterCode(code)) || mode == 5) {
        // Only the low byte is shown. 65 gives 'A' (0x41) in the verbose form; zero prints
        // character 1 between the quotes, because a zero byte would end the text there.
        const unsigned character = static_cast<unsigned>(AsUnsigned64() & 0xFF);
        char text[32];
        if (verbose)
            std::snprintf(text, sizeof text, "'%c' (0x%02X)", character ? character : 1u, character);
        else
            std::snprintf(text, sizeof text, "%c", character);
        return text;
    }
    return Radix(mode, verbose);
}

std::string DeTargetDatum::Format(int mode, bool verbose, const DeFormatScope& scope) const {
    // Mode 7 is the default form without a display macro.
    if (mode == 0 && scope.oneLiner)
        if (auto text = scope.oneLiner(*this)) return *text;
    // Comes after the macro test, so that mode 7 has already passed it by.
    if (mode == 7) mode = 0;
    const PaType& type = Plain(*type_);
    if (type.AsScalarType()) return FormatScalar(mode, verbose, scope);
    if (const PaStructureType* structure = type.AsStructureType()) {
        // Asked inside the structure branch because a union answers as a structure too.
        if (type.AsUnionType()) return "<union>";
        return structure->DeclaredWithClassKeyword() ? "<class>" : "<struct>";
    }
    if (const PaArrayType* array = type.AsArrayType()) {
        const PaDataType* element = array->Element();
        // Character arrays are shown from the bytes the datum already holds, without reading
        // memory.
        if (element && IsCharacterCode(CCode(*element)))
            return DeQuotedText(CString(bytes_.data(), std::min(bytes_.size(), kStringBytes)));
        return "<other array>";
    }
    return "<NYI!>";
}

DeTargetDatum DeTargetDatumFromText(const PaType& type, const char* literal) {
    SsValue value(ValueType(type));
    value.AssignText(literal);
    // Overflow is an error here, unlike in arithmetic: a literal too large for the type must not
    // become another number.
    if (value.Status() & SsStatus::Overflow) throw DeSubExprException(5);
    return DeTargetDatum(type, value);
}

// The inverse of ToLocation. The size is tested before the call, so the processor is not asked to
// write past the 32-byte buffer. A location it cannot express as this pointer type is error 2.
DeTargetDatum DeTargetDatumFromPointerBytes(const PaType& pointerType, const DkLocationRecord& location) {
    DbTargetType* handle = DuPointerValueType(pointerType);
    const SsProxyType* proxy = SsProxyTypeFor(handle);
    std::uint8_t bytes[32] = {};
    const std::uint32_t size = SsByteSize(*proxy);
    if (size > sizeof bytes || DkStatus(SsProxyProcessor().MakePointerValue(handle, &location, bytes, size)) != kDkOk)
        throw DeSubExprException(2);
    SsValue value(proxy);
    value.AssignBytes(bytes);
    if (value.Status() & kBadResult) throw DeSubExprException(5);
    return DeTargetDatum(pointerType, value);
}

DeTargetDatum DeTargetDatumFromStorage(const DeStorageLocation& location) {
    // The underlying type only decides how to read; the datum gets the location's own type.
    // Scalars are read as typed values, other types of known size as raw bytes, and a type without
    // size is error 10.
    const PaType& type = Plain(location.Type());
    if (type.AsScalarType()) return DeTargetDatum(location.Type(), location.ReadTyped());
    const PaDataType* data = type.AsDataType();
    if (data && data->Size() > 0) return DeTargetDatum(location.Type(), location.ReadRaw(data->Size()));
    throw DeSubExprException(10);
}
