// Source reading, lexing and the token stream of the preprocessor. Directives, macro
// replacement, #if expressions and the text output live in their own files.

#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace fe {

namespace {

// Positions hold the column in 16 bits, so PositionAt clamps to this value: column 70000 is given
// as 65535 instead of wrapping round to 4464.
constexpr std::uint16_t kMaxColumn = 0xFFFF;

// Plain ASCII ranges keep the result independent of the locale; a byte above 127 starts no
// identifier and ends up as a kPpOther token.
inline bool IsIdentifierStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsIdentifierChar(unsigned char c) { return IsIdentifierStart(c) || IsDigit(c); }
// The carriage return counts as a blank because ReadLine's fast path leaves it in the line text
// when the file has CR LF line ends.
inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

char TrigraphReplacement(char third) {
    switch (third) {
        case '=': return '#';
        case '(': return '[';
        case '/': return '\\';
        case ')': return ']';
        case '\'': return '^';
        case '<': return '{';
        case '!': return '|';
        case '>': return '}';
        case '-': return '~';
        default: return 0;
    }
}

// Punctuators of C90, longest first within each leading character.
std::size_t PunctuatorLength(const char* p) {
    // Reads two characters ahead without a check. That holds because a line's text is followed by
    // its new line and then a zero, so even a punctuator at the very end of a line has both bytes
    // behind it.
    const char c = p[0], d = p[1], e = p[2];
    switch (c) {
        case '[': case ']': case '(': case ')': case '{': case '}': case '~': case '?': case ';': case ',':
            return 1;
        // Two dots without a third are two tokens of length 1, so ".." never becomes a token of
        // its own.
        case '.': return (d == '.' && e == '.') ? 3 : 1;
        case '-': return (d == '>' || d == '-' || d == '=') ? 2 : 1;
        case '+': return (d == '+' || d == '=') ? 2 : 1;
        case '&': return (d == '&' || d == '=') ? 2 : 1;
        case '|': return (d == '|' || d == '=') ? 2 : 1;
        case '*': case '/': case '%': case '^': case '!': case '=': case ':':
            return (d == '=' && c != ':') ? 2 : 1;
        case '<': if (d == '<') return e == '=' ? 3 : 2; return d == '=' ? 2 : 1;
        case '>': if (d == '>') return e == '=' ? 3 : 2; return d == '=' ? 2 : 1;
        case '#': return d == '#' ? 2 : 1;
        // With 0 LexToken takes the single character as kPpOther, as for '@' or a backslash in the
        // middle of a line.
        default: return 0;
    }
}

}  // namespace

// The reference files_ binds to *ownFiles_ when the caller passes no file system, so ownFiles_
// must stay declared before files_ in the class: members are initialized in declaration order.
Preprocessor::Preprocessor(const Configuration& configuration, DiagnosticSink& diagnostics, FileSystem* files)
    : config_(configuration),
      diagnostics_(diagnostics),
      ownFiles_(files == nullptr ? std::make_unique<DiskFileSystem>() : nullptr),
      files_(files == nullptr ? *ownFiles_ : *files),
      time_(std::time(nullptr)) {
    definedId_ = identifiers_.Intern("defined");
    static const char* const kBuiltins[] = {"__LINE__", "__FILE__", "__DATE__", "__TIME__"};
    for (int i = 0; i < 4; ++i) {
        Macro* macro = NewMacro();
        macro->name = identifiers_.Intern(kBuiltins[i]);
        // The index is shifted by one because 0 means an ordinary macro: __LINE__ gets 1 and
        // __TIME__ gets 4. Reordering the names above changes these numbers.
        macro->builtin = static_cast<std::uint8_t>(i + 1);
        identifiers_[macro->name].macro = macro;
    }
    Predefine("__STDC__", "1");
}

Preprocessor::~Preprocessor() = default;

