#pragma once
#include "ToolUtil/ssvalue/SsIntegralBase.h"

class SsIntegralType;

// A target address of one memory: an unsigned integral value of the pointer's width that only
// moves by integers of its difference type and that subtracts into that type. Constant folding
// of address arithmetic and of conversions between pointers and integers goes through it.
class SsPlainPointerType : public SsIntegralBase {
public:
    SsPlainPointerType(unsigned bits, const SsIntegralType* differenceType, bool isSigned);

    const SsAbstractType* AsPlainPointer() const override { return this; }
    const SsIntegralType* DifferenceType() const { return differenceType_; }

    void NegateAssign(SsWord* v) const override;
    void ComplementAssign(SsWord* v) const override;
    void AbsAssign(SsWord* v) const override;
    void FloorAssign(SsWord* v) const override;
    void RoofAssign(SsWord* v) const override;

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
    const SsAbstractType* Difference(SsWord* v, const SsWord* w, const SsAbstractType* wType) const override;

    // "d" prints the address in upper-case hexadecimal, "D" in decimal.
    void ToString(const SsWord* v, char* buffer, std::uint16_t length, const char* format) const override;

protected:
    // Whether `wType` is exactly the difference type; reports `text` otherwise.
    bool CheckDifferenceOperand(const SsWord* v, const SsAbstractType* wType, const char* text) const;
    // The integral conversion of `w` (of `wType`) into this type's width.
    void ConvertIntegral(SsWord* v, const SsWord* w, const SsAbstractType* wType) const;
    // The integral conversion of `w` (of this type) into `targetType`.
    void ConvertInto(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const;

private:
    void MoveBy(SsWord* v, const SsWord* w, bool subtract) const;

    const SsIntegralType* differenceType_;
};
