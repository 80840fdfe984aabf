/*
 * Turns the expressions stored in the current model into display text. Each expression is compiled
 * and evaluated by the kernel, then either formatted or, for an enumeration, compared with the
 * elements' own evaluated expressions until one is equal. The running task's name takes the same
 * comparison but is cached behind a mutex. Changing the model or marking the name stale makes the
 * next request evaluate again.
 */
#include "debugger/plugins/rtosview/OrtiEvaluate.h"

#include <cstdint>
#include <mutex>
#include <optional>

#include "common/resources/ResFormat.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkValue.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"

namespace {

// An evaluated value as the enumeration rules compare it: an integer or, when it has none,
// a location.
struct Comparable {
    std::optional<std::uint64_t> integer;
    std::optional<DcLocation> location;
};

bool Evaluate(const std::string& text, DkValue& value) {
    DkExpression expression;
    if (expression.Compile(text, true) != 0) return false;
    return expression.Evaluate(value, true) == 0;
}

// Returns nothing only when the evaluation fails. A value that is neither an integer nor a
// location still yields a result, with both members empty, and Equal then matches it with nothing.
std::optional<Comparable> EvaluateComparable(const std::string& text) {
    DkValue value;
    if (!Evaluate(text, value)) return std::nullopt;
    Comparable result;
    std::uint64_t number = 0;
    DcLocation location;
    if (value.GetInteger(&number))
        result.integer = number;
    else if (value.GetLocation(&location))
        result.location = location;
    return result;
}

// Integers are compared with integers and locations with locations. An integer against a location
// is unequal, even if both stand for the same number.
bool Equal(const Comparable& a, const Comparable& b) {
    if (a.integer && b.integer) return *a.integer == *b.integer;
    if (a.location && b.location) return *a.location == *b.location;
    return false;
}

// The running task's name is asked for by the windows on the GUI thread and by the task
// steps' breakpoints on the kernel's thread.
struct RunningTaskCache {
    std::mutex mutex;
    bool valid = false;
    std::string name;
};

RunningTaskCache& Cache() {
    static RunningTaskCache cache;
    return cache;
}

// Every missing piece, from the model down to the object's value, gives an empty name without a
// warning. Only the first OS object is looked at.
std::string EvaluateRunningTask() {
    const OrtiModel* model = OrtiCurrentModel();
    if (model == nullptr) return {};
    const OrtiTypeDecl* os = model->implementation.Find("OS");
    const AttributeDecl* declaration = os ? os->Find("RUNNINGTASK") : nullptr;
    const AttributeTypeEnum* enumeration = declaration ? declaration->AsEnum() : nullptr;
    const OrtiObject* object = model->NthObject("OS", 0);
    if (enumeration == nullptr || object == nullptr) return {};
    auto found = object->values.find("RUNNINGTASK");
    if (found == object->values.end() || found->second.empty()) return {};
    std::optional<Comparable> value = EvaluateComparable(found->second);
    if (!value) return {};
    for (const auto& element : enumeration->elements) {
        std::optional<Comparable> candidate = EvaluateComparable(element->value);
        // One element that cannot be evaluated ends the search, so a later element that would
        // match is not reached.
        if (!candidate) return {};
        if (Equal(*value, *candidate)) return element->text;
    }
    return {};
}

}  // namespace

int OrtiRadixFromName(const std::string& name) {
    if (name == "kBin") return 1;
    if (name == "kOct") return 2;
    if (name == "kDec") return 3;
    return 4;
}

// Distinguishes two kinds of missing result: no expression or no matching element gives the
// not-available text, while a failed evaluation or formatting gives the error text. The radix
// affects only values that are neither strings nor enumerations.
std::string OrtiEvaluateAttribute(const OrtiObject& object, const AttributeDecl& declaration, int radix) {
    auto found = object.values.find(declaration.name);
    if (found == object.values.end() || found->second.empty()) return kOrtiNotAvailable;
    const std::string& expression = found->second;
    // A string attribute is returned before anything is compiled, as its text is not an
    // expression.
    if (declaration.AsString()) return expression;

    const bool logWarnings = OrtiCurrentSettings().logWarning;
    const auto failed = [&]() {
        if (logWarnings)
            OrtiWarn(ResFormatStr(ResFormat(kOrtiExpressionFailed) % expression % object.name % declaration.name));
        return std::string(kOrtiEvaluationError);
    };

    if (const AttributeTypeEnum* enumeration = declaration.AsEnum()) {
        std::optional<Comparable> value = EvaluateComparable(expression);
        if (!value) return failed();
        const OrtiModel* model = OrtiCurrentModel();
        // A service trace tells in its lowest bit whether the service was entered.
        const bool serviceTrace =
            object.type == "OS" && declaration.name == "SERVICETRACE" && model && model->serviceTraceSupport;
        bool entered = false;
        // With the value 13, entered becomes true and 12 is compared, so the element with value 12
        // matches and its text is shown as entered. With the bit left in, that element would be
        // missed. A value that is only a location passes unchanged.
        if (serviceTrace && value->integer) {
            entered = (*value->integer & 1) != 0;
            *value->integer &= ~std::uint64_t(1);
        }
        for (const auto& element : enumeration->elements) {
            std::optional<Comparable> candidate = EvaluateComparable(element->value);
            // Elements are evaluated in order and the first match returns, so a bad element
            // matters only when it stands before the match.
            if (!candidate) {
                if (logWarnings)
                    OrtiWarn(ResFormatStr(ResFormat(kOrtiElementFailed) % element->value % object.name %
                                          declaration.name % element->text));
                return kOrtiEvaluationError;
            }
            if (Equal(*value, *candidate))
                return entered ? ResFormatStr(ResFormat(kOrtiServiceEntered) % element->text) : element->text;
        }
        return kOrtiNotAvailable;
    }

    DkValue value;
    if (!Evaluate(expression, value)) return failed();
    std::string text;
    if (value.Format(text, static_cast<std::uint32_t>(radix), true) != 0) return failed();
    return text;
}

std::string OrtiRunningTaskName() {
    RunningTaskCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        if (cache.valid) return cache.name;
    }
    // Evaluated through the kernel without the lock held.
    std::string name = EvaluateRunningTask();
    // The lock is taken a second time only to store the result. An empty name is stored as valid
    // too, so a failed evaluation is not repeated until the name is marked stale.
    std::lock_guard lock(cache.mutex);
    cache.valid = true;
    cache.name = name;
    return name;
}

void OrtiMarkRunningTaskStale() {
    std::lock_guard lock(Cache().mutex);
    Cache().valid = false;
}
