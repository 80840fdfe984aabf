/*
 * Plays a whole debug target in memory: plain functions fill the driver, processor and kernel
 * tables, and the model calls them through those tables. The functions are given no target object,
 * so they reach their data through one file-level pointer that the constructor sets and the
 * destructor clears. Tests prepare zones, memory and registers, run the model, then look at memory
 * and at the recorded calls. Typed reads and writes go through the remapper passed in, while the
 * driver functions touch the byte map directly, scaling unit addresses to byte addresses.
 */
#include "debugger/kernel/model/test/FakeTarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "debugger/kernel/model/DuRemapper.h"
#include "debugger/kernel/model/DuVarAccess.h"
#include "debugger/kernel/model/DuZones.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

// The target the table functions act on. Constructing a second FakeTarget redirects it, and
// destroying either one clears it, so lifetimes must not overlap.
FakeTarget* fake = nullptr;

// Looks zones up by id in the order they were added, so the first of two equal ids wins. The
// result points into the vector and may be invalid once a zone is added.
const FakeTarget::Zone* FindZone(std::uint32_t id) {
    for (const FakeTarget::Zone& zone : fake->zones)
        if (zone.id == id) return &zone;
    return nullptr;
}

// Rounds the unit width up to whole bytes: 8 bits give 15 / 8 = 1, 16 bits give 23 / 8 = 2. An
// unknown zone or a width of 0 counts as one byte.
std::uint32_t UnitBytesOf(std::uint32_t zone) {
    const FakeTarget::Zone* found = FindZone(zone);
    return found ? std::max<std::uint32_t>(1, (found->unitBits + 7) / 8) : 1;
}

// Driver: byte-wise memory, the first byte of unit `a` at byte address a * unit bytes.
std::uint32_t DriverRead(const DcLocation* at, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* status) {
    fake->driverCalls.push_back("ReadMemory");
    if (fake->driverStatus) return fake->driverStatus;
    // Unit 0x10 of a 16-bit zone starts at byte 0x20. The count below is in bytes, not units.
    const std::uint64_t base = at->address * UnitBytesOf(at->zone);
    bool failed = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Unreadable entries are byte addresses compared without the zone, so one entry hits that
        // address in every zone.
        const bool bad = std::count(fake->unreadable.begin(), fake->unreadable.end(), base + i) != 0;
        const auto found = fake->memory.find({at->zone, base + i});
        // Bytes never written read as 0. The buffer is filled even for an unreadable byte.
        buffer[i] = found == fake->memory.end() ? 0 : found->second;
        if (status) status[i] = bad ? 1 : 0;
        failed = failed || bad;
    }
    // With a status array the failure is reported per byte and the call itself succeeds. Without
    // one, a single unreadable byte fails the whole call, though the buffer has been filled.
    return failed && !status ? -1 : 0;
}

std::uint32_t DriverWrite(const DcLocation* at, std::uint32_t count, const std::uint8_t* data, std::uint8_t* status) {
    fake->driverCalls.push_back("WriteMemory");
    if (fake->driverStatus) return fake->driverStatus;
    const std::uint64_t base = at->address * UnitBytesOf(at->zone);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A write creates missing bytes and pays no heed to the unreadable list, so a byte may be
        // writable yet not readable.
        fake->memory[{at->zone, base + i}] = data[i];
        if (status) status[i] = 0;
    }
    return 0;
}

std::uint32_t DriverBeginDownload(const char* name) {
    fake->driverCalls.push_back(std::string("BeginDownload ") + name);
    return fake->driverStatus;
}

std::uint32_t DriverCheckModule(const char* name) {
    fake->driverCalls.push_back(std::string("CheckModule ") + name);
    return fake->driverStatus;
}

std::uint32_t DriverEndDownload(const DcLocation* entry) {
    // The entry address is logged in decimal: 0x100 appears as EndDownload 256. A null entry is
    // accepted and logged as none.
    fake->driverCalls.push_back(entry ? "EndDownload " + std::to_string(entry->address) : "EndDownload none");
    return fake->driverStatus;
}

std::uint32_t DriverGetPc(DcLocation* pc) {
    fake->driverCalls.push_back("GetPc");
    if (fake->driverStatus) return fake->driverStatus;
    *pc = fake->pc;
    return 0;
}

std::uint32_t DriverSetPc(const DcLocation* pc) {
    fake->driverCalls.push_back("SetPc");
    if (fake->driverStatus) return fake->driverStatus;
    fake->pc = *pc;
    return 0;
}

std::int32_t ProcCheckModule(const char*) { return 0; }
std::int32_t ProcZoneCount() { return static_cast<std::int32_t>(fake->zones.size()); }

