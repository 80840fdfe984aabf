#pragma once
#include <cstdint>

#include "debugger/kit/DkRecords.h"

struct DkKernelFunctions_1;
// A type object of the processor descriptor's target values; opaque to everyone else.
struct DbTargetType;
// A word of a typed target value's payload.
using SsWord = std::uint32_t;

// A processor slot whose family is not served yet: it answers the failure status.
using DbProcSlot = std::uint32_t (*)();

// The disassembly layout the kernel hands the processor descriptor.
struct DbDisassemblyLayout {
    std::uint16_t addressColumn = 0;
    std::uint16_t bytesColumn = 0;
    std::uint16_t flags = 0;
    std::uint16_t dataUnits = 0;
};

// How control leaves an instruction, for the kernel's stepping: 0 on at `location`, 1 on at
// `second`, 2 either, 3 to 5 a call that returns to `location` (3 enters at `second`, 4 may
// enter there, 5 enters where the walk cannot follow), 6 nowhere known.
struct DbStepRecord {
    std::uint32_t kind = 6;
    std::uint32_t reserved = 0;
    DkLocationRecord location;
    DkLocationRecord second;
};

// A memory attribute of pointers ("__near", "__code", ...): its code, size class and the C type
// its pointers have. A row without a name ends the table.
struct DbMemoryAttribute {
    const char* name = nullptr;
    std::uint16_t code = 0;
    std::uint16_t sizeClass = 0;
    const char* typeName = nullptr;
};

// The default memory attributes of data and code pointers and the attribute table (slot 49).
struct DbPointerDefaults {
    std::uint16_t data = 0;
    std::uint16_t code = 0;
    const DbMemoryAttribute* attributes = nullptr;
};

// A stack of the application: where it lies, its group and number.
struct DbStackRecord {
    std::uint32_t valid = 0;
    DkLocationRecord first;
    DkLocationRecord last;
    const char* group = nullptr;
    std::uint32_t number = 0;
    std::uint32_t kind = 0;
};

