#include "debugger/kernel/model/DuTypedefSymbol.h"

#include "debugger/kernel/typemodel/PaSymbol.h"

DuTypedefSymbol::DuTypedefSymbol(const PaTypedefSymbol* symbol)
    : DuTypeNameSymbol(symbol ? symbol->Type() : nullptr), symbol_(symbol) {
    Register(GetPaSymbol());
}

DuTypedefSymbol::~DuTypedefSymbol() { Unregister(GetPaSymbol()); }

const PaSymbol* DuTypedefSymbol::GetPaSymbol() const { return symbol_; }
