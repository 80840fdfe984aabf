#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/procdesc/DbuStandardSfrLoader.h"

#include "debugger/kit/DkRecords.h"

// What the SAM8 processor descriptor knows of the target's address spaces: the built-in zones,
// the zones a device description file adds, where each lies, and how locations print.
class TdProcessor {
public:
    enum Zone : std::uint32_t {
        kBank0 = 0, kBank1 = 1, kCode = 2, kPage = 3, kXram = 4, kRegisters = 5, kNamedSfr = 6,
        kHwIrqPending = 7, kCycleTimers = 8,
    };
    enum DriverKind : std::int32_t { kNoDriver = 0, kSimulator = 1, kEmulator = 2, kGeneric = 3 };
    // At most this many zones; device description files asking for more are refused.
    static constexpr std::size_t kMaxZones = 100;

    // Builds the zone table for the core and, when a device description file is loaded, adds
    // its memory ranges (warnings go through the driver messages).
    void DefineZones(std::int32_t core, bool ddfLoaded);

    std::uint32_t ZoneCount() const { return static_cast<std::uint32_t>(zones_.size()); }
    const DkZoneInfo* Zone(std::uint32_t id) const { return id < zones_.size() ? &zones_[id] : nullptr; }
    std::uint32_t BaseZone(std::uint32_t id) const { return id < bases_.size() ? bases_[id] : id; }

    bool IsValid(const DkLocationRecord& location) const;
    // Location order: locations in different zones compare in their base zones.
    bool IsSame(const DkLocationRecord& a, const DkLocationRecord& b) const;
    bool IsBefore(const DkLocationRecord& a, const DkLocationRecord& b) const;
    std::string FormatLocation(const DkLocationRecord& location) const;
    // The location in its base zone; a named register stands for its memory location. False for
    // a zone whose base is not a built-in zone.
    bool Normalize(const DkLocationRecord& location, DkLocationRecord& out) const;
    // The equivalent location in `zone`: the same zone, or a zone of the same base whose range
    // holds the address. The named-register zone converts to nothing else.
    bool Convert(const DkLocationRecord& location, std::uint32_t zone, DkLocationRecord& out) const;
    // A location for an address of a memory kind of the debug information; false for kinds
    // that have no location.
    bool MemoryKindToLocation(std::uint32_t kind, std::uint64_t address, DkLocationRecord& location) const;

    // The processor's own registers for the core and the driver kind; the named-register zone
    // then spans them. A driver kind that is not known is a fatal error after the working
    // registers (the driver messages report it).
    void DefineRegisters(std::int32_t core, std::int32_t driverKind);
    // The simulated cycle registers, members of "Simulated Registers".
    void AddCycleRegisters();
    // The SFRs and groups a device description file defines, after the processor's own
    // registers (a name already there is logged and skipped). A file without an "[Sfr]"
    // section defines none; false, with the warning shown, when a section cannot be read.
    bool LoadSfrs(const std::string& path);
    // The SFR definition behind a register; null for the processor's own registers.
    const DbuStandardSfrLoader::Item* SfrItem(std::uint32_t index) const {
        return index < items_.size() ? items_[index] : nullptr;
    }
    std::uint32_t RegisterCount() const { return static_cast<std::uint32_t>(registers_.size()); }
    const DkRegisterInfo* Register(std::uint32_t index) const { return index < registers_.size() ? &registers_[index] : nullptr; }
    const DkRegisterInfo* FindRegister(const std::string& name) const;
    // Register groups: names and their members, in definition order.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& Groups() const { return groups_; }
    std::uint32_t GroupMemberCount() const;
    // Member `index` counted over all groups: its group's name and its register (null when the
    // member names no register); false past the last member.
    bool GroupMember(std::uint32_t index, std::string& group, const DkRegisterInfo*& member) const;

    void SetBigEndian(bool big) { bigEndian_ = big; }
    bool BigEndian() const { return bigEndian_; }

private:
    void Add(const char* name, std::uint64_t first, std::uint64_t last, bool a, bool b, bool c, std::uint16_t bits,
             std::uint32_t base);
    void LoadMemoryDefinitions();

    std::vector<DkZoneInfo> zones_;
    std::vector<std::uint32_t> bases_;
    void AddRegister(const char* name, std::uint32_t zone, std::uint64_t address, std::uint16_t bits);

    std::vector<DkRegisterInfo> registers_;
    std::vector<const DbuStandardSfrLoader::Item*> items_;
    std::unique_ptr<DbuMemOpStdSfrLoader> sfrs_;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
    bool bigEndian_ = true;
};
