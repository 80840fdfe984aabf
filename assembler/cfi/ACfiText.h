#pragma once
#include <cctype>
#include <string>

// CFI keywords, and the names of CFAs and resources, compare without regard to case; the names of
// names, common and data blocks compare exactly.
inline bool ACfiSameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
