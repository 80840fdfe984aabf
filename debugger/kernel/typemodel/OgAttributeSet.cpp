/*
 * Shares immutable bit sets through a sorted registry of reference-counted entries. Intern finds
 * an entry by binary search or inserts a new one, and With builds changed contents and interns
 * them instead of altering the shared entry. Since equal contents always lead to the same entry,
 * handles can be compared by pointer. Copying a handle only adds a reference, and Release removes
 * the entry with the last one.
 */
#include "debugger/kernel/typemodel/OgAttributeSet.h"

#include <algorithm>

struct OgAttributeSet::Entry {
    std::int32_t references;
    std::uint32_t bitCount;
    std::vector<std::uint32_t> words;  // bit n is bit n % 32 of word n / 32; unused bits clear
};

namespace {

bool Bit(const std::vector<std::uint32_t>& words, std::uint32_t bit) { return (words[bit / 32] >> (bit % 32)) & 1u; }

}  // namespace

// The registry is sorted by content: bits compare from bit 0 upward, the set with the clear bit
// at the first difference being the smaller; when the common bits agree, the shorter set is.
namespace {

struct Content {
    std::uint32_t bitCount;
    const std::vector<std::uint32_t>* words;
};

int CompareContent(const Content& a, const Content& b) {
    const std::uint32_t common = std::min(a.bitCount, b.bitCount);
    const std::uint32_t fullWords = common / 32;
    for (std::uint32_t w = 0; w < fullWords; ++w) {
        const std::uint32_t x = (*a.words)[w], y = (*b.words)[w];
        if (x != y) {
            // Isolates the lowest differing bit. For x = 0110 and y = 1010 the difference is 1100
            // and its lowest bit 0100, which x has, so a is the larger.
            const std::uint32_t lowest = (x ^ y) & (~(x ^ y) + 1);
            return (x & lowest) ? 1 : -1;
        }
    }
    // The last partial word goes bit by bit, because the longer set may have bits set beyond the
    // common length.
    for (std::uint32_t bit = fullWords * 32; bit < common; ++bit) {
        const bool x = Bit(*a.words, bit), y = Bit(*b.words, bit);
        if (x != y) return x ? 1 : -1;
    }
    if (a.bitCount != b.bitCount) return a.bitCount < b.bitCount ? -1 : 1;
    return 0;
}

}  // namespace

std::vector<OgAttributeSet::Entry*>& OgAttributeSet::Registry() {
    static std::vector<Entry*> registry;
    return registry;
}

OgAttributeSet::Entry* OgAttributeSet::Intern(std::uint32_t bitCount, std::vector<std::uint32_t> words) {
    std::vector<Entry*>& registry = OgAttributeSet::Registry();
    const Content wanted{bitCount, &words};
    auto it = std::lower_bound(registry.begin(), registry.end(), wanted, [](const Entry* entry, const Content& c) {
        return CompareContent({entry->bitCount, &entry->words}, c) < 0;
    });
    if (it != registry.end() && CompareContent({(*it)->bitCount, &(*it)->words}, wanted) == 0) {
        ++(*it)->references;
        return *it;
    }
    // The entry starts with the reference of the handle about to receive it. `words` may be moved
    // from only now, as `wanted` points to it during the search.
    Entry* entry = new Entry{1, bitCount, std::move(words)};
    registry.insert(it, entry);
    return entry;
}

OgAttributeSet::OgAttributeSet() : entry_(Intern(0, {})) {}

OgAttributeSet::OgAttributeSet(const OgAttributeSet& other) : entry_(other.entry_) {
    if (entry_) ++entry_->references;
}

OgAttributeSet& OgAttributeSet::operator=(const OgAttributeSet& other) {
    // Taken before Release, so that self-assignment cannot drop the count to zero and delete the
    // entry.
    if (other.entry_) ++other.entry_->references;
    Release();
    entry_ = other.entry_;
    return *this;
}

OgAttributeSet::~OgAttributeSet() { Release(); }

void OgAttributeSet::Release() {
    Entry* entry = entry_;
    entry_ = nullptr;
    if (!entry || --entry->references > 0) return;
    std::vector<Entry*>& registry = OgAttributeSet::Registry();
    // The search is by address and linear in the number of distinct sets; erasing keeps the others
    // sorted.
    registry.erase(std::find(registry.begin(), registry.end(), entry));
    delete entry;
}

OgAttributeSet OgAttributeSet::With(std::uint16_t bit, bool value) const {
    // Clearing a bit past the end grows the set too. On the empty set, bit 40 gives 41 bits in two
    // words, and the bit is bit 8 of word 1.
    const std::uint32_t bitCount = std::max<std::uint32_t>(entry_->bitCount, std::uint32_t(bit) + 1);
    std::vector<std::uint32_t> words = entry_->words;
    words.resize((bitCount + 31) / 32);
    if (value)
        words[bit / 32] |= 1u << (bit % 32);
    else
        words[bit / 32] &= ~(1u << (bit % 32));
    return OgAttributeSet(Intern(bitCount, std::move(words)));
}

std::uint32_t OgAttributeSet::BitCount() const { return entry_->bitCount; }

// Bits past the end read as clear, and the length check keeps Bit inside `words`.
bool OgAttributeSet::Test(std::uint32_t bit) const { return bit < entry_->bitCount && Bit(entry_->words, bit); }

std::size_t OgAttributeSet::RegistrySize() { return Registry().size(); }
