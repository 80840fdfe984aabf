/*
 * Implements the typed value as a thin layer over its type object: the arithmetic, comparison and
 * conversion work is done by virtual calls on `type_`, which get the raw payload words. The
 * value-returning operators copy the left operand and run the in-place form on the copy, except
 * subtraction, whose result may have another type. The type is held by pointer and not owned, so
 * it must outlive the values that use it. Text output is the one place where the layer adds
 * something itself, the radix prefix.
 */
#include "ToolUtil/ssvalue/SsValue.h"

#include <cstring>
#include <string>

#include "ToolUtil/ssvalue/SsConstFolding.h"

// `data_{}` clears all the words, status included, before the type writes the number, so flags
// start at 0 here and in the next three constructors.
SsValue::SsValue(const SsAbstractType* type) : type_(type), data_{} {
    type_->FromUnsigned(data_, 0);
}

SsValue::SsValue(const SsAbstractType* type, std::int32_t value) : type_(type), data_{} {
    type_->FromInt(data_, value);
}

SsValue::SsValue(const SsAbstractType* type, SsWord low, SsWord high) : type_(type), data_{} {
    type_->FromInt64(data_, low, high);
}

SsValue::SsValue(const SsAbstractType* type, const char* text) : type_(type), data_{} {
    type_->FromString(data_, text);
}

// Copies the whole payload with its status flags, so `data` must point to SsPayloadWords words
// already encoded for `type`.
SsValue::SsValue(const SsAbstractType* type, const SsWord* data) : type_(type) {
    std::memcpy(data_, data, sizeof data_);
}

void SsValue::AssignInt(std::int32_t value) { type_->FromInt(data_, value); }

void SsValue::AssignInt64(SsWord low, SsWord high) { type_->FromInt64(data_, low, high); }

// Splits the number by sign so that the type is given a non-negative one. For -5 the complement is
// 4; negating gives -4 and taking away 1 gives -5. The smallest 64-bit number works too: its
// complement is 2^63 - 1, whereas its plain negation would overflow.
void SsValue::AssignSigned64(std::int64_t value) {
    if (value >= 0) {
        AssignInt64(SsWord(value), SsWord(std::uint64_t(value) >> 32));
        return;
    }
    // -(~n) - 1 == n, built from a non-negative number.
    const std::uint64_t complement = ~std::uint64_t(value);
    AssignInt64(SsWord(complement), SsWord(complement >> 32));
    type_->NegateAssign(data_);
    const SsValue one(type_, 1);
    // The type that Difference returns is dropped; the value keeps `type_`.
    type_->Difference(data_, one.data_, type_);
}

void SsValue::AssignText(const char* text) { type_->FromString(data_, text); }

void SsValue::AssignBytes(const std::uint8_t* bytes) { type_->FromBytes(data_, bytes); }

