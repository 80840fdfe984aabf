// Macro replacement. A macro's expansion is read as a context on a stack; while its context
// is on the stack the macro is disabled, and an identifier naming a disabled macro is marked
// so that it is never replaced again (the C standard's rule on nested replacement).

#include <cstdio>

#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {

namespace {

// Expansions that grow beyond this many tokens without the file advancing are stopped: only
// crafted input gets there, and it would otherwise take exponential time.
constexpr std::uint64_t kExpansionTokenLimit = 1u << 20;

using ArgumentRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

}  // namespace

// Starts the replacement of a macro name and returns true once its expansion is on the context
// stack. False means nothing was expanded: a limit was reached, a function-like name had no '('
// after it, or its arguments were unusable.
bool Preprocessor::EnterMacro(Macro* macro, const PpToken& nameToken) {
    if (expansionDepth_ >= config_.macroNestingLimit || expandedTokens_ > kExpansionTokenLimit) {
        // While the flag is set, further names are refused without another report.
        if (!reportedExpansionLimit_) {
            reportedExpansionLimit_ = true;
            Report(FeMessage::ExpansionTooDeep, nameToken.position, nameToken.Spelling());
        }
        return false;
    }
    // Set only for an outermost call, so names met inside an expansion keep the position of the
    // call in the source.
    if (expansionDepth_ == 0) expansionPoint_ = nameToken.position;
    std::vector<PpToken> storage;
    ArgumentRanges arguments;
    if (macro->functionLike) {
        lookingForParen_ = !inDirective_;
        PpToken next = NextRaw();
        std::vector<PpToken> comments;
        // Comments before a possible '(' are set aside so they can be given back if this is no
        // call; in a call they are dropped.
        for (; next.kind == kPpComment; next = NextRaw()) comments.push_back(next);
        lookingForParen_ = false;
        if (!next.Is('(')) {
            // Without '(' the name is an ordinary identifier. What was read goes back in its
            // order, under a context with no macro, so nothing is disabled. An end token with
            // ident 2 is not given back.
            if (!(next.kind == kPpEof && next.ident == 2)) comments.push_back(next);
            if (!comments.empty()) {
                std::vector<PpToken> back = TakeVector();
                back.swap(comments);
                PushContext(std::move(back), nullptr);
            }
            return false;
        }
        if (!CollectArguments(macro, nameToken, storage, arguments)) return false;
    }
    // Reached only when the call is complete, so a function-like name without its parentheses does
    // not count as a use.
    if (macro->record != nullptr) macro->record->used = true;
    if (!macro->functionLike && macro->body.size() < 2) {
        // Nothing to substitute or paste: read the body where it stands.
        Context context;
        // The context points into the macro's own body, which must stay unchanged while it is
        // being read. This path bypasses PushContext and therefore disables the macro and raises
        // the depth itself.
        context.cursor = macro->body.data();
        context.end = context.cursor + macro->body.size();
        context.macro = macro;
        macro->disabled = true;
        ++expansionDepth_;
        expandedTokens_ += macro->body.size();
        contexts_.push_back(std::move(context));
        return true;
    }
    std::vector<PpToken> expansion = TakeVector();
    Substitute(macro, storage, arguments, expansion);
    // The first token takes its leading space from the name it replaces, not from its place in the
    // macro body.
    if (!expansion.empty()) {
        expansion.front().flags = static_cast<std::uint8_t>((expansion.front().flags & ~kFlagSpace) |
                                                            (nameToken.flags & kFlagSpace));
    }
    expandedTokens_ += expansion.size();
    PushContext(std::move(expansion), macro);
    return true;
}

