/*
 * Computes on a number wider than the type and then cuts the result back to the type's width.
 * Operations that finish with NormalizeWithCheck report a lost value as Overflow, while those that
 * finish with Normalize wrap silently. Operands must come in normalized, because sign tests,
 * comparisons and right shifts read the extension bits instead of working them out again. The
 * two-operand operations first pass CheckOperand, except the shifts, which take a count of another
 * integral type.
 */
#include "ToolUtil/ssvalue/SsIntegralBase.h"

#include <cstring>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/ssvalue/SsIntegerText.h"

namespace {

using U128 = unsigned __int128;
constexpr int kWords = 5;  // the 160-bit number in words 0 to 4

U128 Low128(const SsWord* v) {
    U128 x = 0;
    for (int i = 3; i >= 0; --i) x = (x << 32) | v[i];
    return x;
}

void SetLow128(SsWord* v, U128 x) {
    for (int i = 0; i < 4; ++i) {
        v[i] = SsWord(x);
        x >>= 32;
    }
}

void Clear160(SsWord* v) {
    for (int i = 0; i < kWords; ++i) v[i] = 0;
}

bool Bit(const SsWord* v, unsigned n) { return (v[n / 32] >> (n % 32)) & 1; }

bool IsZero128(const SsWord* v) { return (v[0] | v[1] | v[2] | v[3]) == 0; }

// Two's complement: inverts the words and adds one, which is the carry the loop starts with.
void Negate160(SsWord* v) {
    std::uint64_t carry = 1;
    for (int i = 0; i < kWords; ++i) {
        carry += SsWord(~v[i]);
        v[i] = SsWord(carry);
        carry >>= 32;
    }
}

void Add160(SsWord* v, const SsWord* w) {
    std::uint64_t carry = 0;
    for (int i = 0; i < kWords; ++i) {
        carry += std::uint64_t(v[i]) + w[i];
        v[i] = SsWord(carry);
        carry >>= 32;
    }
}

void Sub160(SsWord* v, const SsWord* w) {
    std::int64_t borrow = 0;
    for (int i = 0; i < kWords; ++i) {
        // The signed 64-bit difference goes below zero exactly when this word must borrow from the
        // next one: 0 - 1 stores 0xFFFFFFFF and passes on -1.
        const std::int64_t d = std::int64_t(v[i]) - w[i] + borrow;
        v[i] = SsWord(d);
        borrow = d < 0 ? -1 : 0;
    }
}

// Shift of the 160-bit number by `count` < 160 places.
void ShiftLeft160(SsWord* v, unsigned count) {
    SsWord r[kWords] = {};
    const unsigned words = count / 32, bits = count % 32;
    for (int i = kWords - 1; i >= int(words); --i) {
        std::uint64_t x = std::uint64_t(v[i - words]) << bits;
        // With no bit part the neighbour must be skipped, since a 32-bit word shifted by 32 is
        // undefined. For a count of 36, word 2 gets word 1 shifted by 4 plus the top 4 bits of
        // word 0.
        if (bits && i - int(words) - 1 >= 0) x |= v[i - words - 1] >> (32 - bits);
        r[i] = SsWord(x);
    }
    std::memcpy(v, r, sizeof r);
}

}  // namespace

SsIntegralBase::SsIntegralBase(unsigned bits, bool isSigned)
    : bits_(std::uint8_t(bits)), isSigned_(isSigned) {
    // Word 4 holds bits 128 to 159, so with at most 128 bits it lies wholly above the value. A
    // width of 0 would make the sign bit index wrap around.
    GeAssert(bits >= 1 && bits <= 128, "SsIntegralBase - unsupported width: %u bits", bits);
}

bool SsIntegralBase::Normalize(SsWord* v) const { return NormalizeAs(v, bits_, isSigned_); }

// Works a word at a time: the first word keeps its bits below the width, later words are replaced
// whole. For 8 signed bits, 0x80 (128) becomes 0xFFFFFF80 (-128) and the answer is true, while
// 0xFFFFFF80 with all higher words filled stays as it is and answers false.
bool SsIntegralBase::NormalizeAs(SsWord* v, unsigned bits, bool isSigned) {
    bool changed = false;
    const bool fill = isSigned && Bit(v, bits - 1u);
    for (unsigned n = bits; n < 32 * kWords;) {
        const unsigned word = n / 32, first = n % 32;
        const SsWord mask = ~SsWord(0) << first;
        const SsWord want = fill ? (v[word] | mask) : (v[word] & ~mask);
        changed |= want != v[word];
        v[word] = want;
        n = (word + 1) * 32;
    }
    return changed;
}

void SsIntegralBase::NormalizeWithCheck(SsWord* v) const {
    if (Normalize(v)) SetStatus(v, SsStatus::Overflow);
}

