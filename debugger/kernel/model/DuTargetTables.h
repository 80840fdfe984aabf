#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DcLocation.h"

// The function tables through which the debug-information model reaches the loaded driver, the
// processor descriptor and the kernel core. The kernel binds the real tables when it loads the
// libraries; until then (and in tests) a caller binds tables of its own with DuBindTargetTables.
//
// The driver and processor tables are laid out slot by slot as the libraries export them; this
// header names the slots that the model calls and leaves the others as unnamed slots, which the
// kernel names when it binds the rest. Statuses are the low 16 bits of a slot's result, 0
// success. Records and signatures are the libraries' own, checked slot by slot on the real modules.

class DuRemapper;
class DuSymbol;
namespace dbginfo { class PaType; }
class SsAbstractType;
struct DuValue;
struct DbTargetType;  // a processor descriptor's target type object; opaque to the kernel
class ElfRegisterDescription;

using DuUnboundSlot = void (*)();

// The driver function table as the model sees it (a driver exports it as DriverApi_3). Named
// apart from the kit's table types so that the two declarations never share a name in one program.
struct DuDriverTable {
    DuUnboundSlot slots0to8[9];
    // Slot 9: reads `count` bytes; the status buffer (may be null) gets one status byte per byte.
    std::uint32_t (*ReadMemory)(const DcLocation* location, std::uint32_t count, std::uint8_t* buffer,
                                std::uint8_t* status);
    std::uint32_t (*WriteMemory)(const DcLocation* location, std::uint32_t count, const std::uint8_t* data,
                                 std::uint8_t* status);  // slot 10
    DuUnboundSlot slots11to13[3];
    std::uint32_t (*BeginDownload)(const char* fileName);   // slot 14
    std::uint32_t (*CheckModule)(const char* moduleName);   // slot 15: 0 accepts
    std::uint32_t (*EndDownload)(const DcLocation* entry);  // slot 16: entry may be null
    DuUnboundSlot slots17to21[5];
    std::uint32_t (*GetPc)(DcLocation* pc);                 // slot 22
    std::uint32_t (*SetPc)(const DcLocation* pc);           // slot 23
};

// A zone record of the processor descriptor (GetZoneInfo).
struct DbZoneInfo {
    std::uint32_t zone = 0;
    const char* name = nullptr;
    std::uint64_t firstAddress = 0;
    std::uint64_t lastAddress = 0;
    std::uint32_t isMemory = 0;  // addresses may be offset by byte counts
    std::uint32_t reserved = 0;
    std::uint32_t bigEndian = 0;
    std::uint16_t unitBits = 0;  // bits per address unit
};

// A register record of the processor descriptor (GetRegisterInfo, FindRegisterByName).
struct DbRegisterInfo {
    const char* name = nullptr;
    const char* displayText = nullptr;
    DcLocation location;        // in the register zone, addressed by the register's index
    DcLocation memoryLocation;  // where the value lives
    std::uint16_t bitCount = 0;
    std::uint16_t sizeInBits = 0;
    std::uint16_t displayBase = 16;
    std::uint8_t readOnly = 0;
    std::uint8_t writeOnly = 0;
    std::int32_t typeCode = 0;
    std::uint16_t memoryAttribute = 0xFFFF;  // 0xFFFF: none
    std::uint8_t hasBitMask = 0;
    std::uint64_t bitMask = 0;
};

// One row of the processor descriptor's memory information: a memory attribute's name and
// code; the table ends with a row without a name.
struct DbMemInfoRow {
    const char* name = nullptr;
    std::uint16_t code = 0;
    std::uint16_t flag = 0;
    const char* description = nullptr;
};

// The processor descriptor's memory information (DbGetMemInfo): the default memory attributes
// of data and code, and the attribute table.
struct DbMemInfo {
    std::uint16_t defaultData = 0;
    std::uint16_t defaultCode = 0;
    const DbMemInfoRow* rows = nullptr;
};

