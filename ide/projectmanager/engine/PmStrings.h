#pragma once
#include <string>

// The ids of the engine's own message texts.
enum PmStringId : unsigned {
    kPmStartFailed = 21066,
    kPmProgramNotStarted = 21072,
    kPmKindWarning = 21073,
    kPmKindRemark = 21074,
    kPmKindError = 21075,
    kPmKindFatalError = 21076,
    kPmKindInternalError = 21077,
    kPmInternalError = 21078,
    kPmFatalError = 21079,
    kPmUncontrolledTermination = 21080,
    kPmToolFailure = 21081,
};

// A text of the engine, in the user's language when a language file has it.
std::string PmString(unsigned id);