// Reads from after the '(' to the matching ')'. All arguments go into one flat storage, each
// described by a half-open index range: f(a, (b, c)) stores the six tokens a ( b , c ) with ranges
// 0-1 and 1-6. Separating commas and the closing parenthesis are not stored. Tokens read before a
// failure are not given back.
bool Preprocessor::CollectArguments(Macro* macro, const PpToken& nameToken, std::vector<PpToken>& storage,
                                    ArgumentRanges& arguments) {
    std::uint32_t depth = 0;
    std::uint32_t start = 0;
    for (;;) {
        PpToken token = NextRaw();
        if (token.kind == kPpEof) {
            Report(FeMessage::UnterminatedMacroCall, nameToken.position, nameToken.Spelling());
            // An end token with ident 0 is put back so that the reader outside this call meets it
            // as well.
            if (token.ident == 0) PushSingle(token);
            return false;
        }
        // A line break inside a call counts as a space, so an argument spread over lines cannot
        // start a new line in the result.
        if ((token.flags & kFlagLineStart) != 0) {
            token.flags = static_cast<std::uint8_t>((token.flags & ~kFlagLineStart) | kFlagSpace);
        }
        if (token.kind == kPpComment) continue;  // kept comments do not reach arguments
        // A name whose macro is being replaced stays unreplaceable inside the argument too.
        if (token.kind == kPpIdentifier && identifiers_[token.ident].macro != nullptr &&
            identifiers_[token.ident].macro->disabled) {
            // The mark stays on the token, because the macro may be enabled again by the time the
            // argument is read for expansion.
            token.flags |= kFlagNoExpand;
        }
        if (token.Is('(')) {
            ++depth;
        } else if (token.Is(')')) {
            if (depth == 0) {
                arguments.emplace_back(start, static_cast<std::uint32_t>(storage.size()));
                break;
            }
            --depth;
        } else if (token.Is(',') && depth == 0) {
            arguments.emplace_back(start, static_cast<std::uint32_t>(storage.size()));
            start = static_cast<std::uint32_t>(storage.size());
            continue;
        }
        storage.push_back(token);
    }
    const std::size_t wanted = macro->parameters.size();
    // Empty parentheses always yield one empty range. For a macro without parameters that means no
    // arguments; with one parameter it stays as an empty argument.
    if (wanted == 0 && arguments.size() == 1 && arguments[0].first == arguments[0].second) {
        arguments.clear();
        return true;
    }
    if (arguments.size() < wanted) {
        Report(FeMessage::TooFewMacroArguments, nameToken.position, nameToken.Spelling());
        return false;
    }
    if (arguments.size() > wanted) {
        Report(FeMessage::TooManyMacroArguments, nameToken.position, nameToken.Spelling());
        return false;
    }
    return true;
}

// Appends the fully replaced form of an argument to out. A copy of its tokens, closed by an end
// token of its own, is pushed as a context and read through Next, so the reading stops there
// instead of running on into the text after the call.
void Preprocessor::ExpandArgument(const PpToken* begin, const PpToken* end, std::vector<PpToken>& out) {
    std::vector<PpToken> tokens = TakeVector();
    tokens.assign(begin, end);
    PpToken eof;
    eof.kind = kPpEof;
    tokens.push_back(eof);
    const std::size_t base = contexts_.size();
    // The start of the line that holds the macro call belongs to the call's result.
    const bool lineStart = lineStartPending_;
    const bool space = spacePending_;
    lineStartPending_ = spacePending_ = false;
    // Arguments are replaced by a nested reading: its depth counts like a macro's.
    ++expansionDepth_;
    PushContext(std::move(tokens), nullptr);
    for (PpToken token = Next(); token.kind != kPpEof; token = Next()) out.push_back(token);
    while (contexts_.size() > base) PopContext();
    // While the depth was raised, EnterMacro could not take a name in the argument for an
    // outermost call, so expansionPoint_ kept its value.
    --expansionDepth_;
    lineStartPending_ = lineStart;
    spacePending_ = space;
}

