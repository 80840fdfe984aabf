/*
 * Holds the process-wide target state and the runtime model symbol, each in a function-local
 * static made on first use.
 */
#include "core/compiler_core/src/target/support/TaGlobalState.h"

#include "core/compiler_core/src/target/support/TargetOptions.h"

namespace {

// Kept outside TaGlobalState, so Reset does not clear the symbol.
std::string& ModelSymbol() {
    static std::string symbol;
    return symbol;
}

}  // namespace

void TaGlobalState::SetRuntimeModelSymbol(std::string symbol) { ModelSymbol() = std::move(symbol); }

const std::string& TaGlobalState::RuntimeModelSymbol() { return ModelSymbol(); }

TaGlobalState& TaGlobalState::Instance() {
    static TaGlobalState state;
    return state;
}

// Leaves genericPointers and the per-function fields alone; the set-up calls Reset first to give
// them their defaults.
void TaGlobalState::LoadOptions(const TargetOptions& options) {
    coreFamily = options.CoreFamily();
    rcVariant = options.RcVariant() != 0;
    dataModel = options.DataModel();
    codeModel = options.CodeModel();
    eepromSupport = options.EepromSupport() != 0;
    constantsInRom = options.ConstantsInRom() != 0;
    tinyFuncLibraryCalls = options.TinyFuncLibraryCalls() != 0;
    dataAlignmentDisabled = options.DataAlignmentDisabled() != 0;
    ebkLevel = options.EbkLevel();
}
