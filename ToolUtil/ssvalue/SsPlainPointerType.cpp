/*
 * Restricts integer arithmetic to what makes sense for addresses. Moves by an integer run through
 * CheckDifferenceOperand and MoveBy, pointer subtraction runs through Difference, and most other
 * operators only report an error. Conversions copy the number and normalize it twice, once for the
 * source type and once for the target; the order of the two decides how the upper bits are filled.
 */
#include "ToolUtil/ssvalue/SsPlainPointerType.h"

#include <cstring>

#include "ToolUtil/ssvalue/SsIntegerText.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPointerArithmetic.h"

using SsPointerArithmetic::Get;
using SsPointerArithmetic::Put;

// Keeps the address of the difference type, which must therefore outlive this object. Difference
// reads its width and signedness, so subtracting two pointers needs it non-null.
SsPlainPointerType::SsPlainPointerType(unsigned bits, const SsIntegralType* differenceType, bool isSigned)
    : SsIntegralBase(bits, isSigned), differenceType_(differenceType) {}

// Without this override the integer negation of SsIntegralBase would run on an address; the same
// goes for the arithmetic and bit operators below.
void SsPlainPointerType::NegateAssign(SsWord* v) const { ReportError(v, "Plain pointer NegateAssign"); }
void SsPlainPointerType::ComplementAssign(SsWord* v) const { ReportError(v, "Plain pointer ComplementAssign"); }
void SsPlainPointerType::AbsAssign(SsWord* v) const { ReportError(v, "Plain pointer AbsAssign"); }
void SsPlainPointerType::FloorAssign(SsWord* v) const { ReportError(v, "Plain pointer FloorAssign"); }
void SsPlainPointerType::RoofAssign(SsWord* v) const { ReportError(v, "Plain pointer RoofAssign"); }

void SsPlainPointerType::MulAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer MulAssign");
}
void SsPlainPointerType::DivAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer DivAssign");
}
void SsPlainPointerType::RemAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer RemAssign");
}
void SsPlainPointerType::ShlAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer ShlAssign");
}
void SsPlainPointerType::ShrAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer ShrAssign");
}
void SsPlainPointerType::AndAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer AndAssign");
}
void SsPlainPointerType::OrAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer OrAssign");
}
void SsPlainPointerType::XorAssign(SsWord* v, const SsWord*, const SsAbstractType*) const {
    ReportError(v, "Plain pointer XorAssign");
}

// Compares type objects, so another integer type of equal width and signedness is refused. The
// separate null test matters because a type that is not integral could otherwise match a missing
// difference type.
bool SsPlainPointerType::CheckDifferenceOperand(const SsWord* v, const SsAbstractType* wType, const char* text) const {
    if (wType != nullptr && wType->AsIntegralType() == differenceType_ && differenceType_ != nullptr)
        return true;
    ReportError(v, text);
    return false;
}

// The address moves as a signed number of the pointer's width: leaving that range is an
// overflow, while wrapping through the top of an unsigned address is not.
void SsPlainPointerType::MoveBy(SsWord* v, const SsWord* w, bool subtract) const {
    SsWord p[5];
    std::memcpy(p, v, sizeof p);
    // With 32 bits, 0xFFFFFFFF reads as -1, so adding 1 gives 0 without a flag, while 0x7FFFFFFF
    // plus 1 leaves the signed range and sets Overflow.
    NormalizeAs(p, BitCount(), true);
    const SsPointerArithmetic::Wide result = subtract ? Get(p) - Get(w) : Get(p) + Get(w);
    if (!SsPointerArithmetic::FitsSigned(result, BitCount()))
        SetStatus(v, SsStatus::Overflow);
    Put(v, result);
    // Wraps silently, since the range was already judged above; a checked normalization would also
    // flag negative results of an unsigned pointer.
    Normalize(v);
}

void SsPlainPointerType::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (CheckDifferenceOperand(v, wType, "plainpointer integral add"))
        MoveBy(v, w, false);
}

// Subtracting a pointer yields a difference and not an address, so it cannot be stored as this
// type; Difference handles that case.
void SsPlainPointerType::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType != nullptr && wType->AsPlainPointer()) {
        ReportError(v, "plainpointer subassign plainpointer");
        return;
    }
    if (CheckDifferenceOperand(v, wType, "plainpointer subassign integral"))
        MoveBy(v, w, true);
}

// The source's signedness decides the upper bits: 0xFFFFFFFF from a signed 32-bit integer fills a
// 64-bit pointer with ones, from an unsigned one it stays 0xFFFFFFFF. The status of `w` is not
// taken over and no Overflow is raised.
void SsPlainPointerType::ConvertIntegral(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    for (int i = 0; i < 5; ++i) v[i] = w[i];
    NormalizeAs(v, wType->BitCount(), wType->IsSigned());
    Normalize(v);
}

// Mirrors ConvertIntegral with the roles swapped: this type extends first, then the target cuts. A
// 64-bit address 0x180000000 turns negative in a signed 32-bit integer.
void SsPlainPointerType::ConvertInto(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    for (int i = 0; i < 5; ++i) v[i] = w[i];
    Normalize(v);
    NormalizeAs(v, targetType->BitCount(), targetType->IsSigned());
}

// Needs a non-null `wType`. Source types other than integers and plain pointers do the conversion
// themselves, with this type as the target.
void SsPlainPointerType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType->AsIntegralType() || wType->AsPlainPointer())
        ConvertIntegral(v, w, wType);
    else
        wType->CastTo(v, this, w);
}

void SsPlainPointerType::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    if (targetType->AsIntegralType())
        ConvertInto(v, targetType, w);
    else
        ReportError(v, "plainpointer castto");
}

// Answers the type of the result left in `v`: this pointer type after a move by an integer, the
// difference type for two pointers.
const SsAbstractType* SsPlainPointerType::Difference(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (wType == nullptr || !wType->AsPlainPointer()) {
        SubAssign(v, w, wType);
        return this;
    }
    if (wType->BitCount() != BitCount() || wType->IsSigned() != IsSigned()) {
        ReportError(v, "plainpointer sub plainpointer");
        return differenceType_;
    }
    // Worked on a copy: the difference does not carry the pointer's flags into `v`.
    SsWord d[SsPayloadWords] = {};
    Put(d, Get(v) - Get(w));
    // Wraps to the pointer's width before the difference type reads the bits. With 32 bits, 0x1000
    // - 0x1004 becomes 0xFFFFFFFC, which a signed 32-bit difference type reads as -4. An Overflow
    // raised here stays in the copy.
    NormalizeWithCheck(d);
    NormalizeAs(d, differenceType_->BitCount(), differenceType_->IsSigned());
    for (int i = 0; i < 5; ++i) v[i] = d[i];
    return differenceType_;
}

void SsPlainPointerType::ToString(const SsWord* v, char* buffer, std::uint16_t length, const char* format) const {
    const char* used = format ? format : "";
    // Address 255 prints as "FF" for "d" and as "255" for "D"; other formats pass through
    // unchanged.
    if (std::strcmp(used, "d") == 0)
        used = "X";
    else if (std::strcmp(used, "D") == 0)
        used = "d";
    if (!SsIntegerToText(v, BitCount(), IsSigned(), buffer, length, used))
        ReportError(v, "pointer ToString");
}
