/*
 * Copies the processor's zone descriptions into two static maps, then answers every query from
 * those copies. LoadZones must run first; before that the maps are empty and each lookup takes its
 * not-found path. The per-zone queries go through FindZone and turn its null into a neutral
 * answer. The maps are not locked here, so a load must not overlap with queries from another
 * thread.
 */
#include "debugger/kernel/model/DuZones.h"

#include <map>

#include "debugger/kernel/model/DuTargetTables.h"

namespace {

struct ZoneDescription {
    std::uint32_t zone = 0;
    std::string name;
    std::uint64_t firstAddress = 0;
    std::uint64_t lastAddress = 0;
    bool isMemory = false;
    bool bigEndian = false;
    std::uint32_t unitBits = 0;
};

// The processor's zones, named as process-wide by the kernel (filled at session start).
std::map<std::uint32_t, ZoneDescription>& ZonesById() {
    // A function-local static is built on the first call, so the map exists even when another
    // static initializer asks for it.
    static std::map<std::uint32_t, ZoneDescription> zones;
    return zones;
}

std::map<std::string, ZoneDescription>& ZonesByName() {
    static std::map<std::string, ZoneDescription> zones;
    return zones;
}

// The pointer leads into the map; inserting other zones does not move the entry, but a reload of
// the same identifier overwrites it in place.
const ZoneDescription* FindZone(std::uint32_t zone) {
    const auto found = ZonesById().find(zone);
    return found == ZonesById().end() ? nullptr : &found->second;
}

}  // namespace

int LoadZones() {
    const DuProcessorTable& processor = DuProcessor();
    const int count = processor.GetZoneCount() & 0xFFFF;
    for (int index = 0; index < count; ++index) {
        DbZoneInfo info;
        // Only the low 16 bits are the status. A zone whose status is not 0 is skipped, yet it
        // still counts in the returned total.
        if ((processor.GetZoneInfo(static_cast<std::uint16_t>(index), &info) & 0xFFFF) != 0) continue;
        ZoneDescription zone;
        zone.zone = info.zone;
        // A null name becomes the empty string, because constructing a std::string from null is
        // undefined.
        zone.name = info.name ? info.name : "";
        zone.firstAddress = info.firstAddress;
        zone.lastAddress = info.lastAddress;
        zone.isMemory = info.isMemory != 0;
        zone.bigEndian = info.bigEndian != 0;
        zone.unitBits = info.unitBits & 0xFFFF;
        ZonesById()[zone.zone] = zone;
        // Two zones with the same name but different identifiers both stay in the first map, while
        // this one keeps the last one loaded.
        ZonesByName()[zone.name] = zone;
    }
    return count;
}

bool ZoneExists(const std::string& name) { return ZonesByName().count(name) != 0; }

std::uint32_t ZoneHandleByName(const std::string& name) {
    const auto found = ZonesByName().find(name);
    return found == ZonesByName().end() ? 0 : found->second.zone;
}

bool DeFindMemoryZone(const std::string& name, std::uint64_t address, DcLocation& location) {
    if (!ZoneExists(name)) return false;
    // The location is overwritten before it is checked, so a false answer for a known name still
    // leaves the new value in it.
    location = DcLocation(ZoneHandleByName(name), address);
    return location.IsValid();
}

std::string ZoneName(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found ? found->name : std::string();
}

std::uint64_t ZoneFirstAddress(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found ? found->firstAddress : 0;
}

std::uint64_t ZoneLastAddress(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found ? found->lastAddress : 0;
}

std::uint32_t ZoneUnitBits(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found ? found->unitBits : 0;
}

std::uint32_t ZoneUnitBytes(std::uint32_t zone) { return UnitBytes(ZoneUnitBits(zone)); }

bool ZoneIsMemory(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found && found->isMemory;
}

bool ZoneIsBigEndian(std::uint32_t zone) {
    const ZoneDescription* found = FindZone(zone);
    return found && found->bigEndian;
}

// Widths round up to 1, 2, 4 or 8 bytes: 12 bits give 2, and 24 bits give 4 rather than 3.
std::uint32_t UnitBytes(std::uint32_t bits) {
    if (bits == 0 || bits > 64) return 0;
    if (bits <= 8) return 1;
    if (bits <= 16) return 2;
    if (bits <= 32) return 4;
    return 8;
}
