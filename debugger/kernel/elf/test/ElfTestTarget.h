#pragma once
// The fake target as a 32-bit ELF executable sees it: one flat byte-addressed code zone that the
// ELF model's code (1) and data (3) memory types map to, and basic target types answered by plain
// integer value types of the usual widths (char 8, short 16, int and long 32, long long 64 bits),
// which the DWARF reader asks for when it sizes enumerations.
#include <cstdint>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaType.h"

struct ElfTestTarget : FakeTarget {
    static constexpr std::uint32_t kCode = 1;

    ElfTestTarget() {
        AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, false});
        memoryTypeZone[1] = kCode;
        memoryTypeZone[3] = kCode;
        processor.GetBasicType = &BasicType;
        kernel.ProxyType = &ValueTypeOf;
        kernel.SymbolValueType = &ValueTypeOfSymbol;
        DuBindTargetTables(&driver, &processor, &kernel);
    }

private:
    // Codes 2-11 in pairs of signed and unsigned: char, short, int, long, long long. The target
    // type object of a code is the address of its cell in this table.
    static const SsIntegralType* Types() {
        static const SsIntegralType types[12] = {
            SsIntegralType(32, true),  SsIntegralType(8, false),  SsIntegralType(8, true),  SsIntegralType(8, false),
            SsIntegralType(16, true),  SsIntegralType(16, false), SsIntegralType(32, true), SsIntegralType(32, false),
            SsIntegralType(32, true),  SsIntegralType(32, false), SsIntegralType(64, true), SsIntegralType(64, false)};
        return types;
    }
    static DbTargetType* BasicType(std::int32_t code) {
        if (code < 0 || code >= 12) return nullptr;
        return reinterpret_cast<DbTargetType*>(const_cast<SsIntegralType*>(&Types()[code]));
    }
    static const SsAbstractType* ValueTypeOf(DbTargetType* type) { return reinterpret_cast<const SsIntegralType*>(type); }
    static const SsAbstractType* ValueTypeOfSymbol(const PaType& type) {
        const PaDataType* data = type.AsDataType();
        switch (data ? data->Size() : 0) {
            case 1: return &Types()[2];
            case 2: return &Types()[4];
            case 8: return &Types()[10];
            default: return &Types()[6];
        }
    }
};
