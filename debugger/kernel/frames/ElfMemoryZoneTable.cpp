/*
 * Keeps one entry per zone number and answers the three getters through Find, which gives a shared
 * empty entry for a zone that was never set.
 */
#include "debugger/kernel/frames/ElfMemoryZoneTable.h"

void ElfMemoryZoneTable::Set(std::uint16_t zone, std::string name, std::uint8_t pointerSize,
                             std::string pointerTypeName) {
    zones_[zone] = Zone{std::move(name), pointerSize, std::move(pointerTypeName)};
}

const ElfMemoryZoneTable::Zone& ElfMemoryZoneTable::Find(std::uint16_t zone) const {
    // Static because the getters hand out references into it.
    static const Zone kAbsent;
    auto found = zones_.find(zone);
    return found == zones_.end() ? kAbsent : found->second;
}

const std::string& ElfMemoryZoneTable::Name(std::uint16_t zone) const { return Find(zone).name; }
std::uint8_t ElfMemoryZoneTable::PointerSize(std::uint16_t zone) const { return Find(zone).pointerSize; }
const std::string& ElfMemoryZoneTable::PointerTypeName(std::uint16_t zone) const {
    return Find(zone).pointerTypeName;
}
