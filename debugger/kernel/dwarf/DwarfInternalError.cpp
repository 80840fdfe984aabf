/*
 * Passes the text to the shared check, which must not return.
 */
#include "debugger/kernel/dwarf/DwarfInternalError.h"

#include "debugger/kernel/internalerror/DuInternalError.h"

void DwarfInternalError(const std::string& text) { DuInternalError(text); }
