/*
 * Holds the zones and named registers the debugger shows for a SAM8 target, and maps locations
 * between them. DefineZones runs first, then DefineRegisters, then AddCycleRegisters and LoadSfrs,
 * since the later steps append to the register table and move the end of the NamedSfr zone. A
 * NamedSfr address is an index into registers_, whose entry says where the value lives. Zones from
 * a device description file keep the zone they lie in as their base, and comparison, formatting
 * and conversion work through that base.
 */
#include "debugger/procdesc/TdProcessor.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "debugger/decoder/Sam8Decoder.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/kit/DkLog.h"

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool IsRiCore(std::int32_t core) { return core == CPU_CORE_SAM8XRCRI || core == CPU_CORE_SAM8XRI; }

// The basic type code of a register of `bits` bits.
std::int32_t BitsizeToType(std::uint16_t bits) {
    if (bits <= 8) return 3;
    if (bits <= 16) return 5;
    if (bits <= 32) return 9;
    if (bits <= 64) return 11;
    return 13;
}

// The names a file's "[Sfr]" section defines, and whether it has the section at all.
std::vector<std::string> SfrNamesInFile(const std::string& path, bool& hasSection) {
    std::vector<std::string> names;
    hasSection = false;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inside = false;
    while (std::getline(in, line) && line.size() <= DbuStandardSfrLoader::kMaxLineLength) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[Sfr]") {
            inside = hasSection = true;
            continue;
        }
        if (!inside) continue;
        if (!line.empty() && line[0] == '[') break;
        if (line.rfind("sfr", 0) != 0) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::istringstream words(line.substr(eq + 1));
        std::string word;
        // Only the first word counts, and its quotes are stripped: sfr1="SP" Bank0 gives SP. Text
        // stuck to the closing quote is dropped with it.
        words >> word;
        const auto first = word.find('"');
        if (first != std::string::npos) word.erase(first, 1);
        const auto last = word.rfind('"');
        if (last != std::string::npos) word.erase(last);
        names.push_back(word);
    }
    return names;
}

bool SectionInFile(const std::string& path, const std::string& section) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(section, 0) == 0) return true;
    return false;
}

// Texts of zone names added from a device description file: stable addresses for the records.
std::deque<std::string>& NameStore() {
    // A deque doesn't move its elements when it grows at the end, so c_str() pointers already
    // given to Add stay good. Entries are never removed, so they also outlast a later DefineZones.
    static std::deque<std::string> store;
    return store;
}

}  // namespace

// The id is the position in zones_, and bases_ grows in step with it, so both can be indexed by
// zone id. A base of ~0u makes the zone its own base.
void TdProcessor::Add(const char* name, std::uint64_t first, std::uint64_t last, bool a, bool b, bool c,
                      std::uint16_t bits, std::uint32_t base) {
    DkZoneInfo info;
    info.id = static_cast<std::uint32_t>(zones_.size());
    info.name = name;
    info.start = first;
    info.end = last;
    info.firstFlag = a;
    info.selectable = b;
    info.thirdFlag = c;
    info.unitWidth = bits;
    zones_.push_back(info);
    bases_.push_back(base == ~0u ? info.id : base);
}

