/*
 * Builds messages from a resource string or given text, with format errors switched off on the
 * object first.
 */
#include "common/resources/ResFormat.h"

#include "common/resources/ResString.h"

namespace {

boost::wformat& ParseQuietly(boost::wformat& format, const std::wstring& text) {
    // Must come before parse, which would otherwise throw on a malformed format string.
    format.exceptions(boost::io::no_error_bits);
    format.parse(text);
    return format;
}

}  // namespace

ResFormat::ResFormat(int id) {
    ParseQuietly(*this, ResWString(static_cast<unsigned>(id)));
}

ResFormat::ResFormat(const char* text) {
    ParseQuietly(*this, text ? IfM2U(text) : std::wstring());
}

std::string ResFormatStr(const ResFormat& format) {
    return IfU2M(format.str());
}
