/*
 * Cuts and unescapes words while keeping their source ranges usable for messages.
 */
#include "ToolUtil/cmdline/ClArgText.h"

#include <algorithm>

ClArgText ClArgText::Substr(std::size_t offset) const {
    // An offset past the end gives an empty text instead of an exception.
    offset = std::min(offset, text.size());
    const auto columns = static_cast<std::uint32_t>(offset);
    return {text.substr(offset), DiSourceRange(range.Start().MovedRight(columns), range.End())};
}

ClArgText ClArgText::Unescape() const {
    if (text.compare(0, 3, "---") == 0) return {text.substr(2), range};
    return *this;
}
