/*
 * Does software floating-point work on word payloads: an operation loads its operands into Work
 * values, computes on a 144-bit significand, rounds to the format and stores the result. Bits that
 * fall off the end survive as one sticky flag, so the final rounding still knows the exact result
 * was not hit. Multiplication and division settle NaN, infinity and zero first, because the
 * significand code needs non-zero finite operands. Predicates and ordered comparisons read the
 * payload words directly, while IdenticalTo and TotalLess compare IEEE encodings.
 */
#include "ToolUtil/ssvalue/SsFloatType.h"

#include <cstring>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/ssvalue/SsFloatCore.h"
#include "ToolUtil/ssvalue/SsIntegralBase.h"

using namespace ssfloat;

namespace {

// The significand (D1 to D8) of a normalized finite value as a 128-bit integer.
U128 Significand128(const Work& x) { return SigExtract(x.s, kLead - 127, 128); }

// Shifts a non-zero denormal's significand up to the leading bit, lowering the exponent.
void NormalizeOperand(Work& x) {
    // Zero must be ruled out by the caller, since it has no top bit to find. Shift and exponent
    // change by the same amount, so the value stays: a top bit at 140 moves up 3 and the exponent
    // drops 3.
    const int top = SigTopBit(x.s);
    SigShiftLeft(x.s, kLead - top);
    x.exp -= kLead - top;
}

// Most significant byte first: 3F 80 00 00 becomes 0x3F800000. More than 16 bytes would push the
// first ones out of the 128-bit result.
U128 FromBytesBigEndian(const std::uint8_t* bytes, unsigned count) {
    U128 x = 0;
    for (unsigned i = 0; i < count; ++i) x = (x << 8) | bytes[i];
    return x;
}

}  // namespace

SsFloatType::SsFloatType(unsigned bits, unsigned exponentBits, bool denormals, Rounding rounding)
    : rounding_(rounding),
      exponentBits_(std::uint8_t(exponentBits)),
      denormals_(denormals),
      bits_(std::uint8_t(bits)) {
    // Tests the arguments rather than the fields, which are already narrowed to 8 bits here. The
    // lower bound on bits leaves a precision of at least 2; 32 bits with 8 for the exponent give
    // precision 24 and largest exponent 127.
    GeAssert(bits <= 128 && exponentBits >= 2 && exponentBits <= 15 && bits >= exponentBits + 2 &&
                 rounding <= Downward,
             "SsFloatType - unsupported format: %u bits, %u exponent bits, rounding %u", bits,
             exponentBits, unsigned(rounding));
}

void SsFloatType::FromInt64(SsWord* v, SsWord low, SsWord high) const {
    const std::int64_t value = std::int64_t((std::uint64_t(high) << 32) | low);
    const std::uint64_t bits = std::uint64_t(value);
    // Negating in unsigned arithmetic keeps the most negative value defined: -2^63 gives magnitude
    // 2^63, where signed negation would overflow.
    const U128 magnitude = value < 0 ? std::uint64_t(0) - bits : bits;
    Work x = FromInteger(magnitude, value < 0);
    RoundToFormat(*this, x);
    Store(v, x);
}

void SsFloatType::FromInt(SsWord* v, std::int32_t value) const {
    // Widening first extends the sign into the high word, so -1 is passed as two words of
    // 0xFFFFFFFF.
    const std::int64_t wide = value;
    FromInt64(v, SsWord(wide), SsWord(std::uint64_t(wide) >> 32));
}

void SsFloatType::FromUnsigned(SsWord* v, std::uint32_t value) const {
    Work x = FromInteger(value, false);
    RoundToFormat(*this, x);
    Store(v, x);
}

void SsFloatType::FromBytes(SsWord* v, const std::uint8_t* bytes) const {
    Work x;
    // No rounding step follows, because an encoding of this format already denotes one of its
    // values.
    Decode(*this, FromBytesBigEndian(bytes, (bits_ + 7u) / 8u), x);
    Store(v, x);
}

void SsFloatType::NegateAssign(SsWord* v) const {
    // A NaN keeps its sign word. For other values the sign alone changes, so nothing needs
    // rounding, and zeros and infinities work too.
    if (IsNaN(v)) return;
    v[6] = v[6] ? 0 : 1;
}

