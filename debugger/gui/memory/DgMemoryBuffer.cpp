/*
 * Reads, writes and searches target memory for the hex view, one selected zone at a time. A read
 * is answered from the cache when the whole range is there; otherwise it goes to the target, and a
 * successful result is cached with its marks. A write goes to the target first and then refreshes
 * the cache from what is read back. After a stop the cached values become a snapshot, and the next
 * BeginUpdate and EndUpdate bracket the reads compared with it. Searching bypasses the cache and
 * reads overlapping chunks.
 */
#include "debugger/gui/memory/DgMemoryBuffer.h"

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "debugger/gui/hexview/HvStopPoller.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkNotify.h"

namespace {

constexpr const char* kDataCoverage = "norvik_data_coverage";

// Chunks read by every search of the module, counted to ask the poller every tenth time.
std::atomic<std::uint64_t> gSearchChunks{0};

void Beep() {
    if (QApplication::instance() != nullptr) QApplication::beep();
}

}  // namespace

std::uint16_t DgReadUnits(const DcLocation& at, std::uint32_t count, void* units, unsigned width,
                          std::uint8_t* unreadable) {
    switch (width) {
    case 1: return DkReadMemory8(at, count, static_cast<std::uint8_t*>(units), 8, unreadable);
    case 2: return DkReadMemory16(at, count, static_cast<std::uint16_t*>(units), 16, unreadable);
    case 4: return DkReadMemory32(at, count, static_cast<std::uint32_t*>(units), 32, unreadable);
    default: return DgMemoryBuffer::kBadWidth;
    }
}

std::uint16_t DgWriteUnits(const DcLocation& at, std::uint32_t count, const void* units, unsigned width) {
    switch (width) {
    case 1: return DkWriteMemory8(at, count, static_cast<const std::uint8_t*>(units), 8, nullptr);
    case 2: return DkWriteMemory16(at, count, static_cast<const std::uint16_t*>(units), 16, nullptr);
    case 4: return DkWriteMemory32(at, count, static_cast<const std::uint32_t*>(units), 32, nullptr);
    default: return DgMemoryBuffer::kBadWidth;
    }
}

DgMemoryBuffer::DgMemoryBuffer() : cache_(std::make_unique<DgMemoryBufferCache>()) {
    std::vector<DkZone> all;
    DkZone::GetAllZones(all);
    // The zones that hold memory: the kit describes a zone by its range and whether the user may
    // choose it; a zone the user cannot choose, or with no range, is no memory to show.
    for (const DkZone& zone : all) {
        if (zone.IsSelectable() && zone.GetEnd() >= zone.GetStart()) zones_.push_back(zone);
    }
    // zone_ is a copy of the entry at zoneIndex_, which starts at 0. The cache refuses lookups and
    // stores until it is told the zone count.
    if (!zones_.empty()) zone_ = zones_.front();
    cache_->SetZoneCount(static_cast<int>(zones_.size()));
    coverageHandle_ = DkKernel::FindMetaData(kDataCoverage);
    coverageEnabled_ = coverageHandle_ != 0 && DkKernel::IsMetaDataEnabled(coverageHandle_);
}

DgMemoryBuffer::~DgMemoryBuffer() = default;

std::uint64_t DgMemoryBuffer::Length() const { return zone_.GetEnd() - zone_.GetStart(); }

// Units of a group in address order: the kit does not describe a zone's byte order, and the
// SAM8's memory is bytes.
bool DgMemoryBuffer::DefaultByteOrder() const { return true; }

// Only the first update after a stop compares with the snapshot. EndUpdate ends that, so a unit
// first read later, for example after scrolling, is cached as unchanged.
void DgMemoryBuffer::BeginUpdate() {
    if (snapshotPending_) cache_->SetCompareMode(true);
}

void DgMemoryBuffer::EndUpdate() {
    if (!snapshotPending_) return;
    cache_->DropSnapshot();
    snapshotPending_ = false;
}

std::uint16_t DgMemoryBuffer::ReadIn(int index, std::uint64_t address, std::uint64_t count, void* units,
                                     std::uint8_t* marks, std::uint64_t& readCount, std::uint8_t* unreadable) {
    const DkZone zone = zones_[static_cast<std::size_t>(index)];
    const unsigned width = zone.GetBytesPerUnit();
    std::memset(units, 0xFF, count * width);
    std::uint64_t found = 0;
    // A range cached only in part is read again whole: with 15 of 16 units cached, all 16 are
    // requested from the target.
    if (cache_->Lookup(index, address, count, units, marks, width, found, unreadable) == 0) {
        readCount = count;
        return 0;
    }
    std::vector<std::uint8_t> flags(count, 0);
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint16_t status = DgReadUnits(DcLocation(zone, address), n, units, width, flags.data());
    if (unreadable != nullptr) std::memcpy(unreadable, flags.data(), count);
    // A failed read is not cached, so the next one asks the target again. readCount is the full
    // count even then; the failure shows in the status.
    if (status == 0) {
        bool covered = false;
        if (marks != nullptr && coverageEnabled_ && coverageShown_)
            covered = DkKernel::ReadMetaData(coverageHandle_, DcLocation(zone, address).Record(), n, marks) == 0;
        // Store adds the changed mark to what marks holds, so coverage or zeros must be there
        // first. A changed unit with coverage 1 comes out as 5.
        if (marks != nullptr && !covered) std::memset(marks, 0, count);
        cache_->Store(index, address, count, units, marks, width, flags.data());
    } else if (marks != nullptr) {
        std::memset(marks, 0, count);
    }
    readCount = count;
    return status;
}

