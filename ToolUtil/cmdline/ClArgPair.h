#pragma once
#include <iosfwd>

#include "ToolUtil/cmdline/ClArgText.h"

// One match of an option: the word that named it, its parameter (empty when none), and
// whether the parameter was the following word.
struct ClArgPair {
    ClArgText option;
    ClArgText para;
    bool separate = false;
};

// The option word and, for a separate parameter, a blank and the parameter.
std::ostream& operator<<(std::ostream& stream, const ClArgPair& pair);