void SsFloatType::AbsAssign(SsWord* v) const {
    if (IsNaN(v)) return;
    v[6] = 0;
}

void SsFloatType::FloorAssign(SsWord* v) const {
    Work x = Load(*this, v);
    if (IsSpecial(x) || IsZeroWork(x)) return;
    if (x.exp >= kBias) {
        const std::int64_t integerBits = x.exp - kBias + 1;
        // An exponent of kBias means one integer bit. From 144 integer bits on, the significand
        // holds no fraction to clear. For -2.5 there are 2 integer bits; clearing the rest leaves
        // -2, and the lost half makes the next step add -1, giving -3.
        const bool lost = integerBits <= kLead && SigClearBelow(x.s, int(kLead + 1 - integerBits));
        if (x.neg && lost) {
            Work one = FromInteger(1, true);
            AddWork(*this, x, one);
        }
    } else {
        // The magnitude is below 1 and not zero: -0.25 goes to -1 and 0.25 to +0.
        if (x.neg) x = FromInteger(1, true);
        else MakeZero(x, false);
    }
    RoundToFormat(*this, x);
    Store(v, x);
}

void SsFloatType::RoofAssign(SsWord* v) const {
    if (IsNaN(v) || IsInfinity(v) || IsZero(v)) return;
    // Computes -floor(-x): 2.5 becomes -2.5, then -3, then 3. A value in (-1, 0) ends as -0, since
    // its floor step gives +0 before the sign is flipped back.
    v[6] ^= 1;
    FloorAssign(v);
    v[6] ^= 1;
}

void SsFloatType::AddOrSubtract(SsWord* v, const SsWord* w, const SsAbstractType* wType,
                                bool subtract) const {
    if (!wType || !wType->AsFloat() || wType->BitCount() != bits_) {
        ReportError(v, "float addassign");
        return;
    }
    // A NaN on the left wins and stays as it is; otherwise a NaN on the right replaces the whole
    // payload.
    if (IsNaN(v)) return;
    if (IsNaN(w)) {
        std::memcpy(v, w, SsPayloadWords * sizeof(SsWord));
        return;
    }
    Work a = Load(*this, v);
    Work b = Load(*this, w);
    // Subtraction is addition of the negated operand. The flip touches the loaded copy, so w keeps
    // its sign. Infinities and zeros are not split off here and go on to AddWork.
    if (subtract) b.neg = !b.neg;
    AddWork(*this, a, b);
    RoundToFormat(*this, a);
    Store(v, a);
}

void SsFloatType::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    AddOrSubtract(v, w, wType, false);
}

void SsFloatType::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    AddOrSubtract(v, w, wType, true);
}

void SsFloatType::MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!wType || !wType->AsFloat() || wType->BitCount() != bits_) {
        ReportError(v, "float addassign");
        return;
    }
    if (IsNaN(v)) return;
    if (IsNaN(w)) {
        std::memcpy(v, w, SsPayloadWords * sizeof(SsWord));
        return;
    }
    Work a = Load(*this, v);
    const Work b = Load(*this, w);
    const bool neg = a.neg != b.neg;
    // NaNs have returned above, so special means infinity from here on. Infinity times zero must
    // be tested first, or the next branch would turn it into infinity.
    if ((IsSpecial(a) && IsZeroWork(b)) || (IsZeroWork(a) && IsSpecial(b))) {
        MakeNaN(a);
    } else if (IsSpecial(a) || IsSpecial(b)) {
        MakeInfinity(a, neg);
    } else if (IsZeroWork(a) || IsZeroWork(b)) {
        MakeZero(a, neg);
    } else {
        Work c = b;
        // Denormals carry leading zeros; without this shift the product could lose significant
        // bits below the 144 that are kept.
        NormalizeOperand(a);
        NormalizeOperand(c);
        const U128 x = Significand128(a), y = Significand128(c);
        // 256-bit product from 64-bit halves.
        const std::uint64_t x1 = std::uint64_t(x >> 64), x0 = std::uint64_t(x);
        const std::uint64_t y1 = std::uint64_t(y >> 64), y0 = std::uint64_t(y);
        const U128 p00 = U128(x0) * y0, p01 = U128(x0) * y1, p10 = U128(x1) * y0,
                   p11 = U128(x1) * y1;
        // Sums three values below 2^64, so it cannot overflow 128 bits; its upper half is the
        // carry into the high part.
        const U128 middle = (p00 >> 64) + std::uint64_t(p01) + std::uint64_t(p10);
        const U128 high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
        const U128 low = (middle << 64) | std::uint64_t(p00);
        // The top 144 bits of the product become the significand.
        const bool sticky = (low << 16) != 0;
        Work r;
        r.raised = a.raised;
        r.neg = neg;
        SigDeposit(r.s, high, 16);
        SigDeposit(r.s, low >> 112, 0);
        // The product's top bit has the weight of 2, hence one more than the plain exponent sum.
        // For 1.0 * 1.0 the leading bit lands at 142 with exponent kBias + 1, which is still 1.0
        // and is normalized next.
        r.exp = a.exp + c.exp - (kBias - 1);
        NormalizeInternal(*this, r, sticky, false, true);
        a = r;
    }
    RoundToFormat(*this, a);
    Store(v, a);
}