// Compares width and signedness, not the identity of the type object. A null type is reported like
// a mismatch.
bool SsIntegralBase::CheckOperand(const SsWord* v, const SsAbstractType* wType,
                                  const char* text) const {
    if (wType && wType->AsIntegralBase() && wType->BitCount() == bits_ &&
        wType->IsSigned() == isSigned_)
        return true;
    ReportError(v, text);
    return false;
}

// Takes an optional minus, then a prefix that selects the base, then digits up to the first
// character that is no digit of that base, so "12z" gives 12 and a text without digits gives 0.
// The text must not be null. A minus is accepted for unsigned types too: "-1" in 8 unsigned bits
// gives 255 with Overflow.
void SsIntegralBase::FromString(SsWord* v, const char* text) const {
    // Accumulates beyond 160 bits would be lost silently; they count as overflow.
    bool lost = false;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && p[1] == 'b') {
        base = 2;
        p += 2;
    } else if (p[0] == '0') {
        // The leading zero is not skipped: it counts as a digit, so a plain "0" still reads as
        // zero.
        base = 8;
    }
    Clear160(v);
    for (;; ++p) {
        unsigned digit;
        const char c = *p;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else break;
        if (digit >= base) break;
        // Multiplies the number so far by the base and adds the digit in one pass; the 64-bit
        // carry has ample room for a word times 16.
        std::uint64_t carry = digit;
        for (int i = 0; i < kWords; ++i) {
            carry += std::uint64_t(v[i]) * base;
            v[i] = SsWord(carry);
            carry >>= 32;
        }
        lost |= carry != 0;
    }
    if (negative) Negate160(v);
    NormalizeWithCheck(v);
    // The check above sees only what is still in the 160 bits; if the part carried out was the
    // whole excess, it finds nothing to change.
    if (lost) SetStatus(v, SsStatus::Overflow);
}

void SsIntegralBase::FromInt64(SsWord* v, SsWord low, SsWord high) const {
    // The 64-bit quantity is taken as unsigned: a negative number in a signed 64-bit type
    // overflows (the debugger's signed assignment builds negative numbers by negation).
    v[0] = low;
    v[1] = high;
    v[2] = v[3] = v[4] = 0;
    NormalizeWithCheck(v);
}

// Wraps without a flag: 300 in 8 signed bits becomes 44. The sign is spread to the upper words
// only for signed types wider than 32 bits, so -1 in an unsigned 64-bit type gives 0xFFFFFFFF.
// Narrower types get their extension from Normalize.
void SsIntegralBase::FromInt(SsWord* v, std::int32_t value) const {
    v[0] = SsWord(value);
    const SsWord fill = (isSigned_ && bits_ > 32 && value < 0) ? ~SsWord(0) : 0;
    v[1] = v[2] = v[3] = v[4] = fill;
    Normalize(v);
}

// Goes through the checked path, so unlike FromInt a number too large for the type raises
// Overflow.
void SsIntegralBase::FromUnsigned(SsWord* v, std::uint32_t value) const {
    FromInt64(v, value, 0);
}

// Reads the most significant byte first, with the count rounded up to whole bytes. For 12 bits, 1F
// FF reads as 0x1FFF, is cut to 0xFFF and raises Overflow.
void SsIntegralBase::FromBytes(SsWord* v, const std::uint8_t* bytes) const {
    Clear160(v);
    const unsigned count = (bits_ + 7u) / 8u;
    for (unsigned i = 0; i < count; ++i) {
        ShiftLeft160(v, 8);
        v[0] |= bytes[i];
    }
    // Bits at and above the width are dropped; that the bytes held them is an overflow.
    bool dropped = false;
    // NormalizeWithCheck would not do here: the bytes come without sign extension, so FF for -1 in
    // 8 signed bits would count as a change and raise Overflow.
    for (unsigned n = bits_; n < 32 * kWords; ++n) {
        if (Bit(v, n)) {
            dropped = true;
            v[n / 32] &= ~(SsWord(1) << (n % 32));
        }
    }
    if (dropped) SetStatus(v, SsStatus::Overflow);
    Normalize(v);
}

// The most negative value has no counterpart: -128 in 8 signed bits gives 128, which wraps back to
// -128 with Overflow. An unsigned value other than 0 overflows as well.
void SsIntegralBase::NegateAssign(SsWord* v) const {
    Negate160(v);
    NormalizeWithCheck(v);
}

// Word 4 is left to Normalize, which rebuilds it from the inverted value; no flag is raised.
void SsIntegralBase::ComplementAssign(SsWord* v) const {
    for (int i = 0; i < 4; ++i) v[i] = ~v[i];
    Normalize(v);
}

void SsIntegralBase::AbsAssign(SsWord* v) const {
    if (IsNegative(v)) NegateAssign(v);
}

