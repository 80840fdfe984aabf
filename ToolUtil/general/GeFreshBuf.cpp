/*
 * Tracks the output column by watching each character on its way to the target buffer, and uses it
 * for tabs and hanging indentation. Tabs find the buffer through the registry that constructor and
 * destructor maintain.
 */
#include "ToolUtil/general/GeFreshBuf.h"

#include <string_view>
#include <unordered_set>

namespace {

std::unordered_set<const std::streambuf*>& LiveBuffers() {
    static std::unordered_set<const std::streambuf*> buffers;
    return buffers;
}

}  // namespace

GeFreshBuf::GeFreshBuf(std::basic_ios<char>& stream) : GeForwardingStreambuf(stream) {
    LiveBuffers().insert(this);
}

GeFreshBuf::~GeFreshBuf() { LiveBuffers().erase(this); }

GeFreshBuf::int_type GeFreshBuf::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        column_ = traits_type::to_char_type(c) == '\n' ? 0 : column_ + 1;
    }
    return GeForwardingStreambuf::overflow(c);
}

void GeFreshBuf::TabTo(int n) {
    // From column 12 to 4, the line feed passes through overflow and resets the column to 0, then
    // four blanks follow.
    if (n < column_) sputc('\n');
    while (column_ < n) sputc(' ');
}

GeFreshBuf* GeFreshBuf::Of(const std::basic_ios<char>& stream) {
    std::streambuf* buffer = stream.rdbuf();
    // The registry, not run-time type information, tells: a dead buffer's address may be reused.
    if (!buffer || !LiveBuffers().count(buffer)) return nullptr;
    // The cast is valid because only the constructor of this class enters buffers in the registry.
    return static_cast<GeFreshBuf*>(buffer);
}

int GeFreshBuf::ColumnOf(const std::basic_ios<char>& stream) {
    const GeFreshBuf* fresh = Of(stream);
    return fresh ? fresh->Column() : 0;
}

std::ostream& operator<<(std::ostream& stream, GeTab tab) {
    if (GeFreshBuf* fresh = GeFreshBuf::Of(stream)) fresh->TabTo(tab.column);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const GeIndentedText& text) {
    std::string_view rest = text.text;
    std::size_t end = rest.find('\n');
    stream << GeTab{text.column} << rest.substr(0, end);
    while (end != std::string_view::npos) {
        rest.remove_prefix(end + 1);
        end = rest.find('\n');
        // The line end resets the column to 0, so the tab writes the full indentation.
        stream << std::endl << GeTab{text.column} << rest.substr(0, end);
    }
    return stream;
}

GeFreshStreamGuard::GeFreshStreamGuard(std::basic_ios<char>& stream) {
    if (!GeFreshBuf::Of(stream)) installed_ = new GeFreshBuf(stream);
}

// Nothing was installed if the stream already had such a buffer, and deleting null does nothing.
GeFreshStreamGuard::~GeFreshStreamGuard() { delete installed_; }
