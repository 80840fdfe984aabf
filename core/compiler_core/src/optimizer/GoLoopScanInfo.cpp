/*
 * Describes a value in a loop as scale * variable + offset, where the variable is a loop-header
 * phi and an invariant rest may be added. The arithmetic methods rewrite the form step by step and
 * reduce scale and offset to the width of the form's type. Three flags tell what happened on the
 * way: identity_ falls with the first change, nonLinear_ marks an added part of unknown value, and
 * retyped_ a change of type. ConversionKeepsValue and Combine rely on them to decide what may
 * still be concluded.
 */
#include "core/compiler_core/src/optimizer/GoLoopScanInfo.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoInductionStep.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopSupport.h"
#include "core/compiler_core/src/optimizer/GoVar.h"

namespace {

using C = GoCvmConstants;
using Range = std::pair<std::int64_t, std::int64_t>;

const quillc::PaIntegerType* IntegerOf(const quillc::PaType* type) {
    if (type == nullptr) return nullptr;
    if (const quillc::PaIntegerType* integer = type->AsIntegerType()) return integer;
    const quillc::PaType* underlying = type->Underlying();
    return underlying != nullptr ? underlying->AsIntegerType() : nullptr;
}

// Counts the bits of the distance between the smallest and the largest value: -128 to 127 and 0 to
// 255 both span 255 and give 8. A type without a scalar range gives 0.
unsigned WidthOf(const quillc::PaType* type) {
    const auto range = GoScalarRange(type);
    if (!range) return 0;
    unsigned bits = 0;
    for (std::uint64_t span = static_cast<std::uint64_t>(range->second - range->first); span != 0; span >>= 1) ++bits;
    return bits;
}

bool Inside(std::int64_t value, const Range& range) { return value >= range.first && value <= range.second; }

// Products and sums of values of at most 32 bits stay inside 64 bits; a result outside the
// type's values is an overflow.
std::optional<std::int64_t> Checked(std::int64_t value, const std::optional<Range>& range) {
    if (!range || !Inside(value, *range)) return std::nullopt;
    return value;
}

// The node's value reaches an address plus offset through arithmetic of the same width, whose
// offsets wrap as the conversion does.
bool FeedsSameWidthOffset(GoExprCvm* node, unsigned width) {
    // Climbs from the node through its users. Each operation on the way has to keep the width, and
    // one that is not listed, such as a compare or a division, ends the climb with false.
    for (GoCvm* parent = node->Parent(); parent != nullptr;) {
        GoExprCvm* expression = parent->AsExpr();
        if (expression == nullptr) return false;
        switch (expression->Operation()) {
        case C::kAddOffset: {
            const quillc::PaType* address = expression->Op1() != nullptr ? expression->Op1()->Type() : nullptr;
            const quillc::PaType* underlying = address != nullptr ? address->Underlying() : nullptr;
            const quillc::PaPointerType* pointer = underlying != nullptr ? underlying->AsPointerType() : nullptr;
            return pointer != nullptr && pointer->Index() != nullptr && WidthOf(pointer->Index()) == width;
        }
        case C::kNegate:
        case C::kAdd:
        case C::kSubtract:
        case C::kMultiply:
        case C::kShiftLeft:
        case C::kConvert:
            if (WidthOf(expression->Type()) != width) return false;
            parent = expression->Parent();
            break;
        default: return false;
        }
    }
    return false;
}

// The constant the definition statement stores, when it is `v = c`.
std::optional<std::int64_t> StoredConstant(GoRootCvm* definition) {
    GoRootExprCvm* statement = definition != nullptr ? definition->AsRootExpr(C::kExpressionStatement) : nullptr;
    GoExprCvm* store = statement != nullptr ? statement->Expression() : nullptr;
    if (store == nullptr || store->Operation() != C::kStore || store->Op2() == nullptr) return std::nullopt;
    return GoIntegerValue(store->Op2()->AsConst());
}

}  // namespace

// VariableType reads variable_, so the class must declare variable_ before formType_ for this
// initialization to work.
GoLoopScanInfo::GoLoopScanInfo(GoInductionStep* variable) : variable_(variable), formType_(VariableType()) {}

GoLoop* GoLoopScanInfo::Loop() const { return variable_ != nullptr ? variable_->Loop() : nullptr; }

quillc::PaType* GoLoopScanInfo::VariableType() const {
    GoPhiCvm* phi = variable_ != nullptr ? variable_->Phi() : nullptr;
    quillc::PaType* type = phi != nullptr && phi->Variable() != nullptr ? phi->Variable()->Type() : nullptr;
    return type != nullptr && type->Underlying() != nullptr ? type->Underlying() : type;
}

std::optional<std::int64_t> GoLoopScanInfo::NonZeroOffset() const {
    if (!IsLinear() || !offset_ || *offset_ == 0) return std::nullopt;
    return offset_;
}

