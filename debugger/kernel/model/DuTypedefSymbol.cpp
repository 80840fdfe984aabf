/*
 * Keeps a typedef registered under its object-format symbol for its own lifetime; a null symbol
 * gives it a null type.
 */
#include "debugger/kernel/model/DuTypedefSymbol.h"

#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

DuTypedefSymbol::DuTypedefSymbol(const PaTypedefSymbol* symbol)
    : DuTypeNameSymbol(symbol ? symbol->Type() : nullptr), symbol_(symbol) {
    Register(GetPaSymbol());
}

DuTypedefSymbol::~DuTypedefSymbol() { Unregister(GetPaSymbol()); }

const PaSymbol* DuTypedefSymbol::GetPaSymbol() const { return symbol_; }
