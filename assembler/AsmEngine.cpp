/*
 * Builds the engine and answers the questions its parts ask of it as their host, chiefly the
 * diagnostics: where reading stands, where list text goes and how a fatal failure ends.
 */
#include "assembler/AsmEngine.h"

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "assembler/AsmAcfi.h"

namespace quilla {

// The CFI part receives its host while later members are not yet built, so its constructor may
// keep the reference but not call through it.
AsmEngine::AsmEngine(const AsmOptions& options)
    : io(PlainIoHooks()), acfi(std::make_unique<AsmAcfi>(static_cast<AsmAcfi::Host&>(*this))), options_(options) {
    StartFromOptions();
}

AsmEngine::~AsmEngine() = default;

// ---- What the diagnostics ask of the engine ----

AsmDiagnostics::Reading AsmEngine::ReadingPlace() const {
    AsmDiagnostics::Reading r;
    r.file = input_.File();
    r.line = input_.Line();
    r.text = scanner_.Line();
    r.tokenColumn = scanner_.Tok().col;
    r.readingColumn = static_cast<int>(scanner_.Pos()) + 1;
    r.previousTokenEnd = scanner_.PreviousTokenEnd();
    return r;
}

bool AsmEngine::WriteListFile(const std::string& text) {
    if (!listFile) return false;
    listFile->Write(text);
    return true;
}

void AsmEngine::FileFailure(const std::string& text) {
    Console("\n");
    if (options_.agent) ConsoleMarker(0xC8);
    Console(text + "\n");
    FatalExit();
}

YtConsoleAgent* AsmEngine::Agent() const {
    return console_agent();
}

bool AsmEngine::HandOverInternalError(const char* function, const char* diagnostic, long p0, long p1) {
    // False leaves the report to the diagnostics; a hook, when called, must not return.
    if (!lineMode_ || !lineHooks_.internalError) return false;
    lineHooks_.internalError(function, diagnostic, p0, p1);
    return true;
}

// ---- Source input ----

void AsmEngine::OpenSource(const std::string* name) {
    input_.OpenSource(name);
    moduleName = input_.BaseName();
}

}  // namespace quilla