// Builds the expansion in up to two passes. The first copies the body into staged, putting
// stringized, raw or expanded arguments in place of parameters. The second runs only if the body
// has a paste operator and joins operands from left to right into out.
void Preprocessor::Substitute(Macro* macro, const std::vector<PpToken>& storage, const ArgumentRanges& arguments,
                              std::vector<PpToken>& out) {
    const std::vector<PpToken>& body = macro->body;
    // An argument is expanded at its first use that needs it and then reused. The separate done
    // flag is needed because an expansion may be empty.
    std::vector<std::vector<PpToken>> expanded(arguments.size());
    std::vector<bool> done(arguments.size(), false);
    std::vector<PpToken> staged = TakeVector();
    PpToken placemarker;
    placemarker.kind = kPpPlacemarker;
    bool pastes = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const PpToken& token = body[i];
        if ((token.flags & kFlagStringify) != 0) {
            // Relies on the stringify operator being followed by a parameter token, whose ident is
            // the argument's index. The argument is used as written, without replacement, and the
            // extra increment skips the parameter.
            const auto& range = arguments[body[i + 1].ident];
            PpToken text = Stringize(storage.data() + range.first, storage.data() + range.second, token.position);
            text.flags = token.flags & kFlagSpace;
            staged.push_back(text);
            ++i;
            continue;
        }
        if ((token.flags & kFlagPasteOp) != 0) pastes = true;
        if (token.kind != kPpParameter) {
            staged.push_back(token);
            continue;
        }
        const std::uint32_t index = token.ident;
        const auto& range = arguments[index];
        // A parameter beside a paste operator takes its argument unexpanded: with x given as FOO,
        // x##1 makes FOO1 even if FOO is a macro.
        const bool pasted = (i > 0 && (body[i - 1].flags & kFlagPasteOp) != 0) ||
                            (i + 1 < body.size() && (body[i + 1].flags & kFlagPasteOp) != 0);
        const std::size_t first = staged.size();
        if (pasted) {
            // The placemarker gives the paste operator an operand when the argument is empty.
            if (range.first == range.second) staged.push_back(placemarker);
            staged.insert(staged.end(), storage.begin() + range.first, storage.begin() + range.second);
        } else {
            if (!done[index]) {
                ExpandArgument(storage.data() + range.first, storage.data() + range.second, expanded[index]);
                done[index] = true;
            }
            staged.insert(staged.end(), expanded[index].begin(), expanded[index].end());
        }
        // Spacing before the argument follows the parameter in the body, not the argument in the
        // call.
        if (staged.size() > first) {
            staged[first].flags = static_cast<std::uint8_t>((staged[first].flags & ~kFlagSpace) |
                                                            (token.flags & kFlagSpace));
        }
    }
    // Placemarkers are staged only beside a paste operator, so here staged is already the result.
    if (!pastes) {
        out.swap(staged);
        spareVectors_.push_back(std::move(staged));
        return;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        const PpToken& token = staged[i];
        // A paste operator lacking an operand on either side is kept as an ordinary token.
        if ((token.flags & kFlagPasteOp) == 0 || out.empty() || i + 1 >= staged.size()) {
            out.push_back(token);
            continue;
        }
        const PpToken& right = staged[++i];
        // The left operand is the last token of the result so far, so a##b##c first makes ab and
        // then abc.
        PpToken& left = out.back();
        // An empty right side leaves the left as it is. If both are empty the placemarker stays,
        // ready to be the left operand of a following paste.
        if (right.kind == kPpPlacemarker) continue;
        if (left.kind == kPpPlacemarker) {
            const std::uint8_t space = left.flags & kFlagSpace;
            left = right;
            left.flags = static_cast<std::uint8_t>((left.flags & ~kFlagSpace) | space);
            continue;
        }
        PpToken result;
        if (Paste(left, right, result)) {
            left = result;
        } else {
            // Two tokens that do not form one are both kept, side by side.
            Report(FeMessage::InvalidPaste, expansionPoint_, left.Spelling(), right.Spelling());
            out.push_back(right);
        }
    }
    // Squeezes out the remaining placemarkers in place, so none reaches the reader of the
    // expansion.
    std::size_t kept = 0;
    for (const PpToken& token : out) {
        if (token.kind != kPpPlacemarker) out[kept++] = token;
    }
    out.resize(kept);
    spareVectors_.push_back(std::move(staged));
}

