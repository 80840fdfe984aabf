/*
 * Records which addresses were executed, read or written as merged ranges, and saves and reloads
 * them as text. The coverage classes mark into range sets, one for execution and one per zone for
 * each kind of data access. Their session methods let each set write and read its own lines. In a
 * data session the sets follow each other between keywords, so a set's reader has to stop right
 * after its own end marker.
 */
#include "debugger/simulator/engine/TduCoverage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

void TduAddressRangeSet::Mark(std::uint64_t address) {
    const auto key = static_cast<std::int64_t>(address);
    // Finds the first range starting after the address; only the one before it can contain the
    // address or end just below it. Ranges never overlap or touch, which is what makes looking at
    // these two neighbours enough.
    auto it = ranges_.upper_bound(key);
    bool extended = false;
    std::map<std::int64_t, std::uint64_t>::iterator owner = ranges_.end();
    if (it != ranges_.begin()) {
        auto previous = std::prev(it);
        if (address <= previous->second) return;  // already covered
        if (previous->second + 1 == address) {
            previous->second = address;
            owner = previous;
            extended = true;
        }
    }
    // The address may close a gap: with 10-12 and 14-15, marking 13 first extends the lower range
    // to 13, then joins both into 10-15. If only the upper range touches, it is entered again
    // under its new start, as a map key cannot be changed in place.
    if (it != ranges_.end() && static_cast<std::uint64_t>(it->first) == address + 1) {
        const std::uint64_t end = it->second;
        ranges_.erase(it);
        if (extended) owner->second = end;
        else ranges_[key] = end;
        return;
    }
    if (!extended) ranges_[key] = address;
}

bool TduAddressRangeSet::Contains(std::uint64_t address) const {
    auto it = ranges_.upper_bound(static_cast<std::int64_t>(address));
    if (it == ranges_.begin()) return false;
    return std::prev(it)->second >= address;
}

void TduAddressRangeSet::Write(std::ostream& out) const {
    // The stream stays in hexadecimal afterwards, so a caller writing decimal numbers must switch
    // back.
    out << std::hex;
    for (const auto& [start, end] : ranges_) out << static_cast<std::uint64_t>(start) << ' ' << end << '\n';
    out << kEndStart << ' ' << 0 << '\n';
}

// Adds to the ranges already held, so callers clear the set first.
bool TduAddressRangeSet::Read(std::istream& in) {
    in >> std::hex;
    std::uint64_t start = 0, end = 0;
    bool zeroPending = false;  // "0 0" read: a range, or the end of an older file
    for (;;) {
        // Remembers the place before the pair, so that a keyword met in its stead can be handed
        // back unread.
        const std::streampos before = in.tellg();
        if (!(in >> start >> end)) {
            if (zeroPending) {  // the older end marker: what follows belongs to the caller
                in.clear();
                in.seekg(before);
                return true;
            }
            // Text that just ends is accepted without a marker; a word that is no number is a
            // failure.
            return in.eof() && !in.bad();
        }
        // Another pair followed, so the held "0 0" was the range of address 0 alone.
        if (zeroPending) {
            ranges_.emplace(0, 0);
            zeroPending = false;
        }
        if (start > end) return true;  // the end marker
        if (start == 0 && end == 0) {
            zeroPending = true;
            continue;
        }
        ranges_.emplace(static_cast<std::int64_t>(start), end);
    }
}

std::uint16_t TduCovermap::SaveSession(const std::string& path) const {
    std::ofstream out(path);
    if (!out) return 0xffff;
    executed_.Write(out);
    out.flush();
    return out ? 0 : 0xffff;
}

std::uint16_t TduCovermap::LoadSession(const std::string& path) {
    std::ifstream in(path);
    if (!in) return 0xffff;
    // Old marks go only once the file is open; a failed open keeps them.
    executed_.Clear();
    return executed_.Read(in) ? 0 : 0xffff;
}

std::uint16_t TduDataCoverage::Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count,
                                    std::uint8_t* out) const {
    if (!enabled_) return 0xffff;
    // Looks up without creating, so a zone never marked simply reads as 0.
    const auto r = reads_.find(zone);
    const auto w = writes_.find(zone);
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool read = r != reads_.end() && r->second.Contains(address + i);
        const bool written = w != writes_.end() && w->second.Contains(address + i);
        out[i] = static_cast<std::uint8_t>((read ? 1 : 0) | (written ? 2 : 0));
    }
    return 0;
}

std::uint16_t TduDataCoverage::Clear() {
    if (!enabled_) return 0xffff;
    reads_.clear();
    writes_.clear();
    return 0;
}

std::uint16_t TduDataCoverage::SaveSession(const std::string& path) const {
    std::ofstream out(path);
    if (!out) return 0xffff;
    for (const auto& [zone, set] : reads_) {
        out << std::dec << "readZone " << zone << " \n";
        set.Write(out);
    }
    // Written even when no zone was read, because LoadSession accepts the write part only after
    // this word.
    out << "readEnd \n";
    for (const auto& [zone, set] : writes_) {
        out << std::dec << "writeZone " << zone << " \n";
        set.Write(out);
    }
    out << "writeEnd \n";
    // Flushing first lets a failed disk write show in the result.
    out.flush();
    return out ? 0 : 0xffff;
}

std::uint16_t TduDataCoverage::LoadSession(const std::string& path) {
    std::ifstream in(path);
    if (!in) return 0xffff;
    std::string word;
    // Replaces the marks of the zone named in the file; zones the file does not mention keep
    // theirs.
    const auto zoneSet = [&](std::map<std::uint32_t, TduAddressRangeSet>& map) {
        std::uint32_t zone = 0;
        if (!(in >> std::dec >> zone)) return false;
        TduAddressRangeSet& set = map[zone];
        set.Clear();
        set.Read(in);
        return true;
    };
    for (;;) {
        if (!(in >> word)) return 0xffff;
        if (word == "readEnd") break;
        if (word != "readZone" || !zoneSet(reads_)) return 0xffff;
    }
    for (;;) {
        // A file that ends before "writeEnd" is a failure, though the zones loaded up to then
        // remain.
        if (!(in >> word)) return 0xffff;
        if (word == "writeEnd") return 0;
        if (word != "writeZone" || !zoneSet(writes_)) return 0xffff;
    }
}
