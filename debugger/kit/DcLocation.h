#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkRecords.h"

// The kernel's own debug-information model has a location type of the same name; the kit's
// lives in a namespace of its own so that a module holding both never mixes them up.
namespace dkit {

// A memory zone of the target, described by the processor descriptor through the kernel.
class DkZone {
public:
    DkZone();
    explicit DkZone(std::uint32_t id) : id_(id) {}
    std::uint32_t GetId() const { return id_; }
    bool operator==(const DkZone& other) const { return id_ == other.id_; }

    // Fills this library's zone tables from the kernel; ClearZones empties them.
    static void LoadZones();
    static void ClearZones();
    // Exact names: "code" is not "Code".
    static bool Find(const std::string& name, DkZone& zone);
    static void GetAllZones(std::vector<DkZone>& zones);

    // A zone the kernel did not report answers an empty name, a zero range and 8-bit units.
    std::string GetName() const;
    std::uint64_t GetStart() const;
    std::uint64_t GetEnd() const;
    bool IsSelectable() const;
    std::uint16_t GetUnitWidth() const;
    std::uint32_t GetBytesPerUnit() const;

private:
    const DkZoneInfo* Info() const;
    std::uint32_t id_;
};

// Bytes of an addressable unit of `bits` bits: 1, 2, 4 or 8 (1 for 0, 8 above 64).
std::uint32_t DkBytesPerUnit(std::uint32_t bits);

// A target location: a zone and an address in it.
class DcLocation {
public:
    DcLocation() = default;
    DcLocation(DkZone zone, std::uint64_t address) : zone_(zone.GetId()), address_(address) {}
    DcLocation(std::uint32_t zone, std::uint64_t address) : zone_(zone), address_(address) {}

    DkZone GetZone() const { return DkZone(zone_); }
    std::uint64_t GetAddress() const { return address_; }
    DkLocationRecord Record() const { return DkLocationRecord{zone_, 0, address_}; }

    DcLocation& operator+=(std::uint64_t offset) {
        address_ += offset;
        return *this;
    }
    DcLocation operator+(std::uint32_t offset) const { return DcLocation(zone_, address_ + offset); }
    std::int64_t operator-(const DcLocation& other) const {
        return static_cast<std::int64_t>(address_ - other.address_);
    }

    // Through the kernel (the processor descriptor decides what is valid and what is equal).
    bool IsValid() const;
    bool operator==(const DcLocation& other) const;
    bool operator!=(const DcLocation& other) const { return !(*this == other); }
    bool operator<(const DcLocation& other) const;
    bool operator>(const DcLocation& other) const { return other < *this; }
    bool operator<=(const DcLocation& other) const { return !(*this > other); }
    bool operator>=(const DcLocation& other) const { return !(*this < other); }
    std::string ToString() const;

private:
    std::uint32_t zone_ = DkZone().GetId();
    std::uint64_t address_ = 0;
};

}  // namespace dkit

using dkit::DcLocation;
using dkit::DkBytesPerUnit;
using dkit::DkZone;
