#pragma once
#include "ToolUtil/ssvalue/SsAbstractType.h"

// Binary floating-point arithmetic of the target, done in software and independent of the
// host's floating point: IEEE 754 binary formats of any width up to 128 bits with 2 to 15
// exponent bits, four rounding modes, optional gradual underflow, and the five IEEE flags in
// the value's status word.
//
// Payload: words 0 to 4 hold the significand as ten 16-bit digits D0 (carry digit, word 0's
// high half) to D9 (guard digit, word 4's low half), the leading bit at the top of D1; word 5
// the exponent (0x3FFFFFFF for 1.0; 0 for zero and denormals, which are scaled as the smallest
// normal exponent; 0x7FFFFFFF for infinities and NaNs); word 6 the sign. Every NaN the type
// makes is the positive NaN with all significand bits set.
class SsFloatType : public SsAbstractType {
public:
    enum Rounding : std::uint32_t { TowardZero = 0, ToNearest = 1, Upward = 2, Downward = 3 };

    SsFloatType(unsigned bits, unsigned exponentBits, bool denormals = true,
                Rounding rounding = ToNearest);

    const SsAbstractType* AsFloat() const override { return this; }

    // Part of a literal's text (no suffix, no blanks); a malformed one gives NaN, Invalid and
    // an internal-error report.
    void FromString(SsWord* v, const char* text) const override;
    void FromInt64(SsWord* v, SsWord low, SsWord high) const override;
    void FromInt(SsWord* v, std::int32_t value) const override;
    void FromUnsigned(SsWord* v, std::uint32_t value) const override;
    // The IEEE encoding of this format.
    void FromBytes(SsWord* v, const std::uint8_t* bytes) const override;

    void NegateAssign(SsWord* v) const override;
    void AbsAssign(SsWord* v) const override;
    void FloorAssign(SsWord* v) const override;
    void RoofAssign(SsWord* v) const override;

    void AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    // Truncates toward zero into an integral target; NaN, infinity and values out of the
    // target's range give 0 and Invalid.
    void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const override;

    // Words and bytes of the IEEE encoding.
    void ToValue(const SsWord* v, SsWord* out, unsigned index) const override;
    // "d": decimal text with ceil(p log10 2) + 1 significant digits, correctly rounded;
    // "b", "o", "x", "X": the encoding as an unsigned integer in that base.
    void ToString(const SsWord* v, char* buffer, std::uint16_t length,
                  const char* format) const override;
    void ToBytes(const SsWord* v, std::uint8_t* out) const override;

    bool IsZero(const SsWord* v) const override;
    bool IsNegative(const SsWord* v) const override;
    bool IsNaN(const SsWord* v) const override;
    bool IsPlusInfinity(const SsWord* v) const override;
    bool IsMinusInfinity(const SsWord* v) const override;
    bool IsNormal(const SsWord* v) const override;

    // Every comparison with a NaN is false, NotEqual included.
    bool Equal(const SsWord* a, const SsWord* b) const override;
    bool NotEqual(const SsWord* a, const SsWord* b) const override;
    bool Less(const SsWord* a, const SsWord* b) const override;
    bool LessEqual(const SsWord* a, const SsWord* b) const override;
    bool Greater(const SsWord* a, const SsWord* b) const override;
    bool GreaterEqual(const SsWord* a, const SsWord* b) const override;
    // Equal encodings (NaNs with equal bits are identical, +0 and -0 are not).
    bool IdenticalTo(const SsWord* a, const SsWord* b) const override;
    // A total order over the encodings, NaNs and infinities included.
    bool TotalLess(const SsWord* a, const SsWord* b) const override;

    // Minus and plus infinity.
    void SetMin(SsWord* v) const override;
    void SetMax(SsWord* v) const override;
    // Add or subtract one unit in the last place of the value's binade.
    void Increment(SsWord* v) const override;
    void Decrement(SsWord* v) const override;
    std::uint8_t BitCount() const override { return bits_; }
    bool IsSigned() const override { return true; }

    Rounding RoundingMode() const { return rounding_; }
    unsigned ExponentBits() const { return exponentBits_; }
    bool Denormals() const { return denormals_; }
    // Significand precision p, hidden bit counted (24 for the 32-bit format).
    unsigned Precision() const { return bits_ - exponentBits_; }
    // Largest unbiased exponent (127 for the 32-bit format); the smallest normal one is
    // 1 - MaxExponent().
    std::int32_t MaxExponent() const { return (std::int32_t(1) << (exponentBits_ - 1)) - 1; }

private:
    void AddOrSubtract(SsWord* v, const SsWord* w, const SsAbstractType* wType,
                       bool subtract) const;
    void Step(SsWord* v, bool down) const;

    Rounding rounding_;
    std::uint8_t exponentBits_;
    bool denormals_;
    std::uint8_t bits_;
};
