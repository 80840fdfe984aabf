// The front end's own message numbers, texts and severities: the one table of them.

#include <algorithm>
#include <iterator>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

namespace {

// Holds the number, severity and text of the front end's messages in one constant array and
// answers lookups by number with a linear search. The array can also be walked directly through
// its begin and end pointers, as the parser does to find a severity. Because no lookup relies on
// sorted order, a new entry works wherever it stands, but its number must be unique since the
// first match wins. A number missing from the table is tolerated: its text is null and its
// severity is Error.
constexpr MessageEntry kMessages[] = {
    {5, Severity::Catastrophe, "could not open source file %sq"},
    {17, Severity::Error, "expected a \"]\""},
    {18, Severity::Error, "expected a \")\""},
    {30, Severity::Error, "comment unclosed at end of file"},
    {31, Severity::Error, "unrecognized preprocessing directive %sq"},
    {32, Severity::Error, "#error directive: %s"},
    {33, Severity::Error, "too few arguments in invocation of macro %sq"},
    {34, Severity::Error, "too many arguments in invocation of macro %sq"},
    {35, Severity::Error, "#if without a matching #endif"},
    {36, Severity::Error, "#endif without #if"},
    {37, Severity::Error, "#else without #if"},
    {38, Severity::Error, "#elif without #if"},
    {39, Severity::Error, "%s after #else"},
    {40, Severity::Error, "unterminated argument list invoking macro %sq"},
    {41, Severity::Warning, "incompatible redefinition of macro %sq"},
    {42, Severity::Error, "missing closing quote"},
    {43, Severity::Error, "expected an identifier"},
    {45, Severity::Error, "duplicate macro parameter name %sq"},
    {46, Severity::Error, "\"#\" must be followed by a macro parameter"},
    {47, Severity::Error, "\"##\" may not stand at either end of a macro body"},
    {48, Severity::Error, "pasting %sq1 and %sq2 does not give a valid preprocessing token"},
    {49, Severity::Error, "division by zero in #if expression"},
    {50, Severity::Error, "expected an expression"},
    {51, Severity::Warning, "extra text after expected end of %s directive"},
    {52, Severity::Catastrophe, "#include of %sq nested too deeply"},
    {53, Severity::Error, "invalid #line directive"},
    {55, Severity::Error, "expected a file name"},
    {56, Severity::Warning, "integer constant is too large for #if arithmetic"},
    {58, Severity::Error, "the predefined macro %sq cannot be defined or undefined"},
    {60, Severity::Error, "empty character constant"},
    {62, Severity::Error, "macro expansion of %sq nested too deeply or too large"},
    {64, Severity::Error, "invalid macro parameter list"},
    {65, Severity::Error, "expected a \":\""},
    {103, Severity::Error, "struct or union object is too large for memory %sq"},
    {104, Severity::Error, "class object is too large for memory %sq"},
    {189, Severity::Catastrophe, "error while writing %s file"},
    {219, Severity::Error, "error while deleting file %sq"},
    {661, Severity::Error, "expected an integer constant"},
    {702, Severity::Error, "expected an \"=\""},
};

}  // namespace

// Both pointers refer to static storage, so they stay valid for the whole run; the end pointer is
// one past the last entry and must not be read.
const MessageEntry* MessageTableBegin() { return std::begin(kMessages); }
const MessageEntry* MessageTableEnd() { return std::end(kMessages); }

// The result is the raw text with placeholders such as %sq still in it, so the caller has to fill
// them in.
const char* MessageText(std::uint32_t number) {
    const auto* found = std::find_if(std::begin(kMessages), std::end(kMessages),
                                     [number](const MessageEntry& entry) { return entry.number == number; });
    // Null tells the caller that the number has no text here, so it must be tested before use.
    return found == std::end(kMessages) ? nullptr : found->text;
}

// Number 41 gives Warning and 52 gives Catastrophe. SeverityOf in the parser makes the same search
// with the same fallback, so a change to one belongs in both.
Severity DefaultSeverity(FeMessage message) {
    const auto number = static_cast<std::uint32_t>(message);
    const auto* found = std::find_if(std::begin(kMessages), std::end(kMessages),
                                     [number](const MessageEntry& entry) { return entry.number == number; });
    return found == std::end(kMessages) ? Severity::Error : found->severity;
}

}  // namespace fe
