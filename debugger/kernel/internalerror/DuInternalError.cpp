/*
 * Turns a failed internal check into a printed report and a DuInternalErrorException; the
 * exception comes from the kernel's handler when that is installed, and otherwise from
 * DuInternalError itself once the installed handler has returned.
 */
#include "debugger/kernel/internalerror/DuInternalError.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "ToolUtil/check/GeAssert.h"

void DuKernelInternalErrorHandler(const char* text) {
    std::string line = "GeInternalError('";
    line += text ? text : "";
    line += "')";
    // A text longer than the report line is cut, never refused: the report must reach the user.
    if (line.size() > DuInternalErrorLineLimit) line.resize(DuInternalErrorLineLimit);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    throw DuInternalErrorException(text ? text : "");
}

void DuInstallInternalErrorHandler() { GeSetInternalErrorHandler(&DuKernelInternalErrorHandler); }

void DuInternalError(const std::string& text) {
    GeInternalError(text.c_str());
    throw DuInternalErrorException(text);
}

void GeInternalErrorFormat(const char* format, ...) {
    char text[DuInternalErrorFormatLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    va_end(arguments);
    // A negative length means that vsnprintf could not format the arguments; the bare format
    // string is then reported, so the buffer holds defined text in either case.
    if (length < 0) std::snprintf(text, sizeof text, "%s", format ? format : "");
    DuInternalError(text);
}
