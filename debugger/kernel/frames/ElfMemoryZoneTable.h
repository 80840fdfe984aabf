#pragma once
#include <cstdint>
#include <map>
#include <string>

// The memory zones of an ELF module's target: for each zone number its name, the size of a
// pointer into the zone and the name of the integer type such pointers use. The ELF type model
// asks it when it names pointer types; callers test Has before asking for an absent zone, and
// an absent zone answers empty values.
class ElfMemoryZoneTable {
public:
    void Set(std::uint16_t zone, std::string name, std::uint8_t pointerSize, std::string pointerTypeName);
    bool Has(std::uint16_t zone) const { return zones_.count(zone) != 0; }
    const std::string& Name(std::uint16_t zone) const;
    std::uint8_t PointerSize(std::uint16_t zone) const;
    const std::string& PointerTypeName(std::uint16_t zone) const;

private:
    struct Zone {
        std::string name;
        std::uint8_t pointerSize = 0;
        std::string pointerTypeName;
    };
    const Zone& Find(std::uint16_t zone) const;
    std::map<std::uint16_t, Zone> zones_;
};
