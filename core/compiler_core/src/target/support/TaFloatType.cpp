/*
 * Folds arithmetic, integer conversion and comparison of 32-bit floats through the software
 * floating point, leaving to the base value type what that cannot treat. A value goes from its
 * words to a 32-bit pattern, then to a float_G03 record, and a result comes back through the
 * pattern. The four arithmetic operators share one routine that computes each result both ways:
 * the base type supplies the status flags and the signs of zeros, the software the other bits. The
 * relations share another routine, which picks the comparison by number.
 */
#include "core/compiler_core/src/target/support/TaFloatType.h"

#include <cstring>

#include "ToolUtil/ssvalue/SsIntegralBase.h"
#include "core/compiler_core/src/target/softfloat/SoftFloatG03.h"

namespace {

constexpr std::uint32_t kExponentField = 0xFF;
constexpr std::uint32_t kSignBit = 0x80000000;

// The bytes run from the most significant down: 1.0 is 3F 80 00 00 and reads as 0x3F800000.
std::uint32_t BitsOf(const SsFloatType& type, const SsWord* v) {
    std::uint8_t bytes[4];
    type.ToBytes(v, bytes);
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Writes the single `bits` into `v`, keeping the status word.
void SetBits(const SsFloatType& type, SsWord* v, std::uint32_t bits) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                                   static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    // Set aside and put back, so that the flags in v survive whatever FromBytes does to this word.
    const SsWord status = v[SsStatusWord];
    type.FromBytes(v, bytes);
    v[SsStatusWord] = status;
}

// True for infinities and NaNs, whose exponent bits are all ones.
bool Special(std::uint32_t bits) { return ((bits >> 23) & kExponentField) == kExponentField; }
// A true zero has no fraction bits and does not count as denormal.
bool Denormal(std::uint32_t bits) { return ((bits >> 23) & kExponentField) == 0 && (bits & 0x7FFFFF) != 0; }

// A finite single as a record: exactly, a denormal as zero (the runtime counts it so).
float_G03 Record(std::uint32_t bits) {
    // Both zeros and the denormals return this all-zero record, so their sign is lost and the
    // caller must restore it.
    float_G03 x{};
    const std::uint32_t exponent = (bits >> 23) & kExponentField;
    if (exponent == 0) return x;
    x.sign = static_cast<std::uint8_t>(bits >> 31);
    // Changes the bias from the single's to the record's: 1.0 has 127 and gets 1023.
    x.exponent = static_cast<std::int32_t>(exponent) - 127 + 1023;
    // The 24-bit significand with its leading 1 at bit 6 of the first mantissa byte.
    std::uint64_t mantissa = std::uint64_t{(bits & 0x7FFFFF) | 0x800000} << 31;
    // Filled from the last byte back. For 1.5 the significand 0xC00000, shifted by 31, has bits 54
    // and 53 set, so the first byte becomes 0x60 and the other six zero.
    for (int k = 6; k >= 0; --k, mantissa >>= 8) x.mantissa[k] = static_cast<std::uint8_t>(mantissa);
    return x;
}

bool SameFormat(const SsFloatType& type, const SsAbstractType* other) {
    return other != nullptr && other->AsFloat() != nullptr && other->BitCount() == type.BitCount();
}

}  // namespace

TaFloatType::TaFloatType() : SsFloatType(32, 8, true, SsFloatType::ToNearest) {}