void TdProcessor::DefineZones(std::int32_t core, bool ddfLoaded) {
    zones_.clear();
    bases_.clear();
    const bool noDdf = !ddfLoaded;
    const bool ri = IsRiCore(core);
    // The order fixes the ids and must match the zone constants (kBank0, kCode and so on), which
    // are used as indexes into zones_. Through noDdf, built-in memory zones are selectable only
    // while no description file is loaded.
    Add("Bank0", 0xC0, 0xFF, true, noDdf, true, 8, ~0u);
    Add("Bank1", ddfLoaded ? 0xD0 : 0xE0, 0xFF, true, ri ? false : noDdf, true, 8, ~0u);
    Add("Code", 0, 0xFFFF, true, noDdf, true, 8, ~0u);
    // 0x3FF is 4 pages of 256 bytes, 0xFFF is 16; FormatLocation takes the page number from the
    // bits above the low byte.
    Add("Page", 0, ri ? 0x3FF : 0xFFF, true, noDdf, true, 8, ~0u);
    Add("Xram", 0, 0xFFFF, true, noDdf, true, 8, ~0u);
    // 0 to 15 hold R0 to R15, the 16-bit PC sits at 16 and FLAGSprim at 18, as DefineRegisters
    // assigns them.
    Add("Registers", 0, 18, false, false, true, 8, ~0u);
    Add("NamedSfr", 0, 0, false, false, true, 0, ~0u);
    Add("HwIrqPending", 0, 0xFF, true, false, true, 8, ~0u);
    Add("CycleTimers", 0, 3, false, false, false, 64, ~0u);
    if (ddfLoaded) LoadMemoryDefinitions();
}

void TdProcessor::LoadMemoryDefinitions() {
    const std::string path = DbuDdfGetPath();
    for (std::int32_t n = 0;; ++n) {
        DbuDdfMemoryEntry entry;
        if (!DbuDdfGetMemory(n, entry, true)) return;
        std::uint32_t space = ~0u;
        for (std::uint32_t z : {kCode, kXram, kPage, kBank0, kBank1})
            if (entry.zone == zones_[z].name) space = z;
        if (space == ~0u) {
            DbuShowWarning("Memory definition format error in DDF file " + path + ": No such Address Space: '" + entry.zone +
                           "'. Only Code, Page, Bank0, Bank1, or Xram allowed.");
            continue;
        }
        if (zones_.size() >= kMaxZones) {
            DbuShowWarning("Memory definition format error in DDF file " + path + ": more than " +
                           std::to_string(kMaxZones) + " zones; '" + entry.name + "' and the definitions after it are ignored.");
            return;
        }
        // `limits` refers into zones_, which Add may reallocate, so it must not be used after the
        // Add below. An area outside the limits draws a warning but is still added.
        const DkZoneInfo& limits = zones_[space];
        if (entry.start < limits.start || entry.end > limits.end || entry.start > entry.end)
            DbuShowWarning("Memory definition format error in DDF file " + path + ": Area for " + entry.name +
                           " is not within address space limits for the " + entry.zone + " definition");
        NameStore().push_back(entry.name);
        // The name comes from the store because `entry` ends with this pass of the loop. Passing
        // `space` as the base ties the area to the zone it lies in.
        Add(NameStore().back().c_str(), entry.start, entry.end, true, true, true, 8, space);
    }
}

void TdProcessor::AddRegister(const char* name, std::uint32_t zone, std::uint64_t address, std::uint16_t bits) {
    DkRegisterInfo info;
    info.name = name;
    info.location = DkLocationRecord{kNamedSfr, 0, registers_.size()};
    info.memoryLocation = DkLocationRecord{zone, 0, address};
    info.bitCount = bits;
    info.sizeInBits = bits;
    info.typeCode = BitsizeToType(bits);
    registers_.push_back(info);
    // items_ runs parallel to registers_; null marks a register with no loader item.
    items_.push_back(nullptr);
}

