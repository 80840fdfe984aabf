#include "assembler/AsmEngine.h"

// A statement's place in the source: the line being read, its file, listing settings and macro
// call. The statements themselves and their segment parts are AsmSegments'.

namespace quilla {

Stmt* AsmEngine::NewStatement() {
    Stmt* s = segs_.NewStatement();
    s->line = curLineNo;
    s->file = curFile;
    s->text = scanner_.Line();
    s->fileIndex = curIncludeNumber;
    s->listFlags = listCtl;
    if (curSource && curSource->hasListFlags) s->listFlags = curSource->listFlags;
    if (inputs_.IncludeDepth() > 0 && !options_.listIncludes) s->listFlags &= ~uint32_t{LC_ON};
    s->origin = curOrigin;
    // Lines of a macro expansion remember the call (of the outermost expansion).
    if (const LineSource* outermost = inputs_.OutermostMacro()) s->call = outermost->call;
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
    curFile = file;
    curLineNo = lineNo;
    scanner_.StartLine(text);
    curOrigin = origin;
}

}  // namespace quilla
