/*
 * Decides which accesses of the simulated program are allowed, byte by byte, against one list of
 * active ranges. Apply fills that list from the chosen automatic source and the manual ranges,
 * using Insert to keep it sorted and to detect overlaps. Check then looks up the bytes of an
 * access in it through Find and answers with a violation text or an empty string. Changes to the
 * sources or switches reach the active list at the next Apply, while the check flags count from
 * the next Check.
 */
#include "debugger/simulator/engine/TdMemoryMap.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

std::string Hex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

// Stops at the first range of the same zone that ends at or after the new start, so one comparison
// is enough to find an overlap. With 0x0-0xFF present, 0x80-0x1FF stops there and gives -1. The
// range is inserted even then, so after -1 the caller has to clear the list.
int TduMemoryMapSim::Insert(const TduMemoryRange& range) {
    auto it = active_.begin();
    while (it != active_.end() && (it->zone < range.zone || (it->zone == range.zone && it->end < range.start))) ++it;
    const bool overlap = it != active_.end() && it->zone == range.zone && range.end >= it->start;
    active_.insert(it, range);
    return overlap ? -1 : 0;
}

int TduMemoryMapSim::Apply(const std::string& ddfPath, const Warn& warn) {
    active_.clear();
    int result = 0;
    const auto insertAuto = [&]() -> bool {
        // Any source other than 0 or 1 contributes no ranges and counts as success.
        const std::vector<TduMemoryRange>* ranges = source_ == 0 ? &ddf_ : source_ == 1 ? &debugFile_ : nullptr;
        if (!ranges) return true;
        for (const TduMemoryRange& r : *ranges)
            if (Insert(r) != 0) {
                useAuto_ = false;
                const std::string prefix =
                    source_ == 0 ? "Overlapping memory definitions found in the selected device description file: " + ddfPath
                                 : "Overlapping memory segments found in the debug file information.";
                if (warn) warn(prefix + "\nThe automatic ranges will be disabled.");
                return false;
            }
        return true;
    };
    // Clearing drops the ranges inserted before the conflict; the manual ranges below then start
    // from an empty list.
    if (useAuto_ && !insertAuto()) {
        active_.clear();
        result = -1;
    }
    if (useManual_) {
        for (const TduMemoryRange& r : manual_) {
            if (Insert(r) == 0) continue;
            useManual_ = false;
            const std::string text = useAuto_ ? "The defined manual range " + Hex(r.start) + " - " + Hex(r.end) +
                                                    ", is in conflict with the chosen automatic ranges."
                                              : "The defined manual ranges are overlapping each other.";
            if (warn) warn(text + "\nThe manual ranges will be disabled.");
            // The list may hold some manual ranges by now, so it is rebuilt from the automatic
            // ones alone. These went in without overlap above, so the second insertAuto succeeds.
            active_.clear();
            if (useAuto_) insertAuto();
            result = -1;
            break;
        }
    }
    return result;
}

// Keeps the ranges of one zone together and ordered by start, which joining neighbours relies on.
// A zone not seen before goes to the end, so zones stand in order of first appearance, not by
// number.
void TduMemoryMapSim::AddDebugFileRange(const TduMemoryRange& range) {
    auto it = debugFile_.begin();
    while (it != debugFile_.end() && it->zone != range.zone) ++it;
    while (it != debugFile_.end() && it->zone == range.zone && it->start < range.start) ++it;
    debugFile_.insert(it, range);
}

