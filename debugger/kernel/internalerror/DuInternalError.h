#pragma once
#include <stdexcept>
#include <string>

// The debugger kernel's reaction to a broken internal invariant. The text of a failed check is
// formatted by the shared check library; the kernel writes it to standard output as
// "GeInternalError('<text>')" followed by two line ends and abandons the operation that reported
// it by throwing DuInternalErrorException. The kernel table function that was called catches it
// and answers with a status: an internal error never ends the debugger's process.

class DuInternalErrorException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longest report line written by the kernel's handler, without its line ends; a longer line is
// cut to this length.
inline constexpr std::size_t DuInternalErrorLineLimit = 1023;
// Longest text that GeInternalErrorFormat formats; a longer text is cut to this length.
inline constexpr std::size_t DuInternalErrorFormatLimit = 2000;

// The kernel's handler of failed checks: writes the report line and throws.
void DuKernelInternalErrorHandler(const char* text);

// Installs DuKernelInternalErrorHandler for the process (the kernel does so at Init).
void DuInstallInternalErrorHandler();

// Reports the text through the installed handler and abandons the operation. When the installed
// handler returns (a process that has not installed the kernel's handler), the operation is
// abandoned all the same.
[[noreturn]] void DuInternalError(const std::string& text);

// Formats the printf-style text (cut to DuInternalErrorFormatLimit characters) and reports it
// through DuInternalError.
[[noreturn]] void GeInternalErrorFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
