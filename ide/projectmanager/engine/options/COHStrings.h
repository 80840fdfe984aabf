#pragma once
#include <string>

// Texts of the option library's messages, by the ids of the language resources.
enum COHStringId : unsigned {
    kCohDataTooOld = 21082,
    kCohDataTooNew = 21083,
    kCohBadKind = 21084,
    kCohUnknownOption = 21085,
    kCohUnknownVersion = 21086,
    kCohBadIndex = 21087,
    kCohNewerSettings = 21928,
    kCohNewerSettingsHint = 21930,
    kCohNewerSettingsDetail = 21931,
    kCohNewerItemSet = 21932,
    kCohNumberRange = 21933,
    kCohMenuValueDropped = 21934,
    kCohMenuValueReplacement = 21935,
};

std::string COHString(unsigned id);
