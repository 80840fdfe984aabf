#pragma once
#include <cstdint>
#include <string>

#include "debugger/driverlib/DbuExport.h"

// What the module check asks of the loaded debug information: a module's raw record of a name
// (the number of bytes placed) and the text stored for a name of the name map (null for none).
// The caller passes its own kernel's answers: each module has its own binding.
struct DbuModuleQueries {
    std::uint32_t (*moduleQuery)(const char* module, const char* query, char* out, std::uint32_t outSize);
    const char* (*mapName)(const char* name);
};

// Checks that a loaded module was built for this target: its target identity, its core against
// `configuredCore` (the name the --core option selects, empty without it), its code and data
// models. A mismatch is reported as a warning and answers 0xffff; otherwise 0. The driver and the
// processor descriptor both check modules through this one routine.
DBU_API std::uint16_t DbuCheckModule(const DbuModuleQueries& queries, const char* module,
                                     const std::string& configuredCore);
