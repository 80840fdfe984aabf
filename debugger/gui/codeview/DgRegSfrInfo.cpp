/*
 * Keeps one table of registers and register groups that the DgRegSfrInfo objects share. The first
 * instance builds it and the last one frees it. Processor groups come from the kernel, while
 * filter groups come from DgRegSfrFilterSettings and are rebuilt when a filter event arrives,
 * after which a register event is sent. A register is identified by its index in the table, which
 * stays the same as long as the table lives.
 */
#include "debugger/gui/codeview/DgRegSfrInfo.h"

#include <algorithm>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkRegister.h"

namespace {

// Group names of the processor descriptor are read into a buffer of this size.
constexpr std::uint32_t kGroupNameSize = 512;

// A register's position in the vector is its index everywhere else. In groups, processor groups
// come first and filter groups after them, an order that callers of GetGroupCount rely on.
struct Tables {
    std::vector<DgRegSfrRegister> registers;
    std::map<std::string, int> byName;
    std::vector<std::unique_ptr<DgRegSfrGroup>> groups;
};

int& Instances() {
    static int instances = 0;
    return instances;
}

std::unique_ptr<Tables>& Shared() {
    static std::unique_ptr<Tables> tables;
    return tables;
}

// Takes direct children only and leaves deeper ones to the recursion: for "A", the name "A.B" is a
// child, while "A.B.C" has a further dot and is found when "A.B" is built.
void BuildChildren(Tables& tables, DgRegSfrNode& node) {
    const std::string& name = tables.registers[static_cast<std::size_t>(node.registerIndex)].name;
    if (!tables.byName.count(name)) return;
    const std::string prefix = name + ".";
    std::vector<int> children;
    for (auto it = tables.byName.upper_bound(name); it != tables.byName.end() && it->first.rfind(prefix, 0) == 0; ++it)
        if (it->first.find('.', prefix.size()) == std::string::npos) children.push_back(it->second);
    // The map yields names in text order, with "P.10" ahead of "P.2"; sorting by index restores
    // the order in which the registers were read.
    std::sort(children.begin(), children.end());
    for (const int index : children) {
        auto child = std::make_unique<DgRegSfrNode>();
        child->registerIndex = index;
        BuildChildren(tables, *child);
        node.children.push_back(std::move(child));
    }
}

// Name and origin must both match, so a filter group named like a processor group stays a group of
// its own.
void AddGroupMember(Tables& tables, const std::string& group, int index, DgRegSfrGroup::Origin origin) {
    auto found = std::find_if(tables.groups.begin(), tables.groups.end(),
                              [&](const auto& g) { return g->name == group && g->origin == origin; });
    if (found == tables.groups.end()) {
        auto made = std::make_unique<DgRegSfrGroup>();
        made->name = group;
        made->origin = origin;
        tables.groups.push_back(std::move(made));
        found = std::prev(tables.groups.end());
    }
    auto node = std::make_unique<DgRegSfrNode>();
    node->registerIndex = index;
    BuildChildren(tables, *node);
    (*found)->members.push_back(std::move(node));
}

void ApplyFilter(Tables& tables) {
    // Dropping the old filter groups lets this run again after each change. Their nodes are freed,
    // so pointers from GetMember to them end here.
    std::erase_if(tables.groups, [](const auto& g) { return g->origin == DgRegSfrGroup::kFilter; });
    std::vector<std::string> names;
    DgRegSfrFilterSettings::GetGroupNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> members;
        DgRegSfrFilterSettings::GetGroupMembers(i, members);
        // Unknown names are passed over, and a group with no known member is not made at all.
        // Group numbers here can therefore differ from those in the filter file.
        for (const std::string& member : members)
            if (const auto known = tables.byName.find(member); known != tables.byName.end())
                AddGroupMember(tables, names[i], known->second, DgRegSfrGroup::kFilter);
    }
}

DgRegSfrRegister Describe(const DkRegisterInfo& info) {
    DgRegSfrRegister reg;
    reg.name = info.name ? info.name : "";
    reg.displayText = info.displayText ? info.displayText : "";
    reg.location = DcLocation(info.location.zone, info.location.address);
    reg.bitCount = info.bitCount;
    reg.sizeInBits = info.sizeInBits;
    reg.displayBase = info.displayBase;
    return reg;
}

