#pragma once
#include <cstdint>

// Payload of a typed target value: words 0 to 6 hold the value in the representation of its
// type, word 7 the status flags.
using SsWord = std::uint32_t;
inline constexpr int SsPayloadWords = 8;
inline constexpr int SsStatusWord = 7;

// Status flags of a value. The compiler's neighbours summarise flags 2 and 8 under other names
// ("type mismatch", "syntax"); the flags are the ones below, and a malformed literal raises
// Invalid.
namespace SsStatus {
inline constexpr SsWord Overflow = 1;
inline constexpr SsWord Underflow = 2;
inline constexpr SsWord DivideByZero = 4;
inline constexpr SsWord Invalid = 8;
inline constexpr SsWord Inexact = 16;
}  // namespace SsStatus

class SsProxyType;

// The type of a typed target value: it carries out every operation on a payload with the
// target's width, signedness, rounding and error rules, so that no computation on target
// values ever uses host numbers. Type objects are created once and live for the whole run;
// values refer to them by pointer.
//
// The class is shared by the compiler, the debugger kernel and the processor descriptor, and
// its interface is the union of what they need: the kernel's stand-in for another module's
// type (SsProxyType) answers the kind queries for the kind it stands for, which is why the
// kind queries answer a plain SsAbstractType pointer; IdenticalTo and TotalLess are the
// debugger's additions.
//
// Arguments: `v` is the payload operated on in place; `w` the other operand's payload and
// `wType` its type. Arithmetic conditions of the target only set status flags in `v`; misuse
// (an operation a type does not provide, an unsuitable operand) is reported through
// ReportError and leaves `v` unchanged.
class SsAbstractType {
public:
    virtual ~SsAbstractType() = default;

    // Kind queries: the type itself when it is of that kind, else null.
    virtual const SsAbstractType* AsPlainPointer() const { return nullptr; }
    virtual const SsAbstractType* AsSegmentedPointer() const { return nullptr; }
    virtual const SsAbstractType* AsIntegralType() const { return nullptr; }
    virtual const SsAbstractType* AsIntegralBase() const { return nullptr; }
    virtual const SsAbstractType* AsFloat() const { return nullptr; }
    // Kinds that no type of this system answers; they keep the places of the operations that
    // follow, which other modules call by position.
    virtual const SsAbstractType* AsKind6() const { return nullptr; }
    virtual const SsAbstractType* AsKind7() const { return nullptr; }
    virtual const SsAbstractType* AsKind8() const { return nullptr; }
    virtual const SsAbstractType* AsKind9() const { return nullptr; }
    virtual const SsAbstractType* AsKind10() const { return nullptr; }
    virtual const SsProxyType* AsProxy() const { return nullptr; }
    virtual bool IsPointer() const { return AsPlainPointer() || AsSegmentedPointer(); }

    virtual void FromString(SsWord* v, const char* text) const = 0;
    // The 64-bit integer comes as two 32-bit words.
    virtual void FromInt64(SsWord* v, SsWord low, SsWord high) const = 0;
    virtual void FromInt(SsWord* v, std::int32_t value) const = 0;
    virtual void FromUnsigned(SsWord* v, std::uint32_t value) const = 0;
    // Target bytes, most significant first, (BitCount() - 1) / 8 + 1 of them.
    virtual void FromBytes(SsWord* v, const std::uint8_t* bytes) const = 0;

    virtual void NegateAssign(SsWord* v) const {}
    virtual void ComplementAssign(SsWord* v) const {}
    virtual void AbsAssign(SsWord* v) const {}
    virtual void FloorAssign(SsWord* v) const {}
    // Rounds toward plus infinity.
    virtual void RoofAssign(SsWord* v) const {}
    virtual void SignExtend(SsWord* v, unsigned bits) const {}

    virtual void AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const;
    virtual void DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void RemAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void ShlAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void ShrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void AndAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void OrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    virtual void XorAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    // Converts `w` of type `wType` into this type.
    virtual void CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {}
    // Converts `w` of this type into `targetType`, writing `v`.
    virtual void CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {}
    // Subtracts and answers the type of the result (pointer minus pointer answers the
    // pointer's difference type).
    virtual const SsAbstractType* Difference(SsWord* v, const SsWord* w,
                                             const SsAbstractType* wType) const;

    // 32-bit word `index` of the value, 0 least significant.
    virtual void ToValue(const SsWord* v, SsWord* out, unsigned index) const = 0;
    // Formats "d", "D", "b", "o", "x", "X"; `length` counts the terminator.
    virtual void ToString(const SsWord* v, char* buffer, std::uint16_t length,
                          const char* format) const = 0;
    // Target bytes, most significant first.
    virtual void ToBytes(const SsWord* v, std::uint8_t* out) const = 0;

    virtual bool IsZero(const SsWord* v) const = 0;
    virtual bool IsNegative(const SsWord* v) const = 0;
    virtual bool IsNaN(const SsWord* v) const { return false; }
    virtual bool IsInfinity(const SsWord* v) const {
        return IsPlusInfinity(v) || IsMinusInfinity(v);
    }
    virtual bool IsPlusInfinity(const SsWord* v) const { return false; }
    virtual bool IsMinusInfinity(const SsWord* v) const { return false; }
    virtual bool IsNormal(const SsWord* v) const { return true; }

    virtual bool Equal(const SsWord* a, const SsWord* b) const = 0;
    virtual bool NotEqual(const SsWord* a, const SsWord* b) const { return !Equal(a, b); }
    virtual bool Less(const SsWord* a, const SsWord* b) const = 0;
    virtual bool LessEqual(const SsWord* a, const SsWord* b) const {
        return Less(a, b) || Equal(a, b);
    }
    virtual bool Greater(const SsWord* a, const SsWord* b) const {
        return !Less(a, b) && !Equal(a, b);
    }
    virtual bool GreaterEqual(const SsWord* a, const SsWord* b) const { return !Less(a, b); }
    // The same bits; a total order over all values (the debugger's ordering and identity).
    virtual bool IdenticalTo(const SsWord* a, const SsWord* b) const { return Equal(a, b); }
    virtual bool TotalLess(const SsWord* a, const SsWord* b) const { return Less(a, b); }

    virtual void SetMin(SsWord* v) const = 0;
    virtual void SetMax(SsWord* v) const = 0;
    virtual void Increment(SsWord* v) const = 0;
    virtual void Decrement(SsWord* v) const = 0;
    virtual std::uint8_t BitCount() const = 0;
    virtual bool IsSigned() const = 0;

    // Reports a misuse of the type as an internal error; the value is left as it was.
    static void ReportError(const SsWord* v, const char* text);
    // ORs `flag` into the status word of `v`, keeping only its low byte.
    static void SetStatus(SsWord* v, SsWord flag);
};
