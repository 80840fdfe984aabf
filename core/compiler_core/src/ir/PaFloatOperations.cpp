/*
 * Folds the C front end's floating constants with SsValue arithmetic on the target's own types. An
 * operation rebuilds SsValues from the front end's InternalFloat records, computes, and writes the
 * result back together with its status word, from which the error and inexact results are derived.
 * Operations that are given a kind to convert to look its type up in a small table, so
 * PaSetFloatKindType must have run for that kind first; the others take the type from the operand
 * record. PaFloatOperationTable bundles the operations for the front end.
 */
#include "core/compiler_core/src/ir/PaFloatOperations.h"

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/check/GeAssert.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by the numeric value of fe::FloatKind. An entry stays null until it is registered, and
// PaFloatKindType asserts on a null one.
const SsAbstractType* kindTypes[3] = {};

// The 64-bit integers of the conversions between integer and floating constants.
const SsIntegralType& Signed64() {
    static const SsIntegralType type(64, true);
    return type;
}
const SsIntegralType& Unsigned64() {
    static const SsIntegralType type(64, false);
    return type;
}

// Returns the inexact flag and sets `error` from the other status bits. The two are independent: a
// status holding Inexact and one more bit gives 1 for both.
int Flags(const SsValue& value, int& error) {
    const SsWord status = value.Status();
    error = (status & ~SsStatus::Inexact) != 0 ? 1 : 0;
    return (status & SsStatus::Inexact) != 0 ? 1 : 0;
}

// The record's type field is a SsAbstractType pointer kept as an integer, so no front-end kind is
// needed here.
SsValue ValueOf(const fe::InternalFloat& internal) {
    SsValue value(reinterpret_cast<const SsAbstractType*>(internal.type));
    return PaFloatToSsValue(value, internal);
}

// Operands have been copied into SsValues before this writes, so `out` may be the same record as
// an operand.
void Store(const SsValue& value, fe::InternalFloat& out, int& error, int& inexact) {
    inexact = Flags(value, error);
    PaFloatFromSsValue(value, out);
}

}  // namespace

void PaSetFloatKindType(int kind, const SsAbstractType* type) {
    // A kind outside 0 to 2 is ignored without a report.
    if (kind >= 0 && kind < 3)
        kindTypes[kind] = type;
}

const SsAbstractType* PaFloatKindType(fe::FloatKind kind) {
    // The unsigned index turns a negative kind into a large number, so the one comparison below
    // rejects both ends of the range.
    const auto index = static_cast<unsigned>(kind);
    const SsAbstractType* type = index < 3 ? kindTypes[index] : nullptr;
    GeAssert(type != nullptr, "Didn't get a scalar float type from PACreate");
    return type;
}

// Discards the old type and contents of `value`. The status is restored along with the seven
// payload words, so flags raised by an earlier operation are still there when the next one uses
// the value.
SsValue& PaFloatToSsValue(SsValue& value, const fe::InternalFloat& internal) {
    value = SsValue(reinterpret_cast<const SsAbstractType*>(internal.type));
    SsWord* data = value.Data();
    std::copy(internal.payload, internal.payload + 7, data);
    data[SsStatusWord] = internal.status;
    return value;
}

bool PaFloatConstantValue(const fe::Constant& constant, const SsAbstractType* type, SsValue& value) {
    if (constant.floatType == 0)
        return false;
    fe::InternalFloat internal;
    internal.type = constant.floatType;
    // Word 1 of floatValue is the status and words 2 to 8 are the payload. Word 0 is not read, as
    // the type comes from floatType.
    internal.status = constant.floatValue[1];
    std::copy(constant.floatValue + 2, constant.floatValue + 9, internal.payload);
    SsValue own(reinterpret_cast<const SsAbstractType*>(constant.floatType));
    PaFloatToSsValue(own, internal);
    // Types are compared by address, so a distinct type object goes through the conversion even if
    // it describes the same format.
    if (own.Type() == type) {
        value = own;
    } else {
        value = SsValue(type);
        value.CastAssign(own);
    }
    return true;
}

void PaFloatFromSsValue(const SsValue& value, fe::InternalFloat& internal) {
    internal.type = reinterpret_cast<std::uintptr_t>(value.Type());
    internal.status = value.Status();
    std::copy(value.Data(), value.Data() + 7, internal.payload);
}

void PaFloatFromText(fe::FloatKind kind, const char* text, fe::InternalFloat& out, int& error, int& inexact) {
    Store(SsValue(PaFloatKindType(kind), text), out, error, inexact);
}

void PaFloatFromSigned(fe::FloatKind kind, std::uint32_t low, std::uint32_t high, fe::InternalFloat& out, int& error) {
    int inexact = 0;
    // The two halves form one 64-bit integer: with both 0xFFFFFFFF it is -1 here, but 2^64 - 1 in
    // PaFloatFromUnsigned. The hook has no inexact result, so that flag is dropped.
    Store(SsValue(&Signed64(), low, high).CastTo(PaFloatKindType(kind)), out, error, inexact);
}

void PaFloatFromUnsigned(fe::FloatKind kind, std::uint32_t low, std::uint32_t high, fe::InternalFloat& out,
                         int& error) {
    int inexact = 0;
    Store(SsValue(&Unsigned64(), low, high).CastTo(PaFloatKindType(kind)), out, error, inexact);
}

