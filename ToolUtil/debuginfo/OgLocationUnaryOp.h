/*
 * Models a location expression node that applies an operator to a single operand. Outside code
 * gets nodes from Create, as the constructor is private, and no setter changes them afterwards.
 */
#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"

// An operator applied to one operand.
class OgLocationUnaryOp : public OgLocationExpr {
public:
    enum Operator : std::int32_t { kNeg = 1, kComplement = 2, kNot = 3, kAbs = 4 };

    static OgLocationExprPtr Create(std::int32_t op, const OgLocationExprPtr& operand);
    std::int32_t Op() const { return op_; }
    OgLocationExprPtr Operand() const { return operand_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    // Gives the derived type to code that holds only the base class.
    const OgLocationUnaryOp* AsUnaryOp() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kUnaryOp; }
    bool Less(const OgLocationExpr& other) const override;

private:
    OgLocationUnaryOp(std::int32_t op, const OgLocationExprPtr& operand) : op_(op), operand_(operand) {}
    std::int32_t op_;
    OgLocationExprPtr operand_;
};
