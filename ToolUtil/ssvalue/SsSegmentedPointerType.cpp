/*
 * Treats an address as a segment in the high bits and an offset in the low OffsetBits() bits.
 * Moves and differences work on the offset alone, whereas conversions carry the whole bit pattern
 * over as one number. Operand checks and conversions come from SsPlainPointerType, and the
 * operators that make no sense for addresses report an error.
 */
#include "ToolUtil/ssvalue/SsSegmentedPointerType.h"

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPointerArithmetic.h"

using SsPointerArithmetic::Extend;
using SsPointerArithmetic::Get;
using SsPointerArithmetic::Put;
using SsPointerArithmetic::Wide;

// The full width, segment included, goes to the base class, so normalization covers both parts.
// The segment width is held in one byte.
SsSegmentedPointerType::SsSegmentedPointerType(unsigned bits, const SsIntegralType* differenceType,
                                               unsigned segmentBits, bool isSigned)
    : SsPlainPointerType(bits, differenceType, isSigned), segmentBits_(static_cast<std::uint8_t>(segmentBits)) {}

// The plain pointer's version would report as well, but under the plain pointer's name; the
// overrides below exist for the same reason.
void SsSegmentedPointerType::NegateAssign(SsWord* v) const { ReportError(v, "Segmented pointer NegateAssign"); }
void SsSegmentedPointerType::ComplementAssign(SsWord* v) const {
    ReportError(v, "Segmented pointer ComplementAssign");
}
void SsSegmentedPointerType::AbsAssign(SsWord* v) const { ReportError(v, "Segmented pointer AbsAssign"); }
void SsSegmentedPointerType::FloorAssign(SsWord* v) const { ReportError(v, "Segmented pointer FloorAssign"); }
void SsSegmentedPointerType::RoofAssign(SsWord* v) const { ReportError(v, "Segmented pointer RoofAssign"); }

void SsSegmentedPointerType::MulAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer MulAssign");
}
void SsSegmentedPointerType::DivAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer DivAssign");
}
void SsSegmentedPointerType::RemAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer RemAssign");
}
void SsSegmentedPointerType::ShlAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer ShlAssign");
}
void SsSegmentedPointerType::ShrAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer ShrAssign");
}
void SsSegmentedPointerType::AndAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer AndAssign");
}
void SsSegmentedPointerType::OrAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer OrAssign");
}
void SsSegmentedPointerType::XorAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Segmented pointer XorAssign");
}

// Only the offset moves; the segment stays whatever the offset does.
void SsSegmentedPointerType::MoveOffsetBy(SsWord* v, const SsWord* w, bool subtract) const {
    const unsigned offsetBits = OffsetBits();
    const Wide value = Get(v);
    // The offset is read as signed even for an unsigned pointer. With 16 offset bits, 0x3FFFF has
    // offset -1, and adding 1 gives 0x30000 without a flag; 0x37FFF plus 1 gives 0x38000 with
    // Overflow.
    const Wide offset = Extend(value, offsetBits, true);
    const Wide moved = subtract ? offset - Get(w) : offset + Get(w);
    if (!SsPointerArithmetic::FitsSigned(moved, offsetBits))
        SetStatus(v, SsStatus::Overflow);
    const Wide mask = (Wide(1) << offsetBits) - 1;
    // Masking the moved offset keeps a carry or a borrow out of the segment bits, which are taken
    // from the old value.
    Put(v, (value & ~mask) | (moved & mask));
    Normalize(v);
}

// The operand must be the very difference type object given to the constructor; otherwise the
// error is reported and the address is not moved.
void SsSegmentedPointerType::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (CheckDifferenceOperand(v, wType, "Segmented Pointer integral add"))
        MoveOffsetBy(v, w, false);
}

// Two segmented pointers are subtracted through Difference, whose result has another type than `v`
// has here.
void SsSegmentedPointerType::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType != nullptr && wType->AsSegmentedPointer()) {
        ReportError(v, "Segmentedpointer subassign segmentedpointer");
        return;
    }
    if (CheckDifferenceOperand(v, wType, "Segmentedpointer subassign integral"))
        MoveOffsetBy(v, w, true);
}

// Segment and offset are not rearranged: the source's number is taken over whole and wrapped to
// this width, so its high bits land in the segment.
void SsSegmentedPointerType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType->AsSegmentedPointer() || wType->AsPlainPointer() || wType->AsIntegralType())
        ConvertIntegral(v, w, wType);
    else
        wType->CastTo(v, this, w);
}

// The segment goes along: 0x30010 becomes the integer 0x30010, not the offset 0x10, if the target
// is wide enough.
void SsSegmentedPointerType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    if (targetType->AsIntegralType() || targetType->AsPlainPointer())
        ConvertInto(v, targetType, w);
    else
        ReportError(v, "Segmentedpointer castto");
}

// The segments are neither compared nor subtracted: with 16 offset bits, 0x30010 - 0x20004 gives
// 0xC. The answer names the type of the result, which is this type when an integer was subtracted.
const SsAbstractType* SsSegmentedPointerType::Difference(SsWord* v, const SsWord* w,
                                                         const SsAbstractType* wType) const {
    if (wType == nullptr || !wType->AsSegmentedPointer()) {
        SubAssign(v, w, wType);
        return this;
    }
    if (wType->BitCount() != BitCount() || wType->IsSigned() != IsSigned()) {
        ReportError(v, "Segmentedpointer sub segmentedpointer");
        return DifferenceType();
    }
    const unsigned offsetBits = OffsetBits();
    // Here the offsets follow the pointer's own signedness, unlike in MoveOffsetBy: for an
    // unsigned pointer with 16 offset bits, 0xFFFF - 1 gives 0xFFFE.
    const Wide difference = Extend(Get(v), offsetBits, IsSigned()) - Extend(Get(w), offsetBits, IsSigned());
    // Only signed offsets are checked: 0x7FFF - 0x8000 reads as 32767 + 32768 = 65535, which 16
    // signed bits cannot hold. The flag is set in `v` itself and survives Put.
    if (IsSigned() && !SsPointerArithmetic::FitsSigned(difference, offsetBits))
        SetStatus(v, SsStatus::Overflow);
    Put(v, difference);
    // Goes straight to the difference type without wrapping to the pointer's width first, so
    // offsets 0x10 - 0x14 stay -4 in a signed type.
    NormalizeAs(v, DifferenceType()->BitCount(), DifferenceType()->IsSigned());
    return DifferenceType();
}