// Only collects directive text. StartBuffer later reads it through the normal lexer and Directive,
// then clears it, so a call made after the start has no effect on the running unit.
void Preprocessor::Predefine(std::string_view name, std::string_view value) {
    predefined_ += "#define ";
    predefined_ += name;
    predefined_ += ' ';
    predefined_ += value;
    predefined_ += '\n';
}

// Builds the definition as source text. The name "f", the parameters "a" and "b", and the pieces
// parameter 0, "+", parameter 1 give "#define f(a,b) a+b".
void Preprocessor::PredefineFunction(std::string_view name, const std::vector<std::string>& parameters,
                                     const std::vector<MacroBodyPiece>& body) {
    predefined_ += "#define ";
    predefined_ += name;
    predefined_ += '(';
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i != 0) predefined_ += ',';
        predefined_ += parameters[i];
    }
    predefined_ += ") ";
    for (const MacroBodyPiece& piece : body) {
        // A negative index marks literal text; an index past the last parameter is treated the
        // same way, so the lookup below stays in range.
        const bool isParameter = piece.parameter >= 0 && static_cast<std::size_t>(piece.parameter) < parameters.size();
        const std::string& text = isParameter ? parameters[static_cast<std::size_t>(piece.parameter)] : piece.text;
        // Pieces are joined as written, with a blank only where two words would merge.
        const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        // The text "return" followed by a parameter x becomes "return x", while "(" followed by x
        // stays "(x". The first piece never gets a second blank, since the text before it already
        // ends in one.
        if (!text.empty() && !predefined_.empty() && word(predefined_.back()) && word(text.front())) predefined_ += ' ';
        predefined_ += text;
    }
    predefined_ += '\n';
}

void Preprocessor::SetTime(std::time_t time) { time_ = time; }

// A deque does not move its elements when it grows at the end, so the Macro pointers held by the
// identifier table and by open contexts stay valid.
Macro* Preprocessor::NewMacro() {
    macros_.emplace_back();
    return &macros_.back();
}

void Preprocessor::Report(FeMessage message, Position position, std::string_view s1, std::string_view s2,
                          Position position2) {
    // A string_view need not end in a zero, but the sink gets C strings. These copies live only
    // until this method returns, so the pointers in the part are good only during Deliver.
    const std::string first(s1), second(s2);
    DiagnosticPart part;
    part.number = static_cast<std::uint32_t>(message);
    part.position = position;
    part.severity = DefaultSeverity(message);
    // A null data pointer means that the argument was not given, which is kept apart from a given
    // but empty string.
    part.string1 = s1.data() != nullptr ? first.c_str() : nullptr;
    part.string2 = s2.data() != nullptr ? second.c_str() : nullptr;
    part.position2 = position2;
    diagnostics_.Deliver(part);
    // After a catastrophe LexFromFile returns nothing but the end token, so reading winds down
    // without an exception.
    if (part.severity == Severity::Catastrophe) stopped_ = true;
}

bool Preprocessor::StartFile(const std::string& path) {
    const SourceFiles::Buffer* buffer = sources_.Load(files_, path);
    if (buffer == nullptr) {
        Report(FeMessage::CannotOpenSource, Position(), path);
        return false;
    }
    std::string folder;
    // The folder keeps its slash, so a name can be appended directly: "src/a.c" gives "src/", and
    // "a.c" gives an empty folder.
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) folder = path.substr(0, slash + 1);
    // A default string_view has a null data pointer, which tells StartBuffer to enter no source of
    // its own. The primary file is entered afterwards, because the command-line loop there runs
    // until the include stack is empty.
    StartBuffer(path, std::string_view());  // reads the command-line definitions first
    EnterPrimary(buffer, path, folder);
    return true;
}

