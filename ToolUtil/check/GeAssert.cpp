#include "ToolUtil/check/GeAssert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void ReportOnStandardError(const char* text) {
    std::fprintf(stderr, "Internal error: [%s]: %s\n", GeAssertModule, text);
}

// Read by every thread that fails a check (the debugger's threads among them).
std::atomic<GeInternalErrorHandler> installedHandler{&ReportOnStandardError};

}  // namespace

void GeAssert(bool condition, const char* format, ...) {
    if (condition) return;
    char text[GeAssertTextSize];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a longer text and always terminates it.
    const int length = std::vsnprintf(text, sizeof text, format ? format : "", arguments);
    va_end(arguments);
    // A format the C library refuses still leaves a failed check to report.
    if (length < 0) std::snprintf(text, sizeof text, "%s", format ? format : "");
    GeInternalError(text);
}

void GeInternalError(const char* text) {
    installedHandler.load()(text ? text : "");
}

GeInternalErrorHandler GeSetInternalErrorHandler(GeInternalErrorHandler handler) {
    return installedHandler.exchange(handler ? handler : &ReportOnStandardError);
}
