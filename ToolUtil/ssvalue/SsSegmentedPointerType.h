/*
 * Gives a pointer type its own arithmetic on payload words that the caller passes in. The type
 * object adds just the width of the segment field; the address stays in `v`, which the assigning
 * operations change in place. Binary operations get the right operand with its own type, so the
 * two sides need not share one. Code that holds a plain SsAbstractType reaches the segment layout
 * through AsSegmentedPointer.
 */
#pragma once
#include "ToolUtil/ssvalue/SsPlainPointerType.h"

// A target address whose top `segmentBits` bits name a segment (a memory page or a memory
// space) and whose low bits are the offset within it: arithmetic moves the offset only, and
// differences ignore the segments.
class SsSegmentedPointerType : public SsPlainPointerType {
public:
    // `segmentBits` must not exceed `bits`, or the unsigned result of OffsetBits wraps to a huge
    // number.
    SsSegmentedPointerType(unsigned bits, const SsIntegralType* differenceType, unsigned segmentBits,
                           bool isSigned);

    const SsAbstractType* AsSegmentedPointer() const override { return this; }
    unsigned SegmentBits() const { return segmentBits_; }
    // The part left under the segment: a 32-bit pointer with 8 segment bits has 24 offset bits.
    unsigned OffsetBits() const { return BitCount() - segmentBits_; }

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

private:
    void MoveOffsetBy(SsWord* v, const SsWord* w, bool subtract) const;

    // Eight bits wide, so a count above 255 given to the constructor would be cut.
    std::uint8_t segmentBits_;
};
