// The slots that hand a client's question to the processor descriptor or the driver unchanged
// (register groups, location conversion, pointer zones, stacks) and the driver's metadata
// family (code and data coverage), whose newer slots only drivers of major version 2 have.
#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"

namespace {

constexpr std::uint32_t kFailed = kDkFailed;
// The metadata slots from 32 on came with the driver table's major version 2.
constexpr std::uint32_t kMetaDataMajor = 2;

const DbProcFunctions_1* Proc() {
    const auto& p = KrState().processor;
    return p ? p->table : nullptr;
}
const DbDriverFunctions_1* Driver() {
    const auto& d = KrState().driver;
    return d ? d->table : nullptr;
}
// An older driver's table ends before slot 32: asking its version is the only safe test.
bool DriverHasNewMetaData() { return Driver() && Driver()->GetApiMajorVersion() >= kMetaDataMajor; }

std::uint32_t ClearMetaData(std::uint32_t id) {
    if (!Driver()) return kFailed;
    const std::uint32_t status = Driver()->ClearMetaData(id);
    if (status != 0) return status;
    KrFlush(false);
    return 0;
}

}  // namespace

void KrFillTargetSlots(DkKernelFunctions_1& table) {
    table.GetGroupMemberCount = [] { return Proc() ? Proc()->GetGroupMemberCount() : 0u; };
    table.GetRegisterGroupEntry = [](std::uint32_t index, std::uint32_t capacity, char* group,
                                     const DkRegisterInfo** member) {
        return Proc() ? Proc()->GetRegisterGroupEntry(index, capacity, group, member) : kFailed;
    };
    table.ConvertLocation = [](const DkLocationRecord* location, std::uint32_t zone, DkLocationRecord* out) {
        return Proc() ? Proc()->ConvertLocation(location, zone, out) : 0u;
    };
    table.GetPointerZone = [](std::uint32_t* zone, std::uint32_t flag) {
        return Proc() ? Proc()->GetPointerZone(zone, flag) : kFailed;
    };
    table.GetStackInfo = [](std::uint32_t* count, DbStackRecord* stacks) {
        return Proc() ? Proc()->GetStackInfo(count, stacks) : kFailed;
    };
    table.ProcSlot39 = [] { return Proc() ? Proc()->Unsupported39() : kFailed; };
    table.ProcSlot102 = [] { return Proc() ? Proc()->Unsupported102() : kFailed; };

    table.FindMetaData = [](const char* name) { return Driver() ? Driver()->FindMetaData(name) : 0u; };
    table.ClearMetaData = ClearMetaData;
    table.EnableMetaData = [](std::uint32_t id, std::uint32_t on) {
        return Driver() ? Driver()->EnableMetaData(id, on) : kFailed;
    };
    table.IsMetaDataEnabled = [](std::uint32_t id) { return Driver() ? Driver()->IsMetaDataEnabled(id) : 0u; };
    table.ReadMetaData = [](std::uint32_t id, const DkLocationRecord* location, std::uint32_t count,
                            std::uint8_t* values) {
        return Driver() ? Driver()->ReadMetaData(id, location, count, values) : kFailed;
    };
    table.DriverSlot30 = [] { return Driver() ? Driver()->Reserved30() : kFailed; };
    table.DriverSlot31 = [] { return Driver() ? Driver()->Reserved31() : kFailed; };
    table.HasMetaData = [](std::uint32_t id) { return DriverHasNewMetaData() ? Driver()->HasMetaData(id) : 0u; };
    table.SaveMetaData = [](std::uint32_t id, const char* path) {
        return DriverHasNewMetaData() ? Driver()->SaveMetaData(id, path) : kFailed;
    };
    table.LoadMetaData = [](std::uint32_t id, const char* path) {
        return DriverHasNewMetaData() ? Driver()->LoadMetaData(id, path) : kFailed;
    };
}