std::int32_t ProcZoneInfo(std::uint32_t index, DbZoneInfo* info) {
    if (index >= fake->zones.size()) return 0xFFFF;
    const FakeTarget::Zone& zone = fake->zones[index];
    info->zone = zone.id;
    // Borrowed from the zone's own string, so it is valid only while the zone list stays
    // unchanged.
    info->name = zone.name.c_str();
    info->firstAddress = zone.first;
    info->lastAddress = zone.last;
    info->isMemory = 1;
    info->bigEndian = zone.bigEndian;
    info->unitBits = zone.unitBits;
    return 0;
}

std::int32_t ProcIsValid(const DcLocation* at) {
    const FakeTarget::Zone* zone = FindZone(at->zone);
    return zone && at->address >= zone->first && at->address <= zone->last;
}

std::int32_t ProcIsSame(const DcLocation* a, const DcLocation* b) {
    return a->zone == b->zone && a->address == b->address;
}

std::int32_t ProcIsBefore(const DcLocation* a, const DcLocation* b) {
    return a->zone != b->zone ? a->zone < b->zone : a->address < b->address;
}

// Keeps the address number and changes only the zone, with no scaling between unit widths. Success
// is 1 here, unlike the slots that answer 0 for success, and out is left alone on failure.
std::int32_t ProcConvert(const DcLocation* at, std::uint32_t zoneId, DcLocation* out) {
    const FakeTarget::Zone* zone = FindZone(zoneId);
    if (!zone || at->address < zone->first || at->address > zone->last) return 0;
    *out = DcLocation(zoneId, at->address);
    return 1;
}

std::int32_t ProcFormat(const DcLocation* at, std::uint32_t, char* text, std::uint32_t size) {
    const FakeTarget::Zone* zone = FindZone(at->zone);
    std::snprintf(text, size, "%s:0x%llX", zone ? zone->name.c_str() : "?",
                  static_cast<unsigned long long>(at->address));
    return 0;
}

std::int32_t ProcMemoryKind(std::uint32_t type, std::uint64_t address, DcLocation* out) {
    const auto found = fake->memoryTypeZone.find(type);
    if (found == fake->memoryTypeZone.end()) return 0xFFFF;
    *out = DcLocation(found->second, address);
    return 0;
}

std::int32_t ProcRegisterLocation(DuRemapper*, const char* name, DcLocation* out) {
    const auto found = fake->registers.find(name);
    if (found == fake->registers.end()) return 0xFFFF;
    *out = found->second;
    return 0;
}

std::int32_t ProcFindRegister(const char* name, DbRegisterInfo* info, std::int32_t) {
    const auto found = fake->registers.find(name);
    if (found == fake->registers.end()) return -1;
    info->name = found->first.c_str();
    info->location = found->second;
    info->memoryLocation = found->second;
    return 0;
}

// Values and target bytes: the target is big-endian.
std::int32_t ProcValueToTarget(std::uint32_t, std::uint64_t value, std::uint32_t count, std::uint8_t* out) {
    // Most significant byte first: 0x1234 with count 2 shifts by 8, then 0, and gives 0x12, 0x34.
    // The count must not exceed 8, as a 64-bit value cannot be shifted by 64 or more.
    for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
    return 0;
}

std::int32_t ProcTargetToValue(std::uint32_t, const std::uint8_t* bytes, std::uint32_t count, std::uint64_t* value) {
    *value = 0;
    // Undoes ProcValueToTarget: 0x12, 0x34 becomes 0x12, then 0x12 << 8 | 0x34 = 0x1234. With
    // count 0 the value stays 0.
    for (std::uint32_t i = 0; i < count; ++i) *value = *value << 8 | bytes[i];
    return 0;
}

