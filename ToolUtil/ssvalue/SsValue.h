#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsAbstractType.h"

// A typed target value: a type object and a payload of eight 32-bit words, the last holding
// the status flags (SsStatus). Every operation forwards to the type of the left operand.
// Operations that make a new value from an operand copy the left operand's whole payload,
// status included, so flags accumulate along a chain of operations on the left side.
class SsValue {
public:
    // The zero of `type`.
    explicit SsValue(const SsAbstractType* type);
    SsValue(const SsAbstractType* type, std::int32_t value);
    SsValue(const SsAbstractType* type, SsWord low, SsWord high);
    SsValue(const SsAbstractType* type, const char* text);

    const SsAbstractType* Type() const { return type_; }
    const SsWord* Data() const { return data_; }
    SsWord* Data() { return data_; }
    SsWord Status() const { return data_[SsStatusWord]; }
    void SetStatus(SsWord flag) { SsAbstractType::SetStatus(data_, flag); }

    // Assignments keep the type and the status.
    void AssignInt(std::int32_t value);
    void AssignInt64(SsWord low, SsWord high);
    // A signed 64-bit number, also for types whose FromInt64 takes only non-negative ones.
    void AssignSigned64(std::int64_t value);
    void AssignText(const char* text);
    void AssignBytes(const std::uint8_t* bytes);

    SsValue& operator+=(const SsValue& other);
    SsValue& operator-=(const SsValue& other);
    SsValue& operator*=(const SsValue& other);
    SsValue& operator/=(const SsValue& other);
    SsValue& operator%=(const SsValue& other);
    SsValue& operator<<=(const SsValue& other);
    SsValue& operator>>=(const SsValue& other);
    SsValue& operator&=(const SsValue& other);
    SsValue& operator|=(const SsValue& other);
    SsValue& operator^=(const SsValue& other);

    SsValue operator+(const SsValue& other) const;
    // The result has the type that the left type's Difference answers.
    SsValue operator-(const SsValue& other) const;
    SsValue operator*(const SsValue& other) const;
    SsValue operator/(const SsValue& other) const;
    SsValue operator%(const SsValue& other) const;
    SsValue operator<<(const SsValue& other) const;
    SsValue operator>>(const SsValue& other) const;
    SsValue operator&(const SsValue& other) const;
    SsValue operator|(const SsValue& other) const;
    SsValue operator^(const SsValue& other) const;

    SsValue Negate() const;
    SsValue Complement() const;
    SsValue Abs() const;
    SsValue Floor() const;
    SsValue Roof() const;
    SsValue SignExtend(unsigned bits) const;

    // Operations by code, as the debugger's expression evaluator dispatches them: unary 0
    // negate, 1 complement, 2 floor, 3 roof, 4 abs; binary 0 add to 9 exclusive or in the
    // order of the assigning operators (4 remainder, 5 shift left, 6 shift right), 10 cast.
    // An unknown code is a constant-folding operation error.
    void UnaryOperation(int code);
    void BinaryOperation(int code, const SsValue& other);

    // Converts `other` into this value's type and stores it here.
    void CastAssign(const SsValue& other);
    // A copy of this value with `other` converted into it.
    SsValue Converted(const SsValue& other) const;
    // This value converted into `type` (a new value, status 0 before the conversion).
    SsValue CastTo(const SsAbstractType* type) const;

    // Values of different types report a constant-folding internal error and compare with
    // the left operand's type.
    bool operator==(const SsValue& other) const;
    bool operator!=(const SsValue& other) const;
    bool operator<(const SsValue& other) const;
    bool operator<=(const SsValue& other) const;
    bool operator>(const SsValue& other) const;
    bool operator>=(const SsValue& other) const;
    bool IdenticalTo(const SsValue& other) const;
    bool TotalLess(const SsValue& other) const;

    bool IsZero() const { return type_->IsZero(data_); }
    bool IsNonZero() const { return !IsZero(); }
    bool operator!() const { return IsZero(); }
    bool IsNegative() const { return type_->IsNegative(data_); }
    bool IsNonNegative() const { return !IsNegative(); }
    bool IsNaN() const { return type_->IsNaN(data_); }
    bool IsInfinity() const { return type_->IsInfinity(data_); }
    bool IsPlusInfinity() const { return type_->IsPlusInfinity(data_); }
    bool IsMinusInfinity() const { return type_->IsMinusInfinity(data_); }

    void SetMin() { type_->SetMin(data_); }
    void SetMax() { type_->SetMax(data_); }
    void Increment() { type_->Increment(data_); }
    void Decrement() { type_->Decrement(data_); }

    void ToValue(SsWord* out, unsigned index) const { type_->ToValue(data_, out, index); }
    void ToBytes(std::uint8_t* out) const { type_->ToBytes(data_, out); }
    // The type's text; with `withPrefix`, "0b", "0" or "0x" goes before binary, octal or
    // hexadecimal digits (and "0x" before a pointer's "d" text) when the buffer has room.
    void ToString(char* buffer, std::uint16_t length, const char* format, bool withPrefix) const;
    void ToDecimalString(char* buffer, std::uint16_t length) const;

private:
    SsValue(const SsAbstractType* type, const SsWord* data);
    bool SameTypeAs(const SsValue& other, const char* operatorText) const;

    const SsAbstractType* type_;
    SsWord data_[SsPayloadWords];
};
