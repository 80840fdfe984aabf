/*
 * Asks the processor's function table about single locations and builds distances on the answers:
 * BytesFrom scales Difference, which first converts into the other location's zone.
 */
#include "debugger/kernel/model/DcLocation.h"

#include <cstring>

#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuZones.h"

bool DcLocation::IsValid() const { return DuProcessor().IsValidLocation(this) != 0; }

bool DcLocation::operator==(const DcLocation& other) const {
    return DuProcessor().IsSameLocation(this, &other) != 0;
}

bool DcLocation::operator<(const DcLocation& other) const {
    return DuProcessor().IsLocationBefore(this, &other) != 0;
}

bool DcLocation::ConvertToZone(std::uint32_t targetZone) {
    // The processor writes into a copy, so a failed conversion leaves this location untouched.
    DcLocation converted = *this;
    if (DuProcessor().ConvertLocation(this, targetZone, &converted) == 0) return false;
    *this = converted;
    return true;
}

std::string DcLocation::ToString() const {
    char text[64] = {};
    DuProcessor().FormatLocation(this, 0, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return text;
}

DcLocation DcLocation::Advance(std::uint64_t bytes) const {
    const std::uint32_t unit = ZoneUnitBytes(zone);
    // Division drops a partial unit: 5 bytes with 2-byte units advance by 2. A unit width of 0
    // leaves the location unmoved.
    return unit == 0 ? *this : Plus(bytes / unit);
}

std::uint64_t DcLocation::BytesFrom(const DcLocation& other) const {
    return Difference(other) * ZoneUnitBytes(other.zone);
}

std::uint64_t DcLocation::Difference(const DcLocation& other) const {
    DcLocation converted = *this;
    if (!converted.ConvertToZone(other.zone)) return 0;
    // The subtraction is unsigned and wraps when other has the higher address.
    return converted.address - other.address;
}
