#pragma once
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {
class PaSymbol;
class PaType;
class PaVoidType;
}  // namespace quillc

// From the front end's records to the system's objects, as plain functions for the front-end
// driver, the type model, the symbols and the IL translation. Each answers null for null.
extern "C" {
quillc::PaType* PaTypeForRecord(const fe::TypeRecord* record);
quillc::PaVoidType* PaVoidTypeHandle();
quillc::PaSymbol* PaSymbolForEntry(const fe::SymbolEntry* entry);
quillc::PaSymbol* PaSymbolForVariable(const fe::Variable* variable);
quillc::PaSymbol* PaSymbolForConstant(const fe::Constant* constant);
quillc::PaSymbol* PaSymbolForRoutine(const fe::Routine* routine);
quillc::PaSymbol* PaSymbolForLabel(const fe::Label* label);
quillc::PaSymbol* PaSymbolForType(const fe::TypeRecord* type);
}
