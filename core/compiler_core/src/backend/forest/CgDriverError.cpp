/*
 * Keeps the statement now being generated in one file-wide pointer and reports internal errors at
 * its source extent.
 */
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/ir/DiStatement.h"

namespace {
DiStatement* currentStatement = nullptr;
}

DiStatement* CgCurrentStatement() { return currentStatement; }
void CgSetCurrentStatement(DiStatement* statement) { currentStatement = statement; }

DiSourceRange CgStatementRange(const DiStatement* statement) {
    if (!statement || statement->RangeCount() == 0) return {};
    DiSourcePosition start = statement->Range(0).Start(), end = statement->Range(0).End();
    for (int i = 1; i < statement->RangeCount(); ++i) {
        const DiSourceRange r = statement->Range(i);
        if (r.Start() < start) start = r.Start();
        if (end < r.End()) end = r.End();
    }
    return {start, end};
}

void CgDriverError(std::string_view, std::string_view message) {
    MsConsole::Instance().InternalError("CgDriver", message, CgStatementRange(currentStatement));
}
