/*
 * Creates the nodes of location expression trees and gives them structural equality and an
 * ordering. EqualHandles and LessHandle settle null handles first and then call the node's own
 * Equals or Less, and nodes with operands call back into these two, so a comparison descends the
 * tree. Equals tests the other node's type itself, while Less casts without a test and relies on
 * LessHandle having matched the kinds. Each Less must look at the same fields as its Equals, or
 * the ordering and the equality would disagree.
 */
#include "ToolUtil/debuginfo/OgLocationExpr.h"

#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationCode.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"

// Two null handles are equal, and a null never equals a node. Kinds need no check here, since
// Equals returns false for a node of another type.
bool OgLocationExpr::EqualHandles(const OgLocationExprPtr& a, const OgLocationExprPtr& b) {
    if (a && b)
        return a->Equals(*b);
    return !a && !b;
}

// Null sorts before every node, and of two nulls neither is less, as a strict ordering requires.
bool OgLocationExpr::LessHandle(const OgLocationExprPtr& a, const OgLocationExprPtr& b) {
    if (!a)
        return static_cast<bool>(b);
    if (!b)
        return false;
    // This test is what makes the static_cast in each Less valid; calling Less directly on nodes
    // of different kinds would be undefined behaviour.
    if (a->Kind() != b->Kind())
        return a->Kind() < b->Kind();
    return a->Less(*b);
}

// Nothing is folded: adding two literals still gives a kAdd node with both as operands.
OgLocationExprPtr operator+(const OgLocationExprPtr& left, const OgLocationExprPtr& right) {
    return OgLocationBinaryOp::Create(OgLocationBinaryOp::kAdd, left, right);
}

// Rebinds the handle to a new node that has the old tree as its left operand; the old tree itself
// is not changed.
OgLocationExprPtr& operator+=(OgLocationExprPtr& left, const OgLocationExprPtr& right) {
    left = left + right;
    return left;
}

// ---- register

OgLocationExprPtr OgLocationRegister::Create(const OgCfiResourceRef& resource) {
    return OgLocationExprPtr(new OgLocationRegister(resource));
}

bool OgLocationRegister::Equals(const OgLocationExpr& other) const {
    const OgLocationRegister* that = other.AsRegister();
    return that != nullptr && resource_ == that->resource_;
}

bool OgLocationRegister::Less(const OgLocationExpr& other) const {
    return OgCfiResourceRef::Less(resource_, static_cast<const OgLocationRegister&>(other).resource_);
}

// ---- literal

OgLocationExprPtr OgLocationLiteral::Create(std::uint32_t value) {
    // Going through int32_t sign-extends the value: 0xFFFFFFFC becomes 0xFFFFFFFFFFFFFFFC, so
    // adding this literal subtracts 4.
    const auto extended = static_cast<std::int64_t>(static_cast<std::int32_t>(value));
    return OgLocationExprPtr(new OgLocationLiteral(static_cast<std::uint64_t>(extended), true));
}

OgLocationExprPtr OgLocationLiteral::Create(std::uint32_t low, std::uint32_t high) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. No
    // sign extension takes place: low 0xFFFFFFFC with high 0 stays 4294967292.
    return OgLocationExprPtr(new OgLocationLiteral((static_cast<std::uint64_t>(high) << 32) | low, false));
}

OgLocationExprPtr OgLocationLiteral::CreateSigned(std::int64_t value) {
    return OgLocationExprPtr(new OgLocationLiteral(static_cast<std::uint64_t>(value), true));
}

// Only the 64 bits count, not the flag given to the constructor, so CreateSigned(5) equals
// Create(5, 0).
bool OgLocationLiteral::Equals(const OgLocationExpr& other) const {
    const OgLocationLiteral* that = other.AsLiteral();
    return that != nullptr && value_ == that->value_;
}

bool OgLocationLiteral::Less(const OgLocationExpr& other) const {
    // The order is unsigned, so negative values sort after all non-negative ones.
    return value_ < static_cast<const OgLocationLiteral&>(other).value_;
}

// ---- frame address

OgLocationExprPtr OgLocationFrameAddress::Create(const OgCfiFrameRef& frame) {
    return OgLocationExprPtr(new OgLocationFrameAddress(frame));
}

bool OgLocationFrameAddress::Equals(const OgLocationExpr& other) const {
    const OgLocationFrameAddress* that = other.AsFrameAddress();
    return that != nullptr && frame_ == that->frame_;
}

bool OgLocationFrameAddress::Less(const OgLocationExpr& other) const {
    return OgCfiFrameRef::Less(frame_, static_cast<const OgLocationFrameAddress&>(other).frame_);
}

// ---- unary

OgLocationExprPtr OgLocationUnaryOp::Create(std::int32_t op, const OgLocationExprPtr& operand) {
    return OgLocationExprPtr(new OgLocationUnaryOp(op, operand));
}

bool OgLocationUnaryOp::Equals(const OgLocationExpr& other) const {
    const OgLocationUnaryOp* that = other.AsUnaryOp();
    return that != nullptr && op_ == that->op_ && EqualHandles(operand_, that->operand_);
}

