#pragma once
#include <string>

// The kernel's own message texts, by the ids its clients and language files know them by.
enum KrMessageId : unsigned {
    kKrRunFailed = 21504,
    kKrTargetBusy = 21505,
    kKrSteppingToLocations = 21506,
    kKrTemporaryBreak = 21507,
    kKrMacroFailed = 21559,
    kKrTargetReset = 21560,
    kKrLoaded = 21561,
    kKrLoaderFailed = 21562,
    kKrLoadFailed = 21563,
};

// The text of a message, with %1% replaced by `argument`.
std::string KrMessage(KrMessageId id, const std::string& argument = std::string());