void SsFloatType::DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!wType || !wType->AsFloat() || wType->BitCount() != bits_) {
        ReportError(v, "float addassign");
        return;
    }
    if (IsNaN(v)) return;
    if (IsNaN(w)) {
        std::memcpy(v, w, SsPayloadWords * sizeof(SsWord));
        return;
    }
    Work a = Load(*this, v);
    const Work b = Load(*this, w);
    const bool neg = a.neg != b.neg;
    if ((IsZeroWork(a) && IsZeroWork(b)) || (IsSpecial(a) && IsSpecial(b))) {
        MakeNaN(a);
    } else if (IsSpecial(a)) {
        // Comes before the zero-divisor test, so infinity divided by zero gives infinity without
        // raising DivideByZero.
        MakeInfinity(a, neg);
    } else if (IsSpecial(b)) {
        MakeZero(a, neg);
    } else if (IsZeroWork(b)) {
        MakeInfinity(a, neg);
        a.raised |= SsStatus::DivideByZero;
    } else if (IsZeroWork(a)) {
        MakeZero(a, neg);
    } else {
        Work c = b;
        NormalizeOperand(a);
        NormalizeOperand(c);
        const U128 divisor = Significand128(c);
        U128 remainder = Significand128(a);
        // Long division: 144 quotient bits of dividend * 2^143 / divisor (the quotient
        // lies between 2^142 and 2^144).
        Work r;
        r.raised = a.raised;
        r.neg = neg;
        // Both significands have their top bit set, so the dividend is less than twice the divisor
        // and the integer part of the quotient is 0 or 1.
        if (remainder >= divisor) {
            remainder -= divisor;
            SigSetBit(r.s, kLead);
        }
        for (int bit = kLead - 1; bit >= 0; --bit) {
            // The remainder is below the divisor before each shift, but doubling it can need 129
            // bits. The carry keeps the bit shifted out, and the subtraction wraps back to the
            // right remainder.
            const bool carry = remainder >> 127;
            remainder <<= 1;
            if (carry || remainder >= divisor) {
                remainder -= divisor;
                SigSetBit(r.s, bit);
            }
        }
        // For 1 / 3 the significands are 1.0 and 1.5: bit 143 stays clear, bit 142 is set and the
        // exponent is kBias - 1, so normalizing has one place to shift.
        r.exp = a.exp - c.exp + kBias;
        NormalizeInternal(*this, r, remainder != 0, false, true);
        a = r;
    }
    RoundToFormat(*this, a);
    Store(v, a);
}