// Processor descriptor function table (exported as ProcApi_3). Results are 32-bit words whose
// low 16 bits are the status; the location predicates answer non-zero for true. The context of
// the memory slots is the remapper through which the processor reads and writes (it calls back
// into the remapper's Read and Write).
struct DuProcessorTable {
    DuUnboundSlot slots0to5[6];
    std::int32_t (*CheckModule)(const char* moduleName);                          // slot 6
    std::int32_t (*GetZoneCount)();                                               // slot 7
    std::int32_t (*GetZoneInfo)(std::uint32_t index, DbZoneInfo* info);           // slot 8
    std::int32_t (*GetRegisterCount)();                                           // slot 9
    std::int32_t (*GetRegisterInfo)(std::uint32_t index, DbRegisterInfo* info);   // slot 10
    // Slot 11: flag 0 searches every register, otherwise only those of the register list; 0 found.
    std::int32_t (*FindRegisterByName)(const char* name, DbRegisterInfo* info, std::int32_t flag);
    DuUnboundSlot slots12to14[3];
    // Slot 15: the target's registers by DWARF number, from which ELF modules name the registers
    // of their call-frame information; null when the processor gives none.
    ElfRegisterDescription* (*CfiRegisterDescription)();
    std::int32_t (*IsValidLocation)(const DcLocation* location);                  // slot 16
    std::int32_t (*IsSameLocation)(const DcLocation* a, const DcLocation* b);     // slot 17
    std::int32_t (*IsLocationBefore)(const DcLocation* a, const DcLocation* b);   // slot 18
    std::int32_t (*ConvertLocation)(const DcLocation* location, std::uint32_t zone, DcLocation* out);  // 19
    // Slot 20: the second argument is not used; the text is cut to `size` bytes.
    std::int32_t (*FormatLocation)(const DcLocation* location, std::uint32_t unused, char* text, std::uint32_t size);
    // Slot 21: the one name under which the processor knows registers that hold a value
    // together (`count` names, in the order of the value's pieces), written into `size` bytes.
    std::int32_t (*FormatRegisterName)(const char* const* names, std::uint32_t count, std::uint32_t size, char* text);
    // Slot 22: the location of an address of a debug-information memory type; 0xffff when the
    // type is not supported (the out location is left unchanged).
    std::int32_t (*MemoryKindToLocation)(std::uint32_t memoryType, std::uint64_t address, DcLocation* out);
    // Slot 23: the zone in which pointers point, code pointers with a flag not 0.
    std::int32_t (*GetPointerZone)(std::uint32_t* zone, std::uint32_t flag);
    // Slot 24: the location of a register, by name, in the frame of the remapper.
    std::int32_t (*FindRegisterLocation)(DuRemapper* context, const char* name, DcLocation* out);
    DuUnboundSlot slot25;
    // Slots 26 to 33: `count` items of `width` bits each, stored as 8-, 16-, 32- or 64-bit values.
    std::int32_t (*ReadMemory8)(DuRemapper* context, const DcLocation* location, std::uint32_t count,
                                void* buffer, std::uint32_t width, std::uint8_t* status);
    std::int32_t (*ReadMemory16)(DuRemapper*, const DcLocation*, std::uint32_t, void*, std::uint32_t, std::uint8_t*);
    std::int32_t (*ReadMemory32)(DuRemapper*, const DcLocation*, std::uint32_t, void*, std::uint32_t, std::uint8_t*);
    std::int32_t (*ReadMemory64)(DuRemapper*, const DcLocation*, std::uint32_t, void*, std::uint32_t, std::uint8_t*);
    std::int32_t (*WriteMemory8)(DuRemapper* context, const DcLocation* location, std::uint32_t count,
                                 const void* data, std::uint32_t width, std::uint8_t* status);
    std::int32_t (*WriteMemory16)(DuRemapper*, const DcLocation*, std::uint32_t, const void*, std::uint32_t, std::uint8_t*);
    std::int32_t (*WriteMemory32)(DuRemapper*, const DcLocation*, std::uint32_t, const void*, std::uint32_t, std::uint8_t*);
    std::int32_t (*WriteMemory64)(DuRemapper*, const DcLocation*, std::uint32_t, const void*, std::uint32_t, std::uint8_t*);
    // Slots 34, 35: the low `count` bytes of a value in the target's byte order, and back
    // (zero-extended). The first argument is not used.
    std::int32_t (*ValueToTargetBytes)(std::uint32_t unused, std::uint64_t value, std::uint32_t count, std::uint8_t* out);
    std::int32_t (*TargetBytesToValue)(std::uint32_t unused, const std::uint8_t* bytes, std::uint32_t count,
                                       std::uint64_t* value);
    DuUnboundSlot slots36to41[6];
    DbTargetType* (*GetBasicType)(std::int32_t code);                             // slot 42
    // Slots 43, 44: a value of a target type at a location, as `size` value bytes (the
    // representation the kernel's values hold), read and written through the remapper.
    std::int32_t (*ReadTypedValue)(DuRemapper* context, DbTargetType* type, const DcLocation* location,
                                   std::uint8_t* buffer, std::uint32_t size);
    std::int32_t (*WriteTypedValue)(DuRemapper* context, DbTargetType* type, const DcLocation* location,
                                    const std::uint8_t* buffer, std::uint32_t size);
    // Slots 45, 46: target bytes into value bytes (type, source, destination) and back (type,
    // destination, source), the type's size each; the model copies an aggregate's bytes itself,
    // since it has no type object (DuCopyValueToBuffer, DuCopyValueFromBuffer).
    std::int32_t (*CopyValueToBuffer)(DbTargetType* type, const std::uint8_t* from, std::uint8_t* to);
    std::int32_t (*CopyValueFromBuffer)(DbTargetType* type, std::uint8_t* to, const std::uint8_t* from);
    // Slot 47: the value bytes of a pointer of a pointer type to a location.
    std::int32_t (*MakePointerValue)(DbTargetType* pointerType, const DcLocation* location, std::uint8_t* out,
                                     std::uint32_t size);
    DuUnboundSlot slot48;
    std::int32_t (*GetMemInfo)(DbMemInfo* info);                                  // slot 49
};

