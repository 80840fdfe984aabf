/*
 * Prints a heading chosen by the failure kind, and the optional text, to standard output, then
 * raises the heading as an internal error.
 */
#include "ToolUtil/ssvalue/SsConstFolding.h"

#include <cstdio>

#include "ToolUtil/check/GeAssert.h"

void ConstFoldingError(int kind, const char* text) {
    if (kind == 0) return;
    const char* heading;
    switch (kind) {
        case 1: heading = "Const_Folding - Internal error "; break;
        case 2: heading = "Const_Folding - Operand error "; break;
        case 3: heading = "Const_Folding - Operation error "; break;
        case 4: heading = "Const_Folding - Function error "; break;
        default: heading = "Const_Folding - Error error "; break;
    }
    std::fputs(heading, stdout);
    if (text) std::fputs(text, stdout);
    // Flushed first, since the internal error handler may end the program.
    std::fflush(stdout);
    GeInternalError(heading);
}
