#pragma once
#include <initializer_list>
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
    kKrImageS19TooFar = 21564,
    kKrImageS28TooFar = 21565,
    kKrImageFormatUnknown = 21566,
    kKrImageCannotCreate = 21567,
    kKrImageZonesDiffer = 21568,
    kKrImageSaved = 21569,
    kKrImageLoaded = 21570,
    kKrImageInvalid = 21571,
    kKrImageCannotOpen = 21572,
    kKrImageIntelDescription = 21598,
    kKrImageMotorolaDescription = 21599,
    kKrImageS19Description = 21600,
    kKrImageS28Description = 21601,
    kKrImageS37Description = 21602,
    kKrImageRangeReversed = 21603,
    kKrImageReadFailed = 21604,
};

// The text of a message, with %1%, %2%, ... replaced by the arguments in order.
std::string KrMessage(KrMessageId id, std::initializer_list<std::string> arguments = {});
