#include "debugger/kernel/model/DuAsmLabelSymbol.h"

#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

DuAsmLabelSymbol::DuAsmLabelSymbol(const PaAsmSymbol* symbol, const PaType* type)
    : DuVariableSymbol(type), symbol_(symbol), name_(symbol ? symbol->QualifiedName() : std::string()) {}

bool DuAsmLabelSymbol::IsAbsoluteEntry() const { return DuCurrentModel().IsAbsoluteEntryModule(GetPaSymbol()); }

const PaSymbol* DuAsmLabelSymbol::GetPaSymbol() const { return symbol_; }
