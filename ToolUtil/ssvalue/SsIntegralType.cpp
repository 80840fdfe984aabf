#include "ToolUtil/ssvalue/SsIntegralType.h"

void SsIntegralType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!wType->AsIntegralType()) {
        wType->CastTo(v, this, w);
        return;
    }
    for (int i = 0; i < 5; ++i) v[i] = w[i];
    // Extended by the source's own width and signedness, then wrapped silently; the status
    // of `v` stays as it was.
    NormalizeAs(v, wType->BitCount(), wType->IsSigned());
    Normalize(v);
}

void SsIntegralType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    ReportError(v, "integral castTo");
}
