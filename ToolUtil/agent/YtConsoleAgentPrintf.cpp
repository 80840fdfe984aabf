/*
 * Formats a text into a fixed buffer and sends it as a comment without tag, file or position when
 * an agent is registered, or as plain bytes to standard output otherwise. The variadic function
 * only wraps the va_list one.
 */
#include "ToolUtil/agent/YtConsoleAgentPrintf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "ToolUtil/agent/YtTypeCode.h"

namespace {

std::uint32_t CommentType(int severity) {
    switch (severity) {
    case 1: return YtTypeCode::CommentSeverity1;
    case 2: return YtTypeCode::CommentSeverity2;
    case 3: return YtTypeCode::OutOfMemory;
    default: return YtTypeCode::InternalError;
    }
}

}  // namespace

int YtConsoleAgentVPrintf(int severity, const char* format, va_list arguments) {
    char text[1024];
    const int result = std::vsnprintf(text, sizeof text, format, arguments);
    // A result above 1023 is no failure: it is the length before cutting, so 1500 characters
    // return 1500 while the buffer holds 1023.
    if (result < 0) return result;
    if (YtConsoleAgent* agent = YtGetConsoleAgent())
        agent->Comment(CommentType(severity), text, nullptr, nullptr, 0, 0);
    else
        YtStandardOutputSink()->Write(std::string_view(text, std::strlen(text)));
    return result;
}

int YtConsoleAgentPrintf(int severity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = YtConsoleAgentVPrintf(severity, format, arguments);
    va_end(arguments);
    return result;
}
