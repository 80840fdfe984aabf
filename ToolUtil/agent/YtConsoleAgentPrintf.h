#pragma once
#include <cstdarg>

// A free-text comment of the given severity, formatted printf-style into at most 1023
// characters (longer text is cut). With an agent it becomes a comment record (type 21 for
// severity 1, 34 for 2, 33 for 3, 30 for any other); without one the text goes to standard
// output as it is, because the built-in assembler engine reports through this routine in
// every run, with or without the build engine.
// Returns the formatting routine's result; when that is negative nothing is written.
int YtConsoleAgentPrintf(int severity, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int YtConsoleAgentVPrintf(int severity, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));