// Copies bit n-1 into all the places above it, whatever the type's own signedness, then wraps to
// the type: 0x80 extended from 8 bits gives 0xFF80 in 16 unsigned bits. Only the low byte of
// `bits` counts, and 0 leaves the value alone.
void SsIntegralBase::SignExtend(SsWord* v, unsigned bits) const {
    const unsigned n = bits & 0xFF;
    if (n > 128) {
        ReportError(v, "integral SignExtend funny bit");
        return;
    }
    if (n == 0) return;
    const bool fill = Bit(v, n - 1);
    for (unsigned i = n; i < 32 * kWords; ++i) {
        const SsWord mask = SsWord(1) << (i % 32);
        v[i / 32] = fill ? (v[i / 32] | mask) : (v[i / 32] & ~mask);
    }
    Normalize(v);
}

// Two values of at most 128 bits cannot overrun 160 bits, so the sum is exact before the check. In
// 8 signed bits 100 + 100 gives 200, stored as -56 with Overflow.
void SsIntegralBase::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral add")) return;
    Add160(v, w);
    NormalizeWithCheck(v);
}

void SsIntegralBase::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral sub")) return;
    Sub160(v, w);
    NormalizeWithCheck(v);
}

// Multiplies magnitudes and restores the sign afterwards, so one unsigned multiplication serves
// both kinds of type.
void SsIntegralBase::MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral mul")) return;
    const bool negativeV = isSigned_ && IsNegative(v);
    const bool negativeW = isSigned_ && IsNegative(w);
    U128 a = Low128(v), b = Low128(w);
    if (negativeV) a = U128(0) - a;
    if (negativeW) b = U128(0) - b;
    const U128 product = a * b;
    // Word 4 marks a product of 2^128 or more; the check below then reports the overflow.
    const bool carry = a != 0 && product / a != b;
    SetLow128(v, product);
    v[4] = carry ? 1 : 0;
    if (negativeV != negativeW) Negate160(v);
    NormalizeWithCheck(v);
}

// Dividing magnitudes truncates toward zero, as in C: -7 / 2 gives -3. A zero divisor only sets
// the status and leaves the number unchanged.
void SsIntegralBase::DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral div")) return;
    if (IsZero(w)) {
        SetStatus(v, SsStatus::DivideByZero);
        return;
    }
    const bool negativeV = isSigned_ && IsNegative(v);
    const bool negativeW = isSigned_ && IsNegative(w);
    U128 a = Low128(v), b = Low128(w);
    if (negativeV) a = U128(0) - a;
    if (negativeW) b = U128(0) - b;
    SetLow128(v, a / b);
    v[4] = 0;
    if (negativeV != negativeW) Negate160(v);
    Normalize(v);  // the most negative value divided by -1 wraps to itself, no flag
}

void SsIntegralBase::RemAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral rem")) return;
    if (IsZero(w)) {
        SetStatus(v, SsStatus::DivideByZero);
        return;
    }
    const bool negativeV = isSigned_ && IsNegative(v);
    U128 a = Low128(v), b = Low128(w);
    if (negativeV) a = U128(0) - a;
    if (isSigned_ && IsNegative(w)) b = U128(0) - b;
    SetLow128(v, a % b);
    v[4] = 0;
    // The remainder takes the sign of the dividend alone: -7 % 2 gives -1 and 7 % -2 gives 1.
    if (negativeV) Negate160(v);
    Normalize(v);
}

// The count comes from word 0 alone and may have a type other than this one. A zero value returns
// before the count is tested, so it never overflows.
void SsIntegralBase::ShlAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!wType || !wType->AsIntegralBase()) {
        ReportError(v, "integral shl");
        return;
    }
    const SsWord count = w[0];
    if (IsZero(v)) return;
    if (count >= bits_) {
        // Every significant bit leaves the type.
        Clear160(v);
        SetStatus(v, SsStatus::Overflow);
        return;
    }
    // The result fits exactly when shifting it back gives the value again; this also
    // catches bits that would leave the 160-bit number.
    SsWord original[kWords];
    std::memcpy(original, v, sizeof original);
    ShiftLeft160(v, count);
    Normalize(v);
    SsWord back[kWords];
    std::memcpy(back, v, sizeof back);
    SsWord countWord[SsPayloadWords] = {count};
    ShrAssign(back, countWord, wType);
    // In 8 signed bits, 64 shifted by 1 wraps to -128; shifting back gives -64, not 64, so
    // Overflow is set.
    if (std::memcmp(back, original, sizeof back) != 0) SetStatus(v, SsStatus::Overflow);
}

