#pragma once
#include "ToolUtil/ssvalue/SsAbstractType.h"

// The pointer types' view of a normalized integral payload as one signed 128-bit number; the
// target's addresses are far narrower, so sums and differences of two of them always fit.
namespace SsPointerArithmetic {

using Wide = __int128;

inline Wide Get(const SsWord* v) {
    unsigned __int128 x = 0;
    for (int i = 3; i >= 0; --i) x = (x << 32) | v[i];
    return static_cast<Wide>(x);
}

// Words 0 to 4 from `x`; word 4 carries the sign. The status word is left alone.
inline void Put(SsWord* v, Wide x) {
    const unsigned __int128 u = static_cast<unsigned __int128>(x);
    for (int i = 0; i < 4; ++i) v[i] = static_cast<SsWord>(u >> (32 * i));
    v[4] = x < 0 ? ~SsWord(0) : 0;
}

inline bool FitsSigned(Wide x, unsigned bits) {
    const Wide limit = Wide(1) << (bits - 1);
    return x >= -limit && x < limit;
}

inline bool FitsUnsigned(Wide x, unsigned bits) { return x >= 0 && x < (Wide(1) << bits); }

// The low `bits` bits of `x` as a signed or unsigned number.
inline Wide Extend(Wide x, unsigned bits, bool isSigned) {
    const Wide mask = (Wide(1) << bits) - 1;
    Wide low = x & mask;
    if (isSigned && ((low >> (bits - 1)) & 1))
        low -= Wide(1) << bits;
    return low;
}

}  // namespace SsPointerArithmetic
