#pragma once
#include <cstdint>

// The compiler's growable bit set over small non-negative integers (variable, block and
// instruction numbers). Data-flow analyses combine such sets until nothing changes, so every
// combining operation answers whether it changed the set. Bit i lives in word i / 32 at bit
// i % 32; bits at or beyond the capacity (32 times the word count) read as clear.
class GeBitVector {
public:
    // Visits the set bits in ascending order.
    class Iterator {
    public:
        std::uint32_t operator*() const { return index_; }
        Iterator& operator++();
        bool AtEnd() const { return index_ >= end_; }

    private:
        friend class GeBitVector;
        Iterator(const std::uint32_t* words, std::uint32_t end) : word_(words), end_(end) { SkipToSet(); }
        void SkipToSet();

        const std::uint32_t* word_;
        std::uint32_t index_ = 0;
        std::uint32_t end_;
    };

    GeBitVector() = default;
    GeBitVector(const GeBitVector& other);
    GeBitVector& operator=(const GeBitVector& other);
    GeBitVector(GeBitVector&& other) noexcept;
    GeBitVector& operator=(GeBitVector&& other) noexcept;
    ~GeBitVector();

    std::uint32_t WordCount() const { return count_; }
    const std::uint32_t* Words() const { return words_; }

    // A new array of that many words with undefined contents, unless the count is unchanged
    // (then the bits stay).
    void Allocate(std::uint32_t wordCount);
    // At least that many words; the old words are kept and new ones are clear.
    void Grow(std::uint32_t wordCount);
    // Room for n bits, all clear.
    void ClearAll(std::uint32_t n);
    // Exactly the bits 0 to n - 1 set.
    void SetAll(std::uint32_t n);
    // The complement of `other` within the bits 0 to n - 1.
    void AssignComplement(const GeBitVector& other, std::uint32_t n);

    bool Test(std::uint32_t i) const;
    // Grows as needed; true when the bit was clear.
    bool Set(std::uint32_t i);
    // True when the bit was set.
    bool Clear(std::uint32_t i);

    bool Union(const GeBitVector& other);
    bool Intersect(const GeBitVector& other);
    bool Subtract(const GeBitVector& other);

    Iterator Begin() const { return Iterator(words_, 32 * count_); }

private:
    void MaskTo(std::uint32_t n);

    std::uint32_t* words_ = nullptr;
    std::uint32_t count_ = 0;
};
