#pragma once
// Helpers of the DWARF reader's tests: a type translation with plain integer value types, the
// section table of an ELF file, and a statement visitor that keeps what it is given.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/model/OgStatementStep.h"
#include "debugger/kernel/typemodel/PaType.h"
#include "debugger/kernel/typemodel/PaTypeTranslation.h"

class TestTranslation : public dbginfo::PaTypeTranslation {
public:
    const SsAbstractType* SsType(const dbginfo::PaType& type) const override {
        const dbginfo::PaDataType* data = type.AsDataType();
        const dbginfo::PaScalarType* scalar = type.AsScalarType();
        const bool isSigned = scalar && scalar->AsIntegerType() && scalar->AsIntegerType()->IsSigned();
        return data ? SsTypeOfSize(data->Size(), isSigned) : nullptr;
    }
    const SsAbstractType* SsTypeOfSize(std::uint64_t byteSize, bool isSigned) const override {
        static const SsIntegralType types[2][4] = {
            {SsIntegralType(8, false), SsIntegralType(16, false), SsIntegralType(32, false), SsIntegralType(64, false)},
            {SsIntegralType(8, true), SsIntegralType(16, true), SsIntegralType(32, true), SsIntegralType(64, true)}};
        switch (byteSize) {
            case 1: return &types[isSigned][0];
            case 2: return &types[isSigned][1];
            case 4: return &types[isSigned][2];
            case 8: return &types[isSigned][3];
            default: return nullptr;
        }
    }
};

inline DwarfMemoryAttributes TestMemory() {
    DwarfMemoryAttributes memory;
    memory.defaultData = 0;
    memory.defaultCode = 1;
    memory.attributes[0] = {"__data", 4, "unsigned int"};
    memory.attributes[1] = {"__code", 4, "unsigned int"};
    return memory;
}

// The named sections of an ELF file (32- or 64-bit, either byte order).
std::map<std::string, ElfSectionRange> ReadElfSections(const std::vector<std::uint8_t>& file, bool& littleEndian);

ElfDebugInfoReader::Sections DebugSections(const std::map<std::string, ElfSectionRange>& sections);

// Keeps the statement information handed to it, by start address.
class RecordingStatements : public ElfDebugInfoReader::StatementInfoVisitor {
public:
    struct Step {
        std::uint32_t offset;
        std::uint32_t line;
        std::int32_t kind;
    };
    struct Function {
        const dbginfo::PaSymbol* symbol;
        std::uint32_t size;
        std::vector<Step> steps;
    };
    void Statements(std::uint32_t labelWord, std::uint32_t address, const OgStatementInfo& info) override;
    std::map<std::uint32_t, Function> functions;
    std::vector<std::uint32_t> labelWords;
};
