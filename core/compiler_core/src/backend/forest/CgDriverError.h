#pragma once
#include <string_view>

#include "ToolUtil/general/DiSourceRange.h"

class DiStatement;

// Internal errors of the code generator: reported under the module "CgDriver" at the source
// range of the statement being generated. `where` names the reporting routine for the reader
// of the code; it is not part of the report.
void CgDriverError(std::string_view where, std::string_view message);

// The debug statement of the root being rewritten; process-wide, as only one rewriter runs.
DiStatement* CgCurrentStatement();
void CgSetCurrentStatement(DiStatement* statement);
// A statement's whole source extent; empty for none. Read through the statement's virtual
// range accessors only, so that the code generator does not link the debug-information library
// for a report.
DiSourceRange CgStatementRange(const DiStatement* statement);
