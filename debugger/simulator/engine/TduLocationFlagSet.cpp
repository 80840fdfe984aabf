/*
 * Keeps a word of flags per target location in a hash table held in one vector. AddFlags, ClearBit
 * and GetFlags all begin with Find, whose answer may be the table size instead of a slot, so each
 * checks for that before indexing. Removal leaves a marked slot behind. Rebuild, reached through
 * growth, a failed probe or piled-up removals, carries the used slots into a fresh table by way of
 * AddFlags.
 */
#include "debugger/simulator/engine/TduLocationFlagSet.h"

namespace {

bool Same(const DkLocationRecord& a, const DkLocationRecord& b) {
    return a.zone == b.zone && a.address == b.address;
}

}  // namespace

// Trial division by odd numbers up to the square root. Doubling 101 asks for 202: 203 (7 * 29),
// 205, 207 and 209 (11 * 19) fail, and 211 is returned.
std::uint32_t TduNextPrime(std::uint32_t n) {
    if (n <= 3) return 3;
    if (n % 2 == 0) ++n;
    for (;; n += 2) {
        bool prime = true;
        for (std::uint32_t d = 3; d * d <= n; d += 2)
            if (n % d == 0) {
                prime = false;
                break;
            }
        if (prime) return n;
    }
}

TduLocationFlagSet::TduLocationFlagSet() { Rebuild(TduNextPrime(101)); }

std::size_t TduLocationFlagSet::Find(const DkLocationRecord& location) const {
    const std::size_t size = table_.size();
    // The zone is not hashed: equal addresses in different zones share a probe chain, and Same
    // tells them apart.
    std::size_t i = Hash(location.address);
    // Quadratic probing reaches only part of a prime table: a chain that meets neither its
    // location nor an empty slot within the table's size ends there instead of looping.
    for (std::size_t step = 0, probes = 0; table_[i].state != kEmpty && !Same(table_[i].location, location); step += 2) {
        if (++probes > size) return size;
        // The increments 1, 3, 5 add up to the squares 1, 4, 9 from the first slot.
        i += step + 1;
        while (i >= size) i -= size;
    }
    return i;
}

std::uint16_t TduLocationFlagSet::AddFlags(const DkLocationRecord& location, std::uint32_t flags) {
    std::size_t i = Find(location);
    while (i == table_.size()) {
        Rebuild(TduNextPrime(static_cast<std::uint32_t>(2 * table_.size())));
        i = Find(location);
    }
    Slot& slot = table_[i];
    if (slot.state != kUsed) {
        slot = Slot{location, flags, kUsed};
        ++used_;
    } else {
        slot.flags |= flags;
    }
    // Counts calls, merges into a used slot included: with 101 slots the 50th call grows the
    // table. Growing replaces table_, so `slot` must not be used after this.
    if (++additions_ >= table_.size() / 2) Grow();
    return 0;
}

std::uint16_t TduLocationFlagSet::SetBit(const DkLocationRecord& location, unsigned bit) {
    return AddFlags(location, std::uint32_t{1} << (bit & 31));
}

std::uint16_t TduLocationFlagSet::ClearBit(const DkLocationRecord& location, unsigned bit) {
    const std::size_t i = Find(location);
    if (i == table_.size() || table_[i].state != kUsed) return 0xFFFF;
    const std::uint32_t mask = std::uint32_t{1} << (bit & 31);
    if (!(table_[i].flags & mask)) return 0xFFFF;
    table_[i].flags &= ~mask;
    // A location without bits leaves the table, so GetFlags answers false for it.
    if (table_[i].flags == 0) RemoveAt(i);
    return 0;
}

bool TduLocationFlagSet::GetFlags(const DkLocationRecord& location, std::uint32_t& flags) const {
    const std::size_t i = Find(location);
    if (i == table_.size() || table_[i].state != kUsed) return false;
    flags = table_[i].flags;
    return true;
}

void TduLocationFlagSet::RemoveAt(std::size_t index) {
    // Marked rather than emptied, because an empty slot would cut off the probe chains that pass
    // through it.
    table_[index].state = kDeleted;
    --used_;
    // A rebuild at the same size sheds the marks; with 101 slots the 27th removal since the last
    // rebuild triggers it.
    if (deleted_ > table_.size() / 4) Rebuild(table_.size());
    else ++deleted_;
}

void TduLocationFlagSet::Grow() { Rebuild(TduNextPrime(static_cast<std::uint32_t>(2 * table_.size()))); }

void TduLocationFlagSet::Rebuild(std::size_t size) {
    const std::vector<Slot> old = std::move(table_);
    table_.assign(size, Slot{});
    // Hash uses both the divider and the table size, so both are in place before the first slot is
    // added again.
    divider_ = UINT64_MAX / size + 1;
    additions_ = deleted_ = used_ = 0;
    for (const Slot& slot : old)
        if (slot.state == kUsed) AddFlags(slot.location, slot.flags);
}
