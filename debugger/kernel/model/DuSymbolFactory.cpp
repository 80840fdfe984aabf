/*
 * Chooses the kernel symbol class for an object-format symbol by trying its casts in turn:
 * variable, function, typedef, then assembler symbol.
 */
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/DuTypedefSymbol.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

// The model's basic-type code of the type of assembler labels and constants (int).
constexpr std::int32_t kLabelTypeCode = 6;

}  // namespace

std::unique_ptr<DuSymbol> DuSymbol::Create(const PaSymbol* symbol) {
    if (!symbol) return nullptr;
    if (const PaVariableSymbol* variable = symbol->AsVariableSymbol())
        return std::make_unique<DuCVariableSymbol>(variable);
    if (const PaFunctionSymbol* function = symbol->AsFunctionSymbol())
        return std::make_unique<DuFunctionSymbol>(function);
    if (const PaTypedefSymbol* typedefSymbol = symbol->AsTypedefSymbol())
        return std::make_unique<DuTypedefSymbol>(typedefSymbol);
    // The label's type comes from the current model, the only point where this function itself
    // asks for one.
    if (const auto* label = dynamic_cast<const PaAsmSymbol*>(symbol))
        return std::make_unique<DuAsmLabelSymbol>(label, DuCurrentModel().BasicType(kLabelTypeCode));
    // Callers must test for null before passing the result to DuSymbolTable::Add, which
    // dereferences it at once.
    return nullptr;
}
