#pragma once
#include <cstdint>

// The SAM8 code generator's two reports of a failed consistency check: the routine that found
// it, a short text, up to two values that identify the case and the source line of the check
// (negative: none). Both hand the text to the console's internal error, which ends the
// compilation; where the console returns, callers go on with a neutral value.
void TaInternalError(const char* routine, const char* message, std::int32_t p0, std::int32_t p1, std::int32_t line);
void report_internal_error(const char* routine, const char* message, std::int32_t line);
