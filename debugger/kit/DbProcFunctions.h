#pragma once
#include <cstdint>

#include "debugger/kit/DkRecords.h"

struct DkKernelFunctions_1;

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

// The processor descriptor's function table: everything the kernel asks that depends on the
// processor. Positions are fixed; the descriptor answers ProcApi_3 with it.
struct DbProcFunctions_1 {
    std::uint32_t (*GetApiMajorVersion)();  // 0
    std::uint32_t (*GetApiMinorVersion)();  // 1
    std::uint32_t (*Init)(const DkKernelFunctions_1* kernel);  // 2
    std::uint32_t (*Configure)(std::int32_t argc, const char* const* argv);  // 3
    std::uint32_t (*StartSession)();  // 4
    std::uint32_t (*EndSession)();  // 5
    DbProcSlot CheckModule;  // 6
    std::uint32_t (*GetZoneCount)();  // 7
    std::uint32_t (*GetZoneInfo)(std::uint32_t index, DkZoneInfo* info);  // 8
    std::uint32_t (*GetRegisterCount)();  // 9
    std::uint32_t (*GetRegisterInfo)(std::uint32_t index, DkRegisterInfo* info);  // 10
    std::uint32_t (*FindRegisterByName)(const char* name, DkRegisterInfo* info, std::uint32_t listedOnly);  // 11
    std::uint32_t (*FindRegisterByLocation)(const DkLocationRecord* location, DkRegisterInfo* info);  // 12
    DbProcSlot GetGroupMemberCount;  // 13
    DbProcSlot GetRegisterGroupEntry;  // 14
    DbProcSlot Reserved15;  // 15
    std::uint32_t (*IsValidLocation)(const DkLocationRecord* location);  // 16
    std::uint32_t (*IsSameLocation)(const DkLocationRecord* a, const DkLocationRecord* b);  // 17
    std::uint32_t (*IsLocationBefore)(const DkLocationRecord* a, const DkLocationRecord* b);  // 18
    DbProcSlot ConvertLocation;  // 19
    std::uint32_t (*FormatLocation)(const DkLocationRecord* location, std::uint32_t unused, char* text, std::uint32_t textSize);  // 20
    DbProcSlot FormatRegisterName;  // 21
    std::uint32_t (*MemoryKindToLocation)(std::uint32_t kind, std::uint32_t low, std::uint32_t high, DkLocationRecord* out);  // 22
    std::uint32_t (*GetPointerZone)(std::uint32_t* zone, std::uint32_t flag);  // 23
    DbProcSlot FindRegisterLocation;  // 24
    DbProcSlot NormalizeLocation;  // 25
    std::uint32_t (*ReadMemory8)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 26
    std::uint32_t (*ReadMemory16)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 27
    std::uint32_t (*ReadMemory32)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 28
    std::uint32_t (*ReadMemory64)(void* context, const DkLocationRecord* location, std::uint32_t count, void* buffer, std::uint32_t width, std::uint8_t* status);  // 29
    std::uint32_t (*WriteMemory8)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 30
    std::uint32_t (*WriteMemory16)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 31
    std::uint32_t (*WriteMemory32)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 32
    std::uint32_t (*WriteMemory64)(void* context, const DkLocationRecord* location, std::uint32_t count, const void* data, std::uint32_t width, std::uint8_t* status);  // 33
    std::uint32_t (*ValueToTargetBytes)(std::uint32_t unused, std::uint32_t low, std::uint32_t high, std::uint32_t count, std::uint8_t* destination);  // 34
    std::uint32_t (*TargetBytesToValue)(std::uint32_t unused, const std::uint8_t* source, std::uint32_t count, std::uint64_t* value);  // 35
    std::uint32_t (*DisassembleRange)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 36
    std::uint32_t (*DisassembleInstruction)(const DkLocationRecord* location, void* context, const DbDisassemblyLayout* layout, char* text, std::uint32_t textSize, DkLocationRecord* next);  // 37
    std::uint32_t (*DisassemblerQuery)(void* context, const DkLocationRecord* location, DbStepRecord* record);  // 38
    std::uint32_t (*Unsupported39)();  // 39
    std::uint32_t (*Unsupported40)();  // 40
    DbProcSlot GetPointerType;  // 41
    DbProcSlot GetBasicType;  // 42
    DbProcSlot ReadTypedValue;  // 43
    DbProcSlot WriteTypedValue;  // 44
    DbProcSlot CopyValueToBuffer;  // 45
    DbProcSlot CopyValueFromBuffer;  // 46
    DbProcSlot MakePointerValue;  // 47
    DbProcSlot PointerValueToLocation;  // 48
    DbProcSlot GetDefaultPointerTypes;  // 49
    DbProcSlot GetTypeSizeClass;  // 50
    DbProcSlot GetConversionClass;  // 51
    std::uint32_t (*HasTypeModel)();  // 52
    DbProcSlot TypeIsPlainPointer;  // 53
    DbProcSlot TypeIsSegmentedPointer;  // 54
    DbProcSlot TypeIsIntegralType;  // 55
    DbProcSlot TypeIsIntegralBase;  // 56
    DbProcSlot TypeIsFloat;  // 57
    DbProcSlot TypeIsKind6;  // 58
    DbProcSlot TypeIsKind7;  // 59
    DbProcSlot TypeIsKind8;  // 60
    DbProcSlot TypeIsKind9;  // 61
    DbProcSlot TypeIsKind10;  // 62
    DbProcSlot TypeFromUnsigned;  // 63
    DbProcSlot TypeFromInt;  // 64
    DbProcSlot TypeFromInt64;  // 65
    DbProcSlot TypeFromString;  // 66
    DbProcSlot TypeFromBytes;  // 67
    DbProcSlot TypeNegateAssign;  // 68
    DbProcSlot TypeComplementAssign;  // 69
    DbProcSlot TypeAbsAssign;  // 70
    DbProcSlot TypeFloorAssign;  // 71
    DbProcSlot TypeRoofAssign;  // 72
    DbProcSlot TypeSignExtend;  // 73
    DbProcSlot TypeAddAssign;  // 74
    DbProcSlot TypeSubAssign;  // 75
    DbProcSlot TypeMulAssign;  // 76
    DbProcSlot TypeDivAssign;  // 77
    DbProcSlot TypeRemAssign;  // 78
    DbProcSlot TypeShlAssign;  // 79
    DbProcSlot TypeShrAssign;  // 80
    DbProcSlot TypeAndAssign;  // 81
    DbProcSlot TypeOrAssign;  // 82
    DbProcSlot TypeXorAssign;  // 83
    DbProcSlot TypeCastAssign;  // 84
    DbProcSlot TypeCastTo;  // 85
    DbProcSlot TypeDifference;  // 86
    DbProcSlot TypeToValue;  // 87
    DbProcSlot TypeToString;  // 88
    DbProcSlot TypeToBytes;  // 89
    DbProcSlot TypeIsZero;  // 90
    DbProcSlot TypeIsNegative;  // 91
    DbProcSlot TypeEqual;  // 92
    DbProcSlot TypeLess;  // 93
    DbProcSlot TypeSetMin;  // 94
    DbProcSlot TypeSetMax;  // 95
    DbProcSlot TypeIncrement;  // 96
    DbProcSlot TypeDecrement;  // 97
    DbProcSlot TypeBitCount;  // 98
    DbProcSlot TypeIsSigned;  // 99
    DbProcSlot GetStackInfo;  // 100
    DbProcSlot GetStackPointer;  // 101
    std::uint32_t (*Unsupported102)();  // 102
    std::uint32_t (*Query103)(std::uint32_t, std::uint32_t, std::uint32_t);  // 103
    std::uint32_t (*Query104)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);  // 104
    std::uint32_t (*Query105)(std::uint32_t, std::uint32_t, std::uint32_t);  // 105
};

inline constexpr int kDbProcSlotCount = 106;
static_assert(sizeof(DbProcFunctions_1) == kDbProcSlotCount * sizeof(void*), "every processor slot is one function pointer");
inline constexpr std::uint32_t kDbProcMajor = 2;
inline constexpr std::uint32_t kDbProcMinor = 4;
inline constexpr const char* kDbProcEntryName = "ProcApi_3";