// The variable's own step is cut to the form's type: a step of 256 becomes 0 in a form retyped to
// 8 bits.
std::int64_t GoLoopScanInfo::Step() const { return GoWrapTo(variable_ != nullptr ? variable_->Step() : 0, formType_); }

std::int64_t GoLoopScanInfo::ExpressionStep() const { return GoWrapTo(Step() * Scale(), formType_); }

// Unlike the methods that rewrite the form, this one refuses to wrap, even halfway. In a signed
// 8-bit form with scale 3 and offset -30, the value 50 gives none, because 150 is out of range
// although 120 is not.
std::optional<std::int64_t> GoLoopScanInfo::ValueAt(std::int64_t value) const {
    const auto range = GoScalarRange(formType_);
    auto result = Checked(value, range);
    if (result && scale_) result = Checked(*result * *scale_, range);
    if (result && offset_) result = Checked(*result + *offset_, range);
    return result;
}

std::int64_t GoLoopScanInfo::StepOfVariable(std::int64_t offset) const {
    const auto range = GoScalarRange(VariableType());
    if (!range) return offset;
    // The step is taken modulo the type's number of values and then to the nearer side of zero. In
    // 8 bits 254 becomes -2, -3 goes to 253 and back to -3, and 128 stays 128.
    const std::int64_t modulus = range->second - range->first + 1;
    std::int64_t step = offset % modulus;
    if (step < 0) step += modulus;
    if (step > modulus / 2) step -= modulus;
    return step;
}

void GoLoopScanInfo::AddTerm(GoExprCvm* node) {
    identity_ = false;
    const auto value = node != nullptr ? GoIntegerValue(node->AsConst()) : std::nullopt;
    // The caller has to know that a term without a constant value is invariant in the loop, as
    // nothing here checks it. Scale and known offset stay as they are.
    if (!value) {
        nonLinear_ = true;
        return;
    }
    offset_ = GoWrapTo(Offset() + *value, formType_);
}

void GoLoopScanInfo::SubtractTerm(GoExprCvm* node) {
    identity_ = false;
    const auto value = node != nullptr ? GoIntegerValue(node->AsConst()) : std::nullopt;
    if (!value) {
        nonLinear_ = true;
        return;
    }
    offset_ = GoWrapTo(Offset() - *value, formType_);
}

void GoLoopScanInfo::Negate() {
    identity_ = false;
    // An unset scale stands for 1 and becomes -1, while an unset offset stands for 0 and needs no
    // change.
    scale_ = GoWrapTo(-Scale(), formType_);
    if (offset_) offset_ = GoWrapTo(-*offset_, formType_);
}

void GoLoopScanInfo::Multiply(std::int64_t value) {
    identity_ = false;
    value = GoWrapTo(value, formType_);
    scale_ = GoWrapTo(Scale() * value, formType_);
    if (offset_) offset_ = GoWrapTo(*offset_ * value, formType_);
}

void GoLoopScanInfo::ShiftLeft(std::int64_t count) {
    identity_ = false;
    const unsigned width = WidthOf(formType_);
    // Such counts never reach the C++ shift, where a negative one or one of 64 and above is
    // undefined; the result is 0 instead. In 8 bits a scale of 3 shifted by 4 is 48, and shifted
    // by 8 it is 0.
    const bool gone = count < 0 || count >= static_cast<std::int64_t>(width);
    const auto shifted = [&](std::int64_t v) {
        return gone ? 0 : GoWrapTo(static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << count), formType_);
    };
    scale_ = shifted(Scale());
    if (offset_) offset_ = shifted(*offset_);
}

void GoLoopScanInfo::Retype(quillc::PaType* type) {
    formType_ = type != nullptr && type->Underlying() != nullptr ? type->Underlying() : type;
    // From here on the form holds only modulo the new width, and Combine refuses it for that
    // reason. An offset of 300 becomes 44 in unsigned 8 bits.
    retyped_ = true;
    identity_ = false;
    if (scale_) scale_ = GoWrapTo(*scale_, formType_);
    if (offset_) offset_ = GoWrapTo(*offset_, formType_);
}

