/*
 * Lets the CFI directive code run in a test without an assembler. A test fills the public maps and
 * values, gives a line to SetLine, and the token methods then answer from one shared cursor that
 * only some of them move. Position requests wait in a queue until Deliver calls them back with
 * code offsets. Messages and inserted bytes pile up in public vectors for the test to inspect, and
 * SetLine does not clear them.
 */
#pragma once
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assembler/cfi/AcfiAfe.h"

// An AcfiAfe over lines of text, standing in for the assembler engine: it tokenizes the rest of a
// CFI line (blanks are tokens, which the token tests do not skip, as in the engine), evaluates simple absolute expressions (numbers, unary minus, + and -), records the
// messages, the position requests and the call-frame bytes handed over, and lets a test say
// where the code of each requesting line lies.
class FakeAcfiAfe : public AcfiAfe {
public:
    // The callback is kept with the made-up statement that CurrentStatement reports while it runs.
    struct Request {
        PositionCallback callback;
        AcfiStatement* statement;
    };
    struct Insertion {
        AcfiStatement* statement;
        // The name as it was passed in, even if functionIndices does not know it.
        std::optional<std::string> function;
        std::vector<std::uint8_t> bytes;
    };

    std::vector<std::string> messages;
    std::vector<Request> requests;
    std::vector<Insertion> insertions;
    // Decides which names FunctionLabelName accepts and supplies the index that InsertBackTrace
    // passes on.
    std::map<std::string, std::int32_t> functionIndices;  // FUNCTION labels
    // Each label maps to its segment, then its offset.
    std::map<std::string, std::pair<std::int32_t, std::uint32_t>> localLabels;
    std::map<std::string, std::int32_t> segmentTypes{{"OVL", 2}, {"CSEG", 1}};
    std::optional<std::string> segment = std::string("CODE_SEG");
    std::int32_t segmentCount = 1;
    std::int32_t moduleCount = 1;

    // Sets the line after "CFI" as the tokens to read.
    void SetLine(const std::string& text) {
        // Only the line is replaced. Requests still waiting survive, so several lines can be read
        // before one Deliver. As an example, "x  -4" becomes a name, one blank, the punctuation
        // "-" and the number 4.
        tokens_.clear();
        position_ = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                // Like the engine's scanner, a run of blanks is a token of its own.
                std::size_t j = i;
                while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                    ++j;
                tokens_.push_back({kBlank, " "});
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?') {
                // Digits may continue a name but not start one, so "1a" splits into the number 1
                // and the name a.
                std::size_t j = i;
                while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '?'))
                    ++j;
                tokens_.push_back({kName, text.substr(i, j - i)});
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                std::size_t j = i;
                while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                    ++j;
                tokens_.push_back({kNumber, text.substr(i, j - i)});
                i = j;
            } else {
                // Any other character is a token by itself, so a sign is never part of a number
                // and Term has to apply it.
                tokens_.push_back({kPunct, std::string(1, c)});
                ++i;
            }
        }
    }

    // Delivers the positions of the pending requests, in order, as the object output does.
    void Deliver(const std::vector<std::uint32_t>& offsets) {
        for (std::uint32_t offset : offsets) {
            // The request is copied because its callback may ask for another position, and growing
            // the vector would invalidate a reference. More offsets than waiting requests make
            // at() throw.
            Request request = requests.at(delivered_++);
            // Must be set before the callback, which may call CurrentStatement. It keeps this
            // value after Deliver returns.
            current_ = request.statement;
            request.callback(0, offset);
        }
    }
    std::size_t Pending() const { return requests.size() - delivered_; }

    // ---- AcfiAfe
    void ReportMessage(const std::optional<std::string>& text) override { ReportText(text.value_or("")); }
    void ReportText(const std::string& text) override {
        messages.push_back(text);
        // Dropping the rest of the line keeps EndOfDirective from adding a "Syntax error" to the
        // message just recorded.
        SkipLine();
    }
    void RequestPositionCallback(PositionCallback callback) override {
        // The pointer is only an identity and must not be dereferenced. The first request gets 1,
        // the second 2, so each is distinct and not null.
        requests.push_back({std::move(callback), reinterpret_cast<AcfiStatement*>(requests.size() + 1)});
    }
    void InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                         const std::optional<std::string>& function) override {
        // The writer sees -1 both when no function is given and when its name has no index.
        std::int32_t index = -1;
        if (function && functionIndices.count(*function))
            index = functionIndices.at(*function);
        Insertion insertion{statement, function, {}};
        // The writer runs at once, and its bytes are complete before the insertion is recorded.
        write(index, insertion.bytes);
        insertions.push_back(std::move(insertion));
    }
    // Null until the first Deliver.
    AcfiStatement* CurrentStatement() override { return current_; }
    bool SegmentTypeOf(const std::string& name, std::int32_t& type) override {
        auto found = segmentTypes.find(name);
        if (found == segmentTypes.end())
            return false;
        type = found->second;
        return true;
    }
    bool LocalLabelPosition(const std::string& name, std::int32_t& seg, std::uint32_t& offset) override {
        auto found = localLabels.find(name);
        if (found == localLabels.end())
            return false;
        seg = found->second.first;
        offset = found->second.second;
        return true;
    }
    std::optional<std::string> CurrentSegmentName() override { return segment; }
    std::int32_t SegmentCount() override { return segmentCount; }
    std::int32_t ModuleCount() override { return moduleCount; }
    // Blanks are not skipped here, so a blank may be current afterwards. At the end of the line
    // the cursor stays put.
    void NextToken() override {
        if (position_ < tokens_.size())
            ++position_;
    }
    void SkipBlanks() override {
        while (position_ < tokens_.size() && tokens_[position_].kind == kBlank)
            ++position_;
    }
    // Only looks at the current token; the caller moves on with NextToken.
    std::optional<std::string> TokenAsName() override {
        if (position_ < tokens_.size() && tokens_[position_].kind == kName)
            return tokens_[position_].text;
        return std::nullopt;
    }
    std::optional<std::string> FunctionLabelName() override {
        const auto name = TokenAsName();
        if (name && functionIndices.count(*name))
            return name;
        return std::nullopt;
    }
    bool SegmentKindKeyword(std::int32_t& value) override {
        // The keywords' values are the object format's code bytes of the segment types.
        static const std::map<std::string, std::int32_t> kinds{
            {"UNTYPED", 0}, {"CODE", 1}, {"DATA", 2}, {"XDATA", 3}, {"IDATA", 4}, {"CONST", 7}};
        const auto name = TokenAsName();
        if (!name || kinds.count(*name) == 0)
            return false;
        value = kinds.at(*name);
        return true;
    }
    bool IsComma() override { return IsPunct(','); }
    bool IsOpenParen() override { return IsPunct('('); }
    bool IsCloseParen() override { return IsPunct(')'); }
    bool IsPlus() override { return IsPunct('+'); }
    bool IsMinus() override { return IsPunct('-'); }
    // The token is not consumed and carries no sign. On false, value is left as it was.
    bool TokenAsNumber(std::int32_t& value) override {
        if (position_ < tokens_.size() && tokens_[position_].kind == kNumber) {
            value = std::stoi(tokens_[position_].text);
            return true;
        }
        return false;
    }
    void SkipLine() override { position_ = tokens_.size(); }
    bool EndOfDirective() override {
        // Trailing blanks are allowed; any other token left over is an error. The line is used up
        // in both cases.
        SkipBlanks();
        const bool ended = position_ >= tokens_.size();
        if (!ended)
            messages.push_back("Syntax error");
        SkipLine();
        return ended;
    }
    // As the engine: steps over the current token, then tells whether ":" is current.
    bool TakeColon() override {
        // The step is unconditional, so the caller must have read the name already. A colon that
        // is found stays current.
        NextToken();
        SkipBlanks();
        return IsPunct(':');
    }
    bool Expression(std::int32_t& value) override { return Evaluate(value); }
    // Needs no special handling, since Evaluate stops at the first token that is neither + nor -
    // and leaves the ")" current.
    bool ExpressionBeforeParen(std::int32_t& value) override { return Evaluate(value); }

