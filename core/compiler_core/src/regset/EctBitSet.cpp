/*
 * Implements a growable bit set on 32-bit words. The word count alone decides where the words
 * live: up to three in the object, more in a heap array that the set owns and whose address sits
 * in the inline room. GrowWords is the one place that changes the count, and the members that need
 * more room go through it. Growing can move the words, so a pointer from Data has to be fetched
 * after it. Operations on two sets treat words that one of them lacks as zero.
 */
#include "core/compiler_core/src/regset/EctBitSet.h"

#include <algorithm>
#include <cstring>

namespace {

// Rounds up: 42 bits need (42 + 31) / 32 = 2 words, and 0 bits need none.
std::uint32_t WordsFor(std::uint32_t bits) { return (bits + EctBitSet::kBitsPerWord - 1) / EctBitSet::kBitsPerWord; }

// The mask of the last word of an n-bit set: bits n and above stay clear.
EctBitSet::Word LastWordMask(std::uint32_t bits) {
    // For 42 bits the rest is 10 and the mask 0x3FF. A rest of 0 means that the last word is full;
    // the shift formula would give 0 there and wipe it.
    const std::uint32_t rest = bits % EctBitSet::kBitsPerWord;
    return rest == 0 ? ~EctBitSet::Word(0) : (EctBitSet::Word(1) << rest) - 1;
}

// The standard divide-and-conquer population count: sums of bits, pairs, nibbles, bytes, halves.
std::uint32_t PopCount(EctBitSet::Word w) {
    // For binary 1011 the pairs become 01 and 10 (one and two bits), and the next step adds them
    // to 3.
    w = (w & 0x55555555u) + ((w >> 1) & 0x55555555u);
    w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
    w = (w & 0x0F0F0F0Fu) + ((w >> 4) & 0x0F0F0F0Fu);
    w = (w & 0x00FF00FFu) + ((w >> 8) & 0x00FF00FFu);
    return (w & 0x0000FFFFu) + (w >> 16);
}

}  // namespace

EctBitSet::EctBitSet(std::uint32_t bits, bool fill) {
    std::memset(inline_, 0, sizeof inline_);
    if (fill)
        Fill(bits);
    else
        Zero(bits);
}

EctBitSet::EctBitSet(const EctBitSet& other) {
    std::memset(inline_, 0, sizeof inline_);
    // The count is still 0 here, so a large source gets a heap array of its own and the two sets
    // never share words.
    GrowWords(other.count_);
    std::copy_n(other.Data(), other.count_, Data());
}

EctBitSet& EctBitSet::operator=(const EctBitSet& other) {
    if (this == &other) return *this;
    GrowWords(other.count_);
    Word* w = Data();
    std::copy_n(other.Data(), other.count_, w);
    // The set keeps its larger size: assigning two words to a set of five leaves five, the last
    // three cleared so that no old bits survive.
    std::fill(w + other.count_, w + count_, Word(0));
    return *this;
}

EctBitSet::~EctBitSet() {
    // The same test on the count that Data uses; for a smaller set the inline room holds bits, not
    // an address.
    if (count_ > kInlineWords) delete[] Heap();
}

EctBitSet::Word* EctBitSet::GrowWords(std::uint32_t words) {
    if (words <= count_) return Data();
    if (words > kInlineWords) {
        // Allocated before anything changes, so the set is intact if new throws.
        Word* grown = new Word[words];
        std::copy_n(Data(), count_, grown);
        std::fill(grown + count_, grown + words, Word(0));
        // The old address lies in the inline room, so the old array has to be freed before SetHeap
        // overwrites it.
        if (count_ > kInlineWords) delete[] Heap();
        SetHeap(grown);
    } else {
        std::fill(inline_ + count_, inline_ + words, Word(0));
    }
    // Set last, because Data and the test above still need the old count to find the old words.
    count_ = words;
    return Data();
}

void EctBitSet::Clear() { std::fill_n(Data(), count_, Word(0)); }

// Clears the whole set, not just the first `bits` bits, and makes room for at least that many.
void EctBitSet::Zero(std::uint32_t bits) {
    GrowWords(WordsFor(bits));
    Clear();
}

void EctBitSet::Fill(std::uint32_t bits) {
    const std::uint32_t words = WordsFor(bits);
    GrowWords(words);
    Word* w = Data();
    // Words beyond the requested range are cleared too, so the result is exactly the bits 0 to
    // bits - 1. Fill(42) gives one full word and 0x3FF in the second.
    std::fill_n(w, count_, Word(0));
    // With no words, `words - 1` below would wrap round to a huge index.
    if (words == 0) return;
    std::fill_n(w, words, ~Word(0));
    w[words - 1] &= LastWordMask(bits);
}

void EctBitSet::AssignComplement(const EctBitSet& other, std::uint32_t bits) {
    const std::uint32_t words = WordsFor(bits);
    GrowWords(words);
    Word* w = Data();
    const Word* o = other.Data();
    // Words that `other` lacks count as zero and so become ones; words past the range become zero.
    // `other` may be this set, since each word is read before it is written and both pointers were
    // taken after growing.
    for (std::uint32_t i = 0; i < count_; ++i) w[i] = i < words ? ~(i < other.count_ ? o[i] : Word(0)) : Word(0);
    if (words != 0) w[words - 1] &= LastWordMask(bits);
}

bool EctBitSet::Set(std::uint32_t bit) {
    // Bit 100 lies in word 3, so the set grows to four words and moves to the heap. The reference
    // below is taken only afterwards.
    if (bit >= count_ * kBitsPerWord) GrowWords(bit / kBitsPerWord + 1);
    Word& w = Data()[bit / kBitsPerWord];
    const Word mask = Word(1) << (bit % kBitsPerWord);
    const bool was = (w & mask) != 0;
    w |= mask;
    return !was;
}

