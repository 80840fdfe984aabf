#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// An attribute bit set of variables, functions and types, interned: every distinct content is
// stored once in a process-wide registry and shared by reference count, so that symbols can
// carry their attributes in one pointer and compare them by identity. The registry is not
// locked: debug information is loaded and queried on one thread.
//
// Two sets with the same bits but different bit counts are different sets.
class OgAttributeSet {
public:
    // The empty set.
    OgAttributeSet();
    OgAttributeSet(const OgAttributeSet& other);
    OgAttributeSet& operator=(const OgAttributeSet& other);
    ~OgAttributeSet();

    // A copy of the bits, grown to bit + 1 bits when shorter, with that bit set or cleared.
    OgAttributeSet With(std::uint16_t bit, bool value) const;
    // Drops this handle's reference; the last one removes the set from the registry. The handle
    // is left on no set; only destruction or assignment may follow.
    void Release();

    std::uint32_t BitCount() const;
    bool Test(std::uint32_t bit) const;

    // Same interned set.
    friend bool operator==(const OgAttributeSet& a, const OgAttributeSet& b) { return a.entry_ == b.entry_; }

    // Number of distinct sets alive in the process.
    static std::size_t RegistrySize();

private:
    struct Entry;
    explicit OgAttributeSet(Entry* entry) : entry_(entry) {}
    static std::vector<Entry*>& Registry();
    static Entry* Intern(std::uint32_t bitCount, std::vector<std::uint32_t> words);

    Entry* entry_;
};
