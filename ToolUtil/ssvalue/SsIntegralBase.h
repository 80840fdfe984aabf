#pragma once
#include "ToolUtil/ssvalue/SsAbstractType.h"

// Integral arithmetic of typed target values for any width from 1 to 128 bits, signed or
// unsigned, with C semantics and wrap-around; a result that does not fit the type raises
// Overflow. The value is a 160-bit two's-complement number in payload words 0 to 4 (word 0
// least significant), kept normalized: sign- or zero-extended from the type's width through
// word 4, which therefore serves as the carry and overflow word. The concrete integer type
// and the pointer types build on it.
class SsIntegralBase : public SsAbstractType {
public:
    SsIntegralBase(unsigned bits, bool isSigned);

    const SsAbstractType* AsIntegralBase() const override { return this; }

    void FromString(SsWord* v, const char* text) const override;
    void FromInt64(SsWord* v, SsWord low, SsWord high) const override;
    void FromInt(SsWord* v, std::int32_t value) const override;
    void FromUnsigned(SsWord* v, std::uint32_t value) const override;
    void FromBytes(SsWord* v, const std::uint8_t* bytes) const override;

    void NegateAssign(SsWord* v) const override;
    void ComplementAssign(SsWord* v) const override;
    void AbsAssign(SsWord* v) const override;
    void SignExtend(SsWord* v, unsigned bits) const override;

    void AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void RemAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void ShlAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void ShrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void AndAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void OrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void XorAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;
    void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const override;

    void ToValue(const SsWord* v, SsWord* out, unsigned index) const override;
    void ToString(const SsWord* v, char* buffer, std::uint16_t length,
                  const char* format) const override;
    void ToBytes(const SsWord* v, std::uint8_t* out) const override;

    bool IsZero(const SsWord* v) const override;
    bool IsNegative(const SsWord* v) const override;
    bool Equal(const SsWord* a, const SsWord* b) const override;
    bool Less(const SsWord* a, const SsWord* b) const override;

    void SetMin(SsWord* v) const override;
    void SetMax(SsWord* v) const override;
    void Increment(SsWord* v) const override;
    void Decrement(SsWord* v) const override;
    std::uint8_t BitCount() const override { return bits_; }
    bool IsSigned() const override { return isSigned_; }

    // Sign- or zero-extends words 0 to 4 from the type's width; answers whether a bit changed,
    // i.e. whether the 160-bit number was not a value of the type.
    bool Normalize(SsWord* v) const;
    // Normalize for a type of `bits` bits and the given signedness.
    static bool NormalizeAs(SsWord* v, unsigned bits, bool isSigned);
    // Normalize, raising Overflow in `v` when a bit changed.
    void NormalizeWithCheck(SsWord* v) const;

protected:
    // Whether `wType` is integral with this width and signedness; reports `text` otherwise.
    bool CheckOperand(const SsWord* v, const SsAbstractType* wType, const char* text) const;

private:
    std::uint8_t bits_;
    bool isSigned_;
};