// The right operand goes in with its own type, and the left type decides whether and how the two
// combine. In `x += x` both pointers name the same words.
SsValue& SsValue::operator+=(const SsValue& o) { type_->AddAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator-=(const SsValue& o) { type_->SubAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator*=(const SsValue& o) { type_->MulAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator/=(const SsValue& o) { type_->DivAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator%=(const SsValue& o) { type_->RemAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator<<=(const SsValue& o) { type_->ShlAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator>>=(const SsValue& o) { type_->ShrAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator&=(const SsValue& o) { type_->AndAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator|=(const SsValue& o) { type_->OrAssign(data_, o.data_, o.type_); return *this; }
SsValue& SsValue::operator^=(const SsValue& o) { type_->XorAssign(data_, o.data_, o.type_); return *this; }

SsValue SsValue::operator+(const SsValue& o) const { SsValue r(*this); return r += o; }
SsValue SsValue::operator*(const SsValue& o) const { SsValue r(*this); return r *= o; }
SsValue SsValue::operator/(const SsValue& o) const { SsValue r(*this); return r /= o; }
SsValue SsValue::operator%(const SsValue& o) const { SsValue r(*this); return r %= o; }
SsValue SsValue::operator<<(const SsValue& o) const { SsValue r(*this); return r <<= o; }
SsValue SsValue::operator>>(const SsValue& o) const { SsValue r(*this); return r >>= o; }
SsValue SsValue::operator&(const SsValue& o) const { SsValue r(*this); return r &= o; }
SsValue SsValue::operator|(const SsValue& o) const { SsValue r(*this); return r |= o; }
SsValue SsValue::operator^(const SsValue& o) const { SsValue r(*this); return r ^= o; }

// Difference overwrites a copy of the left payload and returns the type of what it wrote. That
// type is known only after the call, so the result is built from raw words and not from a copy of
// this value.
SsValue SsValue::operator-(const SsValue& o) const {
    SsWord result[SsPayloadWords];
    std::memcpy(result, data_, sizeof result);
    const SsAbstractType* resultType = type_->Difference(result, o.data_, o.type_);
    return SsValue(resultType, result);
}

SsValue SsValue::Negate() const { SsValue r(*this); type_->NegateAssign(r.data_); return r; }
SsValue SsValue::Complement() const { SsValue r(*this); type_->ComplementAssign(r.data_); return r; }
SsValue SsValue::Abs() const { SsValue r(*this); type_->AbsAssign(r.data_); return r; }
SsValue SsValue::Floor() const { SsValue r(*this); type_->FloorAssign(r.data_); return r; }
SsValue SsValue::Roof() const { SsValue r(*this); type_->RoofAssign(r.data_); return r; }

SsValue SsValue::SignExtend(unsigned bits) const {
    SsValue r(*this);
    type_->SignExtend(r.data_, bits);
    return r;
}

void SsValue::UnaryOperation(int code) {
    switch (code) {
        case 0: type_->NegateAssign(data_); break;
        case 1: type_->ComplementAssign(data_); break;
        case 2: type_->FloorAssign(data_); break;
        case 3: type_->RoofAssign(data_); break;
        case 4: type_->AbsAssign(data_); break;
        default: ConstFoldingError(3, "unary_op"); break;
    }
}

// Code 1 goes through SubAssign and keeps the left type, unlike the binary minus, which takes its
// type from Difference.
void SsValue::BinaryOperation(int code, const SsValue& o) {
    switch (code) {
        case 0: *this += o; break;
        case 1: *this -= o; break;
        case 2: *this *= o; break;
        case 3: *this /= o; break;
        case 4: *this %= o; break;
        case 5: *this <<= o; break;
        case 6: *this >>= o; break;
        case 7: *this &= o; break;
        case 8: *this |= o; break;
        case 9: *this ^= o; break;
        case 10: CastAssign(o); break;
        default: ConstFoldingError(3, "binary_op"); break;
    }
}

void SsValue::CastAssign(const SsValue& o) { type_->CastAssign(data_, o.data_, o.type_); }

// Starts from a copy, so the flags already set here are in the payload when the conversion runs;
// CastTo starts from a fresh zero.
SsValue SsValue::Converted(const SsValue& o) const {
    SsValue r(*this);
    r.CastAssign(o);
    return r;
}

// The target type does the converting, through its CastAssign; the source type is passed along as
// a description of the words.
SsValue SsValue::CastTo(const SsAbstractType* type) const {
    SsValue r(type);
    type->CastAssign(r.data_, data_, type_);
    return r;
}

// Compares type objects by address, so two separate objects with equal parameters count as
// different. The comparison operators ignore the answer and go on with the left type.
bool SsValue::SameTypeAs(const SsValue& o, const char* operatorText) const {
    if (type_ == o.type_) return true;
    const std::string text = std::string("Unequal types for operator ") + operatorText;
    ConstFoldingError(1, text.c_str());
    return false;
}

// Each relation is asked of the type and none is derived by negating another, because with a NaN
// both == and != are false.
bool SsValue::operator==(const SsValue& o) const { SameTypeAs(o, "=="); return type_->Equal(data_, o.data_); }
bool SsValue::operator!=(const SsValue& o) const { SameTypeAs(o, "!="); return type_->NotEqual(data_, o.data_); }
bool SsValue::operator<(const SsValue& o) const { SameTypeAs(o, "<"); return type_->Less(data_, o.data_); }
bool SsValue::operator<=(const SsValue& o) const { SameTypeAs(o, "<="); return type_->LessEqual(data_, o.data_); }
bool SsValue::operator>(const SsValue& o) const { SameTypeAs(o, ">"); return type_->Greater(data_, o.data_); }
bool SsValue::operator>=(const SsValue& o) const { SameTypeAs(o, ">="); return type_->GreaterEqual(data_, o.data_); }
bool SsValue::IdenticalTo(const SsValue& o) const { return type_->IdenticalTo(data_, o.data_); }
bool SsValue::TotalLess(const SsValue& o) const { return type_->TotalLess(data_, o.data_); }

void SsValue::ToString(char* buffer, std::uint16_t length, const char* format,
                       bool withPrefix) const {
    type_->ToString(data_, buffer, length, format);
    // A null format leaves the type's text as it is; the test must come before `format[0]` is
    // read.
    if (!withPrefix || !format) return;
    const char* prefix = "";
    switch (format[0]) {
        case 'b': prefix = "0b"; break;
        case 'o': prefix = "0"; break;
        case 'x':
        case 'X': prefix = "0x"; break;
        case 'd': prefix = type_->IsPointer() ? "0x" : ""; break;
        default: break;
    }
    const std::size_t prefixLength = std::strlen(prefix);
    if (prefixLength == 0) return;
    // strnlen gives `length` when no terminator is found, and then the check below fails and
    // nothing moves.
    const std::size_t textLength = strnlen(buffer, length);
    // The strict comparison leaves room for the terminator. "1F" with "0x" needs 5 bytes: with a
    // length of 5 it becomes "0x1F", with 4 it stays "1F".
    if (textLength + prefixLength < length) {
        // The ranges overlap, hence memmove; the extra byte carries the terminator along.
        std::memmove(buffer + prefixLength, buffer, textLength + 1);
        std::memcpy(buffer, prefix, prefixLength);
    }
}

void SsValue::ToDecimalString(char* buffer, std::uint16_t length) const {
    ToString(buffer, length, "d", false);
}
