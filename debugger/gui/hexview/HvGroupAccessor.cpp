/*
 * Translates between the order in which a view shows units and the order in which the document
 * stores them. Reads and writes are cut into pieces that stay inside one group, because only there
 * is a displayed run also a contiguous run in memory; each piece is then mirrored in a buffer. A
 * search runs on the document in memory order, and only its start and its result are translated.
 */
#include "debugger/gui/hexview/HvGroupAccessor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "debugger/gui/hexview/HvAbstractDoc.h"

namespace {

// Reverses n units of width bytes in place.
void MirrorUnits(std::uint8_t* units, std::uint64_t n, unsigned width) {
    // For n = 0 the value n - 1 wraps, but n > 0 is tested before i < j, so nothing is swapped.
    // With an odd n the middle unit stays in place.
    for (std::uint64_t i = 0, j = n - 1; n > 0 && i < j; ++i, --j)
        std::swap_ranges(units + i * width, units + (i + 1) * width, units + j * width);
}

}  // namespace

HvGroupAccessor::HvGroupAccessor(HvAbstractDoc* document, bool byteOrder, std::uint32_t unitsPerGroup)
    : document_(document), byteOrder_(byteOrder), unitsPerGroup_(std::max<std::uint32_t>(unitsPerGroup, 1)) {}

// Groups are counted from address zero, not from the start of the document. With groups of four, 5
// becomes 6 and 6 becomes 5, so the same mapping serves both directions.
std::uint64_t HvGroupAccessor::MapAddress(std::uint64_t address) const {
    if (!Reversed()) return address;
    const std::uint64_t inGroup = address % unitsPerGroup_;
    return address - inGroup + (unitsPerGroup_ - 1 - inGroup);
}

// With groups of four, displayed address 4 stands for memory unit 7; one step on is unit 8, which
// is displayed at 11.
std::uint64_t HvGroupAccessor::Offset(std::uint64_t address, std::int64_t delta) const {
    if (!Reversed()) return address + delta;
    return MapAddress(MapAddress(address) + delta);
}

bool HvGroupAccessor::CrossesGroup(std::uint64_t address, std::uint64_t count) const {
    return count > 0 && address / unitsPerGroup_ != (address + count - 1) / unitsPerGroup_;
}

// With groups of four, address 4 and count 2 become address 6 and count 2, because the last unit
// mirrors to the lowest address. Address 6 and count 4 touch two groups and become address 4 and
// count 8.
void HvGroupAccessor::MapRange(std::uint64_t& address, std::uint64_t& count) const {
    if (!Reversed() || count == 0) return;
    if (!CrossesGroup(address, count)) {
        address = MapAddress(address + count - 1);
        return;
    }
    const std::uint64_t first = address - address % unitsPerGroup_;
    const std::uint64_t last = address + count - 1;
    const std::uint64_t end = last - last % unitsPerGroup_ + unitsPerGroup_;
    address = first;
    count = end - first;
}

// The callback gets the memory address, the unit count and the offset in the caller's buffer. With
// groups of four, address 6 and count 5 give (4, 2, 0) and then (9, 3, 2).
template <class Part>
void HvGroupAccessor::ForEachPiece(std::uint64_t address, std::uint64_t count, Part part) const {
    std::uint64_t offset = 0;
    while (offset < count) {
        const std::uint64_t at = address + offset;
        const std::uint64_t n = std::min<std::uint64_t>(count - offset, unitsPerGroup_ - at % unitsPerGroup_);
        part(MapAddress(at + n - 1), n, offset);
        offset += n;
    }
}

std::uint16_t HvGroupAccessor::Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                                    std::uint64_t& readCount, std::uint8_t* unreadable) const {
    if (!Reversed()) return document_->Read(address, count, units, marks, readCount, unreadable);
    const unsigned width = document_->BytesPerUnit();
    auto* bytes = static_cast<std::uint8_t*>(units);
    std::uint16_t status = 0;
    readCount = 0;
    ForEachPiece(address, count, [&](std::uint64_t memory, std::uint64_t n, std::uint64_t offset) {
        std::uint64_t got = 0;
        std::uint8_t* pieceMarks = marks != nullptr ? marks + offset : nullptr;
        std::uint8_t* pieceFlags = unreadable != nullptr ? unreadable + offset : nullptr;
        status = document_->Read(memory, n, bytes + offset * width, pieceMarks, got, pieceFlags);
        readCount += got;
        MirrorUnits(bytes + offset * width, n, width);
        // Marks and flags hold one byte per unit, whatever the unit width is.
        if (pieceMarks != nullptr) MirrorUnits(pieceMarks, n, 1);
        if (pieceFlags != nullptr) MirrorUnits(pieceFlags, n, 1);
    });
    return status;
}

void HvGroupAccessor::Write(std::uint64_t address, std::uint64_t count, const void* units) const {
    if (!Reversed()) {
        document_->Write(address, count, units);
        return;
    }
    const unsigned width = document_->BytesPerUnit();
    const auto* bytes = static_cast<const std::uint8_t*>(units);
    std::vector<std::uint8_t> piece;
    ForEachPiece(address, count, [&](std::uint64_t memory, std::uint64_t n, std::uint64_t offset) {
        // The mirroring works on a copy, as the caller's units must stay unchanged.
        piece.assign(bytes + offset * width, bytes + (offset + n) * width);
        MirrorUnits(piece.data(), n, width);
        document_->Write(memory, n, piece.data());
    });
}

std::uint64_t HvGroupAccessor::Replace(std::uint64_t address, std::uint64_t oldCount, void* savedUnits,
                                       std::uint64_t newCount, const void* newUnits) const {
    // Only equal counts are mirrored: a change of length has no mirrored meaning, and only the
    // file view, which shows address order, changes lengths.
    if (!Reversed() || oldCount != newCount)
        return document_->Replace(MapAddress(address), oldCount, savedUnits, newCount, newUnits);
    const unsigned width = document_->BytesPerUnit();
    // Copied before savedUnits is filled, so that both pointers may refer to the same buffer.
    const std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(newUnits),
                                         static_cast<const std::uint8_t*>(newUnits) + newCount * width);
    if (savedUnits != nullptr) {
        std::uint64_t got = 0;
        Read(address, oldCount, savedUnits, nullptr, got, nullptr);
    }
    Write(address, newCount, copy.data());
    return oldCount;
}

std::uint16_t HvGroupAccessor::Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                                    std::uint64_t& foundCount, HvStopPoller* poller, bool forward) const {
    std::uint64_t at = 0;
    // The caller's found and foundCount are written only after a match.
    const std::uint16_t status = document_->Find(count, pattern, MapAddress(start), at, poller, forward);
    if (status != HvAbstractDoc::kFound) return status;
    found = at;
    foundCount = count;
    MapRange(found, foundCount);
    return HvAbstractDoc::kFound;
}
