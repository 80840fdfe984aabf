/*
 * Declares the console's command-line options, lets the rest of the set-up run, and then applies
 * what was parsed. Setup puts its own parser around the one already in the set-up, and the nested
 * work happens inside continuation.Run, so option values are read only after it returns. The
 * parser is handed over by address, so the options and parsers, which are locals of Setup, must
 * stay in scope for the whole of that call.
 */
#include "core/compiler_core/src/message/MsSubSystem.h"

#include "core/compiler_core/src/message/ClMMultiVal.h"
#include "core/compiler_core/src/message/MsMessageFormatter.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClOnlyOne.h"
#include "ToolUtil/cmdline/ClStringSetArg.h"
#include "ToolUtil/console/MsConsole.h"

#include <iostream>

namespace {

// Message numbers start at 1, so index 0 is a null filler and the count given to AddSubSystem is
// 2, not 3. The order must match the numbers used in the MsMessageId calls of Setup.
const char* const kMsMessages[] = {
    nullptr,
    "Diagnostic tag %sq does not exist, discarded",
    "Diagnostic tag %sq can not have its level changed",
};

// Lives for the set-up only; what the component pointer is for is left open.
struct MsSetupComponent {};

}  // namespace

void MsSubSystem::Setup(SuSetup& setup, SuContinuation& continuation) {
    MsSetupComponent component;
    setup.SetComponent(&component);
    MsConsole& console = MsConsole::Instance();
    console.AddSubSystem("Ms", kMsMessages, 2, "Ms");

    ClFlagArg noWarnings("no_warnings", 0, "Disable generation of warnings");
    ClFlagArg remarks("remarks", 0, "Enable generation of remarks");
    ClFlagArg warningsAreErrors("warnings_are_errors", 0, "All warnings are errors");
    ClFlagArg silent("silent", 0, "Silent operation");
    ClFlagArg warningsAffectExitCode("warnings_affect_exit_code", 0, "Warnings affect exit code");
    ClStringSetArg diagSuppress("diag_suppress", 0, "tag,tag,...", "Suppress the list of tags as diagnostics", ',');
    ClStringSetArg diagRemark("diag_remark", 0, "tag,tag,...", "Treat the list of tags as remark diagnostics", ',');
    ClStringSetArg diagWarning("diag_warning", 0, "tag,tag,...", "Treat the list of tags as warning diagnostics", ',');
    ClStringSetArg diagError("diag_error", 0, "tag,tag,...", "Treat the list of tags as error diagnostics", ',');
    ClFlagArg onlyStdout("only_stdout", 0, "Use stdout only (no console output on stderr)");
    ClFlagArg noWrap("no_wrap_diagnostics", 0, "Don't wrap long lines in diagnostic messages");

    // The inner group lets remarks and warnings_are_errors stand together, while the outer one
    // sets the pair against no_warnings.
    ClAny remarkGroup;
    remarkGroup.AddOption(remarks, false);
    remarkGroup.AddOption(warningsAreErrors, false);
    ClOnlyOne warningGroup;
    warningGroup.Add(remarkGroup);
    warningGroup.AddOption(noWarnings, false);

    ClMMultiVal<MsConsole::Level, ClStringSetArg> levels;
    levels.AddMember(MsConsole::Level::Suppressed, diagSuppress);
    levels.AddMember(MsConsole::Level::Remark, diagRemark);
    levels.AddMember(MsConsole::Level::Warning, diagWarning);
    levels.AddMember(MsConsole::Level::Error, diagError);

    ClAny top;
    top.Add(warningGroup);
    top.AddOption(silent, false);
    top.AddOption(warningsAffectExitCode, false);
    top.Add(levels);
    top.AddOption(onlyStdout, false);
    top.AddOption(noWrap, false);
    // The parser already in the set-up has to be taken in before SetParser replaces it, or its
    // options would be lost.
    top.Add(*setup.Parser());
    setup.SetParser(&top);

    continuation.Run();

    console.SetQuiet(silent.GetValue());
    console.SetWarningsEnabled(!noWarnings.GetValue());
    console.SetRemarksEnabled(remarks.GetValue());
    console.SetWarningsAreErrors(warningsAreErrors.GetValue());
    console.SetWarningsAffectExitCode(warningsAffectExitCode.GetValue());
    if (onlyStdout.GetValue())
        console.SetStandardStream(std::cout);
    if (noWrap.GetValue() && console.GetFormatter() != nullptr)
        console.GetFormatter()->SetLineWidth(-1);
    // Pairs are applied in command-line order. The else chain gives a tag at most one error, and
    // SetSeverity is reached only with an identifier that ParseMessageId has accepted.
    for (const auto& [level, tag] : levels.Values()) {
        MsMessageId id;
        if (!console.ParseMessageId(tag, id))
            console.CommandLineError(MsMessageId("Ms", 1), tag.c_str());
        else if (!console.SetSeverity(id, level))
            console.CommandLineError(MsMessageId("Ms", 2), tag.c_str());
    }
    // Closing comes last, after the errors about tags above have been reported.
    console.Close();
}

SuSubSystem* MsCreateSubSystem() {
    static MsSubSystem subsystem;
    return &subsystem;
}
