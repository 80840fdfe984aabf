#pragma once
#include <cstdint>
#include <string>

// A target location: a memory zone and an address in it. The kernel, its clients, the driver
// and the processor descriptor all pass this record (by value and by pointer), laid out as four
// 32-bit words: zone identifier, a word that everyone copies but nobody interprets, and the
// address as low and high word. The kernel never interprets the zone itself: every question
// that depends on the target (validity, order, conversion, text, unit width) goes to the
// processor descriptor through its function table.
struct DcLocation {
    std::uint32_t zone = 0;
    std::uint32_t spare = 0;
    std::uint64_t address = 0;

    DcLocation() = default;
    DcLocation(std::uint32_t zoneId, std::uint64_t addr) : zone(zoneId), address(addr) {}

    bool IsValid() const;
    bool operator==(const DcLocation& other) const;
    bool operator!=(const DcLocation& other) const { return !(*this == other); }
    bool operator<(const DcLocation& other) const;
    bool operator>(const DcLocation& other) const { return other < *this; }
    // Replaces the location by the same place expressed in `targetZone`; unchanged on failure.
    bool ConvertToZone(std::uint32_t targetZone);
    std::string ToString() const;

    std::uint32_t GetZone() const { return zone; }
    std::uint64_t GetAddress() const { return address; }
    void SetAddress(std::uint64_t addr) { address = addr; }

    // Address arithmetic in address units, without any zone check.
    void AddRaw(std::uint64_t units) { address += units; }
    void SubtractRaw(std::uint64_t units) { address -= units; }
    DcLocation Plus(std::uint64_t units) const { return {zone, address + units}; }
    DcLocation Minus(std::uint64_t units) const { return {zone, address - units}; }
    // The location `bytes` bytes further on (whole address units of the zone).
    DcLocation Advance(std::uint64_t bytes) const;
    // This location minus `other`, in bytes of other's zone (this converted into other's zone
    // first); 0 when the processor cannot convert.
    std::uint64_t BytesFrom(const DcLocation& other) const;
    // The same in address units.
    std::uint64_t Difference(const DcLocation& other) const;
};

// Strict weak order by the processor's location order, for ordered containers keyed by
// locations.
struct DcLocationLess {
    bool operator()(const DcLocation& a, const DcLocation& b) const { return a < b; }
};

static_assert(sizeof(DcLocation) == 16, "DcLocation is shared with the driver and processor tables");
