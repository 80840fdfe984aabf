/*
 * Answers questions about a symbol by forwarding them to its expanded view: Expanded for any
 * symbol, FunctionExpanded and VariableExpanded for functions and variables. Callers thus need not
 * know whether the symbol implements the view itself or supplies another object's. The view is
 * dereferenced unchecked, so it must not be null.
 */
#include "debugger/kernel/typemodel/PaSymbol.h"

#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/typemodel/PaType.h"

namespace dbginfo {

// Resolves one level only. With T1 naming int and T2 naming T1, T1 answers int, while T2 answers
// null because its type carries a typedef.
const PaType* PaTypedefSymbol::AliasedType() const {
    const PaType* type = Type();
    if (!type || type->Typedef()) return nullptr;
    return type;
}

const PaType* PaSymbolType(const PaSymbol& symbol) { return symbol.Expanded()->Type(); }

// Null covers two cases, a symbol without a type and a type not given through a typedef;
// PaSymbolHasTypedef is false for both.
const PaSymbol* PaSymbolTypedef(const PaSymbol& symbol) {
    const PaType* type = PaSymbolType(symbol);
    return type ? type->Typedef() : nullptr;
}

bool PaSymbolHasTypedef(const PaSymbol& symbol) { return PaSymbolTypedef(symbol) != nullptr; }

int PaSymbolAccess(const PaSymbol& symbol) { return symbol.Expanded()->Access(); }

const PaStructureType* PaSymbolEnclosingClass(const PaSymbol& symbol) { return symbol.Expanded()->EnclosingClass(); }

const DuScopeMembers* PaSymbolEnclosingBlock(const PaSymbol& symbol) { return symbol.Expanded()->EnclosingBlock(); }

bool PaSymbolIsLocal(const PaSymbol& symbol) { return symbol.Expanded()->IsLocal(); }

// Asks the function view for the type, where PaSymbolType asks the general one.
const PaType* PaFunctionSymbolType(const PaFunctionSymbol& symbol) { return symbol.FunctionExpanded()->Type(); }

bool PaFunctionSymbolHasNoSignature(const PaFunctionSymbol& symbol) {
    return symbol.FunctionExpanded()->HasNoSignature();
}

int PaFunctionSymbolSpecialMemberKind(const PaFunctionSymbol& symbol) {
    return symbol.FunctionExpanded()->SpecialMemberKind();
}

bool PaFunctionSymbolIsExplicit(const PaFunctionSymbol& symbol) { return symbol.FunctionExpanded()->IsExplicit(); }

bool PaFunctionSymbolHasThis(const PaFunctionSymbol& symbol) { return symbol.FunctionExpanded()->HasThis(); }

bool PaFunctionSymbolIsVirtual(const PaFunctionSymbol& symbol) { return symbol.FunctionExpanded()->IsVirtual(); }

bool PaFunctionSymbolIsArtificial(const PaFunctionSymbol& symbol) { return symbol.FunctionExpanded()->IsArtificial(); }

bool PaVariableSymbolIsArtificial(const PaVariableSymbol& symbol) { return symbol.VariableExpanded()->IsArtificial(); }

bool PaVariableSymbolIsThisParameter(const PaVariableSymbol& symbol) {
    return symbol.VariableExpanded()->IsThisParameter();
}

// The result is the symbol's own function view, not the expanded one, so it can be passed on to
// the PaFunctionSymbol questions above once checked for null.
const PaFunctionSymbol* PaSymbolAsFunction(const PaSymbol* symbol) { return symbol->AsFunctionSymbol(); }

}  // namespace dbginfo
