#pragma once
#include "core/compiler_core/src/setup/SuContinuation.h"

class ClLine;
class SuConcreteSetup;
struct SuDiagnosticsTables;

// The end of the set-up chain: registers "--diagnostics_tables", prints the option list when
// the command line holds no word at all, parses the command line with every subsystem's
// options and takes the one source file.
class SuDoItContinuation : public SuContinuation {
public:
    SuDoItContinuation(ClLine& line, SuConcreteSetup& setup, SuDiagnosticsTables& tables)
        : line_(line), setup_(setup), tables_(tables) {}
    void Run() override;

private:
    ClLine& line_;
    SuConcreteSetup& setup_;
    SuDiagnosticsTables& tables_;
};