void TdProcessor::DefineRegisters(std::int32_t core, std::int32_t driverKind) {
    // Names as static texts: the records hand them out as C strings.
    static const char* const kWorking[16] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
                                             "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15"};
    static const char* const kPairs[8] = {"RR0", "RR2", "RR4", "RR6", "RR8", "RR10", "RR12", "RR14"};
    static const char* const kHalves[16] = {"RR0.R0", "RR0.R1", "RR2.R2", "RR2.R3", "RR4.R4", "RR4.R5",
                                            "RR6.R6", "RR6.R7", "RR8.R8", "RR8.R9", "RR10.R10", "RR10.R11",
                                            "RR12.R12", "RR12.R13", "RR14.R14", "RR14.R15"};
    struct Special { const char* name; std::uint64_t address; };
    static const Special kSpecial[6] = {{"SP", 0xD8}, {"SPL", 0xD9}, {"SPH", 0xD8}, {"IP", 0xDA}, {"IPL", 0xDB}, {"IPH", 0xDA}};
    registers_.clear();
    items_.clear();
    groups_.clear();
    // A device description file that defines one of the special registers replaces it.
    bool hasSection = false;
    // Special registers named in the file are left out here, since LoadSfrs drops a definition
    // whose name already exists and the file's version would be lost. With no file loaded the list
    // is empty and all six are added.
    const std::vector<std::string> defined =
        DbuDdfIsLoaded() ? SfrNamesInFile(DbuDdfGetPath(), hasSection) : std::vector<std::string>{};
    for (std::uint32_t i = 0; i < 16; ++i) AddRegister(kWorking[i], kRegisters, i, 8);
    for (const Special& special : kSpecial)
        if (std::find(defined.begin(), defined.end(), special.name) == defined.end())
            AddRegister(special.name, kBank0, special.address, 8);
    // Pairs and halves overlay the working registers: RR6 is 16 bits at 6, and RR6.R7 is the same
    // place as R7.
    for (std::uint32_t i = 0; i < 8; ++i) AddRegister(kPairs[i], kRegisters, 2 * i, 16);
    for (std::uint32_t i = 0; i < 16; ++i) AddRegister(kHalves[i], kRegisters, i, 8);
    const bool ri = IsRiCore(core);
    if (driverKind == kSimulator && !ri) AddRegister("FLAGSprim", kRegisters, 18, 8);
    AddRegister("PC", kRegisters, 16, 16);
    groups_.push_back({"Working Registers", {kPairs, kPairs + 8}});
    if (driverKind == kSimulator) {
        std::vector<std::string> members{"PC"};
        if (!ri) members.push_back("FLAGSprim");
        groups_.push_back({"Simulated Registers", members});
    } else if (driverKind == kEmulator) {
        groups_.push_back({"Emulated Registers", {"PC"}});
    } else {
        DbuShowFatalError("Unknown driver");
    }
    // DefineZones sets this end back to 0, so it has to run before this method, not after it.
    if (kNamedSfr < zones_.size()) zones_[kNamedSfr].end = registers_.size();
}

void TdProcessor::AddCycleRegisters() {
    static const char* const kNames[] = {"CYCLECOUNTER", "CCTIMER1", "CCTIMER2", "CCSTEP"};
    static const char* const kGroup = "Simulated Registers";
    // The group exists already for the simulator; for the emulator it is created here.
    // DefineRegisters clears groups and registers, so this has to follow it.
    auto group = std::find_if(groups_.begin(), groups_.end(), [](const auto& g) { return g.first == kGroup; });
    if (group == groups_.end()) group = groups_.insert(groups_.end(), {kGroup, {}});
    for (std::uint32_t item = 0; item < 4; ++item) {
        AddRegister(kNames[item], kCycleTimers, item, 64);
        registers_.back().displayBase = 10;
        group->second.push_back(kNames[item]);
    }
    if (kNamedSfr < zones_.size()) zones_[kNamedSfr].end = registers_.size();
}

