/*
 * Keeps units in ordered maps keyed by address, separate for each zone, with the values also
 * separated by width. Store writes a unit's value, coverage, change state and readability under
 * the same address, and Lookup relies on that to walk the maps side by side. SnapshotAndClear sets
 * one zone's values aside; while compare mode is on, Store marks units that differ from them,
 * until DropSnapshot ends the comparison.
 */
#include "debugger/gui/memory/DgMemoryBufferCache.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t Get(const void* units, std::uint64_t n, unsigned width) {
    // Starting from 0 leaves the bytes beyond width at 0, so equal units give equal numbers, and
    // Put restores the same bytes.
    std::uint32_t value = 0;
    std::memcpy(&value, static_cast<const std::uint8_t*>(units) + n * width, width);
    return value;
}

void Put(void* units, std::uint64_t n, unsigned width, std::uint32_t value) {
    std::memcpy(static_cast<std::uint8_t*>(units) + n * width, &value, width);
}

}  // namespace

void DgMemoryBufferCache::SetZoneCount(int zones) {
    zones_ = zones;
    const auto n = static_cast<std::size_t>(std::max(zones, 0));
    coverage_.assign(n, {});
    changed_.assign(n, {});
    unreadable_.assign(n, {});
    values8_.assign(n, {});
    values16_.assign(n, {});
    values32_.assign(n, {});
}

std::map<std::uint64_t, std::uint32_t>& DgMemoryBufferCache::Values(int zone, unsigned width) {
    auto& maps = width == 1 ? values8_ : width == 2 ? values16_ : values32_;
    return maps[static_cast<std::size_t>(zone)];
}

const std::map<std::uint64_t, std::uint32_t>* DgMemoryBufferCache::Values(int zone, unsigned width) const {
    if (zone < 0 || zone >= zones_ || (width != 1 && width != 2 && width != 4)) return nullptr;
    const auto& maps = width == 1 ? values8_ : width == 2 ? values16_ : values32_;
    return &maps[static_cast<std::size_t>(zone)];
}

std::uint16_t DgMemoryBufferCache::Lookup(int zone, std::uint64_t address, std::uint64_t count, void* units,
                                          std::uint8_t* marks, unsigned width, std::uint64_t& found,
                                          std::uint8_t* unreadable) const {
    found = 0;
    const auto* values = Values(zone, width);
    if (values == nullptr) return kMiss;
    auto value = values->find(address);
    if (value == values->end()) return kMiss;
    const auto z = static_cast<std::size_t>(zone);
    // These iterators are used without an end check: an address with a value also has an entry in
    // the other three maps.
    auto coverage = coverage_[z].find(address);
    auto changed = changed_[z].find(address);
    auto flags = unreadable_[z].find(address);
    std::uint64_t n = 0;
    // The walk stops at the first gap: with 0x10, 0x11 and 0x13 cached, a request for 4 units from
    // 0x10 fills 2 and returns kMiss.
    while (n < count && value != values->end() && value->first == address + n) {
        Put(units, n, width, value->second);
        if (marks != nullptr)
            marks[n] = static_cast<std::uint8_t>(coverage->second + (changed->second ? kChangedMark : 0));
        if (unreadable != nullptr) unreadable[n] = flags->second;
        ++n, ++value, ++coverage, ++changed, ++flags;
    }
    found = n;
    return n == count ? 0 : kMiss;
}

std::size_t DgMemoryBufferCache::Entries(unsigned width) const {
    const auto& maps = width == 1 ? values8_ : width == 2 ? values16_ : values32_;
    std::size_t total = 0;
    for (const auto& map : maps) total += map.size();
    return total;
}

void DgMemoryBufferCache::Store(int zone, std::uint64_t address, std::uint64_t count, const void* values,
                                std::uint8_t* marks, unsigned width, const std::uint8_t* unreadable) {
    if (zone < 0 || zone >= zones_ || (width != 1 && width != 2 && width != 4)) return;
    // The limit counts the units of all zones and is tested before storing: with 9999 cached, 500
    // more are still added, and the next store clears first.
    if (Entries(1) >= kCapacity || Entries(2) >= kCapacity || Entries(4) >= kCapacity) Clear();
    const auto z = static_cast<std::size_t>(zone);
    auto& cached = Values(zone, width);
    auto& previous = width == 1 ? previous8_ : width == 2 ? previous16_ : previous32_;
    const std::uint64_t n = std::min<std::uint64_t>(count, kCapacity);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t at = address + i;
        const std::uint32_t value = Get(values, i, width);
        cached[at] = value;
        // Coverage is kept without the changed mark that is added to marks below. Lookup adds that
        // mark itself and would otherwise count it twice.
        coverage_[z][at] = marks != nullptr ? marks[i] : 0;
        unreadable_[z][at] = unreadable != nullptr ? unreadable[i] : 0;
        bool changed = false;
        if (compare_) {
            // A unit not cached before the stop counts as having held 0.
            changed = previous.try_emplace(at, 0).first->second != value;
            if (changed && marks != nullptr) marks[i] = static_cast<std::uint8_t>(marks[i] + kChangedMark);
        }
        // Outside compare mode this removes an earlier mark, for example when a unit is written
        // and stored again.
        changed_[z][at] = changed;
    }
}

// The snapshot and compare mode survive, so reaching the limit in the middle of an update does not
// end the comparison.
void DgMemoryBufferCache::Clear() {
    for (std::size_t z = 0; z < coverage_.size(); ++z) {
        coverage_[z].clear();
        changed_[z].clear();
        unreadable_[z].clear();
        values8_[z].clear();
        values16_[z].clear();
        values32_[z].clear();
    }
}

void DgMemoryBufferCache::SnapshotAndClear(int zone) {
    if (zone >= 0 && zone < zones_) {
        const auto z = static_cast<std::size_t>(zone);
        previous8_ = values8_[z];
        previous16_ = values16_[z];
        previous32_ = values32_[z];
    }
    Clear();
}

void DgMemoryBufferCache::DropSnapshot() {
    previous8_.clear();
    previous16_.clear();
    previous32_.clear();
    // Compare mode must end with the snapshot, since against empty maps each nonzero unit would
    // count as changed.
    compare_ = false;
}
