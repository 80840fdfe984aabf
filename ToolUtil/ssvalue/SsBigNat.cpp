/*
 * Keeps a natural number as 32-bit words and does schoolbook arithmetic on them, in place, with
 * 64-bit intermediates that carry between words. Zero is the empty vector and the highest word is
 * never 0; BitLength and Compare read the size straight off the vector, so operations that can
 * leave high zero words end in Trim. DivideSmallQuotient builds on the shifts, Compare and Sub.
 */
#include "ToolUtil/ssvalue/SsBigNat.h"

SsBigNat::SsBigNat(unsigned __int128 value) {
    for (; value != 0; value >>= 32) words_.push_back(std::uint32_t(value));
}

void SsBigNat::Trim() {
    while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

unsigned SsBigNat::BitLength() const {
    if (words_.empty()) return 0;
    return unsigned(32 * (words_.size() - 1)) + 32u - unsigned(__builtin_clz(words_.back()));
}

bool SsBigNat::Bit(unsigned n) const {
    return n / 32 < words_.size() && ((words_[n / 32] >> (n % 32)) & 1);
}

// The carry starts as the addend, so MulSmall(10, d) appends decimal digit d. Zero has no words,
// and the final push then makes it the addend.
void SsBigNat::MulSmall(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& word : words_) {
        carry += std::uint64_t(word) * factor;
        word = std::uint32_t(carry);
        carry >>= 32;
    }
    if (carry) words_.push_back(std::uint32_t(carry));
    Trim();
}

void SsBigNat::Mul(const SsBigNat& other) {
    if (IsZero() || other.IsZero()) {
        words_.clear();
        return;
    }
    // The product gets its own buffer because `other` may be this very object, as when PowerOfTen
    // squares.
    std::vector<std::uint32_t> product(words_.size() + other.words_.size(), 0);
    for (std::size_t i = 0; i < words_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < other.words_.size(); ++j) {
            // The sum cannot overflow: (2^32-1)^2 plus two more words of at most 2^32-1 is exactly
            // 2^64-1.
            carry += std::uint64_t(words_[i]) * other.words_[j] + product[i + j];
            product[i + j] = std::uint32_t(carry);
            carry >>= 32;
        }
        product[i + other.words_.size()] = std::uint32_t(carry);
    }
    words_.swap(product);
    Trim();
}

void SsBigNat::ShiftLeft(unsigned count) {
    if (IsZero() || count == 0) return;
    const unsigned wordShift = count / 32, bitShift = count % 32;
    std::vector<std::uint32_t> result(words_.size() + wordShift + 1, 0);
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const std::uint64_t x = std::uint64_t(words_[i]) << bitShift;
        result[i + wordShift] |= std::uint32_t(x);
        result[i + wordShift + 1] |= std::uint32_t(x >> 32);
    }
    words_.swap(result);
    Trim();
}

void SsBigNat::ShiftRight1() {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        words_[i] >>= 1;
        // Going upward, the next word is read before it is itself shifted.
        if (i + 1 < words_.size()) words_[i] |= words_[i + 1] << 31;
    }
    Trim();
}

void SsBigNat::Sub(const SsBigNat& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const std::int64_t d =
            std::int64_t(words_[i]) - (i < other.words_.size() ? other.words_[i] : 0) + borrow;
        words_[i] = std::uint32_t(d);
        borrow = d < 0 ? -1 : 0;
    }
    Trim();
}

int SsBigNat::Compare(const SsBigNat& other) const {
    // More words means a larger number only because the highest word is never 0.
    if (words_.size() != other.words_.size()) return words_.size() < other.words_.size() ? -1 : 1;
    for (std::size_t i = words_.size(); i-- > 0;)
        if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
    return 0;
}

SsBigNat SsBigNat::PowerOfTen(unsigned exponent) {
    SsBigNat result(1), square(10);
    // Binary powering: exponent 5 (101) multiplies in 10 and 10^4, with `square` running through
    // 10, 100, 10^4.
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result.Mul(square);
        if (exponent > 1) square.Mul(square);
    }
    return result;
}

unsigned __int128 SsBigNat::DivideSmallQuotient(const SsBigNat& divisor) {
    unsigned __int128 quotient = 0;
    // Without this exit a longer divisor would make the unsigned shift below wrap.
    if (Compare(divisor) < 0) return 0;
    const unsigned shift = BitLength() - divisor.BitLength();
    SsBigNat shifted = divisor;
    shifted.ShiftLeft(shift);
    // Long division, one quotient bit a step. For 13 / 3 the shift is 2: 12 fits and leaves 1,
    // then 6 and 3 do not, giving binary 100 = 4 and remainder 1.
    for (unsigned i = 0; i <= shift; ++i) {
        quotient <<= 1;
        if (Compare(shifted) >= 0) {
            Sub(shifted);
            quotient |= 1;
        }
        shifted.ShiftRight1();
    }
    return quotient;
}