bool TdProcessor::LoadSfrs(const std::string& path) {
    // Replacing the loader destroys its items, to which items_ and the names in registers_ point,
    // so before a second load DefineRegisters must have cleared both.
    sfrs_ = std::make_unique<DbuMemOpStdSfrLoader>(
        [this](const std::string& name, std::uint32_t& zone, std::uint16_t& unitBits) {
            for (const DkZoneInfo& z : zones_) {
                if (name != z.name) continue;
                zone = z.id;
                unitBits = z.unitWidth;
                return true;
            }
            return false;
        },
        [](std::uint16_t bits) { return BitsizeToType(bits); });
    sfrs_->SetRegisterZone(kNamedSfr);
    bool loaded = true;
    // A file without the section is no failure. Groups are read only if the registers loaded, but
    // registers read before an error are still taken over below.
    if (SectionInFile(path, "[Sfr]") && !sfrs_->LoadSfrs(path)) {
        DbuShowWarning("Unable to load sfrs from file: " + path);
        loaded = false;
    }
    if (loaded && SectionInFile(path, "[SfrGroupInfo]") && !sfrs_->LoadGroups(path)) {
        DbuShowWarning("Unable to load groups from file: " + path);
        loaded = false;
    }
    for (std::size_t i = 0; i < sfrs_->ItemCount(); ++i) {
        const DbuStandardSfrLoader::Item* item = sfrs_->ItemAt(i);
        // The first definition wins, be it built-in or from the file. FindRegister sees the
        // entries this loop adds, so a name repeated in the file is caught as well.
        if (FindRegister(item->Name())) {
            DkLogText(kDkLogWarning, "Register/sfr '" + item->Name() + "' multiply defined. Extra definitions are ignored.");
            continue;
        }
        DkRegisterInfo info;
        info.name = item->Name().c_str();
        info.displayText = item->DisplayText().c_str();
        // Numbered anew by position in registers_, not by the loader's index: built-in registers
        // come first and skipped items leave no gap.
        info.location = DkLocationRecord{kNamedSfr, 0, registers_.size()};
        info.memoryLocation = item->MemoryLocation();
        info.bitCount = item->BitCount();
        info.sizeInBits = item->SizeInBits();
        info.displayBase = item->DisplayBase();
        info.readOnly = item->ReadOnly();
        info.writeOnly = item->WriteOnly();
        info.typeCode = item->TypeCode();
        info.hasBitMask = item->HasBitMask();
        info.bitMask = item->BitMask();
        registers_.push_back(info);
        items_.push_back(item);
    }
    for (std::size_t g = 0; g < sfrs_->GroupCount(); ++g) {
        const std::string name = sfrs_->GroupName(g);
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& x) { return x.first == name; });
        if (group == groups_.end()) group = groups_.insert(groups_.end(), {name, {}});
        for (std::size_t m = 0; m < sfrs_->MemberCount(g); ++m) group->second.push_back(sfrs_->MemberName(g, m));
    }
    if (kNamedSfr < zones_.size()) zones_[kNamedSfr].end = registers_.size();
    return loaded;
}

const DkRegisterInfo* TdProcessor::FindRegister(const std::string& name) const {
    for (const DkRegisterInfo& info : registers_)
        if (name == info.name) return &info;
    return nullptr;
}

bool TdProcessor::IsValid(const DkLocationRecord& location) const {
    const DkZoneInfo* zone = Zone(location.zone);
    return zone && location.address >= zone->start && location.address <= zone->end;
}

// An area from the file and its base zone share addresses: 0x100 in an area of Code equals Code
// 0x100.
bool TdProcessor::IsSame(const DkLocationRecord& a, const DkLocationRecord& b) const {
    if (a.zone != b.zone && BaseZone(a.zone) != BaseZone(b.zone)) return false;
    return a.address == b.address;
}

bool TdProcessor::IsBefore(const DkLocationRecord& a, const DkLocationRecord& b) const {
    // Locations in one zone compare by address alone; otherwise the order of the base zones
    // decides first, so areas sort among their base's addresses.
    const std::uint32_t za = a.zone == b.zone ? a.zone : BaseZone(a.zone);
    const std::uint32_t zb = a.zone == b.zone ? b.zone : BaseZone(b.zone);
    if (za != zb) return za < zb;
    return a.address < b.address;
}