bool OgLocationUnaryOp::Less(const OgLocationExpr& other) const {
    const auto& that = static_cast<const OgLocationUnaryOp&>(other);
    // The operator decides first, which spares the descent into the operands when it differs.
    if (op_ != that.op_)
        return op_ < that.op_;
    return LessHandle(operand_, that.operand_);
}

// ---- binary

OgLocationExprPtr OgLocationBinaryOp::Create(std::int32_t op, const OgLocationExprPtr& left,
                                             const OgLocationExprPtr& right) {
    return OgLocationExprPtr(new OgLocationBinaryOp(op, left, right));
}

// Equality is of structure, not of meaning: a + b does not equal b + a.
bool OgLocationBinaryOp::Equals(const OgLocationExpr& other) const {
    const OgLocationBinaryOp* that = other.AsBinaryOp();
    return that != nullptr && op_ == that->op_ && EqualHandles(left_, that->left_) &&
           EqualHandles(right_, that->right_);
}

bool OgLocationBinaryOp::Less(const OgLocationExpr& other) const {
    const auto& that = static_cast<const OgLocationBinaryOp&>(other);
    if (op_ != that.op_)
        return op_ < that.op_;
    // The right operands decide only when the left ones are equal, so 1 + 2 sorts before 1 + 3,
    // and both before 2 + 0. The left subtree may be walked twice, once for equality and once for
    // order, which adds up in deep trees.
    if (EqualHandles(left_, that.left_))
        return LessHandle(right_, that.right_);
    return LessHandle(left_, that.left_);
}

// ---- trinary

OgLocationExprPtr OgLocationTrinaryOp::Create(std::int32_t op, const OgLocationExprPtr& condition,
                                              const OgLocationExprPtr& then, const OgLocationExprPtr& otherwise) {
    return OgLocationExprPtr(new OgLocationTrinaryOp(op, condition, then, otherwise));
}

bool OgLocationTrinaryOp::Equals(const OgLocationExpr& other) const {
    const OgLocationTrinaryOp* that = other.AsTrinaryOp();
    return that != nullptr && op_ == that->op_ && EqualHandles(condition_, that->condition_) &&
           EqualHandles(then_, that->then_) && EqualHandles(else_, that->else_);
}

bool OgLocationTrinaryOp::Less(const OgLocationExpr& other) const {
    const auto& that = static_cast<const OgLocationTrinaryOp&>(other);
    if (op_ != that.op_)
        return op_ < that.op_;
    // Condition, then and else are compared in turn, and the first pair that differs settles the
    // order.
    if (!EqualHandles(condition_, that.condition_))
        return LessHandle(condition_, that.condition_);
    if (!EqualHandles(then_, that.then_))
        return LessHandle(then_, that.then_);
    return LessHandle(else_, that.else_);
}

// ---- load

OgLocationExprPtr OgLocationLoad::Create(const OgLocationExprPtr& address, std::uint8_t size,
                                         std::int32_t memoryType) {
    return OgLocationExprPtr(new OgLocationLoad(address, size, memoryType));
}

bool OgLocationLoad::Equals(const OgLocationExpr& other) const {
    const OgLocationLoad* that = other.AsLoad();
    return that != nullptr && memoryType_ == that->memoryType_ && size_ == that->size_ &&
           EqualHandles(address_, that->address_);
}

bool OgLocationLoad::Less(const OgLocationExpr& other) const {
    const auto& that = static_cast<const OgLocationLoad&>(other);
    // The plain numbers go first, so the address subtree is walked only when memory type and size
    // agree.
    if (memoryType_ != that.memoryType_)
        return memoryType_ < that.memoryType_;
    if (size_ != that.size_)
        return size_ < that.size_;
    return LessHandle(address_, that.address_);
}

// ---- code

OgLocationExprPtr OgLocationCode::Create(const OgLocationCodeDescription& description) {
    // The node keeps its own copy of the description, byte code included, so the caller's one may
    // go away afterwards.
    return OgLocationExprPtr(new OgLocationCode(description));
}

bool OgLocationCode::Equals(const OgLocationExpr& other) const {
    const OgLocationCode* that = other.AsCode();
    return that != nullptr && IsLittleEndian() == that->IsLittleEndian() && AddressSize() == that->AddressSize() &&
           Code() == that->Code();
}

// Dialect and names are left out just as in Equals, so two nodes that differ only in these are
// equivalent to an ordered container.
bool OgLocationCode::Less(const OgLocationExpr& other) const {
    const auto& that = static_cast<const OgLocationCode&>(other);
    // Big-endian code sorts before little-endian code.
    if (IsLittleEndian() != that.IsLittleEndian())
        return !IsLittleEndian();
    if (AddressSize() != that.AddressSize())
        return AddressSize() < that.AddressSize();
    // Vectors compare byte by byte, and a prefix comes first: {0x10} sorts before {0x10, 0x00},
    // and that before {0x11}.
    return Code() < that.Code();
}
