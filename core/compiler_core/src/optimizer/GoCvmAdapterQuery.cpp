/*
 * Answers questions about expression trees handed over as adapters: whether a conditional select
 * is really a boolean, minimum, maximum or absolute value, and how far a tree shifts.
 * GoCvmAdapterQuery itself answers only from the driver's settings and asserts on the tree
 * questions, which the other query classes here work out. The select tests unwrap the adapters to
 * expressions, then compare operands by value number or tree shape. They only inspect the nodes
 * and report through the return value and reference parameters.
 */
#include "core/compiler_core/src/optimizer/GoCvmAdapterQuery.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/ir/PaType.h"

using C = GoCvmConstants;

namespace {

// Shared reply for a question put to a query object that does not support it; if the assertion
// lets execution continue, the answer is false.
bool IllegalQuestion() {
    GeAssert(false, "Illegal question now.");
    return false;
}

// Yields null both for an empty handle and for a node that is not an expression, so callers need
// just one test.
GoExprCvm* ExprOf(const GoCvmAdapter& adapter) {
    return adapter.Node() != nullptr ? adapter.Node()->AsExpr() : nullptr;
}

GoExprCvm* StripConversions(GoExprCvm* node) {
    // A conversion without an operand ends the walk and is itself returned, so a non-null input
    // never becomes null.
    while (node != nullptr && node->Operation() == C::kConvert && node->Op1() != nullptr)
        node = node->Op1();
    return node;
}

// The same value: one value number, or the same tree.
bool SameExpression(GoExprCvm* a, GoExprCvm* b) {
    // Two missing operands do not count as equal, which keeps incomplete trees from matching a
    // pattern.
    if (a == nullptr || b == nullptr)
        return false;
    // The null test matters: without it, two nodes that both lack a value number would pass as the
    // same value.
    if (a->ValueNumber() != nullptr && a->ValueNumber() == b->ValueNumber())
        return true;
    return a->IsSame(b, true);
}

bool IsIntegerConstant(GoExprCvm* node, std::uint32_t value) {
    GoConstCvm* constant = node != nullptr ? node->AsConst() : nullptr;
    // The type is tested before the value is read, so a constant of non-integer type is rejected
    // whatever it holds.
    return constant != nullptr && constant->Type()->Underlying()->AsIntegerType() != nullptr &&
           constant->Value() == value;
}

}  // namespace

quillc::PaFunctionSymbol* GoCvmAdapterQuery::Context() const { return driver_->Function(); }

bool GoCvmAdapterQuery::OptimizesForSize() const { return !driver_->Options().ForSpeed(); }

int GoCvmAdapterQuery::OptimizationLevel() const {
    // Driver levels 2, 3 and 4 become 3, 6 and 9; any other level, 1 included, becomes 0.
    switch (driver_->Level()) {
    case 2: return 3;
    case 3: return 6;
    case 4: return 9;
    default: return 0;
    }
}

bool GoCvmAdapterQuery::ImplQuestionA(const GoCvmAdapter&) const { return IllegalQuestion(); }
bool GoCvmAdapterQuery::ImplQuestionB() const { return IllegalQuestion(); }
bool GoCvmAdapterQuery::IsBoolSelect(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&, bool&) const {
    return IllegalQuestion();
}
bool GoCvmAdapterQuery::IsMinimumSelect(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&) const {
    return IllegalQuestion();
}
bool GoCvmAdapterQuery::IsMaximumSelect(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&) const {
    return IllegalQuestion();
}
bool GoCvmAdapterQuery::IsAbsoluteSelect(const GoCvmAdapter&, const GoCvmAdapter&, const GoCvmAdapter&, int&) const {
    return IllegalQuestion();
}
// IllegalQuestion returns false, so the count is 0 if the assertion returns.
int GoCvmAdapterQuery::MaxShiftCount(const GoCvmAdapter&) const { return IllegalQuestion() ? 1 : 0; }

bool GoCvmAdapterQueryImpl::ImplQuestionB() const { return settings_.IsPassEnabled(13); }

bool GoCvmAdapterQueryImpl::ImplQuestionA(const GoCvmAdapter& node) const {
    GoExprCvm* expression = ExprOf(node);
    if (!settings_.IsPassEnabled(13) || expression == nullptr)
        return false;
    // True when the expression's value number is in the collected set, so a different node
    // computing the same value also qualifies.
    return valueNumbers_.count(expression->ValueNumber()) != 0;
}

