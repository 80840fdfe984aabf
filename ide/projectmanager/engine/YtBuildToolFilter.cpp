/*
 * Turns a tool's raw output into sink calls, or hands it to the tool descriptor as it is. For the
 * block protocol, Feed collects bytes until a begin and an end marker are in buffer_, ReadBlock
 * consumes the tokens and fills current_, and Deliver sends that item on or holds back a half line
 * in pending_. NextToken eats the front of the same buffer, so the reading methods must be called
 * in grammar order. Finish comes after the last Feed and releases what is still held.
 */
#include "ide/projectmanager/engine/YtBuildToolFilter.h"

#include <cstdio>

#include "ide/projectmanager/engine/PmtTool.h"

namespace {

constexpr std::string_view kBegin = "$$TOOL_BEGIN";
constexpr std::string_view kEnd = "$$TOOL_END";
constexpr std::string_view kExit = "$$TOOL_EXIT";

// Carries the message that Feed delivers as an item of kind 1 before it resumes behind the end
// marker.
struct ExeBTFilterException {
    std::string text;
};
// Carries no text because Feed drops such a block without delivering anything.
struct ExeBTFilterNoEndException {};

bool IsBlank(char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\b'; }

// '$' counts too, so two keywords with no blank between them would read as one.
bool IsKeywordChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '$' || ch == '_';
}

// An absent text becomes null while a present but empty one stays empty; the pointer lasts only as
// long as the item.
const char* Or(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The decimal number at the start of a text: an optional sign and the leading digits.
int ParseNumber(const std::string& text)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    // Without digits the result is 0, and what follows the digits is ignored: "-12ab" gives -12.
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + (text[at] - '0');
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

YtExeBuildToolFilter::YtExeBuildToolFilter(std::unique_ptr<YtBuildToolSink> sink, unsigned highestVersion)
    : sink_(std::move(sink)), highestVersion_(highestVersion)
{
}

void YtExeBuildToolFilter::PutBack(const Token& token)
{
    // The added blank ends the keyword, so that it cannot merge with the text now behind it.
    if (token.found && !token.quoted)
        buffer_.insert(0, token.text + ' ');
}

YtExeBuildToolFilter::Token YtExeBuildToolFilter::NextToken(bool strict)
{
    size_t at = 0;
    while (at < buffer_.size() && IsBlank(buffer_[at]))
        ++at;
    Token token;
    if (at < buffer_.size() && buffer_[at] == '"') {
        size_t i = at + 1;
        for (; i < buffer_.size() && buffer_[i] != '"'; ++i) {
            if (buffer_[i] != '\\') {
                token.text += buffer_[i];
                continue;
            }
            // The character after a backslash is taken here, so an escaped quote does not end the
            // value: "a\"b" gives a"b.
            if (++i >= buffer_.size())
                break;
            switch (buffer_[i]) {
            case '"': token.text += '"'; break;
            case '\\': token.text += '\\'; break;
            case 'b': token.text += '\b'; break;
            case 'f': token.text += '\f'; break;
            case 'n': token.text += '\n'; break;
            case 'r': token.text += '\r'; break;
            default: break;  // any other escape is dropped with its character
            }
        }
        // A value whose closing quote is missing ends at the end of the buffer.
        buffer_.erase(0, std::min(i + 1, buffer_.size()));
        token.quoted = token.found = true;
        return token;
    }
    // With only blanks left, at equals the buffer's size, which compare accepts and finds unequal.
    if (buffer_.compare(at, 2, "$$") == 0) {
        size_t i = at + 2;
        while (i < buffer_.size() && IsKeywordChar(buffer_[i]))
            ++i;
        token.text = buffer_.substr(at, i - at);
        buffer_.erase(0, i);
        token.found = true;
        return token;
    }
    // Nothing was erased on this path: a caller that is not strict gets found == false and an
    // unchanged buffer.
    if (strict)
        throw ExeBTFilterException{"Error parsing tool. Could not find TYPE, found: "};
    return token;
}

std::string YtExeBuildToolFilter::QuotedValue(const char* what)
{
    Token token = NextToken(true);
    if (!token.quoted)
        throw ExeBTFilterException{std::string(what) + token.text};
    return token.text;
}

int YtExeBuildToolFilter::Number(const char* what) { return ParseNumber(QuotedValue(what)); }

// Reads the part that messages and comments share. The type is required; tag, path and text may be
// absent but must come in this order, because each keyword that does not match is put back for the
// next test. With $$TYPE "2" $$TXT_BEGIN "ab", the text keyword is put back twice and then taken,
// and tag and file stay absent.
void YtExeBuildToolFilter::ReadCommon()
{
    Token type = NextToken(true);
    if (type.text != "$$TYPE" || type.quoted)
        throw ExeBTFilterException{"Error parsing tool. Could not find TYPE, found: " + type.text};
    current_.type = Number("Error parsing tool. Could not find TYPE, found: ");
    Token next = NextToken(true);
    if (!next.quoted && next.text == "$$TAG")
        current_.tag = QuotedValue("Error parsing tool. Could not find TYPE, found: ");
    else
        PutBack(next);
    next = NextToken(false);
    if (!next.quoted && next.text == "$$FILEPATH")
        current_.file = QuotedValue("Error parsing tool. Could not find TYPE, found: ");
    else
        PutBack(next);
    next = NextToken(false);
    if (!next.quoted && next.text == "$$TXT_BEGIN")
        current_.text = QuotedValue("Error parsing tool. Could not find TYPE, found: ");
    else
        PutBack(next);
}

void YtExeBuildToolFilter::ReadBlock()
{
    Token begin = NextToken(false);
    if (begin.text != kBegin || begin.quoted)
        throw ExeBTFilterException{"Error parsing tool. Beginning marker missing, found: " + begin.text};
    Token version = NextToken(false);
    if (version.text != "$$VERSION" || version.quoted)
        throw ExeBTFilterException{"Error parsing tool. Unknown head version: " + version.text};
    Token number = NextToken(false);
    // The unsigned comparison also refuses negative versions: "-1" becomes the largest unsigned
    // value.
    if (!number.quoted || static_cast<unsigned>(ParseNumber(number.text)) > highestVersion_)
        throw ExeBTFilterException{"Error parsing tool. Unknown head version: " + number.text};
    Token item = NextToken(false);
    // A quoted value never counts as a keyword, even when its text looks like one.
    const std::string& keyword = item.quoted ? std::string() : item.text;
    if (keyword == "$$DEP_BEGIN" || keyword == "$$OUT_BEGIN") {
        // The type stays 0 for these kinds, so Deliver ends a held line before it passes on the
        // path.
        current_.kind = keyword == "$$DEP_BEGIN" ? 4 : 5;
        Token path = NextToken(false);
        if (!path.quoted && path.text == "$$FILEPATH")
            current_.file = QuotedValue("Error parsing tool. Unknown message type: ");
        else
            PutBack(path);
    } else if (keyword == "$$MSG_BEGIN") {
        current_.kind = 2;
        Token pos = NextToken(false);
        if (pos.quoted || pos.text != "$$MSG_POS")
            throw ExeBTFilterException{"Error parsing tool. Could not find MSGPOS, found: " + pos.text};
        for (int& value : current_.pos)
            value = Number("Error parsing tool. Could not find MSGPOS, found: ");
        ReadCommon();
    } else if (keyword == "$$COM_BEGIN") {
        current_.kind = 3;
        Token pos = NextToken(false);
        if (pos.quoted || pos.text != "$$COM_POS")
            throw ExeBTFilterException{"Error parsing tool. Could not find COMPOS, found: " + pos.text};
        current_.pos[0] = Number("Error parsing tool. Could not find COMPOS, found: ");
        current_.pos[1] = Number("Error parsing tool. Could not find COMPOS, found: ");
        ReadCommon();
    } else {
        throw ExeBTFilterException{"Error parsing tool. Unknown message type: " + item.text};
    }
    ExpectEnd();
}

// Accepts the end marker, or a $$VERSION keyword whose part of the block is skipped up to the next
// end marker. Anything else abandons the item, and the unread rest stays in the buffer.
void YtExeBuildToolFilter::ExpectEnd()
{
    for (;;) {
        Token token = NextToken(false);
        if (!token.quoted && token.text == kEnd)
            return;
        if (!token.quoted && token.text == "$$VERSION") {
            size_t end = buffer_.find(kEnd);
            if (end == std::string::npos)
                throw ExeBTFilterNoEndException{};
            // The marker itself is kept, so the next round reads it and returns.
            buffer_.erase(0, end);
            continue;
        }
        PutBack(token);
        throw ExeBTFilterNoEndException{};
    }
}

void YtExeBuildToolFilter::DeliverText(std::string_view text)
{
    size_t first = text.find_first_not_of(" \n\r\t\b");
    // Blank text is dropped before it reaches Deliver; a line break between two blocks would
    // otherwise end a running line held in pending_.
    if (first == std::string_view::npos)
        return;
    Item item;
    item.text = std::string(text.substr(first));
    current_ = item;
    Deliver();
    current_ = Item();
}

void YtExeBuildToolFilter::Feed(std::string_view chunk)
{
    buffer_.append(chunk);
    for (;;) {
        size_t begin = buffer_.find(kBegin);
        // The bytes stay buffered because they may end in a split marker, such as "$$TOOL_" with
        // "BEGIN" still to come.
        if (begin == std::string::npos)
            return;
        if (begin > 0) {
            std::string before = buffer_.substr(0, begin);
            buffer_.erase(0, begin);
            DeliverText(before);
        }
        // The begin marker stays at the front, so the next Feed finds the incomplete block again
        // and parses it from its start.
        if (buffer_.find(kEnd) == std::string::npos)
            return;
        try {
            ReadBlock();
            Deliver();
        } catch (const ExeBTFilterException& error) {
            size_t end = buffer_.find(kEnd);
            // Without an end marker left, the block used it as a value: the rest is dropped.
            buffer_.erase(0, end == std::string::npos ? buffer_.size() : end + kEnd.size());
            current_ = Item();
            current_.kind = 1;
            current_.error = error.text;
            Deliver();
        } catch (const ExeBTFilterNoEndException&) {
        }
        // Fields that the next block leaves out must not keep this block's values.
        current_ = Item();
    }
}

void YtExeBuildToolFilter::Send(const Item& item)
{
    switch (item.kind) {
    case 0: sink_->Text(Or(item.text)); break;
    case 1: sink_->Text(Or(item.error)); break;
    case 2:
        sink_->Message(item.type, Or(item.text), Or(item.tag), Or(item.file), item.pos[0], item.pos[1], item.pos[2],
                       item.pos[3]);
        break;
    case 3: sink_->Comment(item.type, Or(item.text), Or(item.tag), Or(item.file), item.pos[0], item.pos[1], 0, 0); break;
    case 4: sink_->Dependency(Or(item.file)); break;
    case 5: sink_->Output(Or(item.file)); break;
    default: break;
    }
}

// Passes current_ on, joining the text of type 2 items across blocks. If "ab\ncd" arrives, "ab\n"
// is sent and "cd" is held; a following "ef\n" then sends "cdef\n" and holds an empty rest.
void YtExeBuildToolFilter::Deliver()
{
    // An item of another type ends the running line, which must reach the sink first to keep the
    // order.
    if (pending_.type == 2 && current_.type != 2) {
        FlushPending();
    } else if (current_.type == 2) {
        std::string text = (pending_.type == 2 ? pending_.text.value_or("") : std::string()) + current_.text.value_or("");
        size_t lastLineFeed = text.rfind('\n');
        // The rest takes kind, tag, file and position from the newest item, even if its text began
        // in an earlier one.
        Item rest = current_;
        rest.text = lastLineFeed == std::string::npos ? text : text.substr(lastLineFeed + 1);
        if (lastLineFeed == std::string::npos) {
            pending_ = rest;
            return;
        }
        current_.text = text.substr(0, lastLineFeed + 1);
        pending_ = rest;
        Send(current_);
        return;
    }
    // Only the type is recorded; without a text, FlushPending has nothing to send for it.
    pending_.type = current_.type;
    Send(current_);
}

void YtExeBuildToolFilter::FlushPending()
{
    if (pending_.type == 2 && pending_.text && !pending_.text->empty() && (pending_.kind == 2 || pending_.kind == 3)) {
        Item item = pending_;
        item.type = 2;
        Send(item);
    }
    pending_ = Item();
}

// The exit marker alone decides the result: without it even exit code 0 is reported as an
// uncontrolled termination.
bool YtExeBuildToolFilter::Finish(int exitCode)
{
    // The held line is older than anything left in the buffer, so it goes out first.
    FlushPending();
    size_t exit = buffer_.find(kExit);
    // Text the tool wrote after its last block is delivered, not dropped.
    DeliverText(exit == std::string::npos ? std::string_view(buffer_) : std::string_view(buffer_).substr(0, exit));
    if (exit != std::string::npos) {
        DeliverText(std::string_view(buffer_).substr(exit + kExit.size()));
        buffer_.clear();
        return true;
    }
    buffer_.clear();
    char tag[16];
    // The exit code travels as the message's tag in hexadecimal: 255 gives "ff", -1 gives
    // "ffffffff".
    std::snprintf(tag, sizeof tag, "%x", static_cast<unsigned>(exitCode));
    sink_->Message(34, "Uncontrolled termination\n", tag, "", 0, 0, 0, 0);
    return false;
}

// Delivers each ended line without its line end and keeps the unfinished one for the next chunk:
// "a\r\nb\nc" delivers "a" and "b" and keeps "c".
void YtForeignBuildToolFilter::Feed(std::string_view chunk)
{
    buffer_.append(chunk);
    size_t start = 0;
    for (;;) {
        size_t end = buffer_.find_first_of("\r\n", start);
        if (end == std::string::npos)
            break;
        sink_->Text(buffer_.substr(start, end - start).c_str());
        start = end + 1;
        // A carriage return directly followed by a line feed is one line end, not two.
        if (buffer_[end] == '\r' && start < buffer_.size() && buffer_[start] == '\n')
            ++start;
    }
    buffer_.erase(0, start);
}

bool YtForeignBuildToolFilter::Finish(int)
{
    // The last line needs no line end; the call is made even when nothing is left.
    sink_->Text(buffer_.c_str());
    buffer_.clear();
    return true;
}

// Chunks are passed on uncut and unjoined, so the tool may receive part of a line.
void YtExternalToolFilter::Feed(std::string_view chunk) { tool_.ProcessOutput(std::string(chunk), hook_); }

// The exit code has no influence on the result.
bool YtExternalToolFilter::Finish(int)
{
    tool_.FlushOutput(hook_);
    return true;
}
