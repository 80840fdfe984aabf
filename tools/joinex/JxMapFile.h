#pragma once
#include <string>

#include "tools/joinex/JxLinker.h"

namespace joinex {

// The linker's list file: the run's summary, then by the letters of -x the module map ("m", and
// the default), the segment map ("s", and the default) and the symbol listing ("e").
std::string WriteMapFile(const Linker& linker, const Options& options, const std::string& commandLine);

}  // namespace joinex
