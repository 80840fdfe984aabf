/*
 * Collects option occurrences during the parse and turns them into values afterwards. Parse offers
 * a word to the members in order and records which one took it, with the word and its parameter.
 * AnyMatched then replays the records through the member options and fills values_, so Values is
 * empty until AnyMatched has run. The members are held by pointer, so the options must outlive
 * this parser and its clones.
 */
#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/cmdline/ClArgParser.h"
#include "ToolUtil/cmdline/ClParser.h"

// Several repeatable string-set options, each paired with a key (the message console pairs its
// four diagnostic-level options with their levels). Every occurrence is kept in command-line
// order; after the parse each occurrence's value is split into its pieces, and every piece
// becomes a (key, piece) pair of the result, still in command-line order.
template <class Key, class Option>
class ClMMultiVal : public ClParser {
public:
    void AddMember(Key key, Option& option) { members_.push_back({key, &option}); }

    const std::vector<std::pair<Key, std::string>>& Values() const { return values_; }

    // Clears values_ first, so a second call does not append to the pairs of the first.
    bool AnyMatched() override {
        values_.clear();
        for (const Occurrence& occurrence : occurrences_) {
            Option& option = *members_[occurrence.member].option;
            try {
                option.Value(occurrence.pair);
            } catch (const std::invalid_argument& refusal) {
                // The option only says why it refused the value; rethrowing with the pair ties
                // that reason to the word on the command line.
                throw ClArgParser::ParseError(occurrence.pair, refusal.what());
            }
            option.MarkSet();
            std::vector<std::string> pieces;
            // One option object serves all its occurrences, so its value is split here, before the
            // next occurrence is given to it.
            option.Split(pieces);
            for (std::string& piece : pieces)
                values_.emplace_back(members_[occurrence.member].key, std::move(piece));
        }
        return !occurrences_.empty();
    }

    std::string Description() const override {
        std::string names;
        for (const Member& member : members_)
            names += (names.empty() ? "" : "/") + member.option->Name();
        return names;
    }

    // The members' syntax texts joined by "/".
    std::string Syntax() const {
        std::string syntax;
        for (const Member& member : members_)
            syntax += (syntax.empty() ? "" : "/") + member.option->Syntax();
        return syntax;
    }

    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClMMultiVal>(*this); }

    void CollectOptions(std::vector<const ClArg*>& options) const override {
        for (const Member& member : members_) {
            if (!member.option->IsHidden())
                options.push_back(member.option);
        }
    }

    ClArgPara Parse(const ClArgText& word, const ClArgText* next) override {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            ClArgText para;
            const ClArgPara result = members_[i].option->Match(word, para);
            if (result == ClArgPara::kNoMatch)
                continue;
            if (result == ClArgPara::kMatched) {
                occurrences_.push_back({i, {word, para, false}});
            } else {
                // The parameter is a separate word here, so a missing next word is an error;
                // otherwise its unescaped text is stored and the pair's flag is true.
                if (next == nullptr)
                    throw ClParser::ParseError("Option requires a separate parameter: " + word.text, word.range);
                occurrences_.push_back({i, {word, next->Unescape(), true}});
            }
            return result;
        }
        return ClArgPara::kNoMatch;
    }

private:
    struct Member {
        Key key;
        Option* option;
    };
    struct Occurrence {
        // Index into members_, which stays right in a clone, where a pointer to a member would
        // still refer to the original's.
        std::size_t member;
        ClArgPair pair;
    };

    std::vector<Member> members_;
    std::vector<Occurrence> occurrences_;
    std::vector<std::pair<Key, std::string>> values_;
};
