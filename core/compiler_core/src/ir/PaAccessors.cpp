/*
 * Turns front-end records into type and symbol objects. Types come from PaAllTypesEDG, while each
 * symbol request goes to the one PaSymbolTableEDG instance, in a lookup chosen by the kind of
 * record. The functions keep no state of their own.
 */
#include "core/compiler_core/src/ir/PaAccessors.h"

#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"

using quillc::PaSymbolTableEDG;

quillc::PaType* PaTypeForRecord(const fe::TypeRecord* record) {
    // Null is caught here, so Create is not called for a missing record.
    return record != nullptr ? quillc::PaAllTypesEDG::Create(record) : nullptr;
}

quillc::PaVoidType* PaVoidTypeHandle() {
    quillc::PaType* type = PaTypeForRecord(fe::VoidType());
    // AsVoidType narrows the general type object; null is passed on when there is no type to ask.
    return type != nullptr ? type->AsVoidType() : nullptr;
}

quillc::PaSymbol* PaSymbolForEntry(const fe::SymbolEntry* entry) { return PaSymbolTableEDG::Instance().ForEntry(entry); }

quillc::PaSymbol* PaSymbolForVariable(const fe::Variable* variable) {
    return PaSymbolTableEDG::Instance().ForVariable(variable);
}

quillc::PaSymbol* PaSymbolForConstant(const fe::Constant* constant) {
    return PaSymbolTableEDG::Instance().ForConstant(constant);
}

quillc::PaSymbol* PaSymbolForRoutine(const fe::Routine* routine) {
    return PaSymbolTableEDG::Instance().ForRoutine(routine);
}

quillc::PaSymbol* PaSymbolForLabel(const fe::Label* label) { return PaSymbolTableEDG::Instance().ForLabel(label); }

quillc::PaSymbol* PaSymbolForType(const fe::TypeRecord* type) { return PaSymbolTableEDG::Instance().ForType(type); }
