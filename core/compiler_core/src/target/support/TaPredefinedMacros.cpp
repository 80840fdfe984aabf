/*
 * Turns the parsed core and model settings into macro definitions. The core names are defined on
 * every core as constants to compare with __CORE__, so testing whether __SAM8X__ is defined tells
 * nothing about the selected core.
 */
#include "core/compiler_core/src/target/support/TaPredefinedMacros.h"

#include "core/compiler_core/src/target/support/TaGlobalState.h"

int TaCoreMacroValue(const TaGlobalState& state) {
    switch (state.coreFamily) {
    case 0:
        return 0;
    case 1:
        // Family 1 with the rc variant gives 2, the value of __SAM8XRC__. Family 0 ignores the
        // variant.
        return state.rcVariant ? 2 : 1;
    default:
        return state.rcVariant ? 4 : 3;
    }
}

std::vector<std::pair<std::string, std::string>> TaPredefinedMacros(const TaGlobalState& state) {
    return {
        {"__QUILLC__", "1"},
        {"__LITTLE_ENDIAN__", "0"},
        {"__SMALL_MODEL__", "0"},
        {"__LARGE_MODEL__", "1"},
        {"__DATA_MODEL__", state.dataModel == 1 ? "1" : "0"},
        {"__CODE_MODEL__", state.codeModel == 1 ? "1" : "0"},
        {"__SAM8__", "0"},
        {"__SAM8X__", "1"},
        {"__SAM8XRC__", "2"},
        {"__SAM8XRI__", "3"},
        {"__SAM8XRCRI__", "4"},
        {"__CORE__", std::to_string(TaCoreMacroValue(state))},
    };
}
