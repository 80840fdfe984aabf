#pragma once
#include <cstdint>

#include "debugger/kit/DkNotify.h"

// The breakpoint macro functions the driver registers beside its own: __setCodeBreak,
// __clearBreak, __setSimBreak and __setDataBreak; four entries without the end marker.
extern const DkMacroFunction kDbuBreakMacroFunctions[4];

// Removes one breakpoint a macro made (none other); the identifier is the breakpoint's.
void DbuClearMacroBreakpoint(std::uint32_t id);
void DbuClearMacroBreakpoints();
