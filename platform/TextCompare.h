#pragma once
#include <string_view>

namespace platform {

// ASCII case folding as the system's names (ini sections and keys, registry keys, environment
// variables) compare; bytes above 127 compare exactly.
constexpr char FoldCase(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

}  // namespace platform
