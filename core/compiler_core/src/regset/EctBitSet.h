#pragma once
#include <cstdint>
#include <cstring>

// The growable bit set in which the instruction-graph analyses and the target's instructions
// keep sets of machine resources (registers, flags, memory) and of blocks. Most sets are small
// (the SAM8's resource sets have 42 bits), so up to three words live inside the object and only
// larger sets go to the heap. A set never shrinks; two sets of different lengths combine and
// compare as if the missing words were zero.
class EctBitSet {
public:
    using Word = std::uint32_t;
    static constexpr std::uint32_t kBitsPerWord = 32;
    static constexpr std::uint32_t kInlineWords = 3;

    // An empty set, made inline: every instruction starts with two.
    EctBitSet() noexcept : inline_{} {}
    explicit EctBitSet(std::uint32_t bits, bool fill = false);
    EctBitSet(const EctBitSet& other);
    EctBitSet& operator=(const EctBitSet& other);
    ~EctBitSet();

    std::uint32_t WordCount() const { return count_; }
    const Word* Words() const { return Data(); }

    // Grows to `words` words (new words zero); a smaller count changes nothing.
    Word* GrowWords(std::uint32_t words);
    void Clear();
    void Zero(std::uint32_t bits);
    void Fill(std::uint32_t bits);
    void AssignComplement(const EctBitSet& other, std::uint32_t bits);

    // Both answer whether the bit changed.
    bool Set(std::uint32_t bit);
    bool Reset(std::uint32_t bit);
    bool Test(std::uint32_t bit) const {
        return bit < count_ * kBitsPerWord && ((Data()[bit / kBitsPerWord] >> (bit % kBitsPerWord)) & 1u) != 0;
    }

    // The in-place operations answer whether this set changed.
    bool operator|=(const EctBitSet& other);
    bool operator&=(const EctBitSet& other);
    bool operator-=(const EctBitSet& other);
    EctBitSet operator|(const EctBitSet& other) const;
    EctBitSet operator&(const EctBitSet& other) const;
    EctBitSet operator-(const EctBitSet& other) const;
    bool operator==(const EctBitSet& other) const;
    bool operator!=(const EctBitSet& other) const { return !(*this == other); }

    bool IsDisjoint(const EctBitSet& other) const;
    bool IsEmpty() const;
    // Index of the highest set bit plus one; 0 for an empty set.
    std::uint32_t BitLength() const;
    std::uint32_t Count() const;

    // Visits the set bits in ascending order. The end position is the word count times 32, so a
    // loop stops there; bits set above the current position while a loop runs are visited.
    class Iterator {
    public:
        Iterator(const EctBitSet& set, std::uint32_t position) : set_(&set), position_(position) {}
        std::uint32_t operator*() const { return position_; }
        Iterator& operator++() {
            Seek(position_ + 1);
            return *this;
        }
        // The first set bit at or after `from`, or the end position.
        void Seek(std::uint32_t from);
        bool operator==(const Iterator& other) const { return position_ == other.position_; }
        bool operator!=(const Iterator& other) const { return position_ != other.position_; }

    private:
        const EctBitSet* set_;
        std::uint32_t position_;
    };
    Iterator begin() const;
    Iterator end() const { return Iterator(*this, count_ * kBitsPerWord); }

private:
    Word* Data() { return count_ > kInlineWords ? Heap() : inline_; }
    const Word* Data() const { return count_ > kInlineWords ? Heap() : inline_; }
    // A larger set keeps its words' address in the inline room. The set is 16 bytes with no
    // padding (every instruction holds two), so the address is copied in and out rather than
    // read as a pointer member, which would align the set to 8 and make it 24.
    Word* Heap() const {
        Word* words;
        std::memcpy(&words, &inline_[1], sizeof words);
        return words;
    }
    void SetHeap(Word* words) { std::memcpy(&inline_[1], &words, sizeof words); }

    std::uint32_t count_ = 0;
    Word inline_[kInlineWords];
};

static_assert(sizeof(EctBitSet) == 16, "a resource set is held by every instruction: keep it small");