bool Preprocessor::Paste(const PpToken& left, const PpToken& right, PpToken& result) {
    std::string text(left.Spelling());
    text += right.Spelling();
    const char* line = arena_.StoreLine(text);
    // Lexed as a line of its own, without reports: only a single whole token is accepted.
    const Line saved = line_;
    line_.text = line;
    line_.length = static_cast<std::uint32_t>(text.size());
    line_.modifications.clear();
    const char* end = text.empty() || text[0] == ' ' ? line : LexToken(line, result, false);
    // The lexer works on line_, so the line being read has to be put back before any result is
    // judged.
    line_ = saved;
    // The lexer must consume the whole text: + and + give ++, but for a and + it stops after a,
    // and the paste fails.
    if (end != line + text.size() || result.kind == kPpOther) return false;
    result.position = left.position;
    // Only the space flag is carried over, so a no-expand mark on the left operand does not pass
    // to the new token.
    result.flags = left.flags & kFlagSpace;
    return true;
}

PpToken Preprocessor::Stringize(const PpToken* begin, const PpToken* end, Position position) {
    std::string text = "\"";
    for (const PpToken* token = begin; token != end; ++token) {
        // Any run of white space between tokens becomes one space, and space before the first
        // token is dropped.
        if (token != begin && (token->flags & kFlagSpace) != 0) text += ' ';
        const bool literal = token->kind == kPpString || token->kind == kPpWideString || token->kind == kPpChar ||
                             token->kind == kPpWideChar;
        for (char c : token->Spelling()) {
            // Quotes and backslashes are escaped only inside literals, so the argument "a\n"
            // becomes "\"a\\n\"".
            if (literal && (c == '"' || c == '\\')) text += '\\';
            text += c;
        }
    }
    text += '"';
    return MakeToken(kPpString, text, position);
}

PpToken Preprocessor::BuiltinToken(const Macro* macro, const PpToken& nameToken) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::string text;
    std::uint8_t kind = kPpString;
    std::tm parts{};
    // Date and time both come from time_, in UTC, so they belong to the same moment.
    gmtime_r(&time_, &parts);
    switch (macro->builtin) {
        case 1: {
            // The line of the name itself, or of the outermost macro call that produced it.
            text = std::to_string(sources_.Describe(nameToken.position.sequence).line);
            kind = kPpNumber;
            break;
        }
        case 2: {
            // With no file open the result is an empty string literal. The full name is preferred
            // over the short one when it is known.
            const FileRecord* record = includes_.empty() ? nullptr : includes_.back().lineRecord;
            const std::string name = record == nullptr ? std::string()
                                     : record->fullName.empty() ? record->name
                                                                : record->fullName;
            text = "\"";
            for (char c : name) {
                if (c == '"' || c == '\\') text += '\\';
                text += c;
            }
            text += '"';
            break;
        }
        // The day is padded with a space to two columns, and tm_year counts from 1900.
        case 3:
            std::snprintf(buffer, sizeof buffer, "\"%s %2d %04d\"", kMonths[parts.tm_mon % 12], parts.tm_mday,
                          parts.tm_year + 1900);
            text = buffer;
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "\"%02d:%02d:%02d\"", parts.tm_hour, parts.tm_min, parts.tm_sec);
            text = buffer;
            break;
    }
    PpToken token = MakeToken(kind, text, nameToken.position);
    // This token stands directly in the name's place, so it takes over the line-start flag as well
    // as the space.
    token.flags = nameToken.flags & (kFlagSpace | kFlagLineStart);
    return token;
}

}  // namespace fe
