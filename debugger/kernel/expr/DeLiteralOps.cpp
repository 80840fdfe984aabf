/*
 * Evaluates leaves of an expression: integer, floating and string literals and assembler names. A
 * number is parsed into a basic target type, and the node keeps the datum for later evaluations
 * once an application is loaded; until then each evaluation parses the text again. An assembler
 * name is looked up afresh each time in the scope's context.
 */
#include "debugger/kernel/expr/DeCOperators.h"

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeSymbolValues.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/model/DuAsmConstantSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuSymbolLookup.h"

using namespace dbginfo;

namespace {

constexpr SsWord kBadResult = SsStatus::DivideByZero | SsStatus::Invalid;

// The candidate types of an integer literal, by its suffix and spelling.
std::vector<std::int32_t> Candidates(bool isLong, bool isUnsigned, bool decimal) {
    if (isLong && isUnsigned) return {9, 11};
    if (isLong) return {8, 9, 10, 11};
    if (isUnsigned) return {7, 9, 11};
    // The order is the order of preference. A plain decimal skips type 7 and tries the signed
    // types before the unsigned ones, so with a 16-bit int 65535 becomes type 8 (long), while
    // 0xFFFF becomes type 7 (unsigned int).
    if (decimal) return {6, 8, 10, 9, 11};
    return {6, 7, 8, 9, 10, 11};
}

}  // namespace

std::unique_ptr<DeIntegerOp> DeIntegerOp::FromNumber(std::int64_t number) {
    auto node = std::make_unique<DeIntegerOp>(std::string(), true);
    // The datum is set at once and marked as cached, so Evaluate skips the parse whether or not an
    // application is loaded.
    node->datum_ = DeIntDatum(number);
    node->cached_ = true;
    return node;
}

DeValue& DeIntegerOp::Evaluate(DeValue& result, DeEvalScope&) const {
    if (!cached_) {
        std::string digits = text_;
        bool isLong = false, isUnsigned = false;
        // Suffix letters come off the end in either order: 10uL leaves 10 with both flags set, and
        // LL has the same effect as L.
        while (!digits.empty()) {
            const char last = digits.back();
            if (last == 'l' || last == 'L')
                isLong = true;
            else if (last == 'u' || last == 'U')
                isUnsigned = true;
            else
                break;
            digits.pop_back();
        }
        std::optional<DeTargetDatum> found;
        for (const std::int32_t code : Candidates(isLong, isUnsigned, decimal_)) {
            const PaType* type = DeBasicType(code);
            if (!type) continue;
            SsValue value(DeValueTypeOf(*type));
            value.AssignText(digits.c_str());
            // Overflow only rules out this type and moves on to the next, wider choice; a
            // malformed number fails at once, since no other type would help.
            if (value.Status() & SsStatus::Overflow) continue;
            if (value.Status() & kBadResult) throw DeSubExprException(5);
            found.emplace(*type, value);
            break;
        }
        // No available candidate can hold the number.
        if (!found) throw DeSubExprException(10);
        datum_ = found;
        cached_ = DeApplicationLoaded();
    }
    result = DeValue(*datum_);
    return result;
}

DeValue& DeFloatOp::Evaluate(DeValue& result, DeEvalScope&) const {
    if (!cached_) {
        std::string digits = text_;
        // Without a suffix the type is 13 (double). At most one letter is removed: 1.5f is parsed
        // as 1.5 in type 12.
        std::int32_t code = 13;
        if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F')) {
            code = 12;
            digits.pop_back();
        } else if (!digits.empty() && (digits.back() == 'l' || digits.back() == 'L')) {
            code = 14;
            digits.pop_back();
        }
        const PaType* type = DeBasicType(code);
        if (!type) throw DeSubExprException(15);
        SsValue value(DeValueTypeOf(*type));
        value.AssignText(digits.c_str());
        // Overflow is an error here, unlike for integers, because the suffix fixes the type and
        // there is no other to try.
        if (value.Status() & (SsStatus::Overflow | kBadResult)) throw DeSubExprException(5);
        datum_.emplace(*type, value);
        cached_ = DeApplicationLoaded();
    }
    result = DeValue(*datum_);
    return result;
}

DeStringOp::DeStringOp(std::string text) : value_(DeMakeHostString(std::move(text))) {}

DeValue& DeStringOp::Evaluate(DeValue& result, DeEvalScope&) const {
    result = DeValue(value_);
    return result;
}

void DeStringOp::Print(std::ostream& stream) const { stream << value_.Data().ToText(true); }

DeValue& DeAsmOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    const DuContext& context = scope.Context();
    const DuSymbol* label = FindAsmLabel(name_, context, false);
    const DuSymbol* variable = FindAsmVariable(name_, context, false);
    // For a name that is both a label and a variable, preferLabel_ decides; a constant is looked
    // for only when neither exists.
    if (label && (!variable || preferLabel_)) return result = DeSymbolLvalue(*label, context);
    if (variable) return result = DeSymbolLvalue(*variable, context);
    if (const DuSymbol* constant = FindAsmConstant(name_, context, false))
        return result = DeConstantValue(*constant, context);
    throw DeExprException(0, name_, Position());
}
