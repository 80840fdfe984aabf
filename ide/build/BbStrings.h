#pragma once
#include <string>

// The texts of benchbuild.
enum BbStringId : unsigned {
    kBbUsage = 16384,
    kBbTitle = 16385,
    kBbNotice = 16386,
    kBbBadProjectPath = 16387,
    kBbPathNotAbsolute = 16388,
    kBbUnknownLevel = 16389,
    kBbCannotSave = 16390,
    kBbSaveFailed = 16391,
    kBbLoadFailed = 16392,
    kBbNoConfiguration = 16393,
    kBbConfigurationMissing = 16394,
    kBbErrorLine = 16395,
    kBbProjectExists = 16396,
    kBbUnknownToolChain = 16397,
};

// A text of benchbuild, in the user's language when a language file has it.
std::string BbString(unsigned id);
