#include "debugger/kernel/dwarf/DwarfInternalError.h"

#include "debugger/kernel/model/DuInternalError.h"

void DwarfInternalError(const std::string& text) { DuInternalError(text); }