std::uint16_t DgMemoryBuffer::Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                                   std::uint64_t& readCount, std::uint8_t* unreadable) {
    readCount = 0;
    if (zones_.empty()) return kBadWidth;
    return ReadIn(zoneIndex_, address, count, units, marks, readCount, unreadable);
}

std::uint16_t DgMemoryBuffer::ReadZone(int index, std::uint64_t address, std::uint64_t count, void* units,
                                       std::uint64_t& readCount, std::uint8_t* unreadable) {
    readCount = 0;
    if (index < 0 || index >= ZoneCount()) return kBadWidth;
    return ReadIn(index, address, count, units, nullptr, readCount, unreadable);
}

void DgMemoryBuffer::WriteIn(int index, std::uint64_t address, std::uint64_t count, const void* units) {
    const DkZone zone = zones_[static_cast<std::size_t>(index)];
    const unsigned width = zone.GetBytesPerUnit();
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint16_t status = DgWriteUnits(DcLocation(zone, address), n, units, width);
    // The units are read back because a location may not keep what was written to it, and the
    // cache should show what is there. If the write fails, the cache keeps its old values.
    std::vector<std::uint8_t> back(count * width), flags(count, 0);
    DgReadUnits(DcLocation(zone, address), n, back.data(), width, flags.data());
    if (status == 0 && width != 0 && (width == 1 || width == 2 || width == 4))
        cache_->Store(index, address, count, back.data(), nullptr, width, flags.data());
    else
        Beep();
}

void DgMemoryBuffer::Write(std::uint64_t address, std::uint64_t count, const void* units) {
    if (!zones_.empty()) WriteIn(zoneIndex_, address, count, units);
}

void DgMemoryBuffer::WriteZone(int index, std::uint64_t address, std::uint64_t count, const void* units) {
    if (index >= 0 && index < ZoneCount()) WriteIn(index, address, count, units);
}

void DgMemoryBuffer::Delete(std::uint64_t address, std::uint64_t count, void* removed) {
    if (removed != nullptr) {
        std::uint64_t got = 0;
        Read(address, count, removed, nullptr, got, nullptr);
    }
    const std::vector<std::uint8_t> zeros(count * BytesPerUnit(), 0);
    Write(address, count, zeros.data());
}

std::uint64_t DgMemoryBuffer::Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits,
                                      std::uint64_t newCount, const void* newUnits) {
    // Memory keeps its size: as many units are written as there were, of those given.
    const std::uint64_t count = std::min(oldCount, newCount);
    // The new units are copied before the old ones are read, so both pointers may name the same
    // buffer. With 6 old and 4 new units, 6 are handed back in oldUnits, 4 are written and the
    // last 2 stay as they are.
    const std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(newUnits),
                                         static_cast<const std::uint8_t*>(newUnits) + count * BytesPerUnit());
    std::uint64_t written = count;
    if (oldUnits != nullptr) {
        std::uint64_t got = 0;
        Read(address, oldCount, oldUnits, nullptr, got, nullptr);
        written = std::min(got, count);
    }
    Write(address, written, copy.data());
    return written;
}

