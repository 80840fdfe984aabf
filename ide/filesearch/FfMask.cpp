#include "ide/filesearch/FfMask.h"

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The classic wildcard walk: on a mismatch, go back to just after the last '*' and let it
// take one more character. Linear in the name for each '*', so bounded by the product.
bool Glob(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && Fold(pattern[p]) == Fold(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

FfMask::FfMask(std::string_view mask)
{
    size_t start = 0;
    while (start <= mask.size()) {
        const size_t end = std::min(mask.find(';', start), mask.size());
        std::string_view piece = mask.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ')
            piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ')
            piece.remove_suffix(1);
        if (!piece.empty())
            patterns_.emplace_back(piece);
        start = end + 1;
    }
}

bool FfMask::Matches(std::string_view fileName) const
{
    for (const std::string& pattern : patterns_) {
        if (Glob(pattern, fileName))
            return true;
        // As the system's file searches do, a trailing ".*" also takes names without a dot:
        // "*.*" is every file.
        const std::string_view p = pattern;
        if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && fileName.find('.') == std::string_view::npos && Glob(p.substr(0, p.size() - 2), fileName))
            return true;
    }
    return false;
}
