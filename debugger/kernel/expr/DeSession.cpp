/*
 * Keeps the state that evaluation shares during one debug session. DeStartSession looks up the
 * program's int and makes the truth constants from it; the accessors then read them through
 * Current, which raises an internal error when no session is open. Basic types come from an
 * installed source, the fallback or the debug information, in an order that DeBasicType decides.
 * Enumeration summaries are computed on first request and live as long as the session object.
 */
#include "debugger/kernel/expr/DeSession.h"

#include <memory>
#include <optional>

#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

constexpr std::int32_t kInt = 6;
constexpr std::int32_t kLongLong = 10;

// Both constants are set exactly when intType is not null, so testing intType is enough before
// reading them. The summaries are keyed by type address and must not outlive the types.
struct Session {
    const PaType* intType = nullptr;
    std::optional<DeTargetDatum> falseValue;
    std::optional<DeTargetDatum> trueValue;
    std::map<const PaEnumType*, DeEnumSummary> enums;
};

std::unique_ptr<Session> session;
DeBasicTypeSource basicTypes;
DeBasicTypeSource fallbackTypes;
bool applicationLoaded = false;
std::uint64_t typesGeneration = 0;
std::uint64_t sessionsEnded = 0;

Session& Current() {
    if (!session) DuInternalError("Expression evaluated outside a debug session");
    return *session;
}

// Joins two 32-bit words, widening the high one before the shift. Words 0xFFFFFFFE and 0xFFFFFFFF
// give -2. A negative number comes out right only if the value's type fills both words.
std::int64_t AsSigned64(const SsValue& value) {
    SsWord low = 0, high = 0;
    value.ToValue(&low, 0);
    value.ToValue(&high, 1);
    return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

// Gives 0 for a null type and for one that is not a data type.
std::uint64_t SizeOf(const PaType* type) {
    const PaDataType* data = type ? type->AsDataType() : nullptr;
    return data ? data->Size() : 0;
}

// Whether a number lies in the range of a signed type of `size` bytes.
bool FitsSigned(std::uint64_t size, std::int64_t number) {
    // Eight bytes hold every int64, and the shift below would not fit. For size 1 the limit is
    // 128, so -128 to 127 pass.
    if (size >= 8) return true;
    const std::int64_t limit = std::int64_t{1} << (8 * size - 1);
    return number >= -limit && number < limit;
}

// Picks the first signed code whose size equals the enumeration's, then its unsigned partner if
// the constants need it. With sizes 1, 2, 4, 4, 8 an enumeration of 4 bytes gets code 6, or 7 when
// a constant is 4000000000.
std::int32_t Representation(const PaEnumType& type, const DeEnumSummary& summary) {
    static constexpr std::int32_t kSigned[] = {2, 4, 6, 8, 10};
    static constexpr std::int32_t kUnsigned[] = {3, 5, 7, 9, 11};
    const std::uint64_t size = SizeOf(&type);
    int index = -1;
    for (int i = 0; i < 5 && index < 0; ++i)
        if (SizeOf(DeBasicType(kSigned[i])) == size) index = i;
    if (index < 0) return kInt;
    const std::int32_t signedCode = kSigned[index];
    // Tested first, because an empty summary still holds the INT64 start values, which are no real
    // range. Code 3 replaces 2 unless a constant is negative.
    if (summary.empty) return signedCode == 2 ? 3 : signedCode;
    if (FitsSigned(size, summary.smallest) && FitsSigned(size, summary.largest))
        return signedCode == 2 && summary.smallest >= 0 ? 3 : signedCode;
    return kUnsigned[index];
}

}  // namespace

void DeSetBasicTypeSource(DeBasicTypeSource source) { basicTypes = std::move(source); }

void DeSetFallbackBasicTypes(DeBasicTypeSource source) { fallbackTypes = std::move(source); }

const PaType* DeBasicType(std::int32_t code) {
    // An installed source has the last word, even when it answers null. Setting an empty function
    // brings back the choice below.
    if (basicTypes) return basicTypes(code);
    DuDebugInfo& model = DuCurrentModel();
    // Debug information without an int describes no types at all; one with types keeps its own.
    if (fallbackTypes && !model.BasicType(kInt)) return fallbackTypes(code);
    return model.BasicType(code);
}

// Before an application is loaded the debug information may have no int: evaluation then
// fails with error 15 (an unknown basic type) until one is loaded.
void DeStartSession() {
    // Built completely before it replaces the old session, so an exception while making the
    // constants leaves the old state and the generation unchanged.
    auto fresh = std::make_unique<Session>();
    fresh->intType = DeBasicType(kInt);
    if (fresh->intType) {
        fresh->falseValue = DeTargetDatumFromText(*fresh->intType, "0");
        fresh->trueValue = DeTargetDatumFromText(*fresh->intType, "1");
    }
    session = std::move(fresh);
    ++typesGeneration;
}

void DeEndSession() {
    ++sessionsEnded;
    // The constants are values of proxy types, so they are destroyed before those types are freed.
    session.reset();
    SsFreeProxyTypes();
}

bool DeInSession() { return session != nullptr; }
std::uint64_t DeTypesGeneration() { return typesGeneration; }
std::uint64_t DeSessionsEnded() { return sessionsEnded; }

const PaType& DeIntType() {
    const PaType* type = Current().intType;
    if (!type) throw DeSubExprException(15);
    return *type;
}

// The reference points into the session and is lost at the next start or end.
const DeTargetDatum& DeTruth(bool value) {
    Session& state = Current();
    if (!state.intType) throw DeSubExprException(15);
    return value ? *state.trueValue : *state.falseValue;
}

DeTargetDatum DeIntDatum(std::int64_t value) {
    // Copies a constant just for its int type. A negative number travels as its two's complement,
    // -1 as two words of 0xFFFFFFFF.
    DeTargetDatum datum = DeTruth(false);
    datum.FromUnsigned64(static_cast<std::uint64_t>(value));
    return datum;
}

void DeSetApplicationLoaded(bool loaded) { applicationLoaded = loaded; }
bool DeApplicationLoaded() { return applicationLoaded; }

const DeEnumSummary& DeEnumSummaryOf(const PaEnumType& type) {
    auto& enums = Current().enums;
    auto found = enums.find(&type);
    if (found != enums.end()) return found->second;
    DeEnumSummary summary;
    const PaType* wide = DeBasicType(kLongLong);
    PaEnumTypeConstantIterator constants;
    type.Constants(constants);
    // Constants are read as code 10 so that their sign survives. Without that type the loop does
    // not run and the summary stays empty.
    for (; wide && !constants.AtEnd(); constants.Next()) {
        SsValue value(SsProxyTypeFor(DuSymbolValueType(*wide)));
        constants.Value(value);
        const std::int64_t number = AsSigned64(value);
        summary.empty = false;
        // Two separate tests, since the first constant has to replace both start values.
        if (number < summary.smallest) summary.smallest = number;
        if (number > summary.largest) summary.largest = number;
        // Of several constants with one value, the last name stays.
        summary.names[number] = constants.Name();
    }
    summary.representation = Representation(type, summary);
    return enums.emplace(&type, std::move(summary)).first->second;
}