bool EctBitSet::Reset(std::uint32_t bit) {
    // A bit beyond the words is already clear, so there is nothing to change and no reason to
    // grow.
    if (bit >= count_ * kBitsPerWord) return false;
    Word& w = Data()[bit / kBitsPerWord];
    const Word mask = Word(1) << (bit % kBitsPerWord);
    const bool was = (w & mask) != 0;
    w &= ~mask;
    return was;
}

bool EctBitSet::operator|=(const EctBitSet& other) {
    // The set may become longer here even when the extra words are zero; the result speaks only of
    // changed bits.
    GrowWords(other.count_);
    Word* w = Data();
    const Word* o = other.Data();
    bool changed = false;
    for (std::uint32_t i = 0; i < other.count_; ++i) {
        const Word merged = w[i] | o[i];
        changed |= merged != w[i];
        w[i] = merged;
    }
    return changed;
}

bool EctBitSet::operator&=(const EctBitSet& other) {
    Word* w = Data();
    const Word* o = other.Data();
    bool changed = false;
    for (std::uint32_t i = 0; i < count_; ++i) {
        // Words past the end of `other` are cleared, as an intersection with nothing.
        const Word kept = i < other.count_ ? (w[i] & o[i]) : Word(0);
        changed |= kept != w[i];
        w[i] = kept;
    }
    return changed;
}

bool EctBitSet::operator-=(const EctBitSet& other) {
    Word* w = Data();
    const Word* o = other.Data();
    bool changed = false;
    // Words past the end of `other` stay as they are: there is nothing to subtract from them.
    for (std::uint32_t i = 0; i < std::min(count_, other.count_); ++i) {
        const Word kept = w[i] & ~o[i];
        changed |= kept != w[i];
        w[i] = kept;
    }
    return changed;
}

EctBitSet EctBitSet::operator|(const EctBitSet& other) const {
    EctBitSet result(*this);
    result |= other;
    return result;
}

EctBitSet EctBitSet::operator&(const EctBitSet& other) const {
    EctBitSet result(*this);
    result &= other;
    return result;
}

EctBitSet EctBitSet::operator-(const EctBitSet& other) const {
    EctBitSet result(*this);
    result -= other;
    return result;
}

bool EctBitSet::operator==(const EctBitSet& other) const {
    const Word* a = Data();
    const Word* b = other.Data();
    const std::uint32_t common = std::min(count_, other.count_);
    for (std::uint32_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return false;
    // The longer set may still be equal if its extra words are zero, so a set that has grown
    // compares equal to a short one with the same bits.
    for (std::uint32_t i = common; i < count_; ++i)
        if (a[i] != 0) return false;
    for (std::uint32_t i = common; i < other.count_; ++i)
        if (b[i] != 0) return false;
    return true;
}

bool EctBitSet::IsDisjoint(const EctBitSet& other) const {
    const Word* a = Data();
    const Word* b = other.Data();
    // Only the common words can clash, since a missing word has no bits.
    for (std::uint32_t i = 0; i < std::min(count_, other.count_); ++i)
        if ((a[i] & b[i]) != 0) return false;
    return true;
}

bool EctBitSet::IsEmpty() const {
    const Word* w = Data();
    return std::all_of(w, w + count_, [](Word x) { return x == 0; });
}

std::uint32_t EctBitSet::BitLength() const {
    const Word* w = Data();
    // The test comes before the decrement, so the unsigned index runs down to 0 and stops without
    // wrapping.
    for (std::uint32_t i = count_; i-- > 0;) {
        if (w[i] == 0) continue;
        Word x = w[i];
        std::uint32_t top = kBitsPerWord;
        // With bit 41 highest, word 1 is 0x200. It takes 22 shifts to reach the top bit, which
        // leaves `top` at 10 and gives 32 + 10 = 42.
        while ((x & 0x80000000u) == 0) {
            x <<= 1;
            --top;
        }
        return i * kBitsPerWord + top;
    }
    return 0;
}

std::uint32_t EctBitSet::Count() const {
    const Word* w = Data();
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count_; ++i) n += PopCount(w[i]);
    return n;
}

EctBitSet::Iterator EctBitSet::begin() const {
    Iterator it(*this, 0);
    // Moves to the first set bit; an empty set lands on the end position, so a loop over it does
    // not run.
    it.Seek(0);
    return it;
}

void EctBitSet::Iterator::Seek(std::uint32_t from) {
    const std::uint32_t endPosition = set_->count_ * kBitsPerWord;
    const Word* w = set_->Data();
    std::uint32_t word = from / kBitsPerWord;
    // Checked before any word is read, which also covers a set without words and stepping past the
    // last bit.
    if (from >= endPosition) {
        position_ = endPosition;
        return;
    }
    // The rest of the first word, then whole words skipped while they are zero.
    Word bits = w[word] >> (from % kBitsPerWord);
    // Tracks the index of the lowest bit of `bits`. With bits 3 and 40 set and `from` 4, the first
    // word shifts to 0, the next is 0x100 at position 32, and eight shifts lead to 40.
    std::uint32_t position = from;
    while (bits == 0) {
        ++word;
        if (word >= set_->count_) {
            position_ = endPosition;
            return;
        }
        bits = w[word];
        position = word * kBitsPerWord;
    }
    // `bits` is not zero here, so the loop must meet a set bit.
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++position;
    }
    position_ = position;
}