void LoadTables() {
    auto tables = std::make_unique<Tables>();
    const std::uint32_t count = DkRegister::Count();
    for (std::uint32_t i = 0; i < count; ++i) {
        DkRegisterInfo info;
        // A register that cannot be read leaves no gap: if 1 fails, register 2 is stored at index
        // 1. Indexes here are thus not the ones GetByIndex takes.
        if (!DkRegister::GetByIndex(i, info)) continue;
        tables->registers.push_back(Describe(info));
        tables->byName[tables->registers.back().name] = static_cast<int>(tables->registers.size() - 1);
    }
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) {
        const std::uint32_t entries = kernel->GetGroupMemberCount();
        for (std::uint32_t i = 0; i < entries; ++i) {
            char group[kGroupNameSize] = {};
            const DkRegisterInfo* member = nullptr;
            // The zeroed buffer is offered without its last byte, so a name that fills the offered
            // size still ends in a zero.
            if (kernel->GetRegisterGroupEntry(i, kGroupNameSize - 1, group, &member) != 0 || !member || !member->name)
                continue;
            const auto known = tables->byName.find(member->name);
            if (known != tables->byName.end()) AddGroupMember(*tables, group, known->second, DgRegSfrGroup::kProcessor);
        }
    }
    // Runs after the processor groups are in, which puts the filter groups behind them.
    ApplyFilter(*tables);
    Shared() = std::move(tables);
}

// Gives an empty table when none is loaded, so the accessors need no null test.
const Tables& Get() {
    static const Tables empty;
    return Shared() ? *Shared() : empty;
}

}  // namespace

DgRegSfrInfo::DgRegSfrInfo() {
    // Must come before LoadTables, which reads the filter groups from the settings that this call
    // loads.
    DgRegSfrFilterSettings::Acquire();
    if (Instances()++ == 0) LoadTables();
}

DgRegSfrInfo::~DgRegSfrInfo() {
    if (--Instances() == 0) Shared().reset();
    DgRegSfrFilterSettings::Release();
}

void DgRegSfrInfo::HandleEvent(const DgRegSfrFilterEvent& event) {
    if (event.kind != 0 || !Shared()) return;
    // Only the groups change; the registers and their indexes stay. The event goes out afterwards,
    // so its handlers see the new groups.
    ApplyFilter(*Shared());
    GeEvent<DgRegSfrRegisterEvent>::Notify({0});
}

int DgRegSfrInfo::GetGroupCount(bool processorGroupsOnly) const {
    const Tables& tables = Get();
    if (!processorGroupsOnly) return static_cast<int>(tables.groups.size());
    return static_cast<int>(std::count_if(tables.groups.begin(), tables.groups.end(),
                                          [](const auto& g) { return g->origin == DgRegSfrGroup::kProcessor; }));
}

std::string DgRegSfrInfo::GetGroupName(int group) const {
    const Tables& tables = Get();
    return group >= 0 && group < static_cast<int>(tables.groups.size()) ? tables.groups[group]->name : std::string();
}

int DgRegSfrInfo::GetMemberCount(int group) const {
    const Tables& tables = Get();
    return group >= 0 && group < static_cast<int>(tables.groups.size())
               ? static_cast<int>(tables.groups[group]->members.size())
               : 0;
}

const DgRegSfrNode* DgRegSfrInfo::GetMember(int group, int member) const {
    // GetMemberCount gives 0 for a group out of range, so this one test covers both arguments.
    if (member < 0 || member >= GetMemberCount(group)) return nullptr;
    return Get().groups[group]->members[static_cast<std::size_t>(member)].get();
}

// An index out of range, such as the -1 from FindRegister, gives a description with an empty name
// instead of failing.
const DgRegSfrRegister& DgRegSfrInfo::GetRegister(int index) const {
    static const DgRegSfrRegister none;
    const Tables& tables = Get();
    return index >= 0 && index < static_cast<int>(tables.registers.size())
               ? tables.registers[static_cast<std::size_t>(index)]
               : none;
}

int DgRegSfrInfo::FindRegister(const std::string& name) const {
    const Tables& tables = Get();
    const auto found = tables.byName.find(name);
    return found == tables.byName.end() ? -1 : found->second;
}

// The override is looked up on each call and not stored in the table, so a newly applied filter
// takes effect without reloading the registers.
int DgRegSfrInfo::DisplayBase(const DgRegSfrRegister& description) const {
    const DgRegSfrFilterFile::Override* o = DgRegSfrFilterSettings::FindOverride(description.name);
    return o && o->hasBase ? o->base : description.displayBase;
}

int DgRegSfrInfo::RegisterCount() const { return static_cast<int>(Get().registers.size()); }