namespace {

// Conversion flags are not reported for the conversions to integers.
void ToInteger(const SsIntegralType& type, const fe::InternalFloat& a, std::uint32_t& low, std::uint32_t& high,
               int& error, int& inexact) {
    error = inexact = 0;
    SsValue result(&type);
    result.CastAssign(ValueOf(a));
    SsWord words[2] = {};
    // Word 0 is the low half and word 1 the high half, the same split PaFloatFromSigned takes.
    result.ToValue(words, 0);
    result.ToValue(words + 1, 1);
    low = words[0];
    high = words[1];
}

}  // namespace

void PaFloatToSigned(fe::FloatKind, const fe::InternalFloat& a, std::uint32_t& low, std::uint32_t& high, int& error,
                     int& inexact) {
    ToInteger(Signed64(), a, low, high, error, inexact);
}

void PaFloatToUnsigned(fe::FloatKind, const fe::InternalFloat& a, std::uint32_t& low, std::uint32_t& high,
                       int& error, int& inexact) {
    ToInteger(Unsigned64(), a, low, high, error, inexact);
}

void PaFloatConvert(const fe::InternalFloat& in, fe::FloatKind from, fe::InternalFloat& out, fe::FloatKind to,
                    int& error, int& inexact) {
    // The copy keeps the record's earlier status, yet both flags are reported as 0 because nothing
    // was converted.
    if (from == to) {
        out = in;
        error = inexact = 0;
        return;
    }
    SsValue result(PaFloatKindType(to));
    result.CastAssign(ValueOf(in));
    Store(result, out, error, inexact);
}

// Addition and multiplication keep the right operand's earlier status, subtraction and division
// the left one's.
void PaFloatAdd(fe::FloatKind, const fe::InternalFloat& a, const fe::InternalFloat& b, fe::InternalFloat& out,
                int& error, int& inexact) {
    SsValue result = ValueOf(b);
    result += ValueOf(a);
    Store(result, out, error, inexact);
}

void PaFloatSubtract(fe::FloatKind, const fe::InternalFloat& a, const fe::InternalFloat& b, fe::InternalFloat& out,
                     int& error, int& inexact) {
    SsValue result = ValueOf(a);
    result -= ValueOf(b);
    Store(result, out, error, inexact);
}

void PaFloatMultiply(fe::FloatKind, const fe::InternalFloat& a, const fe::InternalFloat& b, fe::InternalFloat& out,
                     int& error, int& inexact) {
    SsValue result = ValueOf(b);
    result *= ValueOf(a);
    Store(result, out, error, inexact);
}

void PaFloatDivide(fe::FloatKind, const fe::InternalFloat& a, const fe::InternalFloat& b, fe::InternalFloat& out,
                   int& error, int& inexact) {
    SsValue result = ValueOf(a);
    result /= ValueOf(b);
    Store(result, out, error, inexact);
}

void PaFloatNegate(fe::FloatKind, const fe::InternalFloat& a, fe::InternalFloat& out, int& error) {
    int inexact = 0;
    Store(ValueOf(a).Negate(), out, error, inexact);
}

bool PaFloatIsZero(fe::FloatKind, const fe::InternalFloat& a) { return ValueOf(a).IsZero(); }

// Returns 1, -1 or 0 for a greater than, less than or equal to b. With a NaN on either side the 0
// does not mean equal, so `unordered` has to be tested first.
int PaFloatCompare(fe::FloatKind, const fe::InternalFloat& a, const fe::InternalFloat& b, int& unordered) {
    const SsValue x = ValueOf(a), y = ValueOf(b);
    unordered = x.IsNaN() || y.IsNaN() ? 1 : 0;
    if (unordered)
        return 0;
    return x > y ? 1 : x < y ? -1 : 0;
}

std::uint32_t PaFloatHash(const fe::InternalFloat& a) {
    // Zeroed first, so bytes that ToBytes leaves unwritten add nothing to the sum. Byte order does
    // not affect the sum (1, 2 and 2, 1 both give 3), so equal hashes do not prove equal values.
    std::uint8_t bytes[32] = {};
    ValueOf(a).ToBytes(bytes);
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum += byte;
    return sum;
}

const char* PaFloatToText(fe::FloatKind, const fe::InternalFloat& a) {
    // Two calls in one expression return this same buffer, and both then show the later text.
    static char buffer[30];
    ValueOf(a).ToDecimalString(buffer, sizeof buffer);
    return buffer;
}

// Kind types are looked up when an operation runs, so the table may be built before they are
// registered.
fe::FloatOperations PaFloatOperationTable() {
    fe::FloatOperations table;
    table.fromText = PaFloatFromText;
    table.fromSigned = PaFloatFromSigned;
    table.fromUnsigned = PaFloatFromUnsigned;
    table.toSigned = PaFloatToSigned;
    table.toUnsigned = PaFloatToUnsigned;
    table.convert = PaFloatConvert;
    table.add = PaFloatAdd;
    table.subtract = PaFloatSubtract;
    table.multiply = PaFloatMultiply;
    table.divide = PaFloatDivide;
    table.negate = PaFloatNegate;
    table.isZero = PaFloatIsZero;
    table.compare = PaFloatCompare;
    table.hash = PaFloatHash;
    table.toText = PaFloatToText;
    return table;
}
