#pragma once
#include <cstdint>
#include <iterator>
#include <vector>

class BeLocation;
class CgLocation;

// The sets of locations a node may touch, and the live sets of blocks, as the target and the
// phases see them.
class BeLocationSet {
public:
    BeLocationSet() = default;
    BeLocationSet(const BeLocationSet&) = default;
    BeLocationSet& operator=(const BeLocationSet&) = default;
    virtual ~BeLocationSet() = default;
    virtual bool Contains(const BeLocation* location) const = 0;
    virtual void UnionWith(const BeLocationSet& other) = 0;
    virtual void Insert(const BeLocation* location) = 0;
    virtual void Remove(const BeLocation* location) = 0;
};

// Maps a number of the function's location table back to its location (null for a dropped
// entry), so that a set of numbers can be walked as locations.
class CgLocationSetLookup {
public:
    virtual ~CgLocationSetLookup() = default;
    virtual CgLocation* LocationAt(int number) const = 0;
};

// A set of the function's locations as bits over their numbers in the location table. A
// location counts through its representative, so a register candidate that moved to memory
// is the memory location here. The member count and the single member are cached because
// the register allocator asks "exactly one?" of almost every access; bulk changes drop the
// cache and the next question recounts once. The bits start at the word of the lowest number
// ever inserted: a set of one location late in a large table stays small.
class CgLocationSet : public BeLocationSet {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CgLocation*;
        using difference_type = std::ptrdiff_t;
        using pointer = CgLocation**;
        using reference = CgLocation*;

        Iterator() = default;
        CgLocation* operator*() const;
        Iterator& operator++();
        // Equal when both are at the end, or on the same number of the same set.
        bool operator==(const Iterator& other) const;
        int Number() const { return number_; }

    private:
        friend class CgLocationSet;
        Iterator(const CgLocationSet* set, int number, bool single) : set_(set), number_(number), single_(single) {}
        bool AtEnd() const;

        const CgLocationSet* set_ = nullptr;
        int number_ = 0;
        bool single_ = false;
    };

    explicit CgLocationSet(const CgLocationSetLookup* lookup = nullptr) : lookup_(lookup) {}

    // The number a location counts under: its representative's index in the location table;
    // -1 for locations that are not variable locations (they never enter a set).
    static int NumberOf(const BeLocation* location);

    bool Contains(const BeLocation* location) const override;
    void UnionWith(const BeLocationSet& other) override;
    void Insert(const BeLocation* location) override;
    void Remove(const BeLocation* location) override;

    bool ContainsNumber(int number) const;
    void InsertNumber(int number);
    void RemoveNumber(int number);
    // Bits over the numbers from 0 on.
    void AssignBits(const std::vector<std::uint32_t>& bits);
    bool IsSingle() const;
    bool IsEmpty() const;
    const CgLocationSetLookup* Lookup() const { return lookup_; }

    Iterator Begin() const;
    Iterator End() const { return Iterator(); }
    Iterator begin() const { return Begin(); }
    Iterator end() const { return End(); }

private:
    // The first number past the bits held.
    int EndNumber() const { return (firstWord_ + static_cast<int>(bits_.size())) * 32; }

    const CgLocationSetLookup* lookup_;
    std::vector<std::uint32_t> bits_;  // from word firstWord_ on
    int firstWord_ = 0;
    mutable std::int32_t count_ = 0;
    mutable std::int32_t single_ = -1;
};
