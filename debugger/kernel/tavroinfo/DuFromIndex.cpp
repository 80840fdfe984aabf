/*
 * Forwards the index look-ups of one module to the DuTavroInfo model and adapts the results to the
 * reader interface. Symbols are looked up with the module number, names and types by index alone.
 */
#include "debugger/kernel/tavroinfo/DuFromIndex.h"

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

const PaFunctionSymbol* DuFromIndex::FunctionSymbol(std::uint32_t index) const {
    return model_.FunctionSymbolByIndex(module_, index);
}

const PaSymbol* DuFromIndex::Symbol(std::uint32_t index) const {
    const PaFunctionSymbol* function = FunctionSymbol(index);
    return function ? static_cast<const PaSymbol*>(function) : nullptr;
}

const char* DuFromIndex::FunctionName(std::uint32_t index) const {
    // This string dies at the return, so the pointer handed out has to come from the interned
    // copy.
    std::string text;
    model_.NameByIndex(text, index);
    return GeInternText(text.c_str());
}

const PaType* DuFromIndex::Type(std::uint32_t index) const {
    const PaFunctionType* type = model_.FunctionTypeByIndex(index);
    return type ? static_cast<const PaType*>(type) : nullptr;
}
