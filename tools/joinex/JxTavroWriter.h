#pragma once
#include "tools/joinex/JxLinker.h"

namespace joinex {

// The linked program as a Tavro executable for the debugger: a header part with the names and
// types of every module (renumbered into one file-wide table each), then one part per linked
// module with its attribute records, its source-line sequence, its symbols at their final
// addresses (functions with their frame sizes), its code with a statement program per segment
// part, and its end record (the entry module's carries the entry address); every part ends
// with its check value, the file with the file-end byte.
Bytes WriteTavroExecutable(const Linker& linker);

// Walks the debug records that the executable carries with new numbers (call-frame records,
// statement information, register lists); throws TvFormatError for one whose fields run past its
// end, so that damage is refused when the module is read.
void CheckCarriedRecords(const Module& module);

}  // namespace joinex