void Preprocessor::AddPreInclude(std::string name, std::string text) {
    std::shared_ptr<std::string> owned = std::make_shared<std::string>(std::move(text));
    // The read position lives behind a pointer because the lambda is not mutable, and copies of
    // the std::function then share a single position.
    std::shared_ptr<std::size_t> next = std::make_shared<std::size_t>(0);
    AddPreIncludeReader(std::move(name), [owned, next]() -> int {
        // The cast to unsigned char keeps a byte 0xFF as 255; as a negative char it would look
        // like the end of the text.
        return *next < owned->size() ? static_cast<unsigned char>((*owned)[(*next)++]) : -1;
    }, nullptr);
}

void Preprocessor::AddPreIncludeReader(std::string name, std::function<int()> reader, std::function<void()> end) {
    preIncludes_.push_back(PreInclude{std::move(name), std::move(reader), std::move(end)});
}

void Preprocessor::EnterPrimary(const SourceFiles::Buffer* buffer, const std::string& name, std::string folder) {
    // The primary file goes in first and so lies at the bottom of the stack; reading always takes
    // the top level, and Leave uncovers the one below.
    Enter(buffer, name, name, std::move(folder));
    // What is read before the primary file stands on the include stack above it, the text
    // that is read first on top.
    if (!config_.preIncludeFile.empty()) {
        std::string includeFolder;
        const std::string path = FindInclude(config_.preIncludeFile, true, includeFolder);
        if (path.empty()) {
            Report(FeMessage::CannotOpenSource, Position(), config_.preIncludeFile);
            return;
        }
        if (Enter(sources_.Load(files_, path), config_.preIncludeFile, path, includeFolder)) {
            includes_.back().included = true;
        }
    }
    // Walking backwards pushes the text added last first. With A and then B added, A ends above B
    // and is read before it.
    for (auto it = preIncludes_.rbegin(); it != preIncludes_.rend(); ++it) {
        // The level takes its lines from the reader, but Enter still needs a buffer for its cursor
        // and identity, so an empty one is adopted. The reader is set only when Enter succeeds,
        // since back() would otherwise be a different level.
        if (Enter(sources_.Adopt(std::string()), it->name, it->name, std::string())) {
            includes_.back().record->notListed = true;
            includes_.back().reader = std::move(it->reader);
            includes_.back().readerEnd = std::move(it->end);
        }
    }
    preIncludes_.clear();
}

void Preprocessor::StartBuffer(const std::string& name, std::string_view text) {
    // The command-line definitions are read as a unit of their own before the source, so
    // their diagnostics and macro records carry the "<command line>" name.
    std::string commandLine;
    for (const std::string& undefine : config_.undefines) commandLine += "#undef " + undefine + "\n";
    std::string definitions;
    // "A" becomes "#define A 1", "A=2" becomes "#define A 2" and "A=" defines an empty body. Only
    // the first '=' splits, so "A=b=c" gives the body "b=c".
    for (const std::string& definition : config_.defines) {
        const auto equals = definition.find('=');
        if (equals == std::string::npos) {
            definitions += "#define " + definition + " 1\n";
        } else {
            definitions += "#define " + definition.substr(0, equals) + " " + definition.substr(equals + 1) + "\n";
        }
    }
    // Undefines come last, so they win over a definition of the same name wherever the two stood
    // on the command line, and they can also remove a predefined macro.
    commandLine = predefined_ + definitions + commandLine;
    predefined_.clear();
    if (!commandLine.empty()) {
        const SourceFiles::Buffer* buffer = sources_.Adopt(commandLine);
        if (Enter(buffer, "<command line>", "<command line>", std::string())) {
            // Definitions of the command line have no source lines: their positions are none.
            includes_.back().record->notListed = true;
            includes_.back().unnumbered = true;
            // Runs the directives directly instead of through Next, so no token of this text
            // reaches the caller; a line that does not start with '#' is dropped. The loop ends
            // when the include stack is empty, so nothing may have been entered before it.
            while (!stopped_ && !includes_.empty()) {
                if (!LexLine(lineTokens_)) {
                    Leave();
                    continue;
                }
                lineCursor_ = 0;
                if (!lineTokens_.empty() && lineTokens_[0].Is('#')) Directive();
                lineTokens_.clear();
            }
        }
    }
    // The test is on the pointer, not the length: an empty but non-null text is still entered as
    // an empty unit.
    if (text.data() != nullptr) EnterPrimary(sources_.Adopt(std::string(text)), name, std::string());
}

