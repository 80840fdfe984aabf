/*
 * Fills an executable's variable tables after a load and finds the location states and labels of
 * static variables. Finish moves through the DWARF reader's functions, symbols and named types
 * before it adds the symbol table's labels and constants. The two lookups go back to the same
 * reader, and without one they return default-constructed results.
 */
#include "debugger/kernel/elfinfo/DuElfVarInfo.h"

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/model/DuAsmConstantSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// The type of labels and constants: the C int (model basic-type code 6).
constexpr int kIntCode = 6;
// Location tables are keyed by code addresses of memory type 1.
constexpr std::uint32_t kCodeMemoryType = 1;

}  // namespace

void DuElfVarInfo::Finish(bool withDwarf, const std::vector<AsmEntry>& asmSymbols) {
    // Stays null without a reader, and the label and constant symbols below are then made with a
    // null type.
    const PaType* intType = reader_ ? reader_->PredefinedType(kIntCode) : nullptr;
    if (withDwarf && reader_) {
        for (std::size_t i = 0; i < reader_->FunctionCount(); ++i) {
            const auto& [label, record] = reader_->Function(i);
            DcLocation start;
            // Only the low 16 bits of the result count as status. A function whose label has no
            // location gets no scope range.
            if ((DuProcessor().MemoryKindToLocation(label.Index(), label.Value(), &start) & 0xFFFF) != 0) continue;
            AddRange(start, std::make_shared<DuFunctionRecordScope>(record));
        }
        for (const auto& entry : reader_->Symbols().Symbols()) {
            const PaSymbol* symbol = entry.second ? *entry.second : nullptr;
            if (symbol && (symbol->AsVariableSymbol() || symbol->AsFunctionSymbol() || symbol->AsTypedefSymbol()))
                AddObjectSymbol(symbol);
        }
        for (const PaType* type : reader_->NamedTypes()) AddTypeSymbols(type);
        Sort();
    }
    for (const AsmEntry& entry : asmSymbols) {
        // The cast also yields null for a null symbol, so such entries are skipped too.
        const auto* label = dynamic_cast<const PaAsmSymbol*>(entry.symbol);
        if (!label) continue;
        if (entry.constant)
            AddSymbol(std::make_unique<DuAsmConstantSymbol>(label, intType, entry.value));
        else
            AddLabel(std::make_unique<DuAsmLabelSymbol>(label, intType));
    }
    AddRegisters();
    FinishRanges();
}

DiVariableState DuElfVarInfo::StaticVariableStates(int module, const PaSymbol* symbol,
                                                   const DcLocation& location) const {
    // A negative module must be caught before the cast to size_t, which would turn -1 into a huge
    // index.
    if (!reader_ || module < 0) return DiVariableState();
    const GeRcPtr<DiVariableContext> context = reader_->ModuleContext(static_cast<std::size_t>(module));
    const auto* object = dynamic_cast<const DiVariableObject*>(symbol ? symbol->Expanded() : nullptr);
    if (!context || !object || !context->Find(object, 0).context) return DiVariableState();
    const DiLocationTableHandle table = reader_->VariableLocations(symbol);
    // The location's own memory type is not used: its address, cut to 32 bits, is paired with the
    // code memory type.
    return table->StateAt(TvLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(location.address)));
}

TvLabel DuElfVarInfo::SymbolLabel(const PaSymbol* symbol) const {
    return reader_ ? reader_->StaticLocation(symbol) : TvLabel();
}