// Typed access: `count` items of `width` bits, stored in host integers of N bits; target bytes
// in the zone's byte order, through the remapper like the real processor descriptor.
template <class T>
std::int32_t ProcRead(DuRemapper* context, const DcLocation* at, std::uint32_t count, void* buffer,
                      std::uint32_t width, std::uint8_t* status) {
    const std::uint32_t bytes = (width + 7) / 8;
    const FakeTarget::Zone* zone = FindZone(at->zone);
    const bool bigEndian = zone && zone->bigEndian;
    DcLocation location = *at;
    for (std::uint32_t item = 0; item < count; ++item) {
        std::vector<std::uint8_t> raw(bytes);
        // Going through the context rather than the byte map lets a caller's frame supply saved
        // registers. The status array has one entry per target byte, so item 1 of a 16-bit read
        // starts at entry 2.
        const std::int16_t result = context->Read(location, bytes, raw.data(), status ? status + item * bytes : nullptr);
        if (result != 0) return result;
        std::uint64_t value = 0;
        // The first step places the most significant byte. For two little-endian bytes 0x34, 0x12,
        // step 0 takes raw[1] and shifts it by 8, step 1 takes raw[0] unshifted, giving 0x1234.
        for (std::uint32_t i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(raw[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
        static_cast<T*>(buffer)[item] = static_cast<T>(value);
        location = location.Advance(bytes);
    }
    return 0;
}

template <class T>
std::int32_t ProcWrite(DuRemapper* context, const DcLocation* at, std::uint32_t count, const void* data,
                       std::uint32_t width, std::uint8_t* status) {
    const std::uint32_t bytes = (width + 7) / 8;
    const FakeTarget::Zone* zone = FindZone(at->zone);
    const bool bigEndian = zone && zone->bigEndian;
    DcLocation location = *at;
    for (std::uint32_t item = 0; item < count; ++item) {
        const std::uint64_t value = static_cast<const T*>(data)[item];
        std::vector<std::uint8_t> raw(bytes);
        for (std::uint32_t i = 0; i < bytes; ++i)
            raw[bigEndian ? i : bytes - 1 - i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
        const std::int16_t result = context->Write(location, bytes, raw.data(), status ? status + item * bytes : nullptr);
        // Stops at the first failure without undoing the items already written.
        if (result != 0) return result;
        location = location.Advance(bytes);
    }
    return 0;
}

std::int32_t ProcRegisterCount() { return static_cast<std::int32_t>(fake->registers.size()); }

std::int32_t ProcRegisterInfo(std::uint32_t index, DbRegisterInfo* info) {
    if (index >= fake->registers.size()) return 0xFFFF;
    auto found = fake->registers.begin();
    // Position in the map's name order: with PC, R0 and SP, index 0 is PC. Adding a register can
    // therefore shift later indexes.
    std::advance(found, index);
    info->name = found->first.c_str();
    info->location = found->second;
    info->memoryLocation = found->second;
    info->typeCode = 6;
    return 0;
}

std::int32_t ProcFormatRegisterName(const char* const* names, std::uint32_t count, std::uint32_t size, char* text) {
    std::string joined;
    for (std::uint32_t i = 0; i < count; ++i) joined += (i ? ":" : "") + std::string(names[i]);
    std::snprintf(text, size, "%s", joined.c_str());
    return 0;
}

// Pointers point where the debug information's memory type 1 (code) or 3 (data) lies.
std::int32_t ProcPointerZone(std::uint32_t* zone, std::uint32_t flag) {
    const auto found = fake->memoryTypeZone.find(flag ? 1 : 3);
    if (found == fake->memoryTypeZone.end()) return 0xFFFF;
    *zone = found->second;
    return 0;
}

std::int32_t ProcReadTyped(DuRemapper* context, DbTargetType*, const DcLocation* at, std::uint8_t* buffer,
                           std::uint32_t size) {
    // Memory is reached only through the remapper, so a null context answers -1 instead of being
    // dereferenced.
    return context ? context->Read(*at, size, buffer, nullptr) : -1;
}

std::int32_t ProcWriteTyped(DuRemapper* context, DbTargetType*, const DcLocation* at, const std::uint8_t* buffer,
                            std::uint32_t size) {
    return context ? context->Write(*at, size, buffer, nullptr) : -1;
}

// Value bytes are target bytes, the type's size of them.
std::size_t FakeTypeBytes(DbTargetType* type) {
    // The cast holds because ProcBasicType hands out value types under the DbTargetType name. Bits
    // round up to whole bytes; the type must not be null.
    return (reinterpret_cast<const SsAbstractType*>(type)->BitCount() + 7) / 8;
}
std::int32_t ProcCopyToValue(DbTargetType* type, const std::uint8_t* from, std::uint8_t* to) {
    std::memcpy(to, from, FakeTypeBytes(type));
    return 0;
}
std::int32_t ProcCopyFromValue(DbTargetType* type, std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, FakeTypeBytes(type));
    return 0;
}

// Pointer value bytes: the address, least significant byte first.
std::int32_t ProcMakePointer(DbTargetType*, const DcLocation* at, std::uint8_t* out, std::uint32_t size) {
    // An address of 0x1234 in 4 bytes gives 0x34, 0x12, 0, 0. Beyond eight bytes the shift would
    // exceed the address width, so those bytes are set to 0.
    for (std::uint32_t i = 0; i < size; ++i) out[i] = i < 8 ? static_cast<std::uint8_t>(at->address >> (8 * i)) : 0;
    return 0;
}

const DuSymbol* KernelResolveSymbol(const char*, const DuSymbol* const* candidates, std::uint32_t count) {
    fake->resolverQuestions.emplace_back(candidates, candidates + count);
    // The default choice of -1 picks none, as does an index at or past count.
    return fake->resolverChoice >= 0 && static_cast<std::uint32_t>(fake->resolverChoice) < count
               ? candidates[fake->resolverChoice]
               : nullptr;
}

const SsIntegralType* IntegerOf(unsigned bits, bool isSigned) {
    // Static, so each size and signedness has a single object and equal types can be compared by
    // address.
    static const SsIntegralType types[2][4] = {
        {SsIntegralType(8, false), SsIntegralType(16, false), SsIntegralType(32, false), SsIntegralType(64, false)},
        {SsIntegralType(8, true), SsIntegralType(16, true), SsIntegralType(32, true), SsIntegralType(64, true)}};
    switch (bits) {
        case 8: return &types[isSigned][0];
        case 16: return &types[isSigned][1];
        case 32: return &types[isSigned][2];
        case 64: return &types[isSigned][3];
        default: return nullptr;
    }
}

DbTargetType* ProcBasicType(std::int32_t code) {
    return reinterpret_cast<DbTargetType*>(const_cast<SsAbstractType*>(FakeTarget::BasicValueType(code)));
}

std::int32_t ProcMemInfo(DbMemInfo* info) {
    if (fake->memInfoStatus) return fake->memInfoStatus;
    *info = fake->memInfo;
    return 0;
}

const SsAbstractType* KernelProxyType(DbTargetType* type) { return reinterpret_cast<const SsAbstractType*>(type); }

const SsAbstractType* KernelSymbolValueType(const PaType& type) {
    const PaIntegerType* integer = type.AsIntegerType();
    const bool isSigned = integer && integer->IntegerType() && integer->IntegerType()->IsSigned();
    // A two-byte signed integer gives 16 bits, signed. Types that are not integers count as
    // unsigned, and sizes other than 1, 2, 4 or 8 bytes give null.
    return IntegerOf(static_cast<unsigned>(DuTypeSize(&type) * 8), isSigned);
}

// One-byte integers are the character types: 2 signed, 3 unsigned; other types display as 0.
std::int32_t KernelDisplayClass(const PaType& type) {
    const PaIntegerType* integer = type.AsIntegerType();
    if (!integer || DuTypeSize(&type) != 1) return 0;
    return integer->IntegerType() && integer->IntegerType()->IsSigned() ? 2 : 3;
}

// Values print as decimal integers of their type's signedness.
std::string KernelFormatValue(const DuValue& value) {
    const PaIntegerType* integer = value.type ? value.type->AsIntegerType() : nullptr;
    const bool isSigned = integer && integer->IntegerType() && integer->IntegerType()->IsSigned();
    // The cast selects the unsigned to_string, so a value with its top bit set prints without a
    // minus sign. A value without a type prints as unsigned too.
    return isSigned ? std::to_string(value.AsInteger(true)) : std::to_string(static_cast<std::uint64_t>(value.AsInteger(false)));
}

void KernelLog(int severity, const char* text) { fake->log.push_back(std::to_string(severity) + " " + text); }
void KernelBroadcast(int event) { fake->broadcasts.push_back(event); }
bool KernelStopped() { return fake->stopped; }
void KernelBeforeWrite() { ++fake->beforeWrites; }
void KernelMemoryChanged(bool) { ++fake->memoryChanges; }

bool KernelResolveAlias(const char* path, char* located) {
    fake->aliasQuestions.push_back(path);
    const auto found = fake->aliases.find(path);
    if (found == fake->aliases.end()) return false;
    // The caller's buffer must hold DuPathBufferSize characters; longer paths are cut. On a miss
    // the buffer is left alone.
    std::snprintf(located, DuPathBufferSize, "%s", found->second.c_str());
    return true;
}

}  // namespace

FakeTarget::FakeTarget() {
    fake = this;
    driver.ReadMemory = &DriverRead;
    driver.WriteMemory = &DriverWrite;
    driver.BeginDownload = &DriverBeginDownload;
    driver.CheckModule = &DriverCheckModule;
    driver.EndDownload = &DriverEndDownload;
    driver.GetPc = &DriverGetPc;
    driver.SetPc = &DriverSetPc;
    processor.CheckModule = &ProcCheckModule;
    processor.GetZoneCount = &ProcZoneCount;
    processor.GetZoneInfo = &ProcZoneInfo;
    processor.IsValidLocation = &ProcIsValid;
    processor.IsSameLocation = &ProcIsSame;
    processor.IsLocationBefore = &ProcIsBefore;
    processor.ConvertLocation = &ProcConvert;
    processor.FormatLocation = &ProcFormat;
    processor.MemoryKindToLocation = &ProcMemoryKind;
    processor.FindRegisterLocation = &ProcRegisterLocation;
    processor.FindRegisterByName = &ProcFindRegister;
    processor.ValueToTargetBytes = &ProcValueToTarget;
    processor.TargetBytesToValue = &ProcTargetToValue;
    processor.GetRegisterCount = &ProcRegisterCount;
    processor.GetRegisterInfo = &ProcRegisterInfo;
    processor.FormatRegisterName = &ProcFormatRegisterName;
    processor.GetPointerZone = &ProcPointerZone;
    processor.ReadTypedValue = &ProcReadTyped;
    processor.WriteTypedValue = &ProcWriteTyped;
    processor.CopyValueToBuffer = &ProcCopyToValue;
    processor.CopyValueFromBuffer = &ProcCopyFromValue;
    processor.MakePointerValue = &ProcMakePointer;
    processor.GetBasicType = &ProcBasicType;
    processor.GetMemInfo = &ProcMemInfo;
    processor.ReadMemory8 = &ProcRead<std::uint8_t>;
    processor.ReadMemory16 = &ProcRead<std::uint16_t>;
    processor.ReadMemory32 = &ProcRead<std::uint32_t>;
    processor.ReadMemory64 = &ProcRead<std::uint64_t>;
    processor.WriteMemory8 = &ProcWrite<std::uint8_t>;
    processor.WriteMemory16 = &ProcWrite<std::uint16_t>;
    processor.WriteMemory32 = &ProcWrite<std::uint32_t>;
    processor.WriteMemory64 = &ProcWrite<std::uint64_t>;
    kernel.Log = &KernelLog;
    kernel.Broadcast = &KernelBroadcast;
    kernel.TargetStopped = &KernelStopped;
    kernel.BeforeTargetWrite = &KernelBeforeWrite;
    kernel.MemoryChanged = &KernelMemoryChanged;
    kernel.ResolveAlias = &KernelResolveAlias;
    kernel.ResolveSymbol = &KernelResolveSymbol;
    kernel.ProxyType = &KernelProxyType;
    kernel.SymbolValueType = &KernelSymbolValueType;
    kernel.TypeDisplayClass = &KernelDisplayClass;
    kernel.FormatValue = &KernelFormatValue;
    // The tables are members and are bound by address, so this object must stay in place until its
    // destructor unbinds them.
    DuBindTargetTables(&driver, &processor, &kernel);
}

FakeTarget::~FakeTarget() {
    // Unbinds first, so that no table is still bound when the pointer its functions rely on is
    // cleared.
    DuBindTargetTables(nullptr, nullptr, nullptr);
    fake = nullptr;
}

const SsAbstractType* FakeTarget::BasicValueType(std::int32_t code) {
    // Indexed by code; the entry for 0 is filler that the range check below keeps out of reach.
    // Code 4 gives 16 bits, signed, and code 5 gives 16 bits, unsigned.
    static const unsigned bits[] = {0, 8, 8, 8, 16, 16, 32, 32, 32, 32, 64, 64};
    if (code < 1 || code > 11) return nullptr;
    // Code 1 (plain char) is signed, as with the host compiler; then signed and unsigned pairs.
    return IntegerOf(bits[code], code == 1 || code % 2 == 0);
}

void FakeTarget::AddZone(const Zone& zone) {
    zones.push_back(zone);
    LoadZones();
}

void FakeTarget::Poke(DcLocation at, const std::vector<std::uint8_t>& bytes) {
    // The zone has to be added first: until then units count as one byte, and unit 0x10 of a
    // 16-bit zone would land at byte 0x10 instead of 0x20.
    const std::uint64_t base = at.address * UnitBytesOf(at.zone);
    for (std::size_t i = 0; i < bytes.size(); ++i) memory[{at.zone, base + i}] = bytes[i];
}

// Reads the byte map without going through the driver, so it adds no log entry and ignores
// driverStatus and the unreadable list. Bytes never written come back as 0.
std::vector<std::uint8_t> FakeTarget::Peek(DcLocation at, std::size_t count) const {
    const std::uint64_t base = at.address * UnitBytesOf(at.zone);
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = memory.find({at.zone, base + i});
        bytes[i] = found == memory.end() ? 0 : found->second;
    }
    return bytes;
}
