// The texts of constant expressions and of the segment operators.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {
namespace {

// Builds expression trees of named integer constants.
class Trees {
public:
    // Both records live in deques, whose emplace_back leaves existing elements where they are, so
    // the stored pointer to the constant and the returned pointer stay valid while the tree grows.
    const Expression* Leaf(const char* name) {
        Constant& c = constants_.emplace_back();
        c.kind = ConstantKind::Integer;
        c.integerText = name;
        Expression& e = expressions_.emplace_back();
        e.kind = ExpressionKind::Constant;
        e.constant = &c;
        return &e;
    }
    // Works on copies of the operands, so one leaf may appear at several places of a tree: the
    // links through `next` are written into the copies and the leaf stays unlinked. A copy is
    // shallow, so a copied operation still shares its own operand chain. A third operand is looked
    // at only when there is a second.
    const Expression* Op(Operator op, const Expression* a, const Expression* b = nullptr,
                         const Expression* c = nullptr) {
        Expression& e = expressions_.emplace_back();
        e.kind = ExpressionKind::Operation;
        e.op = static_cast<std::uint8_t>(op);
        // Operands are chained through `next`; each leaf here is used once.
        e.operands = Copy(a);
        // The cast is allowed because the copy is a non-const element of expressions_; only the
        // pointer to it is const.
        const_cast<Expression*>(e.operands)->next = b != nullptr ? Copy(b) : nullptr;
        if (b != nullptr)
            const_cast<Expression*>(e.operands->next)->next = c != nullptr ? Copy(c) : nullptr;
        return &e;
    }

private:
    const Expression* Copy(const Expression* e) { return &expressions_.emplace_back(*e); }
    std::deque<Constant> constants_;
    std::deque<Expression> expressions_;
};

std::string Text(const Expression* e) {
    std::string text;
    FormExpression(*e, 100, text);
    return text;
}

TEST(FeExpressionText, ParenthesesOnlyWhereThePrecedenceNeedsThem) {
    Trees t;
    const Expression* a = t.Leaf("a");
    const Expression* b = t.Leaf("b");
    const Expression* c = t.Leaf("c");
    EXPECT_EQ(Text(t.Op(Operator::And, t.Op(Operator::Or, a, b), c)), "(a | b) & c");
    EXPECT_EQ(Text(t.Op(Operator::Add, a, t.Op(Operator::Multiply, b, c))), "a + b * c");
    // This and the next case differ only in the side the inner subtraction stands on. On the left
    // it needs no parentheses; on the right, dropping them would give "a - b - c", which reads as
    // (a - b) - c.
    EXPECT_EQ(Text(t.Op(Operator::Subtract, t.Op(Operator::Subtract, a, b), c)), "a - b - c");
    EXPECT_EQ(Text(t.Op(Operator::Subtract, a, t.Op(Operator::Subtract, b, c))), "a - (b - c)");
    EXPECT_EQ(Text(t.Op(Operator::Add, t.Op(Operator::Conditional, a, b, c), a)), "(a ? b : c) + a");
    EXPECT_EQ(Text(t.Op(Operator::Complement, t.Op(Operator::Xor, a, b))), "~(a ^ b)");
}

TEST(FeExpressionText, OperatorNamesAndSegmentOperators) {
    const char* text = nullptr;
    // The starting values are ones that the checks below don't expect, so the first lookup has to
    // write all three outputs to pass.
    OperatorForm form = OperatorForm::Prefix;
    int precedence = -1;
    ASSERT_TRUE(ExprOperatorName(47, text, form, precedence));
    EXPECT_STREQ(text, ">=");
    EXPECT_EQ(form, OperatorForm::Binary);
    EXPECT_EQ(precedence, 5);
    ASSERT_TRUE(ExprOperatorName(117, text, form, precedence));
    EXPECT_EQ(form, OperatorForm::Conditional);
    // A looser operator has the larger number: 12 for the conditional against 5 for ">=".
    EXPECT_EQ(precedence, 12);
    EXPECT_STREQ(SegmentOperatorString(1), "__segment_end");
    EXPECT_STREQ(SegmentOperatorString(2), "__segment_size");
}

}  // namespace
}  // namespace fe
