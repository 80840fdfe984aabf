#pragma once
#include <string>

// Texts of the option library's messages, by the ids of the language resources.
enum COHStringId : unsigned {
    kCohNewerSettings = 21928,
    kCohNewerSettingsHint = 21930,
    kCohNewerSettingsDetail = 21931,
    kCohNewerItemSet = 21932,
    kCohNumberRange = 21933,
};

std::string COHString(unsigned id);
