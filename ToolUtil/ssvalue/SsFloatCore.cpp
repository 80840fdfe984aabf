/*
 * Does the floating arithmetic on a 160-bit significand with its leading 1 at bit 143, leaving 16
 * bits of headroom above and 16 guard bits below the 128 bits of working precision. Load turns a
 * payload into a Work, AddWork aligns and combines two of them and finishes through
 * NormalizeInternal, RoundToFormat cuts the result to the type's precision and range, and Store
 * writes it back with the flags gathered in `raised`. Encode and Decode translate between the
 * stored form and the packed encoding. Exponent 0 marks zeros and denormals, kSpecial infinities
 * and NaNs.
 */
#include "ToolUtil/ssvalue/SsFloatCore.h"

#include <cstring>

namespace ssfloat {

namespace {

// Bits count from the low end but words from the high end: bit 143 is bit 15 of s[0], bit 16 is
// bit 16 of s[4].
SsWord& WordOf(SsWord* s, int bit) { return s[kSigWords - 1 - bit / 32]; }
SsWord WordOf(const SsWord* s, int bit) { return s[kSigWords - 1 - bit / 32]; }

std::int64_t MinNormalExponent(const SsFloatType& type) {
    return kBias + 1 - type.MaxExponent();
}

}  // namespace

bool SigIsZero(const SsWord* s) {
    for (int i = 0; i < kSigWords; ++i)
        if (s[i]) return false;
    return true;
}

bool SigBit(const SsWord* s, int bit) { return (WordOf(s, bit) >> (bit % 32)) & 1; }

void SigSetBit(SsWord* s, int bit) { WordOf(s, bit) |= SsWord(1) << (bit % 32); }

int SigTopBit(const SsWord* s) {
    for (int i = 0; i < kSigWords; ++i)
        if (s[i]) return (kSigWords - 1 - i) * 32 + 31 - __builtin_clz(s[i]);
    return -1;
}

bool SigShiftRight(SsWord* s, std::int64_t count) {
    if (count <= 0) return false;
    if (count >= 32 * kSigWords) {
        const bool lost = !SigIsZero(s);
        std::memset(s, 0, kSigWords * sizeof(SsWord));
        return lost;
    }
    // The bits about to fall out must be collected before the shift, as nothing remains of them
    // afterwards.
    const bool lost = SigClearBelow(s, int(count));
    const int words = int(count / 32), bits = int(count % 32);
    SsWord r[kSigWords] = {};
    for (int i = kSigWords - 1; i >= words; --i) {
        std::uint64_t x = s[i - words] >> bits;
        if (bits && i - words - 1 >= 0) x |= std::uint64_t(s[i - words - 1]) << (32 - bits);
        r[i] = SsWord(x);
    }
    std::memcpy(s, r, sizeof r);
    return lost;
}

void SigShiftLeft(SsWord* s, int count) {
    if (count <= 0) return;
    if (count >= 32 * kSigWords) {
        std::memset(s, 0, kSigWords * sizeof(SsWord));
        return;
    }
    const int words = count / 32, bits = count % 32;
    SsWord r[kSigWords] = {};
    for (int i = 0; i + words < kSigWords; ++i) {
        std::uint64_t x = std::uint64_t(s[i + words]) << bits;
        // The test on `bits` is needed: for a whole-word shift this would shift a 32-bit word by
        // 32, which is undefined.
        if (bits && i + words + 1 < kSigWords) x |= s[i + words + 1] >> (32 - bits);
        r[i] = SsWord(x);
    }
    std::memcpy(s, r, sizeof r);
}

bool SigClearBelow(SsWord* s, int bit) {
    bool any = false;
    for (int b = 0; b < bit && b < 32 * kSigWords; b += 32) {
        const int n = bit - b >= 32 ? 32 : bit - b;
        // A full word gets its mask separately because shifting a 32-bit one by 32 is undefined.
        const SsWord mask = n == 32 ? ~SsWord(0) : (SsWord(1) << n) - 1;
        SsWord& word = WordOf(s, b);
        any |= (word & mask) != 0;
        word &= ~mask;
    }
    return any;
}

// A carry out of s[0] is dropped. Two significands led at bit 143 reach at most bit 144, so their
// sum fits.
void SigAdd(SsWord* a, const SsWord* b) {
    std::uint64_t carry = 0;
    for (int i = kSigWords - 1; i >= 0; --i) {
        carry += std::uint64_t(a[i]) + b[i];
        a[i] = SsWord(carry);
        carry >>= 32;
    }
}

void SigSub(SsWord* a, const SsWord* b) {
    std::int64_t borrow = 0;
    for (int i = kSigWords - 1; i >= 0; --i) {
        const std::int64_t d = std::int64_t(a[i]) - b[i] + borrow;
        a[i] = SsWord(d);
        borrow = d < 0 ? -1 : 0;
    }
}

int SigCompare(const SsWord* a, const SsWord* b) {
    for (int i = 0; i < kSigWords; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

U128 SigExtract(const SsWord* s, int low, int count) {
    U128 x = 0;
    for (int b = low + count - 1; b >= low; --b) x = (x << 1) | (SigBit(s, b) ? 1 : 0);
    return x;
}

void SigDeposit(SsWord* s, U128 value, int low) {
    for (int b = 0; value != 0; ++b, value >>= 1)
        if ((value & 1) && low + b < 32 * kSigWords) SigSetBit(s, low + b);
}

bool IsSpecial(const Work& x) { return x.exp == kSpecial; }
bool IsNaNWork(const Work& x) { return x.exp == kSpecial && !SigIsZero(x.s); }
bool IsZeroWork(const Work& x) { return x.exp == 0 && SigIsZero(x.s); }

// There is a single NaN form: bits 0 to 143 all set and the sign cleared. The nonzero significand
// is what tells it from an infinity.
void MakeNaN(Work& x) {
    x.s[0] = 0x0000FFFF;
    for (int i = 1; i < kSigWords; ++i) x.s[i] = ~SsWord(0);
    x.exp = kSpecial;
    x.neg = false;
    x.raised |= SsStatus::Invalid;
}

void MakeZero(Work& x, bool neg) {
    std::memset(x.s, 0, sizeof x.s);
    x.exp = 0;
    x.neg = neg;
}

void MakeInfinity(Work& x, bool neg) {
    std::memset(x.s, 0, sizeof x.s);
    x.exp = kSpecial;
    x.neg = neg;
}

Work Load(const SsFloatType& type, const SsWord* v) {
    Work x;
    std::memcpy(x.s, v, sizeof x.s);
    x.exp = v[5];
    x.neg = v[6] != 0;
    // A stored denormal carries exponent 0 as a mark only. Its real scale is that of the smallest
    // normal, which alignment in AddWork needs.
    if (x.exp == 0 && !SigIsZero(x.s)) x.exp = MinNormalExponent(type);
    return x;
}

void Store(SsWord* v, const Work& x) {
    std::memcpy(v, x.s, sizeof x.s);
    v[5] = SsWord(x.exp);
    v[6] = x.neg ? 1 : 0;
    if (x.raised) SsAbstractType::SetStatus(v, x.raised);
}

void NormalizeInternal(const SsFloatType& type, Work& x, bool sticky, bool subtracted,
                       bool round) {
    if (sticky) x.raised |= SsStatus::Inexact;
    if (IsSpecial(x)) return;
    // A true zero has exponent 0. Any other exponent on an empty significand means the value was
    // lost on the way, hence the underflow.
    if (SigIsZero(x.s)) {
        if (x.exp != 0) {
            MakeZero(x, x.neg);
            x.raised |= SsStatus::Underflow | SsStatus::Inexact;
        }
        return;
    }
    const int top = SigTopBit(x.s);
    if (top > kLead) {
        if (SigShiftRight(x.s, top - kLead)) {
            sticky = true;
            x.raised |= SsStatus::Inexact;
        }
        x.exp += top - kLead;
    } else if (top < kLead) {
        SigShiftLeft(x.s, kLead - top);
        x.exp -= kLead - top;
    }
    if (x.exp < -144) {
        MakeZero(x, x.neg);
        x.raised |= SsStatus::Underflow | SsStatus::Inexact;
        return;
    }
    // A negative exponent is brought up to 0 by moving the significand down, trading precision for
    // range.
    if (x.exp < 0) {
        if (SigShiftRight(x.s, -x.exp)) {
            sticky = true;
            x.raised |= SsStatus::Inexact;
        }
        x.exp = 0;
    }
    const SsWord guard = x.s[4] & 0xFFFF;
    if (guard) x.raised |= SsStatus::Inexact;
    if (round) {
        const bool last = (x.s[4] >> 16) & 1;
        const bool addedSticky = sticky && !subtracted;
        bool up = false;
        switch (type.RoundingMode()) {
            // The guard is the low 16 bits, so 0x8000 is exactly half a unit. Without sticky a tie
            // goes to the even neighbour. With sticky the exact value lies above half after an
            // addition and rounds up, but below half after a subtraction and stays.
            case SsFloatType::ToNearest:
                up = guard > 0x8000 ||
                     (guard == 0x8000 && ((!sticky && last) || addedSticky));
                break;
            case SsFloatType::Upward: up = !x.neg && (guard != 0 || addedSticky); break;
            case SsFloatType::Downward: up = x.neg && (guard != 0 || addedSticky); break;
            case SsFloatType::TowardZero: break;
        }
        if (up) {
            SsWord unit[kSigWords] = {0, 0, 0, 0, 0x10000};
            SigAdd(x.s, unit);
            // A carry through all ones lands on bit 144; one shift restores the leading 1 at bit
            // 143.
            if (SigTopBit(x.s) > kLead) {
                SigShiftRight(x.s, 1);
                ++x.exp;
            }
        }
    }
    x.s[4] &= 0xFFFF0000;
    if (x.exp >= kSpecial) {
        MakeInfinity(x, x.neg);
        x.raised |= SsStatus::Overflow;
    }
}

// Here sticky always means that the exact magnitude lies above the one held; there is no
// subtracted case as in NormalizeInternal.
void RoundToFormat(const SsFloatType& type, Work& x, bool sticky) {
    if (IsSpecial(x)) return;
    if (SigIsZero(x.s)) {
        if (x.exp != 0) {
            MakeZero(x, x.neg);
            x.raised |= SsStatus::Underflow | SsStatus::Inexact;
        }
        return;
    }
    const int p = int(type.Precision());
    const std::int64_t minNormal = MinNormalExponent(type);
    const std::int64_t maxExp = kBias + type.MaxExponent();

    const int top = SigTopBit(x.s);
    if (top > kLead) {
        sticky |= SigShiftRight(x.s, top - kLead);
        x.exp += top - kLead;
    } else if (top < kLead) {
        SigShiftLeft(x.s, kLead - top);
        x.exp -= kLead - top;
    }

    if (x.exp > maxExp) {
        const SsFloatType::Rounding mode = type.RoundingMode();
        // Modes that round this sign toward zero stop at the largest finite value, which is p ones
        // ending at bit 143; the others go to infinity.
        const bool toLargest = mode == SsFloatType::TowardZero ||
                               (mode == SsFloatType::Upward && x.neg) ||
                               (mode == SsFloatType::Downward && !x.neg);
        if (toLargest) {
            std::memset(x.s, 0, sizeof x.s);
            SigDeposit(x.s, (U128(1) << p) - 1, kLead + 1 - p);
            x.exp = maxExp;
        } else {
            MakeInfinity(x, x.neg);
        }
        x.raised |= SsStatus::Overflow | SsStatus::Inexact;
        return;
    }

    bool denormal = false;
    if (x.exp < minNormal) {
        const std::int64_t shift = minNormal - x.exp;
        denormal = true;
        // With p = 24 a shift of 23 leaves the leading 1 on the lowest kept bit, and 24 puts it on
        // the round bit, where it can still round up. Beyond p it could only count as sticky, so
        // the significand is cleared instead.
        if (type.Denormals() && shift <= p) {
            sticky |= SigShiftRight(x.s, shift);
        } else {
            std::memset(x.s, 0, sizeof x.s);
            x.raised |= SsStatus::Inexact;
            sticky = true;
        }
        x.exp = 0;
    }

    // With p = 24 the kept bits are 143 down to 120 and the round bit is 119. Everything lower is
    // folded into sticky, and then the round bit is cleared too.
    const int lastBit = kLead + 1 - p;  // lowest bit kept
    const int roundBit = lastBit - 1;
    const bool roundSet = SigBit(x.s, roundBit);
    sticky |= SigClearBelow(x.s, roundBit);
    if (roundSet) WordOf(x.s, roundBit) &= ~(SsWord(1) << (roundBit % 32));
    if (roundSet || sticky) x.raised |= SsStatus::Inexact;
    bool up = false;
    switch (type.RoundingMode()) {
        case SsFloatType::ToNearest: up = roundSet && (sticky || SigBit(x.s, lastBit)); break;
        case SsFloatType::Upward: up = !x.neg && (roundSet || sticky); break;
        case SsFloatType::Downward: up = x.neg && (roundSet || sticky); break;
        case SsFloatType::TowardZero: break;
    }
    if (up) {
        SsWord unit[kSigWords] = {};
        SigSetBit(unit, lastBit);
        SigAdd(x.s, unit);
    }

    if (denormal) {
        // Tininess is decided before rounding.
        if (x.raised & SsStatus::Inexact) x.raised |= SsStatus::Underflow;
        // Rounding up the largest denormal carries into bit 143, which makes it the smallest
        // normal, so it needs a real exponent. A type without denormals gets a signed zero for
        // whatever stays below that.
        if (SigBit(x.s, kLead)) {
            x.exp = minNormal;
        } else if (!type.Denormals() && !SigIsZero(x.s)) {
            MakeZero(x, x.neg);
            x.raised |= SsStatus::Underflow | SsStatus::Inexact;
        }
        return;
    }
    if (SigTopBit(x.s) > kLead) {
        SigShiftRight(x.s, 1);
        ++x.exp;
    }
    // Only a round-up can get here past the maximum, so the mode has already chosen away from zero
    // and infinity is right.
    if (x.exp > maxExp) {
        MakeInfinity(x, x.neg);
        x.raised |= SsStatus::Overflow;
    }
}

// `b` is taken by value because alignment shifts its significand.
void AddWork(const SsFloatType& type, Work& a, Work b) {
    a.raised |= b.raised;
    if (IsSpecial(a) || IsSpecial(b)) {
        if (IsSpecial(a) && IsSpecial(b) && a.neg != b.neg) MakeNaN(a);
        else if (!IsSpecial(a)) {
            std::memcpy(a.s, b.s, sizeof a.s);
            a.exp = b.exp;
            a.neg = b.neg;
        }
        return;
    }
    const bool zeroA = IsZeroWork(a), zeroB = IsZeroWork(b);
    if (zeroA && zeroB) {
        // Zeros of unlike sign add to +0, or to -0 when rounding Downward; like signs are kept.
        if (a.neg != b.neg) a.neg = type.RoundingMode() == SsFloatType::Downward;
        return;
    }
    if (zeroB) return;
    if (zeroA) {
        std::memcpy(a.s, b.s, sizeof a.s);
        a.exp = b.exp;
        a.neg = b.neg;
        return;
    }

    bool sticky = false, vanished = false;
    // The operand with the smaller exponent is shifted down until both share one scale; only then
    // can the significands be compared.
    if (a.exp > b.exp) {
        sticky = SigShiftRight(b.s, a.exp - b.exp);
        vanished = SigIsZero(b.s);
        b.exp = a.exp;
    } else if (b.exp > a.exp) {
        sticky = SigShiftRight(a.s, b.exp - a.exp);
        vanished = SigIsZero(a.s);
        a.exp = b.exp;
    }
    const int order = SigCompare(a.s, b.s);
    if (order == 0 && a.neg != b.neg) {
        MakeZero(a, type.RoundingMode() == SsFloatType::Downward);
        return;
    }
    // Ordering by magnitude keeps SigSub from borrowing past the top word and gives the result the
    // sign of the larger operand.
    Work& larger = order >= 0 ? a : b;
    Work& smaller = order >= 0 ? b : a;
    const bool subtracted = a.neg != b.neg;
    Work result = larger;
    // `b` may be the larger, but only `a` holds the flags merged from both.
    result.raised = a.raised;
    if (!subtracted) {
        SigAdd(result.s, smaller.s);
    } else {
        // An operand shifted out entirely still makes the difference smaller.
        if (vanished) SigSetBit(smaller.s, 0);
        SigSub(result.s, smaller.s);
    }
    NormalizeInternal(type, result, sticky, subtracted, true);
    a = result;
}

U128 Encode(const SsFloatType& type, const SsWord* v) {
    const int p = int(type.Precision());
    const int bits = type.BitCount();
    const U128 fractionMask = (U128(1) << (p - 1)) - 1;
    const U128 fieldMask = (U128(1) << type.ExponentBits()) - 1;
    const std::int64_t exp = v[5];
    U128 field, fraction;
    if (exp == kSpecial) {
        field = fieldMask;
        fraction = SigIsZero(v) ? 0 : fractionMask;
    } else {
        // The leading 1 is implied by a nonzero field and not written out. For 1.0 the exponent
        // equals kBias, so the field equals MaxExponent().
        field = exp == 0 ? 0 : U128(exp - kBias + type.MaxExponent());
        fraction = SigExtract(v, kLead + 1 - p, p - 1);
    }
    const U128 sign = v[6] ? U128(1) << (bits - 1) : 0;
    return sign | (field << (p - 1)) | (fraction & fractionMask);
}

void Decode(const SsFloatType& type, U128 encoding, Work& x) {
    const int p = int(type.Precision());
    const int bits = type.BitCount();
    const U128 fractionMask = (U128(1) << (p - 1)) - 1;
    const U128 fieldMask = (U128(1) << type.ExponentBits()) - 1;
    const bool neg = (encoding >> (bits - 1)) & 1;
    const U128 field = (encoding >> (p - 1)) & fieldMask;
    const U128 fraction = encoding & fractionMask;
    if (field == fieldMask) {
        if (fraction != 0) {
            // The fraction bits and sign of the NaN read are not kept; MakeNaN's single form
            // replaces them.
            MakeNaN(x);
            x.raised &= ~SsStatus::Invalid;  // reading a NaN is not an invalid operation
        } else {
            MakeInfinity(x, neg);
        }
        return;
    }
    MakeZero(x, neg);
    if (field == 0) {
        // The result has the stored form, with exponent 0 and not the smallest normal exponent
        // that Load would give.
        SigDeposit(x.s, fraction, kLead + 1 - p);
        return;  // zero or a denormal: exponent 0
    }
    SigDeposit(x.s, fraction | (U128(1) << (p - 1)), kLead + 1 - p);
    x.exp = std::int64_t(field) - type.MaxExponent() + kBias;
}

Work FromInteger(U128 magnitude, bool neg) {
    Work x;
    x.neg = neg;
    if (magnitude == 0) return x;
    // Bit 127 of the magnitude falls on the leading place, so all 128 bits fit above the guard
    // bits and nothing is lost. For 5 the top bit is 18; shifting by 125 leaves exponent kBias +
    // 2, that is 1.25 * 4.
    SigDeposit(x.s, magnitude, kLead - 127);
    x.exp = kBias + 127;
    const int top = SigTopBit(x.s);
    SigShiftLeft(x.s, kLead - top);
    x.exp -= kLead - top;
    return x;
}

}  // namespace ssfloat
