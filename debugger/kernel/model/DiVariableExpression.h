#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/locexpr/OgLocationExpr.h"

// One way of finding a variable's value: a constant (unsigned, signed or a byte string) or a
// location expression. Shared by counted handles among the variable states that list it.
class DiVariableExpression : public GeRcObjectShare {
public:
    enum Kind : std::int32_t { kUnsigned = 0, kSigned = 1, kBytes = 2, kLocation = 3 };

    static GeRcPtr<DiVariableExpression> Unsigned(std::uint64_t value);
    static GeRcPtr<DiVariableExpression> Signed(std::int64_t value);
    static GeRcPtr<DiVariableExpression> Bytes(std::vector<std::uint8_t> bytes);
    static GeRcPtr<DiVariableExpression> Location(const OgLocationExprPtr& expression);

    Kind GetKind() const { return kind_; }
    std::uint64_t UnsignedValue() const { return unsignedValue_; }
    std::int64_t SignedValue() const { return static_cast<std::int64_t>(unsignedValue_); }
    const std::vector<std::uint8_t>& ByteValue() const { return bytes_; }
    const OgLocationExprPtr& Expression() const { return expression_; }

private:
    explicit DiVariableExpression(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::uint64_t unsignedValue_ = 0;
    std::vector<std::uint8_t> bytes_;
    OgLocationExprPtr expression_;
};

using DiVariableExpressionPtr = GeRcPtr<DiVariableExpression>;