// On success the new level is includes_.back(), and callers rely on that to set its remaining
// fields. References to a level taken before the call may dangle, because includes_ is a vector.
bool Preprocessor::Enter(const SourceFiles::Buffer* buffer, std::string name, std::string fullName,
                         std::string folder) {
    // The primary file counts as a level too, so a limit of 3 allows it and two nested includes.
    if (includes_.size() >= config_.includeDepthLimit) {
        Report(FeMessage::IncludeTooDeep, PositionAt(line_, line_.text), name);
        return false;
    }
    IncludeLevel level;
    level.buffer = buffer;
    level.record = sources_.OpenRecord(includes_.empty() ? nullptr : includes_.back().lineRecord,
                                       std::move(name), std::move(fullName), buffer->identity);
    level.lineRecord = level.record;
    level.folder = std::move(folder);
    level.cursor = buffer->text.data();
    includes_.push_back(std::move(level));
    return true;
}

void Preprocessor::Leave() {
    // Conditionals belong to the level that opened them, so one still open here can no longer be
    // closed by the including file. The innermost is reported first.
    IncludeLevel& level = includes_.back();
    for (auto it = level.conditionals.rbegin(); it != level.conditionals.rend(); ++it) {
        Report(FeMessage::MissingEndif, it->position);
    }
    // Copied because pop_back destroys the level that the reference points to; the listener then
    // runs with the file already off the stack.
    const bool included = level.included;
    includes_.pop_back();
    if (included && includeListener_) includeListener_('2');
}

// Gives the next line of the level as a range in which `end` points at the new line itself; false
// means that no line is left.
bool Preprocessor::PhysicalLine(IncludeLevel& level, const char*& begin, const char*& end) {
    if (level.reader) {
        // Built-in text comes character by character; its lines are kept in the arena.
        if (level.readerDone) return false;
        // Zero bytes are turned into blanks, because the lexer takes a zero as the end of the
        // line.
        std::string text;
        int c;
        while ((c = level.reader()) >= 0 && c != '\n') text += static_cast<char>(c == 0 ? ' ' : c);
        // The end hook runs once, as soon as the reader is used up. A last line without a new line
        // is still handed out: for "ab" and then -1 this call gives "ab" and the next one returns
        // false.
        if (c < 0) {
            level.readerDone = true;
            if (level.readerEnd) level.readerEnd();
            if (text.empty()) return false;
        }
        begin = arena_.StoreLine(text);
        end = begin + text.size();
        return true;
    }
    const std::string& text = level.buffer->text;
    const char* limit = text.data() + text.size();
    if (level.cursor >= limit) return false;
    begin = level.cursor;
    // Relies on a new line between the cursor and the limit, so each buffer's text has to end in
    // one; memchr would otherwise yield null.
    end = static_cast<const char*>(std::memchr(begin, '\n', limit - begin));
    level.cursor = end + 1;
    return true;
}

