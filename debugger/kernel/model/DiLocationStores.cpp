/*
 * Finds the state that holds at a code offset or location value through one shared binary search.
 * Adding an entry only appends it and clears the sorted flag; the next lookup sorts in place, even
 * through a const table, so const lookups are not read-only and need a lock when threads share a
 * table.
 */
#include "debugger/kernel/model/DiLocationStores.h"

using namespace dbginfo;

namespace {

template <class Key, class Less>
const DiVariableState* Lookup(std::vector<std::pair<Key, DiVariableState>>& entries, bool& sorted, const Key& key,
                              Less less) {
    if (!sorted) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        sorted = true;
    }
    // The first entry above the key; the one before it is the last of the entries at or below.
    const auto above = std::upper_bound(entries.begin(), entries.end(), key,
                                        [&](const Key& k, const auto& entry) { return less(k, entry.first); });
    // With offsets 0, 8, 8, 20, a lookup of 8 or 19 stops at 20 and returns the second 8. The
    // pointer leads into the vector, so callers copy the state before another Add can move it.
    return above == entries.begin() ? nullptr : &(above - 1)->second;
}

}  // namespace

void DiPieceTable::Add(std::uint32_t offset, const DiVariableState& state) {
    entries_.emplace_back(offset, state);
    sorted_ = false;
}

DiVariableState DiPieceTable::StateAt(std::uint32_t offset) const {
    const DiVariableState* found = Lookup(entries_, sorted_, offset, std::less<std::uint32_t>());
    return found ? *found : DiVariableState();
}

void DiLocationTable::Add(const TvLabel& location, const DiVariableState& state) {
    entries_.emplace_back(location, state);
    sorted_ = false;
}

DiVariableState DiLocationTable::StateAt(const TvLabel& location) const {
    const DiVariableState* found = Lookup(entries_, sorted_, location, ElfKeyLess());
    return found ? *found : initial_;
}

void DiFunctionRecord::AddVariable(const PaSymbol* symbol, const DiPieceTable& table, std::uint32_t shift) {
    // With shift 16, a table of extent 32 and an entry at 4 becomes extent 48 with the entry at
    // 20.
    DiPieceTable shifted(shift + table.Extent());
    for (const auto& [offset, state] : table.Entries()) shifted.Add(offset + shift, state);
    // A second call for the same symbol replaces its table.
    pieces_.insert_or_assign(symbol, std::move(shifted));
}

const DiPieceTable* DiFunctionRecord::PieceTable(const PaSymbol* symbol) const {
    const auto found = pieces_.find(symbol);
    return found == pieces_.end() ? nullptr : &found->second;
}