void TaFloatType::Arithmetic(Operation operation, SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    // The calls name SsFloatType because a virtual call would come straight back here and recurse
    // without end.
    if (!SameFormat(*this, wType)) {
        switch (operation) {
            case Operation::kAdd: return SsFloatType::AddAssign(v, w, wType);
            case Operation::kSubtract: return SsFloatType::SubAssign(v, w, wType);
            case Operation::kMultiply: return SsFloatType::MulAssign(v, w, wType);
            case Operation::kDivide: return SsFloatType::DivAssign(v, w, wType);
        }
    }
    const std::uint32_t left = BitsOf(*this, v);
    const std::uint32_t right = BitsOf(*this, w);
    // The IEEE result of the operands with denormals made zeros of their sign.
    SsWord ieee[SsPayloadWords];
    SsWord other[SsPayloadWords];
    // The copies include the status word, and v stays untouched until both results are known.
    std::memcpy(ieee, v, sizeof ieee);
    std::memcpy(other, w, sizeof other);
    // For example 0x80000001 becomes 0x80000000.
    if (Denormal(left)) SetBits(*this, ieee, left & kSignBit);
    if (Denormal(right)) SetBits(*this, other, right & kSignBit);
    switch (operation) {
        case Operation::kAdd: SsFloatType::AddAssign(ieee, other, wType); break;
        case Operation::kSubtract: SsFloatType::SubAssign(ieee, other, wType); break;
        case Operation::kMultiply: SsFloatType::MulAssign(ieee, other, wType); break;
        case Operation::kDivide: SsFloatType::DivAssign(ieee, other, wType); break;
    }
    // An infinity or NaN gives a meaningless record (exponent 255 becomes 1151), which the test
    // below discards. A denormal divisor gives a zero record and so counts as a division by zero.
    float_G03 a = Record(left);
    float_G03 b = Record(right);
    // The value type's IEEE rules decide the special cases, and its status flags stay.
    if (Special(left) || Special(right) || (operation == Operation::kDivide && is_zero_G03(&b))) {
        std::memcpy(v, ieee, sizeof ieee);
        return;
    }
    switch (operation) {
        case Operation::kAdd: add_floats_G03(&a, &b, &a); break;
        case Operation::kSubtract: subtract_floats_G03(&a, &b, &a); break;
        case Operation::kMultiply: mul_floats_G03(&a, &b, &a); break;
        case Operation::kDivide: div_floats_G03(&a, &b, &a); break;
    }
    v[SsStatusWord] = ieee[SsStatusWord];
    // For -1 times 0 these bits are 0 while ieee holds 0x80000000, so v becomes minus zero. Only
    // the sign is taken from ieee, as its magnitude may be a denormal that the software flushed.
    std::uint32_t bits = to_ieee_single_G03(&a);
    // The software floating point has no negative zero: a zero takes the sign IEEE gives it.
    if ((bits & ~kSignBit) == 0) bits = BitsOf(*this, ieee) & kSignBit;
    SetBits(*this, v, bits);
}

void TaFloatType::AddAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    Arithmetic(Operation::kAdd, v, w, wType);
}

void TaFloatType::SubAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    Arithmetic(Operation::kSubtract, v, w, wType);
}

void TaFloatType::MulAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    Arithmetic(Operation::kMultiply, v, w, wType);
}

void TaFloatType::DivAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    Arithmetic(Operation::kDivide, v, w, wType);
}

// The base conversion runs first and sets the status word; for integers of up to 32 bits only the
// value bits are then replaced.
void TaFloatType::CastAssign(SsWord* v, const SsWord* w, const SsAbstractType* wType) const {
    SsFloatType::CastAssign(v, w, wType);
    if (wType == nullptr || wType->AsIntegralType() == nullptr || wType->BitCount() > 32) return;
    SsWord copy[SsPayloadWords];
    std::memcpy(copy, w, sizeof copy);
    SsIntegralBase::NormalizeAs(copy, wType->BitCount(), wType->IsSigned());
    float_G03 x{};
    // The second argument is true for unsigned sources, for which 0xFFFFFFFF is 4294967295 and not
    // -1. Rounding comes with the packing below: 16777217 needs 25 bits and becomes 16777216.
    generic_long_to_float_G03(static_cast<std::uint32_t>(copy[0]), !wType->IsSigned(), &x);
    SetBits(*this, v, to_ieee_single_G03(&x));
}

bool TaFloatType::Relation(const SsWord* a, const SsWord* b, int op) const {
    if (IsNaN(a) || IsNaN(b)) return false;
    const std::uint32_t left = BitsOf(*this, a);
    const std::uint32_t right = BitsOf(*this, b);
    // NaNs have already returned, so only infinities get here; the base calls are qualified to
    // avoid recursion.
    if (Special(left) || Special(right)) {
        switch (op) {
            case 0: return SsFloatType::Less(a, b);
            case 1: return SsFloatType::Greater(a, b);
            case 2: return SsFloatType::LessEqual(a, b);
            case 3: return SsFloatType::GreaterEqual(a, b);
            default: return SsFloatType::Equal(a, b);
        }
    }
    // Zeros of either sign and denormals give the same record, so 0x00000001 equals 0x80000000.
    const float_G03 x = Record(left);
    const float_G03 y = Record(right);
    return relational_floats_G03(&x, &y, op) != 0;
}

bool TaFloatType::Less(const SsWord* a, const SsWord* b) const { return Relation(a, b, 0); }
bool TaFloatType::Greater(const SsWord* a, const SsWord* b) const { return Relation(a, b, 1); }
bool TaFloatType::LessEqual(const SsWord* a, const SsWord* b) const { return Relation(a, b, 2); }
bool TaFloatType::GreaterEqual(const SsWord* a, const SsWord* b) const { return Relation(a, b, 3); }
bool TaFloatType::Equal(const SsWord* a, const SsWord* b) const { return Relation(a, b, 4); }
// Negating equality, instead of using a number of its own, makes a NaN unequal even to itself.
bool TaFloatType::NotEqual(const SsWord* a, const SsWord* b) const { return !Relation(a, b, 4); }
