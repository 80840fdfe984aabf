#pragma once
// Internal to the floating type: the working form of a value and the two normalizations that
// every floating operation ends with. Not for use outside ToolUtil/ssvalue.
#include <cstdint>

#include "ToolUtil/ssvalue/SsFloatType.h"

namespace ssfloat {

using U128 = unsigned __int128;

inline constexpr std::int64_t kBias = 0x3FFFFFFF;     // exponent of 1.0
inline constexpr std::int64_t kSpecial = 0x7FFFFFFF;  // exponent of infinities and NaNs
inline constexpr int kLead = 143;                     // significand bit of the leading 1
inline constexpr int kSigWords = 5;

// A value under computation. The significand is 160 bits, s[0] most significant (D0:D1 …
// D8:D9); the exponent is widened so that intermediate results cannot wrap; `raised`
// collects the flags the operation raises, so that a decision can depend on this
// operation's own inexactness rather than on flags inherited through the status word.
struct Work {
    SsWord s[kSigWords] = {};
    std::int64_t exp = 0;
    bool neg = false;
    SsWord raised = 0;
};

// Significand helpers; bit 0 is the lowest bit of s[4].
bool SigIsZero(const SsWord* s);
bool SigBit(const SsWord* s, int bit);
void SigSetBit(SsWord* s, int bit);
int SigTopBit(const SsWord* s);  // -1 for zero
// Shifts right by `count` (any size), answering whether a set bit was shifted out.
bool SigShiftRight(SsWord* s, std::int64_t count);
void SigShiftLeft(SsWord* s, int count);
// Clears bits below `bit`, answering whether any was set.
bool SigClearBelow(SsWord* s, int bit);
void SigAdd(SsWord* a, const SsWord* b);
void SigSub(SsWord* a, const SsWord* b);  // a >= b
int SigCompare(const SsWord* a, const SsWord* b);
// `count` (at most 128) bits starting at `low`, as an integer.
U128 SigExtract(const SsWord* s, int low, int count);
// ORs `value` into the significand with its bit 0 at `low`.
void SigDeposit(SsWord* s, U128 value, int low);

bool IsSpecial(const Work& x);
bool IsNaNWork(const Work& x);
bool IsZeroWork(const Work& x);
void MakeNaN(Work& x);           // with Invalid
void MakeZero(Work& x, bool neg);
void MakeInfinity(Work& x, bool neg);

// The payload as a working value of `type`; a denormal gets the smallest normal exponent.
Work Load(const SsFloatType& type, const SsWord* v);
// Writes the value back, ORing the raised flags into the status word. `x` must be in the
// type's format (the result of RoundToFormat, or a special value).
void Store(SsWord* v, const Work& x);

// Normalization at internal precision (128 bits and a guard digit), rounding at the end of
// D8 when `round` is set; `sticky` tells that set bits were shifted out before, `subtracted`
// that the magnitudes were subtracted.
void NormalizeInternal(const SsFloatType& type, Work& x, bool sticky, bool subtracted,
                       bool round);
// Rounding to the format, the final step of every operation; `sticky` tells that the exact
// value lies above the significand held (used where the exact value is known to more bits).
void RoundToFormat(const SsFloatType& type, Work& x, bool sticky = false);

// Adds `b` (sign already effective) to `a`: special values, alignment, addition or
// subtraction of magnitudes and normalization at internal precision; the caller rounds to
// the format.
void AddWork(const SsFloatType& type, Work& a, Work b);

// The IEEE encoding of a stored value of `type`, and the reverse.
U128 Encode(const SsFloatType& type, const SsWord* v);
void Decode(const SsFloatType& type, U128 encoding, Work& x);

// An exact integer (magnitude and sign) as a working value, normalized but not rounded.
Work FromInteger(U128 magnitude, bool neg);

}  // namespace ssfloat
