#pragma once
#include <map>
#include <memory>

#include "core/compiler_core/src/ir/PaSymbolEDG.h"

namespace quillc {

// The process-wide owner of the front-end-backed symbols: one symbol per front-end record,
// made on the first request and kept until program exit, so that the same record always
// gives the same symbol.
class PaSymbolTableEDG {
public:
    static PaSymbolTableEDG& Instance();

    // Each answers null for null, else the symbol of the record (made and stored on first use).
    PaVariableSymbolEDG* ForVariable(const fe::Variable* variable);
    PaVariableSymbolEDG* ForConstant(const fe::Constant* constant);
    PaFunctionSymbolEDG* ForRoutine(const fe::Routine* routine);
    PaLabelSymbolEDG* ForLabel(const fe::Label* label);
    PaTypedefSymbolEDG* ForType(const fe::TypeRecord* type);
    PaOtherSymbolEDG* ForOther(const fe::SymbolEntry* entry);
    // Dispatches on the entry's kind; entries that stand for another are followed.
    PaSymbol* ForEntry(const fe::SymbolEntry* entry);

    ~PaSymbolTableEDG();

private:
    PaSymbolTableEDG() = default;

    template <class Symbol, class Record>
    static Symbol* Lookup(std::map<const Record*, std::unique_ptr<Symbol>>& map, const Record* record);

    std::map<const fe::Variable*, std::unique_ptr<PaVariableSymbolEDG>> variables_;
    std::map<const fe::Constant*, std::unique_ptr<PaVariableSymbolEDG>> constants_;
    std::map<const fe::Routine*, std::unique_ptr<PaFunctionSymbolEDG>> routines_;
    std::map<const fe::Label*, std::unique_ptr<PaLabelSymbolEDG>> labels_;
    std::map<const fe::TypeRecord*, std::unique_ptr<PaTypedefSymbolEDG>> types_;
    std::map<const fe::SymbolEntry*, std::unique_ptr<PaOtherSymbolEDG>> others_;
};

}  // namespace quillc