std::string TdProcessor::FormatLocation(const DkLocationRecord& location) const {
    if (location.zone == kNamedSfr && location.address < registers_.size()) {
        // Registers without a memory zone of their own print their name; others print their
        // memory: SP gives Bank0: 0xD8. The recursion ends after one step, since a NamedSfr memory
        // location has just been ruled out.
        const DkRegisterInfo& reg = registers_[location.address];
        if (reg.memoryLocation.zone == kRegisters || reg.memoryLocation.zone == kNamedSfr) return reg.name;
        return FormatLocation(reg.memoryLocation);
    }
    const auto address = static_cast<unsigned>(location.address);
    switch (location.zone) {
    case kCycleTimers: return Format("Reg:%u", address);
    case kBank0: return Format("Bank0: 0x%02X", address);
    case kBank1: return Format("Bank1: 0x%02X", address);
    case kCode: return Format("Code: 0x%04X", address);
    // 0x2A5 prints as Page2: 0xA5.
    case kPage: return Format("Page%d: 0x%02X", static_cast<int>((address >> 8) & 0xF), address & 0xFF);
    case kXram: return Format("Xram: 0x%04X", address);
    case kRegisters:
    case kNamedSfr: return "<Illegal address>";
    default: break;
    }
    if (location.zone >= ZoneCount()) return "<Illegal address>";
    return std::string(zones_[BaseZone(location.zone)].name) + Format(":0x%02X", address);
}

bool TdProcessor::Normalize(const DkLocationRecord& location, DkLocationRecord& out) const {
    out = location;
    // CycleTimers comes after kHwIrqPending in the zone order, so the base test below would refuse
    // it; it has to return first, here and after the register lookup.
    if (out.zone == kCycleTimers) return true;
    if (out.zone == kNamedSfr) {
        if (out.address >= registers_.size()) return true;
        out = registers_[out.address].memoryLocation;
        if (out.zone == kCycleTimers) return true;
    }
    const std::uint32_t base = BaseZone(out.zone);
    if (base > kHwIrqPending) return false;
    out.zone = base;
    return true;
}

bool TdProcessor::Convert(const DkLocationRecord& location, std::uint32_t zone, DkLocationRecord& out) const {
    if (location.zone == zone) {
        out = location;
        return true;
    }
    // NamedSfr addresses are table indexes, so they can't be carried over to a memory zone.
    // Otherwise the address keeps its value and has to lie in both zones: with an area 0x1000 to
    // 0x1FFF over Code, 0x1800 converts and 0x2000 doesn't.
    if (!IsValid(location) || location.zone == kNamedSfr || zone == kNamedSfr) return false;
    const DkLocationRecord converted{zone, location.filler, location.address};
    if (BaseZone(location.zone) != BaseZone(zone) || !IsValid(converted)) return false;
    out = converted;
    return true;
}

std::uint32_t TdProcessor::GroupMemberCount() const {
    std::uint32_t count = 0;
    for (const auto& group : groups_) count += static_cast<std::uint32_t>(group.second.size());
    return count;
}

// Walks the groups as one flat list in the order GroupMemberCount sums them: with eight pairs in
// the first group, index 8 is the first member of the second. The result is true with a null
// `member` when no register has the name.
bool TdProcessor::GroupMember(std::uint32_t index, std::string& group, const DkRegisterInfo*& member) const {
    for (const auto& [name, members] : groups_) {
        if (index < members.size()) {
            group = name;
            member = FindRegister(members[index]);
            return true;
        }
        index -= static_cast<std::uint32_t>(members.size());
    }
    return false;
}

bool TdProcessor::MemoryKindToLocation(std::uint32_t kind, std::uint64_t address, DkLocationRecord& location) const {
    if (kind > 16 || kind == 5 || kind == 8 || kind == 11 || kind == 15) return false;
    location = DkLocationRecord{};
    location.address = address;
    switch (kind) {
    case 3:
        // The bits above the low byte select the bank: 0xC5 is Bank0 0xC5, 0x1C5 is Bank1 0xC5.
        location.zone = address >= 256 ? kBank1 : kBank0;
        location.address = address & 0xFF;
        break;
    case 6: case 9: case 12: case 13: location.zone = kXram; break;
    case 14: location.zone = kPage; break;
    case 16: location.zone = kRegisters; break;
    // Kinds 0, 1, 2, 4, 7 and 10 end up here. The address isn't checked against the zone; IsValid
    // does that.
    default: location.zone = kCode; break;
    }
    return true;
}
