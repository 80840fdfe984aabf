#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"
#include "debugger/kernel/model/DiLocationStores.h"
#include "debugger/kernel/dwarf/ElfLineInfoReader.h"
#include "debugger/kernel/objformat/TvLabel.h"

namespace dbginfo {
class PaSymbol;
class PaSymbolDwarf;
class PaTypeTranslation;
}  // namespace dbginfo

// Where one section lies in the ELF file; a section the file lacks has offset 0 and size 0.
struct ElfSectionRange {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    bool Present() const { return size != 0; }
    std::uint64_t End() const { return offset + size; }
};

// Turns the DWARF information (versions 2 and 3, 32- and 64-bit format, either byte order,
// addresses of 1, 2, 4 or 8 bytes) of one ELF executable into the debugger's model: types,
// symbols and scopes, static addresses, the functions with their variable locations, and through
// the line reader the source files and statement information of every unit. Everything is read
// in the constructor; an ElfRead::FormatError leaves it, so no half-read reader exists. The file's
// bytes must stay alive as long as the reader.
class ElfDebugInfoReader {
public:
    struct Sections {
        ElfSectionRange abbrev;
        ElfSectionRange info;
        ElfSectionRange line;
        ElfSectionRange norvikLine;
        ElfSectionRange macinfo;
        ElfSectionRange loc;
        ElfSectionRange str;
    };
    using StatementInfoVisitor = ElfLineInfoReader::StatementInfoVisitor;
    class Impl;

    // `names` turns the register and frame numbers of location expressions into resources.
    ElfDebugInfoReader(const std::uint8_t* file, std::size_t size, const std::string& name, bool littleEndian,
                       const Sections& sections, const OgCfiNamesPtr& names, const dbginfo::PaTypeTranslation* translation,
                       DwarfMemoryAttributes memory, StatementInfoVisitor* statements, std::uint32_t unitAlignment = 4);
    ~ElfDebugInfoReader();
    ElfDebugInfoReader(const ElfDebugInfoReader&) = delete;
    ElfDebugInfoReader& operator=(const ElfDebugInfoReader&) = delete;

    // Registers a label of the ELF symbol table (after the read).
    dbginfo::PaSymbol* AddAsmSymbol(const std::string& name, int module, bool external, const TvLabel& location);
    int ModuleOfSymbol(const dbginfo::PaSymbol* symbol) const;
    // The C basic type of a code 1 to 16, or null.
    const dbginfo::PaType* PredefinedType(int code) const;
    const dbginfo::PaSymbolDwarf& Symbols() const;
    const DwarfTypeTable& Types() const;
    // The distinct named enumeration, structure and union types.
    const std::vector<const dbginfo::PaType*>& NamedTypes() const;

    std::size_t FunctionCount() const;
    const std::pair<TvLabel, DiFunctionRecordHandle>& Function(std::size_t index) const;
    std::size_t ModuleCount() const;
    const std::string& ModuleName(std::size_t index) const;
    // The variable context of a module's unit-level variables; null for a module without one.
    GeRcPtr<DiVariableContext> ModuleContext(std::size_t index) const;
    // An assembler label's own location (kind forced to absolute), else the static-address map's
    // value; an empty label when unknown.
    TvLabel StaticLocation(const dbginfo::PaSymbol* symbol) const;
    // A copy of the symbol's location table; an empty table when it has none.
    DiLocationTableHandle VariableLocations(const dbginfo::PaSymbol* symbol) const;

private:
    std::unique_ptr<Impl> impl_;
};
