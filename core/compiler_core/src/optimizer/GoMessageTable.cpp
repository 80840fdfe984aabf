/*
 * Defines the texts looked up by message number; the declared size rejects a surplus entry at
 * compile time, while a missing one would silently be null.
 */
#include "core/compiler_core/src/optimizer/GoMessageTable.h"

const char* const GoMessageTable[GoMessageCount + 1] = {
    nullptr,
    "Unknown token %sq encountered in #pragma optimize, discarded",
    "Unknown syntax in #pragma optimize, discarded",
    "Optimization can only be lowered from the default, not raised",
    "Could not inline %n",
    "Too low level of optimization to inline %n",
};
