#pragma once
#include <cstddef>

// Internal checks: the one way every part of a deliverable states a consistency condition.
//
// The text of a failed check is formatted here, the same for every deliverable; what happens
// next is the deliverable's own decision, made by the handler it installs: the compiler reports
// an internal error through its message console (which ends the compilation), the debugger
// kernel reports and abandons the operation without ending the process. A handler may return
// (GeAssert then returns to its caller) or throw.

// Longest text of a check, terminator included. A longer text is cut to the first
// GeAssertTextSize - 1 characters: a check that fails must always be reported.
inline constexpr std::size_t GeAssertTextSize = 2000;

// Module name under which the checks' texts are reported.
inline constexpr const char* GeAssertModule = "CoreUtil/General";

// When `condition` is false, formats the printf-style text and hands it to GeInternalError.
// When it is true, the text is not formatted.
void GeAssert(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hands the text of a failed check to the installed handler (null counts as empty).
void GeInternalError(const char* text);

using GeInternalErrorHandler = void (*)(const char* text);

// Installs the handler of failed checks for the whole process and answers the previous one.
// Null restores the default, which writes "Internal error: [CoreUtil/General]: " and the text
// to standard error and returns.
GeInternalErrorHandler GeSetInternalErrorHandler(GeInternalErrorHandler handler);