// Turns one or more physical lines into a logical line: trigraphs are replaced first, then lines
// ending in a backslash are joined. Each change is recorded so that PositionAt can map back to the
// source.
bool Preprocessor::ReadLine(Line& line) {
    IncludeLevel& level = includes_.back();
    const char* p;
    const char* newline;
    if (!PhysicalLine(level, p, newline)) return false;
    line.modifications.clear();
    // Gives one physical line its sequence number and moves the level's line count on. An
    // unnumbered level gets 0 and its count stays as it is.
    const auto number = [&](const char* from, const char* to) {
        if (to > from && to[-1] == '\r') --to;  // lines are kept without their line end
        return level.unnumbered ? 0
                                : sources_.NextSequence(level.lineRecord, level.nextLine++,
                                                        {from, static_cast<std::size_t>(to - from)});
    };

    // Fast path: no trigraph and no splice on the line, so its text is the buffer itself.
    bool plain = true;
    for (const char* q = p; q < newline; ++q) {
        // A splice is recognized before LF as well as before CR LF; a backslash anywhere else
        // leaves the line plain.
        if ((*q == '?' && q[1] == '?' && TrigraphReplacement(q[2]) != 0) ||
            (*q == '\\' && (q + 1 == newline || (q[1] == '\r' && q + 2 == newline)))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        line.text = p;
        line.length = static_cast<std::uint32_t>(newline - p);
        line.sequence = number(p, newline);
    } else {
        std::string logical;
        // The number is taken before PhysicalLine is asked for another line, which keeps the
        // promise that a reader is called for a line only after the one before was numbered.
        line.sequence = number(p, newline);
        for (;;) {
            for (const char* q = p; q < newline;) {
                char replacement = 0;
                if (*q == '?' && q[1] == '?' && (replacement = TrigraphReplacement(q[2])) != 0) {
                    LineModification modification{LineModificationKind::Trigraph,
                                                  static_cast<std::uint32_t>(logical.size()), q[2], 0};
                    line.modifications.push_back(modification);
                    logical += replacement;
                    q += 3;
                } else {
                    logical += *q++;
                }
            }
            if (!logical.empty() && logical.back() == '\r') logical.pop_back();
            // A backslash at the end of the last line of a file splices nothing.
            if (logical.empty() || logical.back() != '\\' || !PhysicalLine(level, p, newline)) break;
            // With the backslash removed, the size is the offset where the next line's text
            // begins: "ab\" and "cd" give "abcd" with a splice at place 2.
            logical.pop_back();
            LineModification modification{LineModificationKind::Splice, static_cast<std::uint32_t>(logical.size()),
                                          0, 0};
            modification.nextSequence = number(p, newline);
            line.modifications.push_back(modification);
        }
        // Tokens point into this text long after the local string is gone, so it moves to the
        // arena.
        line.text = arena_.StoreLine(logical);
        line.length = static_cast<std::uint32_t>(logical.size());
    }
    lastModifications_ = line.modifications;
    lastLine_.modifiedText = std::string_view(line.text, line.length);
    lastLine_.sequence = line.sequence;
    lastLine_.modifications = &lastModifications_;
    if (lineListener_ && !level.unnumbered) lineListener_();
    return true;
}

Position Preprocessor::PositionAt(const Line& line, const char* p) const {
    if (line.text == nullptr) return Position();
    const auto offset = static_cast<std::uint32_t>(p - line.text);
    std::uint32_t sequence = line.sequence;
    std::uint32_t column = offset + 1;
    for (const LineModification& modification : line.modifications) {
        if (modification.kind == LineModificationKind::Splice) {
            // A splice at the offset itself already counts: in "ab\" plus "cd" the 'c' has offset
            // 2 and gets column 1 of the second line. Setting the column anew also drops trigraphs
            // from earlier physical lines.
            if (modification.place > offset) break;
            sequence = modification.nextSequence;
            column = offset - modification.place + 1;
        } else if (modification.place < offset) {
            column += 2;
        }
    }
    return Position{sequence, static_cast<std::uint16_t>(std::min<std::uint32_t>(column, kMaxColumn))};
}

// Expects a character that is neither a blank nor a line end, and always moves on by at least one
// character; the loop in LexLine depends on that to finish.
const char* Preprocessor::LexToken(const char* p, PpToken& token, bool report) {
    const char* start = p;
    const auto c = static_cast<unsigned char>(*p);
    std::uint8_t kind;
    // An L directly before a quote belongs to the literal. Any other L is taken here, so the
    // literal branch below can assume that a quote follows it.
    if (IsIdentifierStart(c) && !(c == 'L' && (p[1] == '"' || p[1] == '\''))) {
        while (IsIdentifierChar(static_cast<unsigned char>(*p))) ++p;
        kind = kPpIdentifier;
    } else if (IsDigit(c) || (c == '.' && IsDigit(static_cast<unsigned char>(p[1])))) {
        ++p;
        for (;;) {
            const auto d = static_cast<unsigned char>(*p);
            // A sign right after e or E stays in the number, so "1e+5" is one token; so is
            // "0xE+1", as the rules for preprocessing numbers require.
            if ((d == '+' || d == '-') && (p[-1] == 'e' || p[-1] == 'E')) {
                ++p;
            } else if (IsIdentifierChar(d) || d == '.') {
                ++p;
            } else {
                break;
            }
        }
        kind = kPpNumber;
    } else if (c == '"' || c == '\'' || c == 'L') {
        const bool wide = c == 'L';
        if (wide) ++p;
        const char quote = *p++;
        while (*p != quote && *p != '\n') {
            // Steps over the escaped character so that \" does not close the string, but never
            // over the new line, which must stop the scan.
            if (*p == '\\' && p[1] != '\n') ++p;
            ++p;
        }
        if (*p == quote) {
            ++p;
            kind = quote == '"' ? (wide ? kPpWideString : kPpString) : (wide ? kPpWideChar : kPpChar);
        } else {
            // An unmatched quote: the rest of the line is one token that nothing accepts.
            if (report) Report(FeMessage::MissingClosingQuote, PositionAt(line_, start));
            kind = kPpOther;
        }
    } else if (std::size_t length = PunctuatorLength(p); length != 0) {
        p += length;
        kind = kPpPunctuator;
    } else {
        ++p;
        kind = kPpOther;
    }
    token.text = start;
    token.length = static_cast<std::uint32_t>(p - start);
    token.kind = kind;
    token.ident = kind == kPpIdentifier ? identifiers_.Intern(token.Spelling()) : 0;
    // The position is worked out against line_, so it means something only when the text being
    // lexed is the text of line_.
    token.position = PositionAt(line_, start);
    return p;
}

// Lexes one logical line, plus the lines that a block comment pulls in. False means that the level
// has no more lines; an empty `out` with true is a blank line or one holding only comments.
bool Preprocessor::LexLine(std::vector<PpToken>& out) {
    out.clear();
    if (!ReadLine(line_)) return false;
    const bool report = !Skipping();
    const bool keep = keepComments_ && report;
    const bool lineComments = config_.extendedLanguage || config_.migrationExtensions;
    const char* p = line_.text;
    std::uint8_t flags = kFlagLineStart;
    bool comments = false;
    for (;;) {
        while (IsBlank(static_cast<unsigned char>(*p))) {
            ++p;
            flags |= kFlagSpace;
        }
        if (*p == '\n' || *p == '\0') break;
        if (p[0] == '/' && p[1] == '*') {
            // Taken now because ReadLine overwrites line_ when the comment runs on, and an
            // unclosed comment is reported where it began.
            const Position start = PositionAt(line_, p);
            const char* from = p;
            std::string text;
            p += 2;
            for (;;) {
                while (*p != '\n' && !(p[0] == '*' && p[1] == '/')) ++p;
                if (*p != '\n') break;
                // The comment goes on: it joins the next line to this one.
                if (keep) (text.append(from, p)) += '\n';
                // ReadLine reads only from the current level, so a comment cannot run on into the
                // including file. The tokens found before it are still delivered, and the next
                // call returns false.
                if (!ReadLine(line_)) {
                    Report(FeMessage::UnclosedComment, start);
                    return true;
                }
                p = from = line_.text;
            }
            p += 2;
            if (keep) {
                text.append(from, p);
                out.push_back(MakeToken(kPpComment, text, start));
                out.back().flags = flags;
                // A kept comment is itself the first token of the line and uses up the line-start
                // flag. A dropped one leaves the flag for the next real token and adds only the
                // space.
                flags = 0;
                comments = true;
            }
            flags |= kFlagSpace;
            continue;
        }
        if (lineComments && p[0] == '/' && p[1] == '/') {
            if (keep) {
                const char* end = p;
                while (*end != '\n' && *end != '\0') ++end;
                out.push_back(MakeToken(kPpComment, std::string_view(p, end - p), PositionAt(line_, p)));
                out.back().flags = flags;
                comments = true;
            }
            break;
        }
        PpToken token;
        p = LexToken(p, token, report);
        token.flags = flags;
        flags = 0;
        out.push_back(token);
    }
    if (comments) {
        // Comments are kept in text lines only; a directive's are dropped.
        const auto first = std::find_if(out.begin(), out.end(), [](const PpToken& t) { return t.kind != kPpComment; });
        if (first != out.end() && first->Is('#')) {
            // When a comment stands before the '#', it holds the line-start flag; the flag is
            // saved here and given to the '#', which is the first token once the comments are
            // gone.
            const std::uint8_t lineFlags = out.front().flags & kFlagLineStart;
            out.erase(std::remove_if(out.begin(), out.end(), [](const PpToken& t) { return t.kind == kPpComment; }),
                      out.end());
            out.front().flags |= lineFlags;
        }
    }
    return true;
}

// Only the innermost conditional of the current file is looked at, so its `active` must already
// take the enclosing groups into account.
bool Preprocessor::Skipping() const {
    return !includes_.empty() && !includes_.back().conditionals.empty() &&
           !includes_.back().conditionals.back().active;
}

// Copies the text into the arena, so the caller may pass a temporary string.
PpToken Preprocessor::MakeToken(std::uint8_t kind, std::string_view text, Position position) {
    PpToken token;
    const std::string_view stored = arena_.Store(text);
    token.text = stored.data();
    token.length = static_cast<std::uint32_t>(stored.size());
    token.kind = kind;
    token.position = position;
    token.ident = kind == kPpIdentifier ? identifiers_.Intern(stored) : 0;
    return token;
}

// Returns the next token of the source and runs directives on the way. The `ident` of an end token
// tells why it stopped: 0 for the end of the unit or of a directive, 1 for the end of an included
// file, 2 for a directive that waits.
PpToken Preprocessor::LexFromFile() {
    for (;;) {
        PpToken eof;
        eof.kind = kPpEof;
        if (stopped_) return eof;
        if (pendingDirective_ && !lookingForParen_) {
            pendingDirective_ = false;
            Directive();
            continue;
        }
        if (lineCursor_ < lineTokens_.size()) return lineTokens_[lineCursor_++];
        // Inside a directive the end of its line is the end of input; reading on would pull the
        // following line into the directive.
        if (inDirective_ || includes_.empty()) return eof;
        lineCursor_ = 0;
        if (!LexLine(lineTokens_)) {
            Leave();
            // Arguments and the search for "(" stop at the end of a file.
            eof.ident = includes_.empty() ? 0 : 1;
            return eof;
        }
        if (lineTokens_.empty()) continue;
        if (lineTokens_[0].Is('#')) {
            if (lookingForParen_) {
                // A directive ends the search for the "(" of a macro call; it runs afterwards.
                pendingDirective_ = true;
                eof.ident = 2;
                return eof;
            }
            Directive();
            lineTokens_.clear();
            lineCursor_ = 0;
            continue;
        }
        // Done after the check for '#', so directives in a skipped group still run and #else or
        // #endif can end it.
        if (Skipping()) lineTokens_.clear();
    }
}

PpToken Preprocessor::NextRaw() {
    while (!contexts_.empty()) {
        Context& context = contexts_.back();
        if (context.cursor != context.end) {
            // Works on a copy, since the cursor may point into a macro body that later calls of
            // the macro read again.
            PpToken token = *context.cursor++;
            // What a macro call produces stands where the outermost call stands; the tokens of
            // an argument keep their own places while the argument is replaced.
            if (context.macro != nullptr && token.kind != kPpEof) token.position = expansionPoint_;
            return token;
        }
        // Used-up contexts are popped before the source is read, which enables their macros again
        // for the text after the call.
        PopContext();
    }
    return LexFromFile();
}

PpToken Preprocessor::Next() {
    for (;;) {
        PpToken token = NextRaw();
        if (token.kind == kPpEof) {
            // Ends of included files and waiting directives matter only to argument collection and
            // the search for "("; here reading simply goes on.
            if (token.ident != 0) continue;
            return token;
        }
        // A source line's start passes to the first token that comes out for it, also when
        // that token comes from a macro expansion.
        if ((token.flags & kFlagLineStart) != 0) {
            lineStartPending_ = true;
            token.flags &= static_cast<std::uint8_t>(~kFlagLineStart);
        }
        if (token.kind == kPpIdentifier && (token.flags & kFlagNoExpand) == 0 && !preventExpansion_) {
            Macro* macro = identifiers_[token.ident].macro;
            if (macro != nullptr && macro->disabled) {
                // The mark stays with the token. With "#define f f+1" the inner f is met while f
                // is disabled and is never replaced, even when it is read again after f is
                // enabled.
                token.flags |= kFlagNoExpand;
            } else if (macro != nullptr && macro->builtin != 0) {
                token = BuiltinToken(macro, token);
            } else if (macro != nullptr && EnterMacro(macro, token)) {
                // The blank before a macro call passes to what the call produces.
                if ((token.flags & kFlagSpace) != 0) spacePending_ = true;
                continue;
            }
        }
        // Both pending flags outlive a macro that produces nothing: with an empty macro E, the
        // line "E x" passes the line start to x.
        if (lineStartPending_) {
            token.flags |= kFlagLineStart;
            lineStartPending_ = false;
        }
        if (spacePending_) {
            token.flags |= kFlagSpace;
            spacePending_ = false;
        }
        return token;
    }
}

std::vector<PpToken> Preprocessor::TakeVector() {
    if (spareVectors_.empty()) return {};
    std::vector<PpToken> tokens = std::move(spareVectors_.back());
    spareVectors_.pop_back();
    tokens.clear();
    return tokens;
}

// The cursor points into the vector's heap storage, which keeps its address when the context is
// moved into contexts_ or when contexts_ grows. The macro stays disabled until PopContext, which
// stops it from expanding inside its own result.
void Preprocessor::PushContext(std::vector<PpToken>&& tokens, Macro* macro) {
    Context context;
    context.tokens = std::move(tokens);
    context.cursor = context.tokens.data();
    context.end = context.cursor + context.tokens.size();
    context.macro = macro;
    if (macro != nullptr) {
        macro->disabled = true;
        ++expansionDepth_;
    }
    contexts_.push_back(std::move(context));
}

// Puts a token back so that NextRaw returns it next. Without a macro it keeps its own position and
// disables nothing.
void Preprocessor::PushSingle(const PpToken& token) {
    std::vector<PpToken> tokens = TakeVector();
    tokens.push_back(token);
    PushContext(std::move(tokens), nullptr);
}

void Preprocessor::PopContext() {
    Context& context = contexts_.back();
    if (context.macro != nullptr) {
        context.macro->disabled = false;
        --expansionDepth_;
    }
    // Storage is kept for TakeVector, which clears it on reuse. A context that points into a macro
    // body owns no vector, so its capacity is 0 and there is nothing to keep.
    if (context.tokens.capacity() != 0) spareVectors_.push_back(std::move(context.tokens));
    contexts_.pop_back();
    // The count covers everything that grows out of one outermost call, so it starts again only
    // when no context is left.
    if (contexts_.empty()) expandedTokens_ = 0;
}

void Preprocessor::SetPragmaListener(std::function<void(const PragmaRecord&)> listener) {
    pragmaListener_ = std::move(listener);
}

}  // namespace fe
