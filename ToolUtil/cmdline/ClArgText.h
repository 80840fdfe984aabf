#pragma once
#include <cstddef>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"

// One word of the command line with where it came from: the "none" range for the program's
// own arguments, file, line and columns of its first and last character for words read from
// an option file or the options environment variable.
struct ClArgText {
    ClArgText() = default;
    ClArgText(std::string text, DiSourceRange range = {}) : text(std::move(text)), range(range) {}

    // The text from `offset` on, its range starting that many columns further right.
    ClArgText Substr(std::size_t offset) const;
    // A text beginning with "---" loses two dashes, so that "---x" passes "-x" as a parameter
    // that would otherwise look like an option. The range stays that of the whole word.
    ClArgText Unescape() const;

    std::string text;
    DiSourceRange range;
};
