#pragma once
#include <cstdint>
#include <vector>

#include "debugger/kit/DkRecords.h"

// The smallest odd prime not below n (3 for anything up to 3).
std::uint32_t TduNextPrime(std::uint32_t n);

// Target locations mapped to a word of 32 flag bits: bit k of a location's word says that a
// break of kind k is set there. Consulted on every simulated access that reaches a non-empty
// breakpoint store, so it is an open-addressing hash table (prime sizes, quadratic probing)
// rather than a tree. Two locations are one when zone and address agree.
class TduLocationFlagSet {
public:
    TduLocationFlagSet();

    std::uint16_t SetBit(const DkLocationRecord& location, unsigned bit);
    // 0 when the bit was set and is now clear; 0xFFFF when the location or the bit is not there.
    std::uint16_t ClearBit(const DkLocationRecord& location, unsigned bit);
    bool GetFlags(const DkLocationRecord& location, std::uint32_t& flags) const;
    std::uint16_t AddFlags(const DkLocationRecord& location, std::uint32_t flags);
    bool IsEmpty() const { return used_ == 0; }
    // GetFlags for the instruction core: most locations end at an empty slot at once.
    bool Contains(std::uint32_t zone, std::uint64_t address) const {
        std::uint32_t flags = 0;
        return table_[Hash(address)].state != kEmpty && GetFlags(DkLocationRecord{zone, 0, address}, flags);
    }
    std::size_t TableSize() const { return table_.size(); }
    // Calls `visit(location, flags)` for every location in the set, in table order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const Slot& slot : table_)
            if (slot.state == kUsed) visit(slot.location, slot.flags);
    }

private:
    enum State : std::uint32_t { kUsed = 0, kEmpty = 1, kDeleted = 2 };
    struct Slot {
        DkLocationRecord location;
        std::uint32_t flags = 0;
        std::uint32_t state = kEmpty;
    };

    // The low 32 bits of the address modulo the table size, by multiplication: the size is no
    // constant the compiler could divide by cheaply.
    std::size_t Hash(std::uint64_t address) const {
        const std::uint64_t low = static_cast<std::uint32_t>(address);
        return static_cast<std::size_t>((static_cast<unsigned __int128>(divider_ * low) * table_.size()) >> 64);
    }
    // The slot of the location: the matching one (used or deleted) or the empty one that ends
    // its probe chain; the table size when the chain meets neither.
    std::size_t Find(const DkLocationRecord& location) const;
    void RemoveAt(std::size_t index);
    void Grow();
    void Rebuild(std::size_t size);

    std::vector<Slot> table_;
    std::uint64_t divider_ = 0;  // 2^64 / table size, rounded up
    std::uint32_t additions_ = 0;
    std::uint32_t deleted_ = 0;
    std::uint32_t used_ = 0;
};
