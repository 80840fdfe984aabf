/*
 * Joins the diagnostics, the optional values and the source line into one text for the console's
 * internal error; both public reports end in the same helper.
 */
#include "core/compiler_core/src/target/instr/TaInternalError.h"

#include <string>

#include "ToolUtil/console/MsConsole.h"

namespace {

void Report(const char* routine, std::string text, std::int32_t line) {
    // Zero still prints a line; only a negative value leaves it out.
    if (line >= 0) text += "\nLine: " + std::to_string(line);
    MsConsole::Instance().InternalError(routine != nullptr ? routine : "", text);
}

// A std::string must not be built from a null pointer, so null becomes empty text.
std::string Diagnostics(const char* message) { return std::string("\nDiagnostics: ") + (message != nullptr ? message : ""); }

}  // namespace

void TaInternalError(const char* routine, const char* message, std::int32_t p0, std::int32_t p1, std::int32_t line) {
    Report(routine, Diagnostics(message) + "\nP0: " + std::to_string(p0) + "\nP1: " + std::to_string(p1), line);
}

void report_internal_error(const char* routine, const char* message, std::int32_t line) {
    Report(routine, Diagnostics(message), line);
}
