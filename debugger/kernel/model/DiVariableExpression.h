#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "ToolUtil/debuginfo/OgRegisterListPtr.h"

// One way of finding a variable's value: a constant (unsigned, signed or a byte string), a
// location expression with the size of the value it locates (0: the whole variable) and the
// memory type of the addresses it computes, or a resource tuple (registers that hold the value
// together, possibly listed from the last piece to the first). Shared by counted handles among
// the variable states that list it.
class DiVariableExpression : public GeRcObjectShare {
public:
    enum Kind : std::int32_t { kUnsigned = 0, kSigned = 1, kBytes = 2, kLocation = 3, kTuple = 4 };

    static GeRcPtr<DiVariableExpression> Unsigned(std::uint64_t value);
    static GeRcPtr<DiVariableExpression> Signed(std::int64_t value);
    static GeRcPtr<DiVariableExpression> Bytes(std::vector<std::uint8_t> bytes);
    // Memory type 1 is the debug readers' default data memory.
    static GeRcPtr<DiVariableExpression> Location(const OgLocationExprPtr& expression, std::uint64_t size = 0,
                                                  std::int32_t memoryType = 1);
    // One register holding the whole value: a register expression of memory type 3.
    static GeRcPtr<DiVariableExpression> Register(const OgCfiResourceRef& resource);
    static GeRcPtr<DiVariableExpression> Tuple(const OgRegisterListPtr& tuple, bool reverse);

    Kind GetKind() const { return kind_; }
    std::uint64_t UnsignedValue() const { return unsignedValue_; }
    std::int64_t SignedValue() const { return static_cast<std::int64_t>(unsignedValue_); }
    const std::vector<std::uint8_t>& ByteValue() const { return bytes_; }
    const OgLocationExprPtr& Expression() const { return expression_; }
    const OgRegisterListPtr& ResourceTuple() const { return tuple_; }
    bool IsReversed() const { return reverse_; }
    bool IsConstant() const { return kind_ != kLocation && kind_ != kTuple; }
    bool IsLocation() const { return (kind_ == kLocation && expression_) || (kind_ == kTuple && tuple_.IsSet()); }
    std::uint64_t Size() const { return size_; }
    std::int32_t MemoryType() const { return memoryType_; }

    // Reports where the value is stored, piece by piece: a tuple's registers with their sizes (the
    // loader is not needed), or the places the expression computes for `size` bytes in the
    // expression's memory type. Returns the visitor's last answer; nothing is visited for a
    // constant.
    std::int32_t VisitLocations(OgLocationExpr::Loader& loader, OgLocationExpr::LocationVisitor& visitor,
                                std::uint64_t size) const;
    // A tuple as its register names joined by ":" (then "::" and the old value when it has one),
    // an expression as its size, "/" and the printed expression. Constants print nothing.
    void Print(std::ostream& out) const;

private:
    explicit DiVariableExpression(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::uint64_t unsignedValue_ = 0;
    std::vector<std::uint8_t> bytes_;
    OgLocationExprPtr expression_;
    std::uint64_t size_ = 0;
    std::int32_t memoryType_ = 1;
    OgRegisterListPtr tuple_;
    bool reverse_ = false;
};

using DiVariableExpressionPtr = GeRcPtr<DiVariableExpression>;
