/*
 * Keeps a set of small integers in a heap array of 32-bit words that each vector owns alone, null
 * while the word count is 0. Allocate may drop the old bits, so its callers go on to write every
 * word; Set and Union call Grow, which keeps them. The combining operations work word by word and
 * gather differing bits to report a change. An iterator points straight into the array, so
 * replacing the array invalidates it.
 */
#include "ToolUtil/general/GeBitVector.h"

#include <algorithm>
#include <utility>

// The member initializers have already made this vector empty, so the assignment finds no stray
// pointer to delete.
GeBitVector::GeBitVector(const GeBitVector& other) { *this = other; }

GeBitVector& GeBitVector::operator=(const GeBitVector& other) {
    if (this != &other) {
        Allocate(other.count_);
        std::copy(other.words_, other.words_ + other.count_, words_);
    }
    return *this;
}

GeBitVector::GeBitVector(GeBitVector&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)), count_(std::exchange(other.count_, 0)) {}

GeBitVector& GeBitVector::operator=(GeBitVector&& other) noexcept {
    if (this != &other) {
        delete[] words_;
        words_ = std::exchange(other.words_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

GeBitVector::~GeBitVector() { delete[] words_; }

void GeBitVector::Allocate(std::uint32_t wordCount) {
    if (wordCount == count_) return;
    delete[] words_;
    words_ = wordCount ? new std::uint32_t[wordCount] : nullptr;
    count_ = wordCount;
}

void GeBitVector::Grow(std::uint32_t wordCount) {
    if (count_ >= wordCount) return;
    auto* grown = new std::uint32_t[wordCount];
    std::copy(words_, words_ + count_, grown);
    std::fill(grown + count_, grown + wordCount, 0u);
    delete[] words_;
    words_ = grown;
    count_ = wordCount;
}

namespace {

// Rounds up in 64 bits because bits + 31 could wrap in 32: 33 bits give 64 / 32 = 2 words, 0 bits
// give none.
std::uint32_t WordsFor(std::uint32_t bits) { return static_cast<std::uint32_t>((std::uint64_t{bits} + 31) / 32); }

}  // namespace

void GeBitVector::MaskTo(std::uint32_t n) {
    // Relies on the word count being the one for n. For n = 35 the last word keeps 35 % 32 = 3
    // bits (mask 7); a multiple of 32 fills its last word, which stays whole.
    if (count_ != 0 && n % 32 != 0) words_[count_ - 1] &= (1u << (n % 32)) - 1;
}

void GeBitVector::ClearAll(std::uint32_t n) {
    Allocate(WordsFor(n));
    std::fill(words_, words_ + count_, 0u);
}

void GeBitVector::SetAll(std::uint32_t n) {
    Allocate(WordsFor(n));
    std::fill(words_, words_ + count_, ~0u);
    MaskTo(n);
}

void GeBitVector::AssignComplement(const GeBitVector& other, std::uint32_t n) {
    // Allocate could replace the very array being read, so a self-complement works from a copy.
    if (this == &other) {
        const GeBitVector copy(other);
        AssignComplement(copy, n);
        return;
    }
    Allocate(WordsFor(n));
    const std::uint32_t common = std::min(count_, other.count_);
    for (std::uint32_t w = 0; w < common; ++w) words_[w] = ~other.words_[w];
    // Words that the other set lacks read as clear, so their complement is all ones.
    std::fill(words_ + common, words_ + count_, ~0u);
    MaskTo(n);
}

bool GeBitVector::Test(std::uint32_t i) const {
    if (i / 32 >= count_) return false;
    return (words_[i / 32] >> (i % 32)) & 1u;
}

bool GeBitVector::Set(std::uint32_t i) {
    if (i / 32 >= count_) Grow(i / 32 + 1);
    std::uint32_t& word = words_[i / 32];
    const std::uint32_t before = word;
    word |= 1u << (i % 32);
    return word != before;
}

bool GeBitVector::Clear(std::uint32_t i) {
    if (i / 32 >= count_) return false;
    std::uint32_t& word = words_[i / 32];
    const std::uint32_t before = word;
    word &= ~(1u << (i % 32));
    return word != before;
}

bool GeBitVector::Union(const GeBitVector& other) {
    Grow(other.count_);
    std::uint32_t changed = 0;
    for (std::uint32_t w = 0; w < other.count_; ++w) {
        const std::uint32_t before = words_[w];
        words_[w] |= other.words_[w];
        changed |= words_[w] ^ before;
    }
    return changed != 0;
}

bool GeBitVector::Intersect(const GeBitVector& other) {
    std::uint32_t changed = 0;
    const std::uint32_t common = std::min(count_, other.count_);
    for (std::uint32_t w = 0; w < common; ++w) {
        const std::uint32_t before = words_[w];
        words_[w] &= other.words_[w];
        changed |= words_[w] ^ before;
    }
    // The other set reads as clear here, so these words are emptied, and any bit lost counts as a
    // change. The capacity stays.
    for (std::uint32_t w = common; w < count_; ++w) {
        changed |= words_[w];
        words_[w] = 0;
    }
    return changed != 0;
}

bool GeBitVector::Subtract(const GeBitVector& other) {
    std::uint32_t changed = 0;
    const std::uint32_t common = std::min(count_, other.count_);
    for (std::uint32_t w = 0; w < common; ++w) {
        const std::uint32_t before = words_[w];
        words_[w] &= ~other.words_[w];
        changed |= words_[w] ^ before;
    }
    return changed != 0;
}

GeBitVector::Iterator& GeBitVector::Iterator::operator++() {
    ++index_;
    // The word pointer must move together with the index whenever the index enters a new word.
    if (index_ % 32 == 0) ++word_;
    SkipToSet();
    return *this;
}

void GeBitVector::Iterator::SkipToSet() {
    while (index_ < end_) {
        std::uint32_t mask = 1u << (index_ % 32);
        // Set bits below the index add up to less than the mask, so this holds only if a bit at or
        // above the index is set. For word 5, index 1 gives 5 >= 2 and finds bit 2, while index 3
        // gives 5 < 8 and skips the word.
        if (*word_ >= mask) {
            // A set bit exists at or above the current position of this word.
            while ((*word_ & mask) == 0) {
                mask <<= 1;
                ++index_;
            }
            return;
        }
        ++word_;
        index_ = (index_ / 32 + 1) * 32;
    }
}
