#include "assembler/AsmEngine.h"

// A statement's place in the source: the line being read, its file, listing settings and macro
// call. The statements themselves and their segment parts are AsmSegments'.

namespace quilla {

Stmt* AsmEngine::NewStatement() {
    Stmt* s = segs_.NewStatement();
    s->line = input_.Line();
    s->file = input_.KeptFile();
    s->text = scanner_.Line();
    s->fileIndex = input_.IncludeNumber();
    s->listFlags = listCtl;
    if (const LineSource* source = input_.Source(); source && source->hasListFlags) s->listFlags = source->listFlags;
    if (input_.IncludeDepth() > 0 && !options_.listIncludes) s->listFlags &= ~uint32_t{LC_ON};
    s->origin = input_.Origin();
    // Lines of a macro expansion remember the call (of the outermost expansion).
    if (const LineSource* outermost = input_.Stack().OutermostMacro()) s->call = outermost->call;
    curStmt = s;
    diags_.GiveHeldLines(s);
    return s;
}

void AsmEngine::LocationOverflow(Stmt* s, uint32_t limit) {
    SetNumberArgument(static_cast<long>(limit));
    StmtError(s, 66, 1);
    FatalExit();
}

void AsmEngine::SetCurrentLine(const std::string& file, int lineNo, const std::string& text, int origin) {
    input_.SetPlace(file, lineNo, origin);
    scanner_.StartLine(text);
}

}  // namespace quilla