void TduMemoryMapSim::BuildDebugFileRanges(const std::vector<TduMemoryRange>& fixed, const std::vector<Segment>& segments) {
    debugFile_.clear();
    debugFileAvailable_ = false;
    for (const TduMemoryRange& r : fixed) AddDebugFileRange(r);
    // The fixed ranges stay in the list here, but it remains marked as not available.
    if (segments.empty()) return;
    for (const Segment& s : segments) {
        // Drops empty segments, which also keeps the end - 1 below from wrapping. A segment
        // [0x100, 0x200) becomes the inclusive range 0x100-0x1FF.
        if (s.end <= s.start) continue;
        TduMemoryRange r;
        r.zone = s.zone;
        r.start = s.start;
        r.end = s.end - 1;
        // The linker's data segment kinds are written by the program; the others are not.
        const bool writable = s.attribute == 3 || s.attribute == 6 || s.attribute == 9 || s.attribute > 11;
        r.access = writable ? TduMemoryRange::ReadWrite : TduMemoryRange::ReadOnly;
        AddDebugFileRange(r);
    }
    for (std::size_t i = 0; i + 1 < debugFile_.size();) {
        TduMemoryRange& r = debugFile_[i];
        const TduMemoryRange& next = debugFile_[i + 1];
        // The + 1 joins ranges that only touch: 0x100-0x1FF and 0x200-0x2FF become 0x100-0x2FF.
        // Overlapping ranges with different access stay separate, and Apply later reports them as
        // a conflict.
        if (next.zone == r.zone && next.access == r.access && next.start <= r.end + 1) {
            r.end = std::max(r.end, next.end);
            // The index stays put after a join, so the grown range is compared with its new
            // neighbour too.
            debugFile_.erase(debugFile_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
    debugFileAvailable_ = true;
}

void TduMemoryMapSim::UseDebugFileMap() {
    useAuto_ = true;
    source_ = 1;
    checkUnspecified_ = true;
    checkType_ = false;
    action_ = 1;
}

const TduMemoryRange* TduMemoryMapSim::Find(std::int32_t zone, std::uint64_t address) const {
    for (const TduMemoryRange& r : active_)
        if (r.zone == zone && address >= r.start && address <= r.end) return &r;
    return nullptr;
}

// An access type violation is reported before an unmapped one, because the loop returns at the
// first offending byte. IsActive is not consulted: with an empty active list and the unspecified
// check on, any access of at least one byte is a violation.
std::string TduMemoryMapSim::Check(std::int32_t zone, std::uint64_t address, std::uint32_t count, bool write,
                                   std::uint64_t pc) const {
    const std::string error = "Memory access error:\n";
    std::uint32_t mapped = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const TduMemoryRange* r = Find(zone, address + k);
        if (!r) continue;
        ++mapped;
        if (!checkType_) continue;
        const std::uint64_t at = address + k;
        if (!write && r->access == TduMemoryRange::WriteOnly) {
            // A read that touches the byte at the PC is taken as an opcode fetch and worded
            // differently.
            if (at == pc) return "Trying to read the opcode from write-only memory at address " + Hex(at) + ".";
            return error + "Trying to read from write-only memory at address " + Hex(at) + " when PC is " + Hex(pc) + ".";
        }
        if (write && r->access == TduMemoryRange::ReadOnly)
            return error + "Trying to write to read-only memory at address " + Hex(at) + " when PC is " + Hex(pc) + ".";
    }
    // Partly mapped accesses fail as well: 4 bytes at 0x1FE with a range ending at 0x1FF give
    // mapped = 2, less than 4.
    if (!checkUnspecified_ || mapped >= count) return {};
    if (write)
        return error + "Trying to write outside mapped memory at address " + Hex(address + mapped) + " when PC is " +
               Hex(pc) + ".";
    if (address == pc) return error + "Trying to read the opcode outside mapped memory at address " + Hex(address + mapped) + ".";
    return error + "Trying to read outside mapped memory at address " + Hex(address) + " when PC  is " + Hex(pc) + ".";
}

bool TduMemoryMapSim::SaveSettings(const SettingSet& set) const {
    set("Enabled", useManual_ ? "1" : "0");
    set("Base", std::to_string(source_));
    set("UseAuto", useAuto_ ? "1" : "0");
    set("TypeViolation", checkType_ ? "1" : "0");
    set("UnspecRange", checkUnspecified_ ? "1" : "0");
    set("ActionState", std::to_string(action_));
    // The switches are already stored at this point; false tells the caller that no ranges were.
    if (manual_.empty()) return false;
    for (std::size_t i = 0; i < manual_.size(); ++i) {
        const TduMemoryRange& r = manual_[i];
        std::ostringstream out;
        // The field order must match the extraction in LoadSettings. The zone name is not stored,
        // so a loaded range has an empty one.
        out << r.zone << ' ' << (r.start & 0xFFFFFFFF) << ' ' << (r.end & 0xFFFFFFFF) << ' ' << r.access << ' '
            << r.costs[0] << ' ' << r.costs[1] << ' ' << r.costs[2] << ' ' << r.costs[3] << ' ' << r.busWidth;
        set("Map" + std::to_string(i), out.str());
    }
    set("Count", std::to_string(manual_.size()));
    return true;
}

bool TduMemoryMapSim::LoadSettings(const SettingGet& get, const Warn& warn) {
    std::string value;
    // Returns false for a missing key or text that is no number, leaving the output untouched, so
    // the matching member keeps its current value.
    const auto number = [&](const char* key, std::int64_t& out) {
        if (!get(key, value)) return false;
        try {
            out = std::stoll(value);
        } catch (...) {
            return false;
        }
        return true;
    };
    std::int64_t n = 0;
    if (number("Enabled", n)) useManual_ = n != 0;
    if (number("Base", n)) source_ = static_cast<std::int32_t>(n);
    if (number("UseAuto", n)) useAuto_ = n != 0;
    if (number("TypeViolation", n)) checkType_ = n != 0;
    if (number("UnspecRange", n)) checkUnspecified_ = n != 0;
    if (number("ActionState", n)) action_ = static_cast<std::int32_t>(n);
    std::int64_t count = 0;
    // The switches above are taken over even when a missing count ends the load with false.
    if (!number("Count", count)) return false;
    if (count < 0 || count > kMaxStoredRanges) {
        if (warn)
            warn("The stored memory map holds " + std::to_string(count) + " ranges; at most " +
                 std::to_string(kMaxStoredRanges) + " are read.");
        // A count of 5000 reads the first 4096 entries, a negative one reads none.
        count = count < 0 ? 0 : kMaxStoredRanges;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        // A missing entry is skipped, and one with too few readable fields is dropped below; the
        // rest still load.
        if (!get("Map" + std::to_string(i), value)) continue;
        std::istringstream in(value);
        TduMemoryRange r;
        if (in >> r.zone >> r.start >> r.end >> r.access >> r.costs[0] >> r.costs[1] >> r.costs[2] >> r.costs[3] >>
            r.busWidth)
            manual_.push_back(r);
    }
    return true;
}