private:
    enum Kind { kName, kNumber, kPunct, kBlank };
    struct Token {
        Kind kind;
        std::string text;
    };

    bool IsPunct(char c) const {
        return position_ < tokens_.size() && tokens_[position_].kind == kPunct && tokens_[position_].text[0] == c;
    }

    bool Term(std::int32_t& value) {
        bool negate = false;
        SkipBlanks();
        // Each minus flips the sign, so "- -4" gives 4.
        while (IsPunct('-')) {
            negate = !negate;
            NextToken();
            SkipBlanks();
        }
        if (position_ >= tokens_.size() || tokens_[position_].kind != kNumber)
            return false;
        value = std::stoi(tokens_[position_].text);
        NextToken();
        // Blanks after the number are passed so that Evaluate finds the operator itself under the
        // cursor.
        SkipBlanks();
        if (negate)
            value = -value;
        return true;
    }

    bool Evaluate(std::int32_t& value) {
        // Works from left to right: "10 - 4 + 1" goes through 10 and 6 to 7. A missing term
        // records one message and drops the line, and value may then hold a partial sum.
        if (!Term(value)) {
            messages.push_back("expression error");
            SkipLine();
            return false;
        }
        while (IsPunct('+') || IsPunct('-')) {
            // The operator must be remembered before NextToken steps off it.
            const bool minus = IsPunct('-');
            NextToken();
            std::int32_t term = 0;
            if (!Term(term)) {
                messages.push_back("expression error");
                SkipLine();
                return false;
            }
            value = minus ? value - term : value + term;
        }
        return true;
    }

    std::vector<Token> tokens_;
    // Equal to tokens_.size() at the end of the line, so readers check the bound before indexing.
    std::size_t position_ = 0;
    // Index of the first request not yet delivered. Requests are never erased, so tests can still
    // inspect the old ones.
    std::size_t delivered_ = 0;
    AcfiStatement* current_ = nullptr;
};
