#pragma once
// Internal to ToolUtil/ssvalue: the exact arithmetic behind decimal literals and decimal text.
#include <cstdint>
#include <vector>

// A natural number of any size, just big enough for decimal conversion: the exact value of a
// decimal literal or of a binary floating value times a power of ten.
class SsBigNat {
public:
    SsBigNat() = default;
    explicit SsBigNat(unsigned __int128 value);

    bool IsZero() const { return words_.empty(); }
    unsigned BitLength() const;
    bool Bit(unsigned n) const;

    void MulSmall(std::uint32_t factor, std::uint32_t addend = 0);
    void Mul(const SsBigNat& other);
    void ShiftLeft(unsigned count);
    void ShiftRight1();
    void Sub(const SsBigNat& other);  // *this >= other
    int Compare(const SsBigNat& other) const;

    static SsBigNat PowerOfTen(unsigned exponent);
    // Quotient of *this / divisor, which must be below 2^128; *this becomes the remainder.
    unsigned __int128 DivideSmallQuotient(const SsBigNat& divisor);

private:
    void Trim();
    std::vector<std::uint32_t> words_;  // least significant first, no leading zero words
};
