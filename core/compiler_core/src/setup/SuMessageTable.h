#pragma once
#include <cstdint>

// The set-up's message texts, tag "Su", indexed by message number (entry 0 carries none).
inline constexpr std::uint16_t SuMessageCount = 10;
extern const char* const SuMessageTable[SuMessageCount + 1];

// Message numbers of the table.
enum SuMessage : std::uint16_t {
    SuExactlyOneSourceFile = 1,
    SuUnexpectedArguments = 2,
    SuInOption = 3,
    SuText = 4,
    SuPartText = 5,
    SuParameterBeginsWithMinus = 6,
    SuCannotOpenCommandFile = 7,
    SuCommandFileRecursion = 8,
    SuMissingClosingQuote = 9,
    SuCommentUnclosed = 10,
};
