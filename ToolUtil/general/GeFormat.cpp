/*
 * Saves and restores stream formats last in, first out; an entry does not record its stream, so
 * saves and restores must nest properly even across streams.
 */
#include "ToolUtil/general/GeFormat.h"

#include <deque>

namespace {

struct SavedFormat {
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    char fill;
};

std::deque<SavedFormat>& FormatStack() {
    static std::deque<SavedFormat> stack;
    return stack;
}

}  // namespace

std::basic_ios<char>& GeSaveFormat(std::basic_ios<char>& stream) {
    FormatStack().push_back({stream.flags(), stream.precision(), stream.fill()});
    return stream;
}

std::basic_ios<char>& GeRestoreFormat(std::basic_ios<char>& stream) {
    std::deque<SavedFormat>& stack = FormatStack();
    if (stack.empty()) return stream;
    // This refers into the stack, so the entry is popped only after its last use.
    const SavedFormat& saved = stack.back();
    stream.flags(saved.flags);
    stream.precision(saved.precision);
    stream.fill(saved.fill);
    stack.pop_back();
    return stream;
}