bool GoLoopScanInfo::ConversionKeepsValue(GoExprCvm* conversion, const GoLoopInfo* loopData) const {
    GoExprCvm* operand = conversion != nullptr ? conversion->Op1() : nullptr;
    if (operand == nullptr) return false;
    const quillc::PaIntegerType* to = IntegerOf(conversion->Type());
    const quillc::PaIntegerType* from = IntegerOf(operand->Type());
    const auto toRange = GoIntegerRange(to);
    const auto fromRange = GoIntegerRange(from);
    if (to == nullptr || from == nullptr || !toRange || !fromRange) return false;
    if (to->BitCount() == from->BitCount() && FeedsSameWidthOffset(conversion, to->BitCount())) return true;
    if (loopData != nullptr && loopData->Loop() == Loop() && variable_ != nullptr) {
        // The values the variable runs through, from its first to one step past its last round.
        const auto variableRange = GoScalarRange(VariableType());
        if (!variableRange) return false;
        const std::int64_t step = variable_->Step();
        std::int64_t start = 0;
        if (const auto constant = StoredConstant(variable_->Definition()))
            start = GoWrapTo(*constant, VariableType());
        else
            start = step >= 0 ? variableRange->first : variableRange->second;
        std::int64_t end = step >= 0 ? variableRange->second : variableRange->first;
        // A known count brings the end closer than the type's limit: start 0, step 2 and 10 rounds
        // give 0 + 11 * 2 = 22.
        if (loopData->HasExactCount() && loopData->ExactCount() < (std::uint64_t{1} << 32))
            end = start + static_cast<std::int64_t>(loopData->ExactCount() + 1) * step;
        // If an end lies outside the variable's type, the variable may wrap on the way, and its
        // two ends no longer bound its values.
        if (!Inside(start, *variableRange) || !Inside(end, *variableRange)) return false;
        if (!IsLinear()) return false;
        // The form's values at both ends, computed exactly: they must be values of the operand's
        // type (no wrap on the way) and of the conversion's.
        const bool applied = HasScale() || NonZeroOffset().has_value();
        // A linear form only grows or only falls with its variable, so its values at the two ends
        // bound all those between.
        for (std::int64_t v : {start, end}) {
            const std::int64_t value = v * Scale() + Offset();
            if (applied && !Inside(value, *fromRange)) return false;
            if (!Inside(value, *toRange)) return false;
        }
        return true;
    }
    // Without data for this loop only the types can decide, and they say something only about the
    // unchanged variable.
    if (!identity_) return false;
    const bool fromSigned = from->IsSigned();
    const bool toSigned = to->IsSigned();
    // A conversion between the two types of one width changes the values above the signed
    // type's largest, whichever way it goes.
    if (to->BitCount() == from->BitCount()) return false;
    // Widening keeps the value except from signed to unsigned, where an 8-bit -1 becomes 65535 in
    // 16 bits. Narrowing is refused, as no range is known here.
    if (to->BitCount() > from->BitCount()) return !fromSigned || toSigned;
    return false;
}

bool GoLoopScanInfo::Combine(int operation, GoLoopScanInfo other) {
    if (!IsLinear() && !other.IsLinear()) return false;
    if (!other.IsLinear()) {
        // The steps below need `other` to be the linear side, so the roles are swapped. For a
        // subtraction this yields b - a, which must be negated to give a - b.
        if (!other.Combine(operation, *this)) return false;
        if (operation == C::kSubtract) other.Negate();
        *this = other;
        return true;
    }
    // Two variables of one loop that step alike keep their difference only while neither wraps
    // where the other does not: in one type, and not converted on the way.
    if (formType_ == nullptr || !GoScalarRange(formType_) || other.variable_ == nullptr || variable_ == nullptr ||
        other.Loop() != Loop() || other.formType_ != formType_ || retyped_ || other.retyped_ ||
        other.VariableType() != VariableType())
        return false;
    const auto start = StoredConstant(other.variable_->Definition());
    if (!start) return false;
    other.offset_ = GoWrapTo(other.Offset() + *start * other.Scale(), other.formType_);
    std::int64_t otherStep = other.variable_->Step();
    const std::int64_t ownStep = variable_->Step();
    // A variable that falls while the other rises is the same motion with the opposite sign. With
    // steps 1 and -1, i - j gets the scale 1 - (-1) = 2, and i + j gets 1 - 1 = 0.
    if ((otherStep < 0) != (ownStep < 0)) {
        other.Negate();
        otherStep = -otherStep;
    }
    if (otherStep != ownStep) return false;
    identity_ = false;
    // The distance between the two variables goes into the invariant part, so the exact value is
    // unknown from here on.
    nonLinear_ = true;
    const std::int64_t scale = operation == C::kSubtract ? Scale() - other.Scale() : Scale() + other.Scale();
    scale_ = GoWrapTo(scale, formType_);
    // A scale of 0 means that the movements cancel and nothing inductive is left. The form has
    // already been rewritten by then, so after a false it must not be used further.
    return *scale_ != 0;
}

// Writes for example 4*i+8+inv as 16 bits; a negative offset brings its own minus sign.
std::string GoLoopScanInfo::Describe() const {
    std::string text;
    if (HasScale()) text += std::to_string(Scale()) + "*";
    GoPhiCvm* phi = variable_ != nullptr ? variable_->Phi() : nullptr;
    text += GoLoopVariableName(phi != nullptr ? phi->Variable() : nullptr);
    if (offset_ && *offset_ != 0) text += (*offset_ < 0 ? "" : "+") + std::to_string(*offset_);
    if (nonLinear_) text += "+inv";
    if (retyped_) text += " as " + std::to_string(WidthOf(formType_)) + " bits";
    return text;
}
