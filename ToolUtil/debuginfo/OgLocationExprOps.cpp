/*
 * Lets callers write location-expression trees as C++ expressions: every function hands its
 * operands to the Create of a node class and returns the resulting handle. Resources, frames and
 * numbers become leaves first, and operators, comparisons and loads are then built over them.
 * Compound forms rebind the handle they are given, and the other forms leave their operands alone.
 * Plain + and += are declared with OgLocationExpr and are used here by the increments and
 * MemoryAt.
 */
#include "ToolUtil/debuginfo/OgLocationExprOps.h"

#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"

namespace {

using B = OgLocationBinaryOp;

// The new node is created from the old handle before e is rebound to it. Nodes are immutable, so
// other handles on the old tree still see it unchanged: with e and g both on R0, e -= 2 makes e
// "R0 - 2" and leaves g on R0.
OgLocationExprPtr& Assign(OgLocationExprPtr& e, std::int32_t op, const OgLocationExprPtr& f) {
    e = B::Create(op, e, f);
    return e;
}

}  // namespace

OgLocationExprPtr OgLocationExprFromSigned(std::int32_t value) { return OgLocationLiteral::CreateSigned(value); }
OgLocationExprPtr OgLocationExprFromUnsigned(std::uint32_t value) { return OgLocationLiteral::Create(value, 0u); }
OgLocationExprPtr OgLocationExprFrom(const OgCfiResourceRef& resource) { return OgLocationRegister::Create(resource); }
OgLocationExprPtr OgLocationExprFrom(const OgCfiFrameRef& frame) { return OgLocationFrameAddress::Create(frame); }

OgLocationExprPtr operator-(const OgLocationExprPtr& e) { return OgLocationUnaryOp::Create(OgLocationUnaryOp::kNeg, e); }
OgLocationExprPtr operator~(const OgLocationExprPtr& e) {
    return OgLocationUnaryOp::Create(OgLocationUnaryOp::kComplement, e);
}
// Builds kNot, an operator distinct from the kComplement that operator~ builds.
OgLocationExprPtr Not(const OgLocationExprPtr& e) { return OgLocationUnaryOp::Create(OgLocationUnaryOp::kNot, e); }

OgLocationExprPtr& operator-=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kSub, f); }
OgLocationExprPtr& operator*=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kMul, f); }
OgLocationExprPtr& operator/=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kDiv, f); }
OgLocationExprPtr& operator%=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kMod, f); }
OgLocationExprPtr& operator^=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kXor, f); }
OgLocationExprPtr& operator&=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kAnd, f); }
OgLocationExprPtr& operator|=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kOr, f); }
OgLocationExprPtr& operator<<=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kShl, f); }
// The >> forms always build the logical shift kShrl, whatever the operand; an arithmetic shift has
// to be asked for through ShraAssign or Shra.
OgLocationExprPtr& operator>>=(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kShrl, f); }
OgLocationExprPtr& ShraAssign(OgLocationExprPtr& e, const OgLocationExprPtr& f) { return Assign(e, B::kShra, f); }

OgLocationExprPtr operator-(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kSub, e, f); }
OgLocationExprPtr operator*(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kMul, e, f); }
OgLocationExprPtr operator/(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kDiv, e, f); }
OgLocationExprPtr operator%(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kMod, e, f); }
OgLocationExprPtr operator^(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kXor, e, f); }
OgLocationExprPtr operator&(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kAnd, e, f); }
OgLocationExprPtr operator|(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kOr, e, f); }
OgLocationExprPtr operator<<(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kShl, e, f); }
OgLocationExprPtr operator>>(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kShrl, e, f); }
OgLocationExprPtr Shra(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kShra, e, f); }

// The comparisons have names because == between two handles compares identity and answers at once,
// whereas these build a node.
OgLocationExprPtr Eq(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kEq, e, f); }
OgLocationExprPtr Ne(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kNe, e, f); }
OgLocationExprPtr Lt(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kLt, e, f); }
OgLocationExprPtr Le(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kLe, e, f); }
OgLocationExprPtr Gt(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kGt, e, f); }
OgLocationExprPtr Ge(const OgLocationExprPtr& e, const OgLocationExprPtr& f) { return B::Create(B::kGe, e, f); }
// The condition comes first, followed by the two alternatives in the order Create receives them.
OgLocationExprPtr Cond(const OgLocationExprPtr& c, const OgLocationExprPtr& a, const OgLocationExprPtr& b) {
    return OgLocationTrinaryOp::Create(OgLocationTrinaryOp::kIf, c, a, b);
}

// Steps the expression, not the handle: the tree grows by an addition of the literal 1, so R0
// becomes R0 + 1.
OgLocationExprPtr& operator++(OgLocationExprPtr& e) { return e += OgLocationExprFromUnsigned(1); }
OgLocationExprPtr& operator--(OgLocationExprPtr& e) { return e -= OgLocationExprFromUnsigned(1); }
OgLocationExprPtr operator++(OgLocationExprPtr& e, int) {
    // Copying the handle is enough to keep the old value, because the increment rebinds e and does
    // not alter the node.
    OgLocationExprPtr before = e;
    ++e;
    return before;
}
OgLocationExprPtr operator--(OgLocationExprPtr& e, int) {
    OgLocationExprPtr before = e;
    --e;
    return before;
}

// Without further arguments a load reads 4 bytes from the data space.
OgLocationExprPtr Deref(const OgLocationExprPtr& e) { return Deref(e, 4, OgSegmentConstants::kData); }
OgLocationExprPtr Deref(const OgLocationExprPtr& e, std::uint8_t size) { return Deref(e, size, OgSegmentConstants::kData); }
// Has its own name because a Deref overload taking the space would capture calls such as Deref(e,
// 8), where the plain integer 8 means a size.
OgLocationExprPtr DerefIn(const OgLocationExprPtr& e, std::int32_t space) { return Deref(e, 4, space); }
OgLocationExprPtr Deref(const OgLocationExprPtr& e, std::uint8_t size, std::int32_t space) {
    return OgLocationLoad::Create(e, size, space);
}

// Moves the low bits to the top of a 32-bit word and shifts them back arithmetically. For 8 bits
// and 0xFF the shift is 24: 0xFF000000 comes back as 0xFFFFFFFF, or -1. The width must lie between
// 1 and 32, since a larger one wraps the subtraction. Shra is essential here, as >> would bring
// back zeros. Both shifts share one literal node, which trees allow.
OgLocationExprPtr SignExtend(const OgLocationExprPtr& e, std::uint32_t bits) {
    const OgLocationExprPtr shift = OgLocationExprFromUnsigned(32u - bits);
    return Shra(e << shift, shift);
}

// Inherits the 4-byte data-space load; for another width or space, pass the sum to the fuller
// Deref.
OgLocationExprPtr MemoryAt(const OgLocationExprPtr& e, const OgLocationExprPtr& offset) { return Deref(e + offset); }
