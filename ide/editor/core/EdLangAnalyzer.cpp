/*
 * Turns editor lines into typed tokens with one state machine for C and C++ and another for
 * assembler; plain text is one token a line. The machines share process-wide keyword sets, filled
 * when an analyser is built. AnalyzeLine first lexes the lines above whose end states are unknown,
 * then the asked line, and stores the state it hands to the next. A text event cuts the stored
 * states back to the edited line, lexes the changed lines again where old states can be compared,
 * and sends views the range to repaint.
 */
#include "ide/editor/core/EdLangAnalyzer.h"

#include <cwctype>
#include <fstream>
#include <iterator>

#include "ide/editor/core/EdFileIO.h"

namespace {

constexpr const wchar_t* kCKeywords[] = {
    L"asm", L"auto", L"bool", L"break", L"case", L"catch", L"char", L"class", L"const", L"const_cast", L"continue",
    L"default", L"delete", L"do", L"double", L"dynamic_cast", L"else", L"enum", L"explicit", L"export", L"extern",
    L"false", L"float", L"for", L"friend", L"goto", L"if", L"inline", L"int", L"long", L"mutable", L"namespace",
    L"new", L"operator", L"private", L"protected", L"public", L"register", L"reinterpret_cast", L"return", L"short",
    L"signed", L"sizeof", L"static", L"static_cast", L"struct", L"switch", L"template", L"this", L"throw", L"true",
    L"try", L"typedef", L"typeid", L"typename", L"union", L"unsigned", L"using", L"virtual", L"void", L"volatile",
    L"wchar_t", L"while",
};
static_assert(std::size(kCKeywords) == 63);

constexpr const wchar_t* kDirectives[] = {L"if", L"ifdef", L"ifndef", L"elif", L"else", L"endif", L"include",
                                          L"define", L"undef", L"line", L"error", L"pragma", L"message", L"warning"};
static_assert(std::size(kDirectives) == 14);

// BuildCSets and BuildAsmSets take a non-empty set as the sign that it is already built.
// ADDEDFILES is indexed by language and survives a rebuild, being the source the sets are read
// from. An ASMCOMMENT of 0 means no comment character.
struct KeywordSets {
    std::set<EdString> builtIn, user, added, cDirectives;
    std::string userPath;
    std::set<EdString> asmWords, asmDirectives;
    wchar_t asmComment = 0;
    std::vector<std::string> addedFiles[3];
};

KeywordSets& Sets()
{
    static KeywordSets sets;
    return sets;
}

std::string UserKeywordPath()
{
    const EdEditorSettings& settings = EdGetEditorSettings();
    return settings.On(EdEditorSettings::UseUserKeyWordFile) ? settings.Get(EdEditorSettings::UserKeyWordFile) : std::string();
}

void BuildCSets()
{
    KeywordSets& sets = Sets();
    // BUILTIN stands for the whole group, so a second C analyser reads no files again. A rebuild
    // has to empty it first, or this return would skip the work.
    if (!sets.builtIn.empty())
        return;
    sets.builtIn.insert(std::begin(kCKeywords), std::end(kCKeywords));
    sets.userPath.clear();
    const std::string path = UserKeywordPath();
    if (!path.empty()) {
        sets.user = EdKeywords::ReadKeywordFile(path);
        sets.userPath = path;
    }
    for (const std::string& file : sets.addedFiles[1]) {
        std::set<EdString> words = EdKeywords::ReadKeywordFile(file);
        sets.added.insert(words.begin(), words.end());
    }
    if (sets.cDirectives.empty())
        sets.cDirectives.insert(std::begin(kDirectives), std::end(kDirectives));
}

void BuildAsmSets()
{
    KeywordSets& sets = Sets();
    if (sets.asmWords.empty()) {
        for (const std::string& file : sets.addedFiles[2]) {
            std::set<EdString> words = EdKeywords::ReadKeywordFile(file);
            sets.asmWords.insert(words.begin(), words.end());
        }
        static const EdString kComment = L"AsmComment=";
        for (auto it = sets.asmWords.begin(); it != sets.asmWords.end();) {
            // An entry such as AsmComment=; makes the semicolon the comment character and leaves
            // the set, so it is not matched as a word. Just one character after the equals sign
            // counts; an entry without one gives 0.
            if (it->compare(0, kComment.size(), kComment) == 0) {
                sets.asmComment = it->size() > kComment.size() ? (*it)[kComment.size()] : 0;
                it = sets.asmWords.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (sets.asmDirectives.empty())
        sets.asmDirectives.insert(std::begin(kDirectives), std::end(kDirectives));
}

bool IsBlank(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }
bool IsLetter(wchar_t c) { return EdIsLocaleLetter(c); }
bool IsWordChar(wchar_t c) { return EdIsLocaleWordChar(c); }

// The token list being built for one line: tokens are contiguous, so text between two tokens
// is emitted as plain text before the later one.
struct Emitter {
    std::vector<EdToken>& out;
    int plainStart = 0;
    // With PLAINSTART at 3, Emit(type, 5, 8) adds plain text at 3 of length 2, then the token at 5
    // of length 3, and moves PLAINSTART to 8. An empty range adds no token of its own.
    void Emit(int type, int from, int to)
    {
        if (from > plainStart)
            out.push_back({kEdTokPlain, plainStart, from - plainStart});
        if (to > from)
            out.push_back({type, from, to - from});
        plainStart = std::max(plainStart, to);
    }
    // PLAINSTART is not moved, so a second call would add the same text twice; Lex returns right
    // after this one.
    void Finish(int length)
    {
        if (length > plainStart)
            out.push_back({kEdTokPlain, plainStart, length - plainStart});
    }
};

int OneCharToken(wchar_t c)
{
    switch (c) {
    case L'(': return kEdTokLParen;
    case L')': return kEdTokRParen;
    case L',': return kEdTokComma;
    case L';': return kEdTokSemicolon;
    case L'<': return kEdTokLess;
    case L'>': return kEdTokGreater;
    case L'[': return kEdTokLBracket;
    case L'\\': return kEdTokBackslash;
    case L']': return kEdTokRBracket;
    case L'{': return kEdTokLBrace;
    case L'}': return kEdTokRBrace;
    case L'~': return kEdTokTilde;
    case L'@': return kEdTokAt;
    default: return -1;
    }
}

// The state a number stopped in tells its type: 7 is a lone zero, 9 to 12 are decimal with
// suffixes, 13 to 16 octal, 17 to 20 hexadecimal, the rest floating.
int NumberType(int state)
{
    if (state == 7 || (state >= 9 && state <= 12))
        return kEdTokDecimal;
    if (state >= 13 && state <= 16)
        return kEdTokOctal;
    if (state >= 17 && state <= 20)
        return kEdTokHex;
    return kEdTokFloat;
}

bool IsOctal(wchar_t c) { return c >= L'0' && c <= L'7'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHex(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// The next state of a number for character C, or -1 when C does not continue it.
int NumberStep(int state, wchar_t c)
{
    // Take 0x1FuL: the zero has set state 7, x gives 17, 1 and F stay in 17, u gives 18 and L
    // gives 20, which NumberType reports as hexadecimal.
    const bool e = c == L'e' || c == L'E', l = c == L'l' || c == L'L', u = c == L'u' || c == L'U';
    const bool f = c == L'f' || c == L'F';
    switch (state) {
    case 7:
        if (c == L'.') return 21;
        if (IsOctal(c)) return 13;
        if (e) return 22;
        if (l) return 11;
        if (u) return 10;
        if (c == L'x' || c == L'X') return 17;
        return -1;
    case 9:
        if (c == L'.') return 21;
        if (IsDigit(c)) return 9;
        if (e) return 22;
        if (l) return 11;
        if (u) return 10;
        return -1;
    case 13:
        if (IsOctal(c)) return 13;
        if (l) return 15;
        if (u) return 14;
        return -1;
    case 17:
        if (IsHex(c)) return 17;
        if (l) return 19;
        if (u) return 18;
        return -1;
    case 10: case 14: case 18:
        // An l after u leads to the state for both suffixes: 10 becomes 12, 14 becomes 16. The
        // next case reaches the same states for u after l.
        return l ? state + 2 : -1;
    case 11: case 15: case 19:
        return u ? state + 1 : -1;
    case 21:
        if (IsDigit(c)) return 21;
        if (e) return 22;
        if (f || l) return 25;
        return -1;
    case 22:
        if (c == L'+' || c == L'-') return 24;
        if (IsDigit(c)) return 23;
        return -1;
    case 23:
        if (IsDigit(c)) return 23;
        if (f || l) return 25;
        return -1;
    case 24:
        return IsDigit(c) ? 23 : -1;
    default:
        return -1;
    }
}

}  // namespace

// iswalpha depends on the C locale, so characters from 0xC0 to 0x1FFF count as letters whatever it
// says, except the multiplication and division signs at 0xD7 and 0xF7.
bool EdIsLocaleLetter(wchar_t c) { return c < 0xDC80 || c > 0xDCFF ? std::iswalpha(static_cast<wint_t>(c)) != 0 || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) : false; }
bool EdIsLocaleWordChar(wchar_t c) { return EdIsLocaleLetter(c) || IsDigit(c) || c == L'_'; }

std::vector<std::string>& EdKeywords::AddedFiles(int language) { return Sets().addedFiles[language == 2 ? 2 : 1]; }

void EdKeywords::RebuildCKeywords()
{
    KeywordSets& sets = Sets();
    sets.builtIn.clear();
    sets.user.clear();
    sets.added.clear();
    sets.cDirectives.clear();
    sets.userPath.clear();
    BuildCSets();
}

void EdKeywords::RebuildAsmKeywords()
{
    KeywordSets& sets = Sets();
    sets.asmWords.clear();
    sets.asmComment = 0;
    sets.asmDirectives.clear();
    BuildAsmSets();
}

std::set<EdString> EdKeywords::ReadKeywordFile(const std::string& path)
{
    std::set<EdString> words;
    // Binary mode keeps the carriage returns, which the split below takes as separators. A file
    // that cannot be opened gives an empty set.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return words;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const EdString text = EdDecodeUtf8(bytes);
    EdString word;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n' || c == L' ') {
            if (!word.empty())
                words.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.insert(word);
    return words;
}

EdDefLangAnalyzer<wchar_t>::EdDefLangAnalyzer(EdTextBufferW* buffer) : EdTextEventW::Handler(buffer), buffer_(buffer) {}

int EdDefLangAnalyzer<wchar_t>::AnalyzeLine(unsigned, std::vector<EdToken>& tokens, const EdString& text)
{
    if (!text.empty())
        tokens.push_back({kEdTokPlain, 0, static_cast<int>(text.size())});
    return static_cast<int>(tokens.size());
}

namespace {

long long LastLineToRepaint(long long f, int newSpan, int oldSpan, long long lastLine)
{
    // The changed lines are F to F + NEWSPAN - 1: with as many lines as before, no other moved.
    if (newSpan == oldSpan)
        return f + newSpan - 1;
    // More lines push down what is below the edit. With fewer, the range goes past the new end to
    // cover the rows the old text filled: if three lines became one and the last line is now 9,
    // the answer is 11.
    if (newSpan > oldSpan)
        return lastLine;
    return lastLine + (oldSpan - newSpan);
}

}  // namespace

void EdDefLangAnalyzer<wchar_t>::HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*)
{
    if (event.kind != 0)
        return;
    const long long f = buffer_->OffsetToLine(event.offset).first;
    const long long last = LastLineToRepaint(f, event.newSpan, event.oldSpan, buffer_->LineCount() - 1);
    EdViewEventW::Notify({event.offset, last, true}, buffer_);
}

EdStateAnalyzer::EdStateAnalyzer(EdTextBufferW* buffer) : EdTextEventW::Handler(buffer), buffer_(buffer), states_{0} {}

void EdStateAnalyzer::AnalyzeOwnLine(unsigned line)
{
    std::vector<EdToken> scratch;
    AnalyzeLine(line, scratch, buffer_->LineText(line));
}

int EdStateAnalyzer::AnalyzeLine(unsigned n, std::vector<EdToken>& tokens, const EdString& text)
{
    while (analysed_ < n) {
        const unsigned line = analysed_;
        std::vector<EdToken> scratch;
        const int end = Lex(buffer_->LineText(line), states_[line], scratch);
        states_.resize(line + 1);
        // State 2 means that no token is open. The next line then starts in 0, not 2, so that a #
        // after leading blanks can open a directive.
        states_.push_back(end == 2 ? 0 : end);
        analysed_ = line + 1;
    }
    const int end = Lex(text, states_[n], tokens);
    const int carried = end == 2 ? 0 : end;
    if (analysed_ < n + 1) {
        analysed_ = n + 1;
        states_.resize(n + 1);
        states_.push_back(carried);
    } else {
        // The line was analysed before: its successor's start state is refreshed, while ANALYSED_
        // and the states further down stay.
        states_[n + 1] = carried;
    }
    return static_cast<int>(tokens.size());
}

bool EdStateAnalyzer::AnalyzeAhead(unsigned n, unsigned budgetLines)
{
    n = std::min(n, buffer_->LineCount() - 1);
    for (unsigned k = 0; k < budgetLines && analysed_ < n; ++k)
        AnalyzeOwnLine(analysed_);
    return analysed_ < n;
}

void EdStateAnalyzer::HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*)
{
    if (event.kind == 1) {
        analysed_ = 0;
        states_.resize(1);
        return;
    }
    const unsigned f = buffer_->OffsetToLine(event.offset).first;
    const unsigned next = f + static_cast<unsigned>(event.newSpan);
    // With as many lines as before, the repaint ends where the states carried past the edit are
    // the old ones: after the changed lines, or after the line below them, which was coloured by
    // the state the changed lines left.
    bool remembered = false;
    int oldEndState = 0, oldState = 0;
    // The test makes sure that STATES_ reaches index NEXT + 1. Both old states have to be copied
    // before the cut below removes them.
    if (event.newSpan == event.oldSpan && next < analysed_) {
        remembered = true;
        oldEndState = states_[next];
        oldState = states_[next + 1];
    }
    // An edit in line F does not change the state F starts in, so that entry is kept and the later
    // ones go.
    if (f < analysed_) {
        analysed_ = f;
        states_.resize(f + 1);
    }
    const long long lastLine = buffer_->LineCount() - 1;
    long long last = LastLineToRepaint(f, event.newSpan, event.oldSpan, lastLine);
    if (event.newSpan == event.oldSpan) {
        // An edit can open or close a comment that reaches far down, so the last line is assumed
        // unless the comparison below finds an earlier stop.
        last = lastLine;
        if (remembered) {
            for (unsigned line = f; line < next && line <= lastLine; ++line)
                AnalyzeOwnLine(line);
            if (analysed_ >= next && states_[next] == oldEndState) {
                last = next - 1;
            } else {
                if (next <= lastLine)
                    AnalyzeOwnLine(next);
                if (analysed_ >= next + 1 && states_[next + 1] == oldState)
                    last = next;
            }
        }
    }
    // The repaint begins at the start of line F, because an edit can retype text before it: adding
    // t to in turns an identifier into a keyword.
    EdViewEventW::Notify({buffer_->LineStart(f), last, true}, buffer_);
}

EdCppAnalyzer<wchar_t>::EdCppAnalyzer(EdTextBufferW* buffer) : EdStateAnalyzer(buffer) { BuildCSets(); }

void EdCppAnalyzer<wchar_t>::SettingsChanged()
{
    // The first analyser to see a new path rebuilds the shared sets and stores the path, so the
    // others find it equal and do nothing.
    if (UserKeywordPath() != Sets().userPath)
        EdKeywords::RebuildCKeywords();
}

// States 0 and 1 cover the start of a line, 2 is between tokens, 3 and 4 a directive, 5 a word, 6
// blanks, 8 a leading dot, 26 to 29 comments, 30 to 33 literals and 34 a colon; the default branch
// takes numbers. A branch that changes state without moving i has the same character looked at
// again. The loop also runs with i equal to n, to close an open token.
int EdCppAnalyzer<wchar_t>::Lex(const EdString& text, int state, std::vector<EdToken>& tokens) const
{
    const KeywordSets& sets = Sets();
    Emitter out{tokens};
    const int n = static_cast<int>(text.size());
    // With TOKSTART at 0, a comment or string carried over from the line above gets its token from
    // the first column.
    int i = 0, tokStart = 0, nameStart = 0;
    auto at = [&](int k) { return k < n ? text[k] : L' '; };
    while (i <= n) {
        const bool end = i == n;
        const wchar_t c = at(i);
        switch (state) {
        case 0:
            // A # opens a directive here and in state 1, that is, as the first non-blank
            // character; in state 2 it is plain text.
            if (!end && c == L'#') { tokStart = i; state = 3; ++i; }
            else if (!end && IsBlank(c)) { tokStart = i; state = 1; ++i; }
            else state = 2;
            break;
        case 1:
            if (!end && IsBlank(c)) { ++i; break; }
            out.Emit(kEdTokBlanks, tokStart, i);
            if (!end && c == L'#') { tokStart = i; state = 3; ++i; }
            else state = 2;
            break;
        case 2: {
            if (end) { out.Finish(n); return 2; }
            const int single = OneCharToken(c);
            tokStart = i;
            if (IsLetter(c) || c == L'_') { state = 5; ++i; }
            else if (c == L'"') { state = 30; ++i; }
            else if (c == L'\'') { state = 32; ++i; }
            else if (c == L'.') { state = 8; ++i; }
            else if (c == L'/') { state = 26; ++i; }
            else if (c == L'0') { state = 7; ++i; }
            else if (c >= L'1' && c <= L'9') { state = 9; ++i; }
            else if (IsBlank(c)) { state = 6; ++i; }
            else if (single >= 0) { out.Emit(single, i, i + 1); ++i; }
            else if (c == L':') { state = 34; ++i; }
            else ++i;
            break;
        }
        case 3:
            if (end) { out.Finish(n); return 3; }
            if (IsBlank(c)) ++i;
            else if (IsWordChar(c)) { nameStart = i; state = 4; ++i; }
            else state = 2;
            break;
        case 4:
            if (!end && IsWordChar(c)) { ++i; break; }
            out.Emit(sets.cDirectives.count(text.substr(nameStart, i - nameStart)) ? kEdTokDirective : kEdTokPlain, tokStart, i);
            state = 2;
            break;
        case 5:
            if (!end && IsWordChar(c)) { ++i; break; }
            {
                const EdString word = text.substr(tokStart, i - tokStart);
                const int type = sets.builtIn.count(word) ? kEdTokKeyword
                                 : sets.added.count(word) ? kEdTokAddedWord
                                 : sets.user.count(word)  ? kEdTokUserWord
                                                          : kEdTokIdentifier;
                out.Emit(type, tokStart, i);
            }
            state = 2;
            break;
        case 6:
            if (!end && IsBlank(c)) { ++i; break; }
            out.Emit(kEdTokBlanks, tokStart, i);
            state = 2;
            break;
        case 8:
            // The token keeps the dot: .5 goes on as a float, while .name is looked up with its
            // dot and matches no built-in word.
            if (IsDigit(c) && !end) { state = 21; ++i; }
            else if (IsWordChar(c) && !end) { state = 5; ++i; }
            else state = 2;
            break;
        case 26:
            if (!end && c == L'/') state = 27;
            else if (!end && c == L'*') { state = 28; ++i; }
            else state = 2;
            break;
        case 27:
            if (end) { out.Emit(kEdTokLineComment, tokStart, n); out.Finish(n); return 2; }
            if (c == L'\\' && i == n - 1) {
                if (i - tokStart >= 2)
                    out.Emit(kEdTokLineComment, tokStart, i);
                out.Emit(kEdTokPlain, i, i + 1);
                out.Finish(n);
                return 27;
            }
            ++i;
            break;
        case 28:
            if (end) { out.Emit(kEdTokBlockComment, tokStart, n); out.Finish(n); return 28; }
            if (c == L'*') state = 29;
            ++i;
            break;
        case 29:
            // The star counts just within its line: 28 is carried, not 29, so a slash opening the
            // next line does not close the comment.
            if (end) { out.Emit(kEdTokBlockComment, tokStart, n); out.Finish(n); return 28; }
            if (c == L'/') { out.Emit(kEdTokBlockComment, tokStart, i + 1); state = 2; }
            else if (c != L'*') state = 28;
            ++i;
            break;
        case 30:
            if (end) { out.Emit(kEdTokString, tokStart, n); state = 2; break; }
            if (c == L'"') { out.Emit(kEdTokString, tokStart, i + 1); state = 2; }
            else if (c == L'\\') state = 31;
            ++i;
            break;
        case 31:
            // The character after a backslash is skipped, even a quote. If the line ends instead,
            // the string goes on in the next line and the backslash becomes plain text.
            if (!end) { state = 30; ++i; break; }
            out.Emit(kEdTokString, tokStart, n - 1);
            out.Emit(kEdTokPlain, n - 1, n);
            out.Finish(n);
            return 30;
        case 32:
            if (end) { out.Emit(kEdTokChar, tokStart, n); state = 2; break; }
            // A character literal does not go on to the next line: a final backslash starts no
            // escape, so state 33 has a character to skip.
            if (c == L'\'') { out.Emit(kEdTokChar, tokStart, i + 1); state = 2; }
            else if (c == L'\\' && i != n - 1) state = 33;
            ++i;
            break;
        case 33:
            state = 32;
            ++i;
            break;
        case 34:
            if (!end && c == L':') { out.Emit(kEdTokScope, tokStart, i + 1); ++i; }
            else out.Emit(kEdTokColon, tokStart, tokStart + 1);
            state = 2;
            break;
        default: {
            // Numbers (states 7, 9 to 25).
            const int next = end ? -1 : NumberStep(state, c);
            if (next >= 0) {
                const bool lSuffix = c == L'l' || c == L'L';
                // NumberStep sees one character at a time, so a doubled l is taken here: 1LL ends
                // in state 11. Both must have the same case; 1Ll becomes a word.
                if (lSuffix && (next == 11 || next == 15 || next == 19 || next == 12 || next == 16 || next == 20 || next == 25) &&
                    i + 1 < n && text[i + 1] == c)
                    ++i;
                state = next;
                ++i;
            } else if (state == 22 || state == 24) {
                if (!end && (state == 22 ? IsWordChar(c) : (IsLetter(c) || c == L'_')))
                    state = 5;
                else
                    state = 2;  // not a number after all: the characters stay plain text
            } else if (!end && IsWordChar(c)) {
                // TOKSTART still marks the first digit, so 12ab is one identifier and not a number
                // with a name behind it.
                state = 5;
            } else {
                out.Emit(NumberType(state), tokStart, i);
                state = 2;
            }
            break;
        }
        }
    }
    out.Finish(n);
    return state;
}

EdAsmAnalyzer<wchar_t>::EdAsmAnalyzer(EdTextBufferW* buffer) : EdStateAnalyzer(buffer) { BuildAsmSets(); }

bool EdAsmAnalyzer<wchar_t>::DoIdleWork() { return AnalyzeAhead(Buffer()->LineCount() - 1, 1); }

// Built like the C machine, but the numbers from 7 up differ: 7 to 10 are slash comments, 11 the
// configured comment character, 12 and 13 strings, 14 and 15 character literals. A stored state
// therefore makes sense to its own analyser alone.
int EdAsmAnalyzer<wchar_t>::Lex(const EdString& text, int state, std::vector<EdToken>& tokens) const
{
    const KeywordSets& sets = Sets();
    Emitter out{tokens};
    const int n = static_cast<int>(text.size());
    int i = 0, tokStart = 0, nameStart = 0;
    auto at = [&](int k) { return k < n ? text[k] : L' '; };
    // Dots and question marks belong to names, so a keyword file has to list a word such as .model
    // with its dot.
    auto symbolChar = [](wchar_t c) { return IsWordChar(c) || c == L'.' || c == L'?'; };
    while (i <= n) {
        const bool end = i == n;
        const wchar_t c = at(i);
        switch (state) {
        case 0:
            if (!end && c == L'#') { tokStart = i; state = 3; ++i; }
            else if (!end && IsBlank(c)) { tokStart = i; state = 1; ++i; }
            else state = 2;
            break;
        case 1:
            if (!end && IsBlank(c)) { ++i; break; }
            out.Emit(kEdTokBlanks, tokStart, i);
            if (!end && c == L'#') { tokStart = i; state = 3; ++i; }
            else state = 2;
            break;
        case 2:
            if (end) { out.Finish(n); return 2; }
            tokStart = i;
            // Letters, dot, question mark, underscore and slash are tested before the configured
            // comment character, so none of these can serve as one.
            if (IsLetter(c) || c == L'.' || c == L'?' || c == L'_') { state = 5; ++i; }
            else if (c == L'/') { state = 7; ++i; }
            else if (sets.asmComment != 0 && c == sets.asmComment) { state = 11; ++i; }
            else if (c == L'"') { state = 12; ++i; }
            else if (c == L'\'') { state = 14; ++i; }
            else if (IsBlank(c)) { state = 6; ++i; }
            else ++i;
            break;
        case 3:
            if (end) { out.Finish(n); return 3; }
            if (IsBlank(c)) ++i;
            else if (IsWordChar(c)) { nameStart = i; state = 4; ++i; }
            else state = 2;
            break;
        case 4:
            if (!end && IsWordChar(c)) { ++i; break; }
            out.Emit(sets.asmDirectives.count(text.substr(nameStart, i - nameStart)) ? kEdTokDirective : kEdTokPlain, tokStart, i);
            state = 2;
            break;
        case 5:
            if (!end && symbolChar(c)) { ++i; break; }
            out.Emit(sets.asmWords.count(text.substr(tokStart, i - tokStart)) ? kEdTokAsmKeyword : kEdTokIdentifier, tokStart, i);
            state = 2;
            break;
        case 6:
            if (!end && IsBlank(c)) { ++i; break; }
            out.Emit(kEdTokBlanks, tokStart, i);
            state = 2;
            break;
        case 7:
            if (!end && c == L'/') state = 8;
            else if (!end && c == L'*') { state = 9; ++i; }
            else state = 2;
            break;
        case 8:
        case 11: {
            // The two comments differ in token type alone; returning STATE after a final backslash
            // keeps the right type for the next line.
            const int type = state == 8 ? kEdTokLineComment : kEdTokAsmComment;
            if (end) { out.Emit(type, tokStart, n); out.Finish(n); return 2; }
            if (c == L'\\' && i == n - 1) {
                if (i - tokStart >= 2)
                    out.Emit(type, tokStart, i);
                out.Emit(kEdTokPlain, i, i + 1);
                out.Finish(n);
                return state;
            }
            ++i;
            break;
        }
        case 9:
            if (end) { out.Emit(kEdTokBlockComment, tokStart, n); out.Finish(n); return 9; }
            if (c == L'*') state = 10;
            ++i;
            break;
        case 10:
            if (end) { out.Emit(kEdTokBlockComment, tokStart, n); out.Finish(n); return 9; }
            if (c == L'/') { out.Emit(kEdTokBlockComment, tokStart, i + 1); state = 2; }
            else if (c != L'*') state = 9;
            ++i;
            break;
        case 12:
            if (end) { out.Emit(kEdTokString, tokStart, n); state = 2; break; }
            if (c == L'"') { out.Emit(kEdTokString, tokStart, i + 1); state = 2; }
            else if (c == L'\\') state = 13;
            ++i;
            break;
        case 13:
            if (!end) { state = 12; ++i; break; }
            out.Emit(kEdTokString, tokStart, n - 1);
            out.Emit(kEdTokPlain, n - 1, n);
            out.Finish(n);
            return 12;
        case 14:
            if (end) { out.Emit(kEdTokChar, tokStart, n); state = 2; break; }
            if (c == L'\'') { out.Emit(kEdTokChar, tokStart, i + 1); state = 2; }
            else if (c == L'\\' && i != n - 1) state = 15;
            ++i;
            break;
        case 15:
            state = 14;
            ++i;
            break;
        default:
            state = 2;
            break;
        }
    }
    out.Finish(n);
    return state;
}
