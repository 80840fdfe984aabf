#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClParser.h"

// An ordered group of parsers. A word is offered to the members in the order in which they
// were added. The group deletes the members it made (AddOption), never the others.
class ClGroupParser : public ClParser {
public:
    ClGroupParser() = default;
    // Copies own clones of the owned members and share the others.
    ClGroupParser(const ClGroupParser& other);
    ClGroupParser& operator=(const ClGroupParser&) = delete;

    // Appends a parser that the group does not own.
    virtual void Add(ClParser& parser);
    // Wraps the option in a new ClMulti (repeatable) or ClOnce, neither required, owned.
    virtual void AddOption(ClArg& option, bool repeatable);
    // The title, a line feed, and every member's description with each of its lines behind
    // three blanks.
    virtual std::string Usage(const std::string& title) const;

    void CollectOptions(std::vector<const ClArg*>& options) const override;
    ClArgPara Parse(const ClArgText& word, const ClArgText* next) override;

protected:
    struct Member {
        ClParser* parser;
        std::unique_ptr<ClParser> owned;
    };
    const std::vector<Member>& Members() const { return members_; }

private:
    std::vector<Member> members_;
};
