#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quillc {
class PaType;
}
class GoExprCvm;
class GoInductionStep;
class GoLoop;
class GoLoopInfo;

// An expression of a loop as an affine form of one basic induction variable V of the loop:
// scale × V + offset, computed in the form's type, where V is the value the variable's
// loop-header phi has in the round. Scale and offset are values of the form's type (kept as the
// type's own values: signed types signed, unsigned and pointer types not negative); an absent
// scale is 1, an absent offset 0. A form with an invariant part (`IsLinear` false) adds a loop
// invariant that is not a constant. Forms are values: copies share nothing but the variable's
// record.
class GoLoopScanInfo {
public:
    GoLoopScanInfo() = default;
    explicit GoLoopScanInfo(GoInductionStep* variable);

    GoInductionStep* Variable() const { return variable_; }
    GoLoop* Loop() const;
    quillc::PaType* FormType() const { return formType_; }
    // The variable's own type, in which its step and its values are given.
    quillc::PaType* VariableType() const;

    bool HasScale() const { return scale_.has_value() && *scale_ != 1; }
    std::int64_t Scale() const { return scale_.value_or(1); }
    std::int64_t Offset() const { return offset_.value_or(0); }
    bool IsLinear() const { return !nonLinear_; }
    std::optional<std::int64_t> NonZeroOffset() const;
    bool IsRetyped() const { return retyped_; }
    bool IsIdentity() const { return identity_; }

    // The variable's step per round in the form's type, and the whole form's (times the scale).
    std::int64_t Step() const;
    std::int64_t ExpressionStep() const;
    // scale × value + offset in the form's type; none when a step leaves the type's values.
    std::optional<std::int64_t> ValueAt(std::int64_t value) const;
    // An offset in the variable's type as the signed amount that adding it steps the variable.
    std::int64_t StepOfVariable(std::int64_t offset) const;

    void AddTerm(GoExprCvm* node);
    void SubtractTerm(GoExprCvm* node);
    void Negate();
    void Multiply(std::int64_t value);
    void ShiftLeft(std::int64_t count);
    void Retype(quillc::PaType* type);
    // Whether `conversion`, whose operand is this form's expression, keeps every value the
    // expression takes while its loop runs; `loopData` is what is known of the form's loop (none
    // when nothing is).
    bool ConversionKeepsValue(GoExprCvm* conversion, const GoLoopInfo* loopData) const;
    // This form `operation` (add or subtract) the other form, both of one loop: possible when
    // the two variables advance by the same amount each round, the other's starting at a
    // constant; the difference of the variables is then an invariant part.
    bool Combine(int operation, GoLoopScanInfo other);

    // "2*i+1", "i", "-i+k" (an invariant part shown as +inv), for dumps.
    std::string Describe() const;

private:
    GoInductionStep* variable_ = nullptr;
    std::optional<std::int64_t> scale_;
    std::optional<std::int64_t> offset_;
    bool nonLinear_ = false;
    bool retyped_ = false;
    bool identity_ = true;
    quillc::PaType* formType_ = nullptr;
};
