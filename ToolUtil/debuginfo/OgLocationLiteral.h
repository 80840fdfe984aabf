#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"

// Leaf: a constant of 64 bits with a flag that tells whether it is read as a signed number.
//
// The writers' 32-bit literals (the compiler's, always signed) are kept sign-extended, so that
// they print, compare and encode as the signed 32-bit numbers they are. Literals built from two
// unsigned halves (the assembler passes its 32-bit values extended with zeros) are unsigned.
class OgLocationLiteral : public OgLocationExpr {
public:
    // A signed 32-bit literal of the compiler's writers.
    static OgLocationExprPtr Create(std::uint32_t value);
    // An unsigned literal from its low and high words.
    static OgLocationExprPtr Create(std::uint32_t low, std::uint32_t high);
    static OgLocationExprPtr CreateSigned(std::int64_t value);

    std::uint64_t Value() const { return value_; }
    std::uint32_t Low() const { return static_cast<std::uint32_t>(value_); }
    std::uint32_t High() const { return static_cast<std::uint32_t>(value_ >> 32); }
    bool IsSigned() const { return signed_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    const OgLocationLiteral* AsLiteral() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kLiteral; }
    bool Less(const OgLocationExpr& other) const override;

private:
    OgLocationLiteral(std::uint64_t value, bool isSigned) : value_(value), signed_(isSigned) {}
    std::uint64_t value_;
    bool signed_;
};
