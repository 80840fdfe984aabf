#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"

// The operators with which call-frame expressions are built as trees. Each builds new nodes and
// never changes its operands' nodes; the assigning forms replace the handle. The handle's own ==
// and ! keep their pointer meanings (identity, null test), so the comparisons and the logical
// not are named functions here.

OgLocationExprPtr OgLocationExprFromSigned(std::int32_t value);    // a signed literal
OgLocationExprPtr OgLocationExprFromUnsigned(std::uint32_t value);  // an unsigned literal
OgLocationExprPtr OgLocationExprFrom(const OgCfiResourceRef& resource);
OgLocationExprPtr OgLocationExprFrom(const OgCfiFrameRef& frame);

OgLocationExprPtr operator-(const OgLocationExprPtr& e);
OgLocationExprPtr operator~(const OgLocationExprPtr& e);
OgLocationExprPtr Not(const OgLocationExprPtr& e);

OgLocationExprPtr& operator-=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator*=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator/=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator%=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator^=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator&=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator|=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator<<=(OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr& operator>>=(OgLocationExprPtr& e, const OgLocationExprPtr& f);  // logical
OgLocationExprPtr& ShraAssign(OgLocationExprPtr& e, const OgLocationExprPtr& f);   // arithmetic

OgLocationExprPtr operator-(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator*(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator/(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator%(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator^(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator&(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator|(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator<<(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr operator>>(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Shra(const OgLocationExprPtr& e, const OgLocationExprPtr& f);

OgLocationExprPtr Eq(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Ne(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Lt(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Le(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Gt(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Ge(const OgLocationExprPtr& e, const OgLocationExprPtr& f);
OgLocationExprPtr Cond(const OgLocationExprPtr& c, const OgLocationExprPtr& a, const OgLocationExprPtr& b);

// By an unsigned literal 1.
OgLocationExprPtr& operator++(OgLocationExprPtr& e);
OgLocationExprPtr& operator--(OgLocationExprPtr& e);
OgLocationExprPtr operator++(OgLocationExprPtr& e, int);
OgLocationExprPtr operator--(OgLocationExprPtr& e, int);

// Loads; the default is 4 bytes from the default data space (3).
OgLocationExprPtr Deref(const OgLocationExprPtr& e);
OgLocationExprPtr Deref(const OgLocationExprPtr& e, std::uint8_t size);
OgLocationExprPtr DerefIn(const OgLocationExprPtr& e, std::int32_t space);
OgLocationExprPtr Deref(const OgLocationExprPtr& e, std::uint8_t size, std::int32_t space);
// (e << (32 - bits)) Shra (32 - bits).
OgLocationExprPtr SignExtend(const OgLocationExprPtr& e, std::uint32_t bits);
OgLocationExprPtr MemoryAt(const OgLocationExprPtr& e, const OgLocationExprPtr& offset);
