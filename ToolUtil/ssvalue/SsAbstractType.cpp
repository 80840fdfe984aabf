#include "ToolUtil/ssvalue/SsAbstractType.h"

#include "ToolUtil/check/GeAssert.h"

void SsAbstractType::MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    ReportError(v, "MulAssign");
}

const SsAbstractType* SsAbstractType::Difference(SsWord* v, const SsWord* w,
                                                 const SsAbstractType* wType) const {
    SubAssign(v, w, wType);
    return this;
}

void SsAbstractType::ReportError(const SsWord* v, const char* text) {
    // Each deliverable decides through its installed handler what an internal error means
    // (the compiler ends, the debugger abandons the operation).
    GeInternalError(text);
}

void SsAbstractType::SetStatus(SsWord* v, SsWord flag) {
    v[SsStatusWord] = (v[SsStatusWord] & 0xFF) | flag;
}
