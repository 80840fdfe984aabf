#pragma once
#include <string>
#include <string_view>
#include <vector>

// A file mask of the find-in-files dialog: wildcard patterns separated by ';' ("*.h;*.hpp"),
// blanks around each ignored, '*' any run of characters and '?' one character. A file name
// matches when one pattern matches all of it, ignoring the case of ASCII letters; a pattern
// ending in ".*" also takes a name without a dot ("*.*" is every file). Matched
// directly, without a regular expression engine, so no mask can make it fail or take long:
// each pattern is matched in at most (name length × pattern length) steps.
class FfMask {
public:
    explicit FfMask(std::string_view mask);
    bool Matches(std::string_view fileName) const;
    const std::vector<std::string>& Patterns() const { return patterns_; }

private:
    std::vector<std::string> patterns_;
};
