#pragma once
#include <cstdint>
#include <vector>

#include "debugger/kernel/model/DuVarInfo.h"

class ElfDebugInfoReader;

// The variable information of an ELF executable: the DWARF reader's functions become the scope
// ranges, its variables, functions and named types the symbols, and the labels and constants
// of the ELF symbol table join them. Static variables are found through the reader's location
// tables and static addresses.
class DuElfVarInfo : public DuVarInfo {
public:
    // A label or constant of the ELF symbol table (the reader's AddAsmSymbol made the symbol).
    struct AsmEntry {
        const dbginfo::PaSymbol* symbol;
        bool constant;
        std::uint32_t value;
    };

    explicit DuElfVarInfo(DuDebugInfo& model) : DuVarInfo(model) {}

    // The reader of the load; it must outlive this object's use.
    void SetReader(const ElfDebugInfoReader* reader) { reader_ = reader; }
    // Fills the tables after a read: with DWARF entries (`withDwarf`) the functions, symbols and
    // types first, then the symbol-table entries, the registers and the range index.
    void Finish(bool withDwarf, const std::vector<AsmEntry>& asmSymbols);

    DiVariableState StaticVariableStates(int module, const dbginfo::PaSymbol* symbol, const DcLocation& location) const override;
    TvLabel SymbolLabel(const dbginfo::PaSymbol* symbol) const override;

private:
    const ElfDebugInfoReader* reader_ = nullptr;
};
