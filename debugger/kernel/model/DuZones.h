#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DcLocation.h"

// The memory zones that the processor descriptor declares, kept in two process-wide tables (by
// identifier and by name) so that location arithmetic knows each zone's unit width and byte
// order without asking the processor every time. LoadZones fills them when a session starts;
// they are never cleared, a later load replaces entries of the same identifier or name.

// Fills the tables from the processor descriptor; answers the processor's zone count.
int LoadZones();

bool ZoneExists(const std::string& name);
// The identifier of a zone that exists (callers test with ZoneExists first).
std::uint32_t ZoneHandleByName(const std::string& name);
// False for an unknown name (the location is left as it is); otherwise the location {zone,
// address} and whether the processor calls it valid.
bool DeFindMemoryZone(const std::string& name, std::uint64_t address, DcLocation& location);

// Per zone, from its description; an unknown zone answers "", 0 or false.
std::string ZoneName(std::uint32_t zone);
std::uint64_t ZoneFirstAddress(std::uint32_t zone);
std::uint64_t ZoneLastAddress(std::uint32_t zone);
std::uint32_t ZoneUnitBits(std::uint32_t zone);
std::uint32_t ZoneUnitBytes(std::uint32_t zone);
bool ZoneIsMemory(std::uint32_t zone);
bool ZoneIsBigEndian(std::uint32_t zone);

// Bytes per address unit of `bits` bits: 0 for 0, 1 up to 8, 2 up to 16, 4 up to 32, 8 up to 64.
// Units wider than 64 bits have no whole-byte count here and answer 0, so that nothing is read
// or advanced by a unit the kernel cannot represent.
std::uint32_t UnitBytes(std::uint32_t bits);
