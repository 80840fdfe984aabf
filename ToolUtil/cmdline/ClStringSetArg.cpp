/*
 * Cuts the value at each separator and appends the pieces.
 */
#include "ToolUtil/cmdline/ClStringSetArg.h"

void ClStringSetArg::Split(std::vector<std::string>& pieces) const {
    const std::string& value = GetValue();
    std::size_t position = 0;
    for (;;) {
        const std::size_t next = value.find(separator_, position);
        // In "a,,b" the second search starts on a comma, so nothing is added; at npos, substr
        // clamps the length.
        if (next != position) pieces.push_back(value.substr(position, next - position));
        if (next == std::string::npos) return;
        position = next + 1;
    }
}
