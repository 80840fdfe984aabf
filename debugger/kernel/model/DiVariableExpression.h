#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/locexpr/OgLocationExpr.h"

// One way of finding a variable's value: a constant (unsigned, signed or a byte string) or a
// location expression with the size of the value it locates (0: the whole variable) and the
// memory type of the addresses it computes. Shared by counted handles among the variable states
// that list it.
class DiVariableExpression : public GeRcObjectShare {
public:
    enum Kind : std::int32_t { kUnsigned = 0, kSigned = 1, kBytes = 2, kLocation = 3 };

    static GeRcPtr<DiVariableExpression> Unsigned(std::uint64_t value);
    static GeRcPtr<DiVariableExpression> Signed(std::int64_t value);
    static GeRcPtr<DiVariableExpression> Bytes(std::vector<std::uint8_t> bytes);
    // Memory type 1 is the debug readers' default data memory.
    static GeRcPtr<DiVariableExpression> Location(const OgLocationExprPtr& expression, std::uint64_t size = 0,
                                                  std::int32_t memoryType = 1);

    Kind GetKind() const { return kind_; }
    std::uint64_t UnsignedValue() const { return unsignedValue_; }
    std::int64_t SignedValue() const { return static_cast<std::int64_t>(unsignedValue_); }
    const std::vector<std::uint8_t>& ByteValue() const { return bytes_; }
    const OgLocationExprPtr& Expression() const { return expression_; }
    bool IsConstant() const { return kind_ != kLocation; }
    bool IsLocation() const { return kind_ == kLocation && expression_; }
    std::uint64_t Size() const { return size_; }
    std::int32_t MemoryType() const { return memoryType_; }

private:
    explicit DiVariableExpression(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::uint64_t unsignedValue_ = 0;
    std::vector<std::uint8_t> bytes_;
    OgLocationExprPtr expression_;
    std::uint64_t size_ = 0;
    std::int32_t memoryType_ = 1;
};

using DiVariableExpressionPtr = GeRcPtr<DiVariableExpression>;
