/*
 * Offers each word to a list of parsers and combines their descriptions and options. Each member
 * has a plain pointer for use and, when the group made or cloned it, an owning pointer beside it.
 * Calls go through the plain pointer, so both kinds are handled alike.
 */
#include "ToolUtil/cmdline/ClGroupParser.h"

#include "ToolUtil/cmdline/ClMulti.h"
#include "ToolUtil/cmdline/ClOnce.h"
#include "ToolUtil/general/GeFresh_ostrstream.h"

ClGroupParser::ClGroupParser(const ClGroupParser& other) : ClParser(other) {
    for (const Member& member : other.members_) {
        if (member.owned) {
            std::unique_ptr<ClParser> copy = member.owned->Clone();
            // The plain pointer is taken before the move, which leaves the unique_ptr empty.
            ClParser* parser = copy.get();
            members_.push_back({parser, std::move(copy)});
        } else {
            // A shared member is referenced by both groups, so it must outlive the copy too.
            members_.push_back({member.parser, nullptr});
        }
    }
}

void ClGroupParser::Add(ClParser& parser) { members_.push_back({&parser, nullptr}); }

void ClGroupParser::AddOption(ClArg& option, bool repeatable) {
    std::unique_ptr<ClParser> parser;
    if (repeatable) {
        parser = std::make_unique<ClMulti>(option);
    } else {
        parser = std::make_unique<ClOnce>(option);
    }
    ClParser* member = parser.get();
    members_.push_back({member, std::move(parser)});
}

std::string ClGroupParser::Usage(const std::string& title) const {
    GeFresh_ostrstream out;
    out << title;
    for (const Member& member : members_) out << '\n' << GeIndentedText{3, member.parser->Description()};
    return out.str();
}

void ClGroupParser::CollectOptions(std::vector<const ClArg*>& options) const {
    for (const Member& member : members_) member.parser->CollectOptions(options);
}

ClArgPara ClGroupParser::Parse(const ClArgText& word, const ClArgText* next) {
    for (const Member& member : members_) {
        const ClArgPara result = member.parser->Parse(word, next);
        // The first member that matches ends the search, so when two accept the same word, the one
        // added earlier gets it.
        if (result != ClArgPara::kNoMatch) return result;
    }
    return ClArgPara::kNoMatch;
}
