#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClArg.h"
#include "ToolUtil/general/DiSourceRange.h"

// A parser of command-line words: one option (ClArgParser and its kinds) or a group of parsers
// (ClGroupParser and its kinds). Parsing only records matches; AnyMatched applies them
// afterwards and checks the parser's rules.
class ClParser {
public:
    // A rule of a parser was broken. The range is that of the word concerned, or the "none"
    // range when no word is.
    class ParseError : public std::runtime_error {
    public:
        ParseError(const std::string& message, DiSourceRange range) : std::runtime_error(message), range_(range) {}
        std::string Message() const { return what(); }
        const DiSourceRange& Range() const { return range_; }

    private:
        DiSourceRange range_;
    };

    virtual ~ClParser() = default;

    // Applies what was matched, checks the rules and answers whether anything matched.
    virtual bool AnyMatched() = 0;
    // The text that names the parser in messages.
    virtual std::string Description() const = 0;
    virtual std::unique_ptr<ClParser> Clone() const = 0;
    // Appends the options that the option list shows.
    virtual void CollectOptions(std::vector<const ClArg*>& options) const = 0;
    // Offers a word and the word after it (null for the last word).
    virtual ClArgPara Parse(const ClArgText& word, const ClArgText* next) = 0;
};
