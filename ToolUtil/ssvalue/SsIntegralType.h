#pragma once
#include "ToolUtil/ssvalue/SsIntegralBase.h"

// The target's integer types (char, short, int, long and their unsigned forms).
class SsIntegralType : public SsIntegralBase {
public:
    SsIntegralType(unsigned bits, bool isSigned) : SsIntegralBase(bits, isSigned) {}

    const SsAbstractType* AsIntegralType() const override { return this; }
    // From another integer: extended by the source's own signedness, then wrapped silently to
    // this width; any other source type converts itself (its CastTo).
    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const override;
};
