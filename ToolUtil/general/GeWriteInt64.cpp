/*
 * Formats a 64-bit integer by turning the stream's sign, prefix and base flags into a printf
 * format, then inserts the finished text as one string.
 */
#include "ToolUtil/general/GeWriteInt64.h"

#include <cstdio>
#include <ostream>
#include <string>

std::ostream& GeWriteInt64(std::ostream& stream, std::int64_t value) {
    const std::ios_base::fmtflags flags = stream.flags();
    std::string format = "%";
    if (flags & std::ios_base::showpos) format += '+';
    if (flags & std::ios_base::showbase) format += '#';
    char buffer[100];
    switch (flags & std::ios_base::basefield) {
    case std::ios_base::oct:
        std::snprintf(buffer, sizeof buffer, (format + "llo").c_str(), static_cast<unsigned long long>(value));
        break;
    case std::ios_base::hex:
        // The cast shows a negative value as its two's complement, so -1 gives sixteen F digits; a
        // plus flag has no effect here.
        std::snprintf(buffer, sizeof buffer, (format + "llX").c_str(), static_cast<unsigned long long>(value));
        break;
    default:
        std::snprintf(buffer, sizeof buffer, (format + "lld").c_str(), static_cast<long long>(value));
        break;
    }
    return stream << buffer;
}
