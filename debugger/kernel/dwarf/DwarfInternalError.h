#pragma once
#include <string>

// Reports a broken invariant of the DWARF reader through the shared check library and abandons
// the operation by throwing the kernel's internal-error exception, which the kernel's table
// function catches. It never returns, so callers need no path after it.
[[noreturn]] void DwarfInternalError(const std::string& text);
