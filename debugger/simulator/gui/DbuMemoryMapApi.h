#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdMemoryMap.h"

// The memory map's settings as the Memory Access Setup dialog reads and writes them; the map
// keeps and stores them itself.
class DbuMemoryMapApi {
public:
    virtual ~DbuMemoryMapApi() = default;
    virtual std::uint32_t GetFirstZone() = 0;
    virtual std::uint32_t GetLastZone() = 0;
    virtual void SetManualEnabled(bool on) = 0;
    virtual void SetAutoEnabled(bool on) = 0;
    virtual void SetAutoSource(std::int32_t source) = 0;  // 0 device description, 1 debug file
    virtual void SetCheckAccessType(bool on) = 0;
    virtual void SetCheckUnspecified(bool on) = 0;
    virtual void SetViolationAction(std::int32_t action) = 0;  // 0 log, 1 log and stop
    virtual bool IsManualEnabled() = 0;
    virtual bool IsAutoEnabled() = 0;
    virtual std::int32_t GetAutoSource() = 0;
    virtual bool GetCheckAccessType() = 0;
    virtual bool GetCheckUnspecified() = 0;
    virtual std::int32_t GetViolationAction() = 0;
    virtual void GetManualRanges(std::vector<TduMemoryRange>& out) = 0;
    virtual void GetDdfRanges(std::vector<TduMemoryRange>& out) = 0;
    // -1 and nothing copied without a loaded debug file.
    virtual std::int32_t GetDebugFileRanges(std::vector<TduMemoryRange>& out) = 0;
    virtual void SetManualRanges(const std::vector<TduMemoryRange>& ranges) = 0;
    // 0 when everything applied; otherwise a source was switched off with a warning.
    virtual std::int32_t Apply() = 0;
};

// The target's memory zones, as the dialogs name and check them (the kernel's by default).
class DbuZones {
public:
    virtual ~DbuZones() = default;
    // The name of the zone with that identifier; false when there is none.
    virtual bool Name(std::uint32_t id, std::string& name);
    // The zone of that name with its first and last address; false when there is none.
    virtual bool Find(const std::string& name, std::uint32_t& id, std::uint64_t& start, std::uint64_t& end);
};
