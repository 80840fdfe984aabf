#pragma once
#include <string>

// The framework's own texts (its compiled-in English table; a language resource file beside
// the library replaces them), addressed by the ids the system fixes.
enum IfGuiStringId : unsigned {
    IDS_IF_OPTIONS_CAPTION = 20480,
    IDS_IF_DRAG_HINT = 20483,
    IDS_IF_HELP_NO_SEARCH = 20484,
    IDS_IF_HELP_NO_FILES = 20485,
    IDS_IF_HELP_NO_TOPIC = 20486,
    IDS_IF_MORE_WINDOWS = 20487,
    IDS_IF_CLOSE_TAB = 20488,
    IDS_IF_CLOSE_ALL = 20489,
    IDS_IF_CLOSE_ALL_BUT = 20490,
    IDS_IF_ALL_FILES = 20492,
    IDS_IF_CANCEL = 20493,
    IDS_IF_CONTINUE = 20494,
    IDS_IF_DONT_SHOW = 20495,
    IDS_IF_DONT_TELL = 20496,
    IDS_IF_HELP = 20497,
    IDS_IF_IGNORE = 20498,
    IDS_IF_SKIP = 20499,
    IDS_IF_NO = 20500,
    IDS_IF_NO_TO_ALL = 20501,
    IDS_IF_OK = 20502,
    IDS_IF_RETRY = 20503,
    IDS_IF_BUTTON14 = 20504,
    IDS_IF_BUTTON15 = 20505,
    IDS_IF_TRY_AGAIN = 20506,
    IDS_IF_YES = 20507,
    IDS_IF_YES_TO_ALL = 20508,
    IDS_IF_REPORT = 20509,
    IDS_IF_DONT_ASK = 20510,
    IDS_IF_ABORT = 20511,
};

// The text of one of the framework's strings ("<?not found?>" for an unknown id).
std::string IfGuiString(unsigned id);
