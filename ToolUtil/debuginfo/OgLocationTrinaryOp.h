/*
 * Models a location expression node that applies an operator to a condition and two alternative
 * operands. The constructor is private, so outside code gets nodes from Create, and with no
 * setters a node keeps the operands it was given. Visitors reach it through Accept, and Equals and
 * Less compare it with other expressions through the base class.
 */
#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"

// An operator of three operands: the conditional (the second operand when the first is non-zero,
// else the third).
class OgLocationTrinaryOp : public OgLocationExpr {
public:
    enum Operator : std::int32_t { kIf = 1 };

    static OgLocationExprPtr Create(std::int32_t op, const OgLocationExprPtr& condition,
                                    const OgLocationExprPtr& then, const OgLocationExprPtr& otherwise);
    std::int32_t Op() const { return op_; }
    OgLocationExprPtr Condition() const { return condition_; }
    OgLocationExprPtr Then() const { return then_; }
    OgLocationExprPtr Else() const { return else_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    // Lets code that holds a plain OgLocationExpr reach the three operands without a cast.
    const OgLocationTrinaryOp* AsTrinaryOp() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kTrinaryOp; }
    bool Less(const OgLocationExpr& other) const override;

private:
    OgLocationTrinaryOp(std::int32_t op, const OgLocationExprPtr& condition, const OgLocationExprPtr& then,
                        const OgLocationExprPtr& otherwise)
        : op_(op), condition_(condition), then_(then), else_(otherwise) {}
    std::int32_t op_;
    OgLocationExprPtr condition_;
    OgLocationExprPtr then_;
    OgLocationExprPtr else_;
};