// The tables are bound to the libraries' exported arrays of function pointers: each named slot
// must sit at its slot number.
#define DU_SLOT_AT(table, member, slot) \
    static_assert(offsetof(table, member) == (slot) * sizeof(void (*)()), #member " is not slot " #slot)
DU_SLOT_AT(DuDriverTable, ReadMemory, 9);
DU_SLOT_AT(DuDriverTable, BeginDownload, 14);
DU_SLOT_AT(DuDriverTable, EndDownload, 16);
DU_SLOT_AT(DuDriverTable, GetPc, 22);
DU_SLOT_AT(DuDriverTable, SetPc, 23);
DU_SLOT_AT(DuProcessorTable, CheckModule, 6);
DU_SLOT_AT(DuProcessorTable, GetRegisterCount, 9);
DU_SLOT_AT(DuProcessorTable, FindRegisterByName, 11);
DU_SLOT_AT(DuProcessorTable, CfiRegisterDescription, 15);
DU_SLOT_AT(DuProcessorTable, IsValidLocation, 16);
DU_SLOT_AT(DuProcessorTable, FormatLocation, 20);
DU_SLOT_AT(DuProcessorTable, MemoryKindToLocation, 22);
DU_SLOT_AT(DuProcessorTable, FindRegisterLocation, 24);
DU_SLOT_AT(DuProcessorTable, ReadMemory8, 26);
DU_SLOT_AT(DuProcessorTable, WriteMemory64, 33);
DU_SLOT_AT(DuProcessorTable, ValueToTargetBytes, 34);
DU_SLOT_AT(DuProcessorTable, TargetBytesToValue, 35);
DU_SLOT_AT(DuProcessorTable, GetBasicType, 42);
DU_SLOT_AT(DuProcessorTable, FormatRegisterName, 21);
DU_SLOT_AT(DuProcessorTable, GetPointerZone, 23);
DU_SLOT_AT(DuProcessorTable, ReadTypedValue, 43);
DU_SLOT_AT(DuProcessorTable, MakePointerValue, 47);
DU_SLOT_AT(DuProcessorTable, GetMemInfo, 49);
#undef DU_SLOT_AT

// What the model asks of the kernel core: the log, notifications, execution state and the
// alias-resolver client.
struct DuKernelServices {
    // Severity 1 message, 2 warning, 3 error.
    void (*Log)(int severity, const char* text);
    void (*Broadcast)(int event);
    // True when no execution is in progress.
    bool (*TargetStopped)();
    // Called before the model writes target memory.
    void (*BeforeTargetWrite)();
    // Called after a successful write (flag clear), or with the flag set.
    void (*MemoryChanged)(bool flag);
    // Asks the registered alias-resolver client for a file; `located` holds 260 characters.
    // False when no client is registered.
    bool (*ResolveAlias)(const char* path, char* located);
    // The kernel's shared value type standing for a processor type object: one per object,
    // created on first request and kept for the life of the process.
    const SsAbstractType* (*ProxyType)(DbTargetType* targetType);
    // The value type of a debug type, through its typedef chain.
    const SsAbstractType* (*SymbolValueType)(const dbginfo::PaType& type);
    // The processor's target type object for the value type of a debug type; null for a type
    // without a scalar view (aggregates are copied byte for byte).
    DbTargetType* (*TargetType)(const dbginfo::PaType& type);
    // The registered symbol-resolver client's choice among `count` candidates for a name; null
    // when it chooses none or no client is registered.
    const DuSymbol* (*ResolveSymbol)(const char* name, const DuSymbol* const* candidates, std::uint32_t count);
    // The basic-type code under which the kernel displays values of a type; 1 to 3 are the
    // character types.
    std::int32_t (*TypeDisplayClass)(const dbginfo::PaType& type);
    // A value as the kernel's display writes it.
    std::string (*FormatValue)(const DuValue& value);
};

inline constexpr std::uint32_t DuPathBufferSize = 260;

// Binds the tables for the process (null unbinds). The tables must outlive their binding.
void DuBindTargetTables(const DuDriverTable* driver, const DuProcessorTable* processor,
                        const DuKernelServices* kernel);

// The bound tables; using a table that is not bound is an internal error.
const DuDriverTable& DuDriver();
const DuProcessorTable& DuProcessor();
const DuKernelServices& DuKernel();

// The kernel's mapping of driver statuses: -2 broadcasts event 13 and -4 event 19, both become
// -1; every other status is returned unchanged.
std::int16_t DuDriverStatus(std::int16_t status);