bool GoCvmAdapterQMarkQuery::IsBoolSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                          const GoCvmAdapter& whenFalse, bool& negated) const {
    GoExprCvm* c = ExprOf(condition);
    // The range test relies on the comparison operations being numbered contiguously from kGreater
    // to kNotEqual; reordering those constants would change what is accepted.
    if (c == nullptr || c->Operation() < C::kGreater || c->Operation() > C::kNotEqual)
        return false;
    GoExprCvm* t = ExprOf(whenTrue);
    GoExprCvm* f = ExprOf(whenFalse);
    if (IsIntegerConstant(t, 1) && IsIntegerConstant(f, 0)) {
        negated = false;
        return true;
    }
    // With swapped arms the select is the inverse of its condition: x != y ? 0 : 1 sets negated to
    // true. When nothing matches, negated is left untouched.
    if (IsIntegerConstant(t, 0) && IsIntegerConstant(f, 1)) {
        negated = true;
        return true;
    }
    return false;
}

// Classifies a select as 1 for minimum, 2 for maximum and 0 for neither, by checking which
// comparison operand each arm repeats.
int GoCvmAdapterQMarkQuery::MinMax(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                   const GoCvmAdapter& whenFalse) {
    GoExprCvm* c = ExprOf(condition);
    if (c == nullptr || (c->Operation() != C::kLess && c->Operation() != C::kGreaterEqual))
        return 0;
    // Conversions are stripped from both operands and both arms, so a conversion around just one
    // of them does not hide the match.
    GoExprCvm* a = StripConversions(c->Op1());
    GoExprCvm* b = StripConversions(c->Op2());
    GoExprCvm* t = StripConversions(ExprOf(whenTrue));
    GoExprCvm* f = StripConversions(ExprOf(whenFalse));
    const bool inOrder = SameExpression(t, a) && SameExpression(f, b);
    const bool exchanged = SameExpression(t, b) && SameExpression(f, a);
    const bool less = c->Operation() == C::kLess;
    // a < b ? a : b is in order and a >= b ? b : a is exchanged; both give the minimum. If all
    // operands are the same, this test wins and the answer is 1.
    if ((less && inOrder) || (!less && exchanged))
        return 1;
    // The mirrored cases, a >= b ? a : b and a < b ? b : a, give the maximum.
    if ((!less && inOrder) || (less && exchanged))
        return 2;
    return 0;
}

bool GoCvmAdapterQMarkQuery::IsMinimumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                             const GoCvmAdapter& whenFalse) const {
    return MinMax(condition, whenTrue, whenFalse) == 1;
}

bool GoCvmAdapterQMarkQuery::IsMaximumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                             const GoCvmAdapter& whenFalse) const {
    return MinMax(condition, whenTrue, whenFalse) == 2;
}

bool GoCvmAdapterQMarkQuery::IsAbsoluteSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                              const GoCvmAdapter& whenFalse, int& side) const {
    GoExprCvm* c = ExprOf(condition);
    GoExprCvm* t = ExprOf(whenTrue);
    GoExprCvm* f = ExprOf(whenFalse);
    if (c == nullptr || t == nullptr || f == nullptr)
        return false;
    GoExprCvm* value = nullptr;
    int expected = 0;
    // Matches x < 0 ? -x : x. Side names the arm holding the plain value, here 2 for the false
    // arm, and is written before the condition is checked, so it means something only when the
    // result is true.
    if (t->Operation() == C::kNegate && SameExpression(t->Op1(), f)) {
        value = f;
        side = 2;
        expected = C::kLess;
    } else if (f->Operation() == C::kNegate && SameExpression(f->Op1(), t)) {
        value = t;
        side = 1;
        expected = C::kGreaterEqual;
    } else {
        return false;
    }
    // The comparison must be against a constant zero on the right and test the very value that is
    // negated; x < 1 ? -x : x is refused.
    GoConstCvm* zero = c->Op2() != nullptr ? c->Op2()->AsConst() : nullptr;
    return c->Operation() == expected && SameExpression(c->Op1(), value) && zero != nullptr &&
           zero->Constant().IsZero();
}

int GoCvmAdapterBoolQuery::MaxShiftCount(const GoCvmAdapter& node) const {
    GoExprCvm* expression = ExprOf(node);
    if (expression == nullptr)
        return 0;
    int largest = 0;
    // Visits the tree from its first leaf and stops after the root itself, so the walk does not
    // run on to whatever follows the root in evaluation order.
    for (GoExprCvm* e = static_cast<GoExprCvm*>(expression->FirstLeaf()); e != nullptr;
         e = e == expression ? nullptr : e->NextInEvaluationOrder()) {
        if (e->Operation() != kShiftRight && e->Operation() != kShiftLeft)
            continue;
        GoConstCvm* count = e->Op2() != nullptr ? e->Op2()->AsConst() : nullptr;
        // A shift by a non-constant amount has no known bound, so 999 is returned at once: (x <<
        // 3) >> 5 gives 5, but x << n gives 999. A tree without shifts gives 0.
        if (count == nullptr)
            return 999;
        largest = std::max(largest, static_cast<int>(count->Value()));
    }
    return largest;
}