// The processor descriptor's function table: everything the kernel asks that depends on the
// processor. Positions are fixed; the descriptor answers ProcApi_3 with it.
struct DbProcFunctions_1 {
    std::uint32_t (*GetApiMajorVersion)();  // 0
    std::uint32_t (*GetApiMinorVersion)();  // 1
    std::uint32_t (*Init)(const DkKernelFunctions_1* kernel);  // 2
    std::uint32_t (*Configure)(std::int32_t argc, const char* const* argv);  // 3
    std::uint32_t (*StartSession)();  // 4
    std::uint32_t (*EndSession)();  // 5
    // Slot 6: 0 when a loaded module's attributes suit the configured core, else -1.
    std::uint32_t (*CheckModule)(const char* moduleName);  // 6
    std::uint32_t (*GetZoneCount)();  // 7
    std::uint32_t (*GetZoneInfo)(std::uint32_t index, DkZoneInfo* info);  // 8
    std::uint32_t (*GetRegisterCount)();  // 9
    std::uint32_t (*GetRegisterInfo)(std::uint32_t index, DkRegisterInfo* info);  // 10
    std::uint32_t (*FindRegisterByName)(const char* name, DkRegisterInfo* info, std::uint32_t listedOnly);  // 11
    std::uint32_t (*FindRegisterByLocation)(const DkLocationRecord* location, DkRegisterInfo* info);  // 12
    std::uint32_t (*GetGroupMemberCount)();  // 13
    // Slot 14: member `index` counted over all groups: its group's name (cut to the capacity)
    // and its register, null when the member names no known register; 0xffff past the last.
    std::uint32_t (*GetRegisterGroupEntry)(std::uint32_t index, std::uint32_t capacity, char* group,
                                           const DkRegisterInfo** member);  // 14
    // Slot 15: 0; the kernel reads it as the target's registers by DWARF number, which this
    // processor does not give.
    std::uint32_t (*Reserved15)();  // 15
    std::uint32_t (*IsValidLocation)(const DkLocationRecord* location);  // 16
    std::uint32_t (*IsSameLocation)(const DkLocationRecord* a, const DkLocationRecord* b);  // 17
    std::uint32_t (*IsLocationBefore)(const DkLocationRecord* a, const DkLocationRecord* b);  // 18
    // Slot 19: 1 with the equivalent location in `zone`, else 0.
    std::uint32_t (*ConvertLocation)(const DkLocationRecord* location, std::uint32_t zone, DkLocationRecord* out);  // 19
    std::uint32_t (*FormatLocation)(const DkLocationRecord* location, std::uint32_t unused, char* text, std::uint32_t textSize);  // 20
    // Slot 21: "R" and each name, joined by ", ", cut to `size` bytes.
    std::uint32_t (*FormatRegisterName)(const char* const* names, std::uint32_t count, std::uint32_t size, char* text);  // 21
    std::uint32_t (*MemoryKindToLocation)(std::uint32_t kind, std::uint64_t address, DkLocationRecord* out);  // 22
    std::uint32_t (*GetPointerZone)(std::uint32_t* zone, std::uint32_t flag);  // 23
    std::uint32_t (*FindRegisterLocation)(void* context, const char* name, DkLocationRecord* location);  // 24
    // Slot 25: the location in its base zone (a named register becomes its memory location).
    std::uint32_t (*NormalizeLocation)(void* context, const DkLocationRecord* location, DkLocationRecord* out);  // 25
    std::uint32_t (*ReadMemory8)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 26
    std::uint32_t (*ReadMemory16)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 27
    std::uint32_t (*ReadMemory32)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 28
    std::uint32_t (*ReadMemory64)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 29
    std::uint32_t (*WriteMemory8)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 30
    std::uint32_t (*WriteMemory16)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 31
    std::uint32_t (*WriteMemory32)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 32
    std::uint32_t (*WriteMemory64)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 33
    std::uint32_t (*ValueToTargetBytes)(std::uint32_t unused, std::uint64_t value, std::uint32_t count, std::uint8_t* destination);  // 34
    std::uint32_t (*TargetBytesToValue)(std::uint32_t unused, const std::uint8_t* source, std::uint32_t count, std::uint64_t* value);  // 35
    std::uint32_t (*DisassembleRange)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 36
    std::uint32_t (*DisassembleInstruction)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 37
    std::uint32_t (*DisassemblerQuery)(void* context, const DkLocationRecord* location, DbStepRecord* record);  // 38
    std::uint32_t (*Unsupported39)();  // 39
    std::uint32_t (*Unsupported40)();  // 40
    DbTargetType* (*GetPointerType)(std::uint32_t attribute);  // 41
    DbTargetType* (*GetBasicType)(std::int32_t code);  // 42
    // Slots 43, 44: one value of the type's size (1, 2, 3, 4 or 8 bytes) at a location, as its
    // bytes most significant first in a buffer of `size` bytes.
    std::uint32_t (*ReadTypedValue)(void* context, DbTargetType* type, const DkLocationRecord* location, std::uint8_t* bytes, std::uint32_t size);  // 43
    std::uint32_t (*WriteTypedValue)(void* context, DbTargetType* type, const DkLocationRecord* location, const std::uint8_t* bytes, std::uint32_t size);  // 44
    // Slots 45, 46: target bytes into a value's bytes and back, the type's size each.
    std::uint32_t (*CopyValueToBuffer)(DbTargetType* type, const std::uint8_t* source, std::uint8_t* destination);  // 45
    std::uint32_t (*CopyValueFromBuffer)(DbTargetType* type, std::uint8_t* destination, const std::uint8_t* source);  // 46
    std::uint32_t (*MakePointerValue)(DbTargetType* pointerType, const DkLocationRecord* location, std::uint8_t* bytes, std::uint32_t size);  // 47
    std::uint32_t (*PointerValueToLocation)(DbTargetType* pointerType, const std::uint8_t* bytes, DkLocationRecord* location);  // 48
    std::uint32_t (*GetDefaultPointerTypes)(DbPointerDefaults* defaults);  // 49
    std::uint32_t (*GetTypeSizeClass)(std::int32_t kind, std::int32_t code);  // 50
    std::uint32_t (*GetConversionClass)(std::int32_t kind, std::int32_t left, std::int32_t right);  // 51
    std::uint32_t (*HasTypeModel)();  // 52
    std::uint32_t (*TypeIsPlainPointer)(DbTargetType* type);  // 53
    std::uint32_t (*TypeIsSegmentedPointer)(DbTargetType* type);  // 54
    std::uint32_t (*TypeIsIntegralType)(DbTargetType* type);  // 55
    std::uint32_t (*TypeIsIntegralBase)(DbTargetType* type);  // 56
    std::uint32_t (*TypeIsFloat)(DbTargetType* type);  // 57
    std::uint32_t (*TypeIsKind6)(DbTargetType* type);  // 58
    std::uint32_t (*TypeIsKind7)(DbTargetType* type);  // 59
    std::uint32_t (*TypeIsKind8)(DbTargetType* type);  // 60
    std::uint32_t (*TypeIsKind9)(DbTargetType* type);  // 61
    std::uint32_t (*TypeIsKind10)(DbTargetType* type);  // 62
    void (*TypeFromUnsigned)(DbTargetType* type, SsWord* v, std::uint32_t value);  // 63
    void (*TypeFromInt)(DbTargetType* type, SsWord* v, std::int32_t value);  // 64
    void (*TypeFromInt64)(DbTargetType* type, SsWord* v, SsWord low, SsWord high);  // 65
    void (*TypeFromString)(DbTargetType* type, SsWord* v, const char* text);  // 66
    void (*TypeFromBytes)(DbTargetType* type, SsWord* v, const std::uint8_t* bytes);  // 67
    void (*TypeNegateAssign)(DbTargetType* type, SsWord* v);  // 68
    void (*TypeComplementAssign)(DbTargetType* type, SsWord* v);  // 69
    void (*TypeAbsAssign)(DbTargetType* type, SsWord* v);  // 70
    void (*TypeFloorAssign)(DbTargetType* type, SsWord* v);  // 71
    void (*TypeRoofAssign)(DbTargetType* type, SsWord* v);  // 72
    void (*TypeSignExtend)(DbTargetType* type, SsWord* v, std::uint32_t bits);  // 73
    void (*TypeAddAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 74
    void (*TypeSubAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 75
    void (*TypeMulAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 76
    void (*TypeDivAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 77
    void (*TypeRemAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 78
    void (*TypeShlAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 79
    void (*TypeShrAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 80
    void (*TypeAndAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 81
    void (*TypeOrAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 82
    void (*TypeXorAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 83
    void (*TypeCastAssign)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 84
    void (*TypeCastTo)(DbTargetType* type, SsWord* v, DbTargetType* target, const SsWord* w);  // 85
    DbTargetType* (*TypeDifference)(DbTargetType* type, SsWord* v, const SsWord* w, DbTargetType* wType);  // 86
    void (*TypeToValue)(DbTargetType* type, const SsWord* v, SsWord* out, std::uint32_t index);  // 87
    void (*TypeToString)(DbTargetType* type, const SsWord* v, char* buffer, std::uint16_t length, const char* format);  // 88
    void (*TypeToBytes)(DbTargetType* type, const SsWord* v, std::uint8_t* out);  // 89
    std::uint32_t (*TypeIsZero)(DbTargetType* type, const SsWord* v);  // 90
    std::uint32_t (*TypeIsNegative)(DbTargetType* type, const SsWord* v);  // 91
    std::uint32_t (*TypeEqual)(DbTargetType* type, const SsWord* a, const SsWord* b);  // 92
    std::uint32_t (*TypeLess)(DbTargetType* type, const SsWord* a, const SsWord* b);  // 93
    void (*TypeSetMin)(DbTargetType* type, SsWord* v);  // 94
    void (*TypeSetMax)(DbTargetType* type, SsWord* v);  // 95
    void (*TypeIncrement)(DbTargetType* type, SsWord* v);  // 96
    void (*TypeDecrement)(DbTargetType* type, SsWord* v);  // 97
    std::uint32_t (*TypeBitCount)(DbTargetType* type);  // 98
    std::uint32_t (*TypeIsSigned)(DbTargetType* type);  // 99
    // Slot 100: appends a record per stack the application has; the array has room for three
    // more records than `count` says.
    std::uint32_t (*GetStackInfo)(std::uint32_t* count, DbStackRecord* stacks);  // 100
    std::uint32_t (*GetStackPointer)(std::uint32_t stack, DkLocationRecord* location, void* context);  // 101
    std::uint32_t (*Unsupported102)();  // 102
    std::uint32_t (*Query103)(DkMemoryImageFormat* formats, std::uint32_t capacity, std::uint32_t word);  // 103
    std::uint32_t (*Query104)(const DkLocationRecord* start, const DkLocationRecord* end, const char* format, const char* path, DkProgressCallback progress);  // 104
    std::uint32_t (*Query105)(std::uint32_t zone, const char* path, DkProgressCallback progress);  // 105
};

inline constexpr int kDbProcSlotCount = 106;
static_assert(sizeof(DbProcFunctions_1) == kDbProcSlotCount * sizeof(void*), "every processor slot is one function pointer");
inline constexpr std::uint32_t kDbProcMajor = 2;
inline constexpr std::uint32_t kDbProcMinor = 4;
inline constexpr const char* kDbProcEntryName = "ProcApi_3";
