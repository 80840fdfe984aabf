#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClParser.h"

// The parser of one option (not owned): records every match in command-line order, and hands
// them to the option when the matches are applied. ClOnce and ClMulti are its two kinds.
class ClArgParser : public ClParser {
public:
    // The option refused a parameter.
    class ParseError : public std::runtime_error {
    public:
        ParseError(ClArgPair pair, const std::string& message) : std::runtime_error(message), pair_(std::move(pair)) {}
        std::string Message() const { return what(); }
        const ClArgPair& Pair() const { return pair_; }

    private:
        ClArgPair pair_;
    };

    ClArgParser(ClArg& option, bool required) : option_(&option), required_(required) {}

    ClArg& Option() const { return *option_; }
    bool IsRequired() const { return required_; }
    const std::vector<ClArgPair>& Matches() const { return matches_; }

    std::string Description() const override { return option_->Name(); }
    void CollectOptions(std::vector<const ClArg*>& options) const override;
    ClArgPara Parse(const ClArgText& word, const ClArgText* next) override;

protected:
    // Applies one match: the option's Value, then MarkSet. A refusal becomes a ParseError.
    virtual void Accept(const ClArgPair& pair);
    // "Missing option: " when the parser is required and nothing matched.
    void CheckRequired() const;

private:
    ClArg* option_;
    bool required_;
    std::vector<ClArgPair> matches_;
};
