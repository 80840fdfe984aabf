#pragma once
#include <cstdint>
#include <memory>

class GoExprCvm;

// The shape of a linear integer expression of a loop, as the loop passes describe it: leaves of
// forms 1, 2 and 3 that the pass gives, and the forms that sums, differences, products,
// conversions, comparisons and constant factors of them make. A node owns its operands.
class LinearForm {
public:
    LinearForm(GoExprCvm* expression, std::uint32_t form, std::unique_ptr<LinearForm> first,
               std::unique_ptr<LinearForm> second);

    static std::unique_ptr<LinearForm> MakeLeaf(GoExprCvm* expression, std::uint32_t form);
    // The form of `operation` (the optimizer's numbering) over the operands' forms, or none; the
    // new node takes the operands (after their exchange) when it is made, else leaves them.
    static std::unique_ptr<LinearForm> Combine(GoExprCvm* expression, int operation, std::unique_ptr<LinearForm>& first,
                                               std::unique_ptr<LinearForm>& second);
    // The form of `operand` times the constant `expression`, or none.
    static std::unique_ptr<LinearForm> Scale(GoExprCvm* expression, std::unique_ptr<LinearForm>& operand);

    GoExprCvm* Expression() const { return expression_; }
    std::uint32_t Form() const { return form_; }
    LinearForm* First() const { return first_.get(); }
    LinearForm* Second() const { return second_.get(); }

private:
    GoExprCvm* expression_;
    std::uint32_t form_;
    std::unique_ptr<LinearForm> first_;
    std::unique_ptr<LinearForm> second_;
};

// An integer constant, or the read of a constant object whose initial value is one integer.
bool ConstantOf(GoExprCvm* expression, std::int64_t& value);
// The constant factor of a scaled form (18 to 23, 26 to 28).
bool ScaleFactor(const LinearForm* node, std::int64_t& value);

// The expression of the leaf each walker reaches from `node`, or null.
GoExprCvm* BaseLeaf(const LinearForm* node);
GoExprCvm* InvariantLeaf(const LinearForm* node);
GoExprCvm* PrimaryLeaf(const LinearForm* node);
GoExprCvm* SecondLeaf(const LinearForm* node);
