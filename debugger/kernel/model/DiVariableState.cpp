/*
 * Turns a state kind into its display text through a table indexed by the kind.
 */
#include "debugger/kernel/model/DiVariableState.h"

#include <ostream>

#include "debugger/kernel/internalerror/DuInternalError.h"

void WriteStateKind(std::ostream& stream, std::int32_t kind) {
    static constexpr const char* kTexts[] = {"Illegal", "R/W", "R/?W", "R", "-"};
    // The upper bound must match the last index of kTexts.
    if (kind < 0 || kind > 4) DuInternalError("Unknown state kind: " + std::to_string(kind));
    stream << kTexts[kind];
}