void SsFloatType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (const auto* source = dynamic_cast<const SsFloatType*>(wType)) {
        Work x = Load(*source, w);
        x.raised = 0;
        // A denormal of a narrower source can be a normal value here: 2^-140 is denormal in the
        // 32-bit format but normal in the 64-bit one.
        NormalizeInternal(*this, x, false, false, false);
        RoundToFormat(*this, x);
        Store(v, x);
        return;
    }
    if (wType->AsIntegralType()) {
        // The whole integer, by the source's own signedness: a 64-bit unsigned value with
        // its top bit set is a large positive number, not a negative one.
        SsWord copy[SsPayloadWords];
        // Normalizing rewrites the words, so it works on a copy and leaves the source operand
        // alone.
        std::memcpy(copy, w, sizeof copy);
        SsIntegralBase::NormalizeAs(copy, wType->BitCount(), wType->IsSigned());
        U128 magnitude = 0;
        for (int i = 3; i >= 0; --i) magnitude = (magnitude << 32) | copy[i];
        const bool neg = wType->IsSigned() && (copy[4] & 0x80000000u);
        if (neg) magnitude = U128(0) - magnitude;
        Work x = FromInteger(magnitude, neg);
        RoundToFormat(*this, x);
        Store(v, x);
        return;
    }
    // Any other source type does the conversion itself, with this format as the target.
    wType->CastTo(v, this, w);
}

void SsFloatType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    if (!targetType->AsIntegralBase()) {
        ReportError(v, "float castto oper1");
        return;
    }
    const unsigned width = targetType->BitCount();
    const bool isSigned = targetType->IsSigned();
    // Clearing first makes every later early return yield 0. It also means v and w must be
    // different payloads, because w is loaded afterwards.
    for (int i = 0; i < 5; ++i) v[i] = 0;
    const Work x = Load(*this, w);
    if (IsSpecial(x)) {
        SetStatus(v, SsStatus::Invalid);
        return;
    }
    // Stands before the sign check, so -0.5 cast to an unsigned target gives 0 without Invalid.
    if (IsZeroWork(x) || x.exp < kBias) return;  // |x| < 1
    const std::int64_t integerBits = x.exp - kBias + 1;
    if (integerBits > width || (x.neg && !isSigned)) {
        SetStatus(v, SsStatus::Invalid);
        return;
    }
    const U128 magnitude = SigExtract(x.s, int(kLead + 1 - integerBits), int(integerBits));
    if (isSigned) {
        const U128 limit = U128(1) << (width - 1);  // |most negative|; largest is limit - 1
        // The negative side reaches one further: with 8 bits the limit is 128, so -128 passes and
        // 128 is Invalid.
        if (x.neg ? magnitude > limit : magnitude >= limit) {
            SetStatus(v, SsStatus::Invalid);
            return;
        }
    }
    const U128 value = x.neg ? U128(0) - magnitude : magnitude;
    for (int i = 0; i < 4; ++i) v[i] = SsWord(value >> (32 * i));
    v[4] = x.neg ? ~SsWord(0) : 0;
    SsIntegralBase::NormalizeAs(v, width, isSigned);
}

void SsFloatType::ToValue(const SsWord* v, SsWord* out, unsigned index) const {
    const unsigned i = index & 0xFF;
    // The last valid index is that of the word holding the top bit: 0 for 32 bits, 1 for 64, 2 for
    // 80. On an error out is not written.
    if (i > (bits_ - 1u) / 32u) {
        ReportError(v, "float ToValue");
        return;
    }
    *out = SsWord(Encode(*this, v) >> (32 * i));
}

void SsFloatType::ToBytes(const SsWord* v, std::uint8_t* out) const {
    const U128 encoding = Encode(*this, v);
    // Writes the same byte order and count that FromBytes reads; out needs room for 10 bytes in an
    // 80-bit format.
    const unsigned count = (bits_ + 7u) / 8u;
    for (unsigned i = 0; i < count; ++i) out[i] = std::uint8_t(encoding >> (8 * (count - 1 - i)));
}

// The exponent word is 0 for denormals as well, so the significand has to be tested too. Both
// signs of zero count.
bool SsFloatType::IsZero(const SsWord* v) const { return v[5] == 0 && SigIsZero(v); }

bool SsFloatType::IsNegative(const SsWord* v) const { return v[6] != 0; }

bool SsFloatType::IsNaN(const SsWord* v) const { return v[5] == kSpecial && !SigIsZero(v); }

bool SsFloatType::IsPlusInfinity(const SsWord* v) const {
    return v[5] == kSpecial && SigIsZero(v) && v[6] == 0;
}

bool SsFloatType::IsMinusInfinity(const SsWord* v) const {
    return v[5] == kSpecial && SigIsZero(v) && v[6] != 0;
}

bool SsFloatType::IsNormal(const SsWord* v) const { return v[5] != 0 && v[5] != kSpecial; }

