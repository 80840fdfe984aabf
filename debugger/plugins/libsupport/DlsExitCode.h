#pragma once
#include <cstdint>

#include "common/shellkit/IfArgVarExpander.h"
#include "debugger/kit/DkBreakpoint.h"

// The exit code of the program's last exit, as "$EXIT_CODE$" answers it: set by the library's
// exit (either convention), forgotten when the target is reset or another program is loaded,
// so that a flash loader is judged by its own exit.
void DlsSetExitCode(std::int32_t code);
void DlsClearExitCode();

// Answers "$EXIT_CODE$" while an exit code is known. One instance per module, alive while the
// module is loaded.
class ExitCodeExpander : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override;
};

// A stop at an exit label of the label-hook convention: the exit code is in RR14 there.
class DlsExitBreak : public DkBreakpoint {
public:
    explicit DlsExitBreak(const DcLocation& at);
    int Execute() override;
};
