#pragma once
#include <cstdint>

class HvAbstractDoc;
class HvStopPoller;

// Reads and writes a document in the order a view shows its units. In address order it passes
// every call on; in reversed order each group of unitsPerGroup units is mirrored, so that a
// group reads as one little-endian number: displayed address a of a group of g units stands
// for memory unit a - (a mod g) + (g - 1 - (a mod g)). Addresses and counts are in display
// order unless said otherwise.
class HvGroupAccessor {
public:
    HvGroupAccessor() = default;
    HvGroupAccessor(HvAbstractDoc* document, bool byteOrder, std::uint32_t unitsPerGroup);

    std::uint64_t MapAddress(std::uint64_t address) const;
    // One step of delta units in memory order, expressed in display order.
    std::uint64_t Offset(std::uint64_t address, std::int64_t delta) const;
    bool CrossesGroup(std::uint64_t address, std::uint64_t count) const;
    // In reversed order: a range inside one group becomes its mirror; a range over several
    // groups is widened to the whole groups it touches.
    void MapRange(std::uint64_t& address, std::uint64_t& count) const;

    std::uint16_t Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                       std::uint64_t& readCount, std::uint8_t* unreadable) const;
    void Write(std::uint64_t address, std::uint64_t count, const void* units) const;
    std::uint64_t Replace(std::uint64_t address, std::uint64_t oldCount, void* savedUnits, std::uint64_t newCount,
                          const void* newUnits) const;
    // start in display order; found and foundCount receive the match in display order.
    std::uint16_t Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                       std::uint64_t& foundCount, HvStopPoller* poller, bool forward) const;

    HvAbstractDoc* Document() const { return document_; }

private:
    bool Reversed() const { return !byteOrder_ && unitsPerGroup_ > 1; }
    // Calls part(displayStart, memoryStart, n, offset) for the pieces of a display range that
    // lie in one group each; the units of a piece are mirrored.
    template <class Part>
    void ForEachPiece(std::uint64_t address, std::uint64_t count, Part part) const;

    HvAbstractDoc* document_ = nullptr;
    bool byteOrder_ = true;
    std::uint32_t unitsPerGroup_ = 1;
};