bool SsFloatType::Equal(const SsWord* a, const SsWord* b) const {
    if (IsNaN(a) || IsNaN(b)) return false;
    // +0 and -0 differ in the sign word, so the word comparison below would call them unequal.
    if (IsZero(a) && IsZero(b)) return true;
    return std::memcmp(a, b, 7 * sizeof(SsWord)) == 0;
}

bool SsFloatType::NotEqual(const SsWord* a, const SsWord* b) const {
    // Needed because negating Equal would answer true for a NaN.
    if (IsNaN(a) || IsNaN(b)) return false;
    return !Equal(a, b);
}

bool SsFloatType::Less(const SsWord* a, const SsWord* b) const {
    if (IsNaN(a) || IsNaN(b)) return false;
    const bool negA = a[6] != 0, negB = b[6] != 0;
    // Zeros are settled before the signs are compared, so that -0 is not less than +0.
    if (IsZero(a)) return !IsZero(b) && !negB;
    if (IsZero(b)) return negA;
    if (negA != negB) return negA;
    int order;
    // Exponent words order magnitudes directly, from 0 for denormals up to infinity's largest;
    // equal ones leave it to the significand. Negative values reverse the result: -3 against -2
    // has the larger magnitude and is therefore less.
    if (a[5] != b[5]) order = a[5] < b[5] ? -1 : 1;
    else order = SigCompare(a, b);
    return negA ? order > 0 : order < 0;
}

bool SsFloatType::LessEqual(const SsWord* a, const SsWord* b) const {
    if (IsNaN(a) || IsNaN(b)) return false;
    return !Greater(a, b);
}

bool SsFloatType::Greater(const SsWord* a, const SsWord* b) const { return Less(b, a); }

bool SsFloatType::GreaterEqual(const SsWord* a, const SsWord* b) const {
    if (IsNaN(a) || IsNaN(b)) return false;
    return !Less(a, b);
}

bool SsFloatType::IdenticalTo(const SsWord* a, const SsWord* b) const {
    return Encode(*this, a) == Encode(*this, b);
}

bool SsFloatType::TotalLess(const SsWord* a, const SsWord* b) const {
    const bool negA = IsNegative(a), negB = IsNegative(b);
    if (negA != negB) return negA;
    const U128 x = Encode(*this, a), y = Encode(*this, b);
    // Encodings are sign and magnitude, so among negatives the larger encoding is the smaller
    // value. With the sign test above, -0 sorts before +0.
    return negA ? y < x : x < y;
}

void SsFloatType::SetMin(SsWord* v) const {
    Work x;
    MakeInfinity(x, true);
    Store(v, x);
}

void SsFloatType::SetMax(SsWord* v) const {
    Work x;
    MakeInfinity(x, false);
    Store(v, x);
}

void SsFloatType::Step(SsWord* v, bool down) const {
    Work x = Load(*this, v);
    if (IsSpecial(x)) return;
    if (denormals_ || !IsZeroWork(x)) {
        // One unit in the last place of the value's binade; zeros and denormals step by
        // the denormal unit.
        Work unit;
        // With precision 24 this is bit 120, worth 2^-23 of the leading bit. Since the unit
        // belongs to the value's own binade, 1.0 steps down to 1 - 2^-23.
        SigSetBit(unit.s, kLead + 1 - int(Precision()));
        // Exponent word 0 marks zero and denormals, which are scaled as the smallest normal
        // exponent; in the 32-bit format that makes the step 2^-149.
        unit.exp = v[5] != 0 ? x.exp : kBias + 1 - MaxExponent();
        unit.neg = down;
        AddWork(*this, x, unit);
    } else {
        // Without denormals, zero steps straight to the smallest normal value, with the sign of
        // the direction.
        MakeZero(x, down);
        SigSetBit(x.s, kLead);
        x.exp = kBias + 1 - MaxExponent();
    }
    // Rounded so that a step beyond the largest finite value gives infinity rather than a
    // value outside the format.
    RoundToFormat(*this, x);
    Store(v, x);
}

void SsFloatType::Increment(SsWord* v) const { Step(v, false); }

void SsFloatType::Decrement(SsWord* v) const { Step(v, true); }