void SsIntegralBase::ShrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!wType || !wType->AsIntegralBase()) {
        ReportError(v, "integral shr");
        return;
    }
    const SsWord count = w[0];
    // Bit 127 equals the sign at any width because the value is normalized. The shift is therefore
    // arithmetic for signed types: -8 >> 1 gives -4.
    const bool fill = isSigned_ && (v[3] & 0x80000000u);
    U128 x = Low128(v);
    if (count >= 128) {
        x = fill ? ~U128(0) : 0;
    } else if (count > 0) {
        x >>= count;
        if (fill) x |= ~U128(0) << (128 - count);
    }
    // Word 4 can stay: the shift never changes the sign it stands for.
    SetLow128(v, x);
}

void SsIntegralBase::AndAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral and")) return;
    for (int i = 0; i < 4; ++i) v[i] &= w[i];
    Normalize(v);
}

void SsIntegralBase::OrAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral or")) return;
    for (int i = 0; i < 4; ++i) v[i] |= w[i];
    Normalize(v);
}

void SsIntegralBase::XorAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    if (!CheckOperand(v, wType, "integral xor")) return;
    for (int i = 0; i < 4; ++i) v[i] ^= w[i];
    Normalize(v);
}

void SsIntegralBase::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    ReportError(v, "CastAssign MUST be implemented for each new SsType");
}

void SsIntegralBase::CastTo(SsWord* v, const SsAbstractType* targetType, const SsWord* w) const {
    ReportError(v, "CastTo MUST be implemented for each new SsType");
}

// Hands out one of the words 0 to 3, chosen by the low byte of `index`. On a larger index `out` is
// not written.
void SsIntegralBase::ToValue(const SsWord* v, SsWord* out, unsigned index) const {
    const unsigned i = index & 0xFF;
    if (i > 3) {
        ReportError(v, "integral ToValue");
        return;
    }
    *out = v[i];
}

// A wrong length is already reported by SsIntegerToText, which then answers true, so only an
// unknown format is reported here.
void SsIntegralBase::ToString(const SsWord* v, char* buffer, std::uint16_t length,
                              const char* format) const {
    if (!SsIntegerToText(v, bits_, isSigned_, buffer, length, format ? format : ""))
        ReportError(v, "integral ToString");
}

// Writes the most significant byte first. When the width is no multiple of 8, the first byte also
// carries extension bits: -1 in 12 bits gives FF FF.
void SsIntegralBase::ToBytes(const SsWord* v, std::uint8_t* out) const {
    const unsigned count = (bits_ + 7u) / 8u;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned byte = count - 1 - i;  // least significant byte last
        out[i] = std::uint8_t(v[byte / 4] >> (8 * (byte % 4)));
    }
}

bool SsIntegralBase::IsZero(const SsWord* v) const { return IsZero128(v); }

bool SsIntegralBase::IsNegative(const SsWord* v) const {
    return isSigned_ && Bit(v, bits_ - 1u);
}

// Leaves out word 4 and the status, so two equal numbers compare equal whatever flags they carry.
// Both must be of the same type for the answer to mean anything.
bool SsIntegralBase::Equal(const SsWord* a, const SsWord* b) const {
    return std::memcmp(a, b, 4 * sizeof(SsWord)) == 0;
}

bool SsIntegralBase::Less(const SsWord* a, const SsWord* b) const {
    SsWord d[kWords];
    std::memcpy(d, a, sizeof d);
    Sub160(d, b);
    // The difference of two values of one type lies strictly between -2^128 and 2^128, so word 4
    // is nonzero exactly when it is negative: 3 - 5 leaves 0xFFFFFFFF there.
    return d[4] != 0;
}

void SsIntegralBase::SetMin(SsWord* v) const {
    Clear160(v);
    if (isSigned_) {
        // Sets just the sign bit and lets Normalize extend it: 0x80 becomes -128 in 8 bits. For
        // unsigned types the cleared number is already the minimum.
        v[(bits_ - 1u) / 32] = SsWord(1) << ((bits_ - 1u) % 32);
        Normalize(v);
    }
}

void SsIntegralBase::SetMax(SsWord* v) const {
    v[0] = v[1] = v[2] = v[3] = ~SsWord(0);
    v[4] = 0;
    // A signed type loses its sign bit too: 8 bits give 0x7F signed and 0xFF unsigned.
    const unsigned first = isSigned_ ? bits_ - 1u : bits_;
    for (unsigned n = first; n < 128; ++n) v[n / 32] &= ~(SsWord(1) << (n % 32));
}

// Stepping past the maximum wraps to the minimum and raises Overflow.
void SsIntegralBase::Increment(SsWord* v) const {
    SsWord one[kWords] = {1};
    Add160(v, one);
    NormalizeWithCheck(v);
}

void SsIntegralBase::Decrement(SsWord* v) const {
    SsWord one[kWords] = {1};
    Sub160(v, one);
    NormalizeWithCheck(v);
}
