#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/compiler_core/src/parser/edg_specific/PaInit.h"

// Defines the macros that describe the target's types to the source and the target's library
// headers (sizes, limits, the width-named integer types, the memory-attribute macros and
// memory lists, the identification and the target's own macros), in the front end, before the
// first line is read.
void PaDefinePredefinedMacros(const PaInit::Impl& setup);

// The same sequence as (name, value) pairs, function-like macros as "NAME(_P1,_P2)" with their
// replacement text; what PaDefinePredefinedMacros enters.
std::vector<std::pair<std::string, std::string>> PaPredefinedMacroList(const PaInit::Impl& setup);
