#pragma once
#include <string>
#include <utility>
#include <vector>

struct TaGlobalState;

// The macros the SAM8 target defines for the core and the memory models, in the order it
// defines them.
std::vector<std::pair<std::string, std::string>> TaPredefinedMacros(const TaGlobalState& state);
// The value of __CORE__: 0 sam8, 1 sam8x, 2 sam8xrc, 3 sam8xri, 4 sam8xrcri.
int TaCoreMacroValue(const TaGlobalState& state);