// A forward match begins at start or above; a backward match ends at start or below. A read that
// fails ends the search with the same kStopped as the poller.
std::uint16_t DgMemoryBuffer::Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                                   HvStopPoller* poller, bool forward) {
    const unsigned width = BytesPerUnit();
    if (count == 0 || zones_.empty() || (width != 1 && width != 2 && width != 4)) return kNotFound;
    const std::uint64_t first = zone_.GetStart(), last = zone_.GetEnd();
    // Chunks advance by kFindChunk but are longer by the pattern, so a match across a boundary is
    // seen whole. With a pattern of 4, the chunk at 0 covers 0 to 1027 and the next begins at
    // 1024; a match at 1022 is found in the first.
    const std::uint64_t span = count + kFindChunk;
    std::vector<std::uint8_t> chunk(span * width);
    const std::size_t bytes = count * width;
    auto stop = [&] {
        // The counter is shared between searches, so one may read several chunks before it first
        // asks the poller.
        if (poller == nullptr || gSearchChunks.fetch_add(1) % 10 != 0) return false;
        if (forward) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return poller->ShouldStop();
    };
    if (forward) {
        // The test against start ends the loop if the address wraps past 64 bits. The 1 below is
        // added after min because last - s + 1 could itself wrap to 0.
        for (std::uint64_t s = start; s <= last && s >= start; s += kFindChunk) {
            const std::uint64_t n = std::min(span - 1, last - s) + 1;
            if (DgReadUnits(DcLocation(zone_, s), static_cast<std::uint32_t>(n), chunk.data(), width, nullptr) != 0)
                return kStopped;
            if (stop()) return kStopped;
            for (std::uint64_t at = 0; n >= count && at <= n - count; ++at) {
                if (std::memcmp(chunk.data() + at * width, pattern, bytes) == 0) {
                    found = s + at;
                    return kFound;
                }
            }
        }
        return kNotFound;
    }
    for (std::uint64_t e = start; e >= first && e <= start; e -= kFindChunk) {
        // Here e is the last unit of the chunk. With first 0, a pattern of 4 and e at 5000, the
        // chunk runs from 3973 to 5000, and match addresses are tried from 4997 down to 3973.
        const std::uint64_t from = e - first + 1 > span ? e - span + 1 : first;
        const std::uint64_t n = e - from + 1;
        if (DgReadUnits(DcLocation(zone_, from), static_cast<std::uint32_t>(n), chunk.data(), width, nullptr) != 0)
            return kStopped;
        if (stop()) return kStopped;
        for (std::uint64_t at = n >= count ? n - count + 1 : 0; at-- > 0;) {
            if (std::memcmp(chunk.data() + at * width, pattern, bytes) == 0) {
                found = from + at;
                return kFound;
            }
        }
        // Another step down would pass the start of the zone, and wrap if that is 0.
        if (e - first < kFindChunk) break;
    }
    return kNotFound;
}

// Holds do not nest: a second call replaces the first hold, and one EndLongOperation releases it.
void DgMemoryBuffer::BeginLongOperation() { hold_ = std::make_unique<DkNotificationHold>(); }

void DgMemoryBuffer::EndLongOperation() { hold_.reset(); }

std::uint64_t DgMemoryBuffer::ZoneEndAddress(int index) const {
    return index >= 0 && index < ZoneCount() ? zones_[static_cast<std::size_t>(index)].GetEnd() : 0;
}

// Names are appended in zone index order without clearing the vector, so callers pass an empty
// one.
void DgMemoryBuffer::ZoneNames(std::vector<std::string>& names) const {
    for (const DkZone& zone : zones_) names.push_back(zone.GetName());
}

std::uint16_t DgMemoryBuffer::ZoneBytesPerUnit(int index) const {
    return index >= 0 && index < ZoneCount()
               ? static_cast<std::uint16_t>(zones_[static_cast<std::size_t>(index)].GetBytesPerUnit())
               : 0;
}

bool DgMemoryBuffer::SelectZone(int index) {
    if (index < 0 || index >= ZoneCount()) return false;
    zoneIndex_ = index;
    zone_ = zones_[static_cast<std::size_t>(index)];
    // This happens even when the zone was already selected. Cached units stay, as the cache keeps
    // zones apart.
    ClearActions();
    return true;
}

void DgMemoryBuffer::EnableDataCoverage(bool on) {
    DkKernel::EnableMetaData(coverageHandle_, on);
    // The kernel is asked again because it may not have followed the request. Turning coverage off
    // empties the cache, since the cached marks include it.
    coverageEnabled_ = DkKernel::IsMetaDataEnabled(coverageHandle_) && on;
    if (!coverageEnabled_) {
        coverageShown_ = false;
        cache_->Clear();
    }
}

void DgMemoryBuffer::ShowDataCoverage(bool on) {
    // Marks are cached with the coverage they had when read, so switching the display needs fresh
    // reads. Changed marks are dropped along with them.
    coverageShown_ = coverageEnabled_ && on;
    cache_->Clear();
}

void DgMemoryBuffer::ClearDataCoverage() {
    DkKernel::ClearMetaData(coverageHandle_);
    cache_->Clear();
}

void DgMemoryBuffer::OnDebugEvent(const DgDebugEvent& event) {
    if (event.code == kContextSet) {
        // The snapshot is taken from the selected zone, while the cached units of all zones are
        // dropped. Listeners are told afterwards, so their reads go to the target.
        cache_->SnapshotAndClear(zoneIndex_);
        snapshotPending_ = true;
    } else if (event.code == kForcedRefresh) {
        cache_->Clear();
    } else {
        return;
    }
    Publish({kRangeChanged, 0, 0, 0});
}
