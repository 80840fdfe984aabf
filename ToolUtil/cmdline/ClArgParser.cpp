/*
 * Connects one option to the parsing of words. Parse only records matches, and the option's value
 * changes later, when Accept is called for a recorded pair.
 */
#include "ToolUtil/cmdline/ClArgParser.h"

void ClArgParser::CollectOptions(std::vector<const ClArg*>& options) const {
    if (!option_->IsHidden()) options.push_back(option_);
}

ClArgPara ClArgParser::Parse(const ClArgText& word, const ClArgText* next) {
    ClArgText para;
    const ClArgPara result = option_->Match(word, para);
    switch (result) {
    case ClArgPara::kNoMatch:
        break;
    case ClArgPara::kMatched:
        matches_.push_back({word, para, false});
        break;
    case ClArgPara::kMatchedParaNext:
        // An option at the very end of the line has no following word to take.
        if (!next) throw ClParser::ParseError("Option requires a separate parameter: " + word.text, word.range);
        matches_.push_back({word, next->Unescape(), true});
        break;
    }
    return result;
}

void ClArgParser::Accept(const ClArgPair& pair) {
    try {
        option_->Value(pair);
    } catch (const std::invalid_argument& refusal) {
        throw ParseError(pair, refusal.what());
    }
    // Reached only when Value did not throw, so a refused parameter does not mark the option as
    // set.
    option_->MarkSet();
}

void ClArgParser::CheckRequired() const {
    if (required_ && matches_.empty()) throw ClParser::ParseError("Missing option: " + option_->Name(), {});
}
