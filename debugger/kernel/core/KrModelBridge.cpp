#include "debugger/kernel/core/KrModelBridge.h"

#include "debugger/kernel/core/DxStepAlgorithm.h"
#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/readers/DuReaderTable.h"

namespace {

KrModelAccess modelAccess;
DuDriverTable driver{};
DuProcessorTable processor{};
DuKernelServices services{};
bool bound = false;

void Unserved() {}

std::uint32_t Status(std::int16_t status) { return static_cast<std::uint16_t>(status); }

// Every slot the model names answers; those the bridge does not serve answer "not available".
void Fill() {
    auto** driverSlots = reinterpret_cast<DuUnboundSlot*>(&driver);
    for (std::size_t i = 0; i < sizeof driver / sizeof(DuUnboundSlot); ++i) driverSlots[i] = Unserved;
    auto** processorSlots = reinterpret_cast<DuUnboundSlot*>(&processor);
    for (std::size_t i = 0; i < sizeof processor / sizeof(DuUnboundSlot); ++i) processorSlots[i] = Unserved;

    // The model reads the low 16 bits of a driver status, as the libraries' tables answer them.
    driver.ReadMemory = [](const DcLocation* l, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* status) {
        return Status(modelAccess.readMemory(l->zone, l->address, count, buffer, status));
    };
    driver.WriteMemory = [](const DcLocation* l, std::uint32_t count, const std::uint8_t* data, std::uint8_t* status) {
        return Status(modelAccess.writeMemory(l->zone, l->address, count, data, status));
    };
    driver.BeginDownload = [](const char* name) { return Status(modelAccess.beginDownload(name)); };
    driver.CheckModule = [](const char*) { return std::uint32_t{0}; };
    driver.EndDownload = [](const DcLocation* entry) {
        return Status(modelAccess.endDownload(entry != nullptr, entry ? entry->zone : 0, entry ? entry->address : 0));
    };
    driver.GetPc = [](DcLocation* pc) {
        std::uint32_t zone = 0;
        std::uint64_t address = 0;
        const std::int16_t status = modelAccess.getPc(zone, address);
        if (status == 0) *pc = DcLocation(zone, address);
        return Status(status);
    };
    driver.SetPc = [](const DcLocation* pc) { return Status(modelAccess.setPc(pc->zone, pc->address)); };

    processor.CheckModule = [](const char*) { return std::int32_t{0}; };
    processor.GetZoneCount = [] { return std::int32_t{modelAccess.zoneCount ? modelAccess.zoneCount() : 0}; };
    processor.GetZoneInfo = [](std::uint32_t index, DbZoneInfo* info) {
        KrZone zone;
        if (!info || !modelAccess.zoneInfo || !modelAccess.zoneInfo(index, zone)) return std::int32_t{-1};
        *info = DbZoneInfo{};
        info->zone = zone.id;
        info->name = zone.name;
        info->firstAddress = zone.firstAddress;
        info->lastAddress = zone.lastAddress;
        info->isMemory = zone.isMemory;
        info->bigEndian = zone.bigEndian;
        info->unitBits = zone.unitBits;
        return std::int32_t{0};
    };
    processor.GetRegisterCount = [] { return std::int32_t{0}; };
    processor.GetRegisterInfo = [](std::uint32_t, DbRegisterInfo*) { return std::int32_t{-1}; };
    processor.FindRegisterByName = [](const char*, DbRegisterInfo*, std::int32_t) { return std::int32_t{-1}; };
    processor.CfiRegisterDescription = []() -> ElfRegisterDescription* { return nullptr; };
    processor.IsValidLocation = [](const DcLocation* l) { return std::int32_t{modelAccess.isValidLocation(l->zone, l->address)}; };
    processor.IsSameLocation = [](const DcLocation* a, const DcLocation* b) {
        return std::int32_t{a->zone == b->zone && a->address == b->address};
    };
    processor.IsLocationBefore = [](const DcLocation* a, const DcLocation* b) {
        return std::int32_t{a->zone != b->zone ? a->zone < b->zone : a->address < b->address};
    };
    processor.ConvertLocation = [](const DcLocation* l, std::uint32_t zone, DcLocation* out) {
        if (l->zone != zone) return std::int32_t{0};
        *out = *l;
        return std::int32_t{1};
    };
    processor.FormatLocation = [](const DcLocation* l, std::uint32_t, char* text, std::uint32_t size) {
        modelAccess.formatLocation(l->zone, l->address, text, size);
        return std::int32_t{0};
    };
    processor.FormatRegisterName = [](const char* const*, std::uint32_t, std::uint32_t size, char* text) {
        if (text && size) *text = '\0';
        return std::int32_t{-1};
    };
    processor.MemoryKindToLocation = [](std::uint32_t kind, std::uint64_t address, DcLocation* out) {
        std::uint32_t zone = 0;
        std::uint64_t at = 0;
        if (!modelAccess.memoryKindToLocation(kind, address, zone, at)) return std::int32_t{0xffff};
        *out = DcLocation(zone, at);
        return std::int32_t{0};
    };
    processor.GetPointerZone = [](std::uint32_t* zone, std::uint32_t flag) {
        std::uint64_t ignored = 0;
        modelAccess.memoryKindToLocation(flag ? 0 : 14, 0, *zone, ignored);
        return std::int32_t{0};
    };
    processor.FindRegisterLocation = [](DuRemapper*, const char*, DcLocation*) { return std::int32_t{-1}; };
    processor.GetBasicType = [](std::int32_t) -> DbTargetType* { return nullptr; };
    processor.GetMemInfo = [](DbMemInfo* info) {
        static const DbMemInfoRow none[] = {{}};
        *info = DbMemInfo{};
        info->rows = none;
        return std::int32_t{0};
    };

    services.Log = [](int severity, const char* text) { modelAccess.log(severity, text); };
    services.Broadcast = [](int code) { modelAccess.broadcast(code); };
    services.TargetStopped = [] { return modelAccess.targetStopped(); };
    services.BeforeTargetWrite = [] { modelAccess.beforeTargetWrite(); };
    services.MemoryChanged = [](bool flag) { modelAccess.memoryChanged(flag); };
    services.ResolveAlias = [](const char*, char*) { return false; };
    // The evaluator's value types; a type it has no value type for (a pointer without a memory
    // attribute) answers none, as an unmapped type does.
    services.ProxyType = [](DbTargetType* type) -> const SsAbstractType* { return type ? SsProxyTypeFor(type) : nullptr; };
    services.SymbolValueType = [](const dbginfo::PaType& type) -> const SsAbstractType* {
        DbTargetType* target = services.TargetType(type);
        return target ? SsProxyTypeFor(target) : nullptr;
    };
    services.TargetType = [](const dbginfo::PaType& type) -> DbTargetType* {
        try {
            return DuSymbolValueType(type);
        } catch (const DeExprException&) {
            return nullptr;
        }
    };
    services.ResolveSymbol = [](const char*, const DuSymbol* const*, std::uint32_t) -> const DuSymbol* { return nullptr; };
    services.TypeDisplayClass = [](const dbginfo::PaType&) { return std::int32_t{0}; };
    services.FormatValue = [](const DuValue&) { return std::string(); };
}

}  // namespace

void KrBindModel(const KrModelAccess& given) {
    modelAccess = given;
    Fill();
    DuBindTargetTables(&driver, &processor, &services);
    // The model measures locations in its zones' units (a segment's end, a stack's size).
    LoadZones();
    DuInstallReaderTable();
    InitDebugInfo();
    InitContexts();
    DxInstallStepAnalysis();
    bound = true;
}

void KrUnbindModel() {
    if (!bound) return;
    FreeContexts();
    FreeDebugInfo();
    DuBindTargetTables(nullptr, nullptr, nullptr);
    bound = false;
}

bool KrModelBound() { return bound; }

std::int16_t KrLoadDebugInfo(const std::string& path, std::istream& stream, std::uint8_t readerFlag) {
    if (!bound) return -1;
    return LoadDebugInfo(path, stream, readerFlag);
}
