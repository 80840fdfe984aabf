/*
 * Defines the tree node that joins two operand expressions under a numeric operator code. Create
 * is the way in, since the constructor is private, and Accept, AsBinaryOp and Kind let visitors
 * and comparisons recognise the node.
 */
#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"

// An operator applied to two operands.
class OgLocationBinaryOp : public OgLocationExpr {
public:
    // The evaluator checks the range kAdd to kGe before its switch, so the numbers must stay
    // contiguous.
    enum Operator : std::int32_t {
        kAdd = 1, kSub = 2, kMul = 3, kDiv = 4, kMod = 5, kXor = 6, kAnd = 7, kOr = 8, kShl = 9,
        kShrl = 10, kShra = 11, kEq = 12, kNe = 13, kLt = 14, kLe = 15, kGt = 16, kGe = 17,
    };

    // The operator is stored unchecked; a bad one only shows when the node is evaluated.
    static OgLocationExprPtr Create(std::int32_t op, const OgLocationExprPtr& left, const OgLocationExprPtr& right);
    std::int32_t Op() const { return op_; }
    OgLocationExprPtr Left() const { return left_; }
    OgLocationExprPtr Right() const { return right_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    const OgLocationBinaryOp* AsBinaryOp() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kBinaryOp; }
    bool Less(const OgLocationExpr& other) const override;

private:
    OgLocationBinaryOp(std::int32_t op, const OgLocationExprPtr& left, const OgLocationExprPtr& right)
        : op_(op), left_(left), right_(right) {}
    std::int32_t op_;
    OgLocationExprPtr left_;
    OgLocationExprPtr right_;
};
