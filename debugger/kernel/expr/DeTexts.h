#pragma once
#include <initializer_list>
#include <string>

// The expression evaluator's own texts, by the ids its language files know them by.
enum DeTextId : unsigned {
    kDeSaveZonesDiffer = 21508,
    kDeSaveStopBeforeStart = 21509,
    kDeSaveBelowZone = 21510,
    kDeSaveBeyondZone = 21511,
    kDeTypeDisplayNotOpened = 21512,
    kDeContainerAddressFailed = 21513,
    kDeErrorNotFound = 21514,  // the text of error code 0; codes 1 to 11 follow in order
    kDeErrorTypeRead = 21526,
    kDeErrorFileNotOpen = 21527,
    kDeErrorGeneral = 21528,
    kDeErrorNotSupported = 21529,
    kDeParseError = 21530,
    kDeReportAtSource = 21531,
    kDeReportAtColumn = 21532,
    kDeReport = 21533,
    kDeWrongArgumentCount = 21534,
    kDeNotAFunction = 21535,
    kDeHostPointerText = 21536,
    kDeMacroFunctionText = 21537,
    kDeBuiltinFunctionText = 21538,
    kDeClientFunctionText = 21539,
    kDeBadFileMode = 21540,
    kDeFileNotOpened = 21541,
    kDeOpenFileText = 21542,
    kDeStringTypeName = 21543,
    kDePointerTypeName = 21544,
    kDeFunctionTypeName = 21545,
    kDeFileTypeName = 21546,
    kDeMacroFileNotOpened = 21547,
    kDeMacroFileLoaded = 21548,
    kDeMacroFileUnloaded = 21549,
    kDeMacroSyntaxError = 21550,
    kDeInternalMacroFailed = 21551,
    kDeCharPointerUnreadable = 21552,
    kDeMemberFunctionPointerForm = 21553,
    kDePointerWithoutMemory = 21554,
    kDeUleScopeNotFound = 21555,
    kDeUleScopeAmbiguous = 21556,
    kDeUleBadSize = 21557,
    kDeUleInvalidNumber = 21558,
    kDeCallsTooDeep = 21590,
    kDeLoopDoesNotEnd = 21591,
};

std::string DeText(DeTextId id);
// The text with %1%, %2%, ... replaced by the arguments in order.
std::string DeFormatText(DeTextId id, std::initializer_list<std::string> arguments);
// The text of an evaluation error code.
std::string DeErrorCodeText(int code);
