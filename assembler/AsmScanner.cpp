#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "assembler/AsmScanner.h"


namespace quilla {
namespace {

// Character classes of the ASCII bytes. The letters and digits of the portable character set
// are such in every locale: only bytes above 127 need the locale's word.
enum : uint8_t { kLetter = 1, kDigit = 2, kNameMark = 4, kDollar = 8, kBlank = 16 };

constexpr std::array<uint8_t, 256> MakeCharClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = kLetter;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kDigit;
    t['_'] = t['?'] = t['\x01'] = kNameMark;  // byte 1 marks a macro parameter in a body
    t['$'] = kDollar;
    t[' '] = t['\t'] = t['\f'] = kBlank;
    return t;
}
constexpr std::array<uint8_t, 256> kCharClass = MakeCharClasses();

bool NameStart(unsigned char c) {
    return (kCharClass[c] & (kLetter | kNameMark)) || (c >= 0x80 && std::isalpha(c));
}
bool NameChar(unsigned char c) {
    return (kCharClass[c] & (kLetter | kDigit | kNameMark | kDollar)) || (c >= 0x80 && std::isalnum(c));
}
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char CharAt(std::string_view line, size_t i) { return i < line.size() ? line[i] : '\n'; }
bool Blank(char c) { return kCharClass[static_cast<unsigned char>(c)] & kBlank; }
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

void AsmScanner::SkipLine() {
    pos_ = line_.empty() ? 0 : line_.size() - 1;
    tok_ = Token{};
    ++serial_;
    tok_.code = T_EOL;
    tok_.col = static_cast<int>(pos_) + 1;
}

void AsmScanner::Next() {
    for (;;) {
        ScanRaw();
        if (tok_.code != T_NAME || !expanding_ || tok_.text.empty()) return;
        // Most words are no #define name: their first character tells without a lookup.
        if (!textMacroInitials_[static_cast<unsigned char>(tok_.text[0])]) return;
        TextMacro* tm = host_.TextMacroNamed(tok_.text);
        if (!tm) return;
        size_t start = static_cast<size_t>(tok_.col - 1);
        if (!ExpandTextMacro(*tm, tok_.text, start)) return;
    }
}

namespace {

// Runs of blanks inside an actual become one space; blanks at its start go.
std::string NormaliseBlanks(const std::string& a) {
    std::string t;
    bool blank = false;
    for (char c : a) {
        if (c == ' ' || c == '\t' || c == '\f') {
            blank = true;
            continue;
        }
        if (blank && !t.empty()) t += ' ';
        blank = false;
        t += c;
    }
    return t;
}

// The body with each parameter marker (\x01 and the parameter's number) replaced by its actual.
std::string SubstituteActuals(const std::string& body, const std::vector<std::string>& actuals) {
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\x01' && i + 1 < body.size()) {
            size_t k = static_cast<unsigned char>(body[++i]);
            if (k >= 1 && k <= actuals.size()) text += actuals[k - 1];
        } else {
            text += body[i];
        }
    }
    return text;
}

}  // namespace

bool AsmScanner::ExpandTextMacro(TextMacro& tm, const std::string& name, size_t start) {
    while (!activeTextMacros_.empty() && activeTextMacros_.back().end <= start) activeTextMacros_.pop_back();
    if (++expansionsOnLine_ > 10000) return false;
    for (const ActiveMacro& m : activeTextMacros_)
        if (m.name == name && m.end > start) {
            host_.ScanWarning(12, {});
            return false;
        }
    host_.TextMacroUsed(tm);
    std::string text;
    if (tm.params == -2) {
        text = tm.produce();
    } else if (tm.params == -1) {
        text = tm.body;
    } else {
        std::vector<std::string> actuals;
        size_t p = pos_;
        if (!ReadTextMacroActuals(p, actuals)) return false;
        CheckTextMacroActuals(name, tm.params, actuals);
        text = SubstituteActuals(tm.body, actuals);
        pos_ = p;
    }
    ReplaceExpanded(name, start, text);
    return true;
}

// The parenthesised actuals from p on, each with its blanks normalised; p ends behind the ")".
// False (reported) when there is no list, it does not close, or an actual is too long.
bool AsmScanner::ReadTextMacroActuals(size_t& p, std::vector<std::string>& actuals) {
    while (p < line_.size() && (line_[p] == ' ' || line_[p] == '\t')) ++p;
    if (p >= line_.size() || line_[p] != '(') {
        host_.ScanError(26, {}, -1);
        return false;
    }
    ++p;
    std::string cur;
    int depth = 1;
    bool closed = false;
    while (p < line_.size() && line_[p] != '\n') {
        char c = line_[p];
        if (c == '"' || c == '\'') {
            char q = c;
            cur += c;
            ++p;
            while (p < line_.size() && line_[p] != '\n' && line_[p] != q) {
                if (line_[p] == '\\' && p + 1 < line_.size()) cur += line_[p++];
                cur += line_[p++];
            }
            if (p < line_.size() && line_[p] == q) cur += line_[p++];
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) {
            actuals.push_back(cur);
            closed = true;
            ++p;
            break;
        }
        if (c == ',' && depth == 1) {
            actuals.push_back(cur);
            cur.clear();
            ++p;
            continue;
        }
        cur += c;
        ++p;
        if (cur.size() > 512) {
            host_.ScanError(30, {}, 512);
            return false;
        }
    }
    if (!closed) {
        host_.ScanError(17, {}, -1);
        return false;
    }
    for (std::string& a : actuals) a = NormaliseBlanks(a);
    return true;
}

// Reports too many, empty and too few actuals; "()" of a macro without parameters is none.
void AsmScanner::CheckTextMacroActuals(const std::string& name, int params, std::vector<std::string>& actuals) {
    if (params == 0 && actuals.size() == 1 && actuals[0].empty()) actuals.clear();
    if (static_cast<int>(actuals.size()) > params) host_.ScanError(31, name, -1);
    for (const std::string& a : actuals)
        if (a.empty()) host_.ScanWarning(11, name);
    if (static_cast<int>(actuals.size()) < params) host_.ScanError(32, name, -1);
}

// The text replaces the call from start up to the reader's place, and is read next; expansions
// still open on the line move with it.
void AsmScanner::ReplaceExpanded(const std::string& name, size_t start, const std::string& text) {
    size_t end = pos_;
    line_.replace(start, end - start, text);
    long delta = static_cast<long>(text.size()) - static_cast<long>(end - start);
    for (ActiveMacro& m : activeTextMacros_)
        if (m.end >= end) m.end = static_cast<size_t>(static_cast<long>(m.end) + delta);
    activeTextMacros_.push_back(ActiveMacro{name, start + text.size()});
    pos_ = start;
}

void AsmScanner::ScanRaw() {
    // Of the previous token only its place is kept (diagnostics point behind it); the current
    // one starts empty but keeps its text buffer.
    ++serial_;
    prevCol_ = tok_.col;
    prevLength_ = static_cast<int>(tok_.text.size());
    tok_.code = T_NONE;
    tok_.value = 0;
    tok_.text.clear();
    tok_.singleQuoted = false;
    tok_.labelColon = false;
    tok_.quotedName = false;
    tok_.col = 0;
    if (inComment_ && !SkipCommentRest()) return;
    // The line does not change while one token is scanned: a view keeps its start and length in
    // registers, where every store to the member position would otherwise make them be read anew.
    // Blanks and names, the most frequent tokens, are read here; the rest out of line.
    const std::string_view L(line_);
    const size_t start = pos_;
    tok_.col = static_cast<int>(start) + 1;
    if (start >= L.size() || L[start] == '\n') {
        tok_.code = T_EOL;
        return;
    }
    const char c = L[start];
    const uint8_t cls = kCharClass[static_cast<unsigned char>(c)];
    if (cls & kBlank) {
        size_t i = start + 1;
        while (i < L.size() && Blank(L[i])) ++i;
        pos_ = i < L.size() && L[i] == ';' ? L.size() - 1 : i;
        tok_.code = T_BLANK;
        tok_.text.push_back(' ');  // the text was emptied above
        return;
    }
    if (cls & kDigit) return ScanNumber(L, start);
    if (!NameStart(static_cast<unsigned char>(c))) return ScanOther(L, start);
    if (start + 1 < L.size() && L[start + 1] == '\'' && ScanQuotedRadix(L, start)) return;
    size_t end = start + 1;
    while (end < L.size() && NameChar(static_cast<unsigned char>(L[end]))) ++end;
    pos_ = end;
    if (end < L.size() && L[end] == ':') {
        const char n = end + 1 < L.size() ? L[end + 1] : '\n';
        if (n == ' ' || n == '\t' || n == '\f' || n == '\n') {
            ++pos_;
            tok_.labelColon = true;
        }
    }
    tok_.code = T_NAME;
    tok_.text.append(L, start, std::min<size_t>(end - start, 255));  // names are cut to 255 characters
}

// Inside a /* */ comment: skips to its end. False when the line ends first (the token is its end).
bool AsmScanner::SkipCommentRest() {
    const std::string_view L(line_);
    for (;;) {
        const char c = CharAt(L, pos_);
        if (c == '\n') {
            tok_.code = T_EOL;
            tok_.col = static_cast<int>(pos_) + 1;
            return false;
        }
        if (c == '*' && CharAt(L, pos_ + 1) == '/') {
            pos_ += 2;
            inComment_ = false;
            return true;
        }
        ++pos_;
    }
}

// Quoted radix_ form: B'0101, D'99, H'FF, X'FF, O'17, Q'17. False when the word is no such number.
bool AsmScanner::ScanQuotedRadix(std::string_view L, size_t start) {
    auto at = [&](size_t i) { return CharAt(L, i); };
    const char c = L[start];
    int base = 0;
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'B': base = 2; break;
    case 'D': base = 10; break;
    case 'H':
    case 'X': base = 16; break;
    case 'O':
    case 'Q': base = 8; break;
    }
    if (base && DigitValue(at(pos_ + 2)) < base) {
        pos_ += 2;
        uint32_t v = 0;
        while (DigitValue(at(pos_)) < base) v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(L[pos_++]));
        tok_.code = T_NUMBER;
        tok_.value = static_cast<int32_t>(v);
        tok_.text = L.substr(start, pos_ - start);
        return true;
    }
    return false;
}

void AsmScanner::ScanNumber(std::string_view L, size_t start) {
    // The position is kept in a local while the number is read: the member would be stored and
    // read again around every character.
    auto at = [&](size_t i) { return CharAt(L, i); };
    size_t p = start;
    int base = radix_;
    // The digits are the bytes [first, last) of the line.
    size_t first = p;
    const bool prefixed = L[p] == '0' && (at(p + 1) == 'x' || at(p + 1) == 'X');
    if (prefixed) {
        p += 2;
        first = p;
        base = 16;
    }
    while (DigitValue(at(p)) < 16) ++p;
    size_t last = p;
    if (!prefixed) {
        const char s = AsciiUpper(at(p));
        if (s == 'H') base = 16, ++p;
        else if (s == 'O' || s == 'Q') base = 8, ++p;
        else if (radix_ != 16 && last > first) {
            // 0101B and 99D: the last hexadecimal digit may be a radix_ letter instead.
            const char suffix = AsciiUpper(L[last - 1]);
            if ((suffix == 'B' || suffix == 'D') && last - first > 1) {
                base = suffix == 'B' ? 2 : 10;
                --last;
            }
        }
    }
    // C-style suffixes.
    for (int k = 0; k < 2; ++k) {
        const char s = AsciiUpper(at(p));
        if (s == 'L' || s == 'U') ++p;
    }
    pos_ = p;
    if (prefixed && last == first) host_.ScanError(7, {}, -1);
    uint32_t v = 0;
    bool bad = false;
    for (size_t i = first; i < last; ++i) {
        int dv = DigitValue(L[i]);
        if (dv >= base) bad = true;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(dv < base ? dv : 0);
    }
    if (bad && recording_ == 0) host_.ScanError(6, {}, -1);
    tok_.code = T_NUMBER;
    tok_.value = static_cast<int32_t>(v);
    tok_.text.append(L, start, p - start);  // the text is empty here: append skips assign's overlap checks
}

// Comments, quoted names, strings, character constants and delimiters.
namespace {

// Punctuators of two characters, tried before the one-character token of their first; the
// pairs of one first character stand together.
struct CharPair {
    char first, second;
    int code;
    const char* text;
};
constexpr CharPair kCharPairs[] = {
    {'#', '#', T_HASHHASH, "##"}, {'!', '=', T_EQEQ, "!="}, {'&', '&', T_AMP, "&&"}, {'|', '|', T_BAR, "||"},
    {'<', '<', T_SHL, "<<"},      {'<', '=', T_LE, "<="},   {'<', '>', T_LTGT, "<>"}, {'>', '=', T_GE, ">="},
    {'>', '>', T_SHR, ">>"},      {'=', '=', T_EQEQ, "=="},
};

// For each character, where its pairs start in kCharPairs and how many there are.
struct PairRange {
    uint8_t first = 0, count = 0;
};
constexpr std::array<PairRange, 128> kPairRanges = [] {
    std::array<PairRange, 128> r{};
    for (size_t i = 0; i < std::size(kCharPairs); ++i) {
        PairRange& range = r[static_cast<unsigned char>(kCharPairs[i].first)];
        if (range.count == 0) range.first = static_cast<uint8_t>(i);
        ++range.count;
    }
    return r;
}();

// The token of each one-character punctuator (T_NONE: not one).
constexpr std::array<uint8_t, 128> kCharTokens = [] {
    std::array<uint8_t, 128> t{};
    const std::pair<char, int> rows[] = {
        {'#', T_HASH},   {'$', T_DOLLAR},  {'/', T_SLASH},  {'!', T_BANG},      {'&', T_AMP},       {'|', T_BAR},
        {'+', T_PLUS},   {'-', T_MINUS},   {'*', T_STAR},   {'%', T_PERCENT},   {'(', T_LPAR},      {')', T_RPAR},
        {'[', T_LBRK},   {']', T_RBRK},    {'{', T_LBRACE}, {'}', T_RBRACE},    {',', T_COMMA},     {':', T_COLON},
        {'.', T_DOT},    {'<', T_LT},      {'>', T_GT},     {'=', T_EQ},        {'^', T_CARET},     {'~', T_TILDE},
        {'@', T_AT},     {'\\', T_BACKSLASH},
    };
    for (auto [c, code] : rows) t[static_cast<unsigned char>(c)] = static_cast<uint8_t>(code);
    return t;
}();

}  // namespace

void AsmScanner::ScanOther(std::string_view L, size_t start) {
    const char c = L[start];
    if (ScanCommentStart(L, c)) return;
    if (c == '`') return ScanQuotedName(L);
    if (c == '"' || c == '\'') return ScanString(L, c);
    ++pos_;
    if (ScanPunctuator(c, CharAt(L, pos_))) return;
    if (static_cast<unsigned char>(c) < 0x80) host_.ScanError(15, std::string(1, c), -1);
    ScanRaw();
}

// A comment to the line's end (";", "//") or one that opens ("/*").
bool AsmScanner::ScanCommentStart(std::string_view L, char c) {
    const char n = CharAt(L, pos_ + 1);
    if (c == ';' || (c == '/' && n == '/')) {
        pos_ = L.size() - 1;
        tok_.code = T_EOL;
        return true;
    }
    if (c == '/' && n == '*') {
        pos_ += 2;
        inComment_ = true;
        ScanRaw();
        return true;
    }
    return false;
}

// A name between back quotes may hold any character; a backslash takes the next as it stands.
void AsmScanner::ScanQuotedName(std::string_view L) {
    ++pos_;
    std::string name;
    while (CharAt(L, pos_) != '`' && CharAt(L, pos_) != '\n') {
        if (CharAt(L, pos_) == '\\') ++pos_;
        name += CharAt(L, pos_++);
    }
    if (CharAt(L, pos_) == '`') ++pos_;
    tok_.code = T_NAME;
    tok_.text = name;
    tok_.quotedName = true;
}

// The punctuator starting with c (n follows it); \' and \\ are character constants.
bool AsmScanner::ScanPunctuator(char c, char n) {
    if (c == '\\' && (n == '\'' || n == '\\')) {
        ++pos_;
        tok_.code = T_CHAR;
        tok_.value = n;
        return true;
    }
    const unsigned char uc = static_cast<unsigned char>(c);
    if (uc >= 128) return false;
    const PairRange range = kPairRanges[uc];
    for (size_t i = range.first; i < size_t{range.first} + range.count; ++i)
        if (kCharPairs[i].second == n) {
            ++pos_;
            tok_.code = kCharPairs[i].code;
            tok_.text = kCharPairs[i].text;
            return true;
        }
    const int code = kCharTokens[uc];
    if (code == T_NONE) return false;
    tok_.code = code;
    tok_.text.assign(1, c);
    return true;
}

void AsmScanner::ScanString(std::string_view L, char q) {
    auto at = [&](size_t i) { return CharAt(L, i); };
    ++pos_;
    std::string s;
    while (true) {
        char d = at(pos_);
        if (d == '\n') {
            host_.ScanError(13, {}, -1);
            break;
        }
        ++pos_;
        if (multibyte_ && static_cast<unsigned char>(d) >= 0x80) {
            // A multibyte character is taken whole: none of its bytes ends the literal.
            size_t start = pos_ - 1;
            int n = std::mblen(&L[start], L.size() - start);
            if (n < 0) host_.ScanError(105, {}, -1);
            size_t end = std::min(L.size(), start + static_cast<size_t>(n > 1 ? n : 1));
            s.append(L, start, end - start);
            pos_ = end;
            continue;
        }
        if (d == q) {
            if (q == '\'' && at(pos_) == '\'') {
                s += '\'';
                ++pos_;
                continue;
            }
            break;
        }
        if (d == '\\') {
            char e = at(pos_);
            ++pos_;
            switch (e) {
            case '"': s += '"'; break;
            case '\'': s += '\''; break;
            case '>': s += '>'; break;
            case '\\': s += '\\'; break;
            case 'a': s += '\a'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'v': s += '\v'; break;
            case 'x': {
                int v = 0;
                while (DigitValue(at(pos_)) < 16) v = v * 16 + DigitValue(L[pos_++]);
                s += static_cast<char>(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && at(pos_) >= '0' && at(pos_) <= '7'; ++k)
                        v = v * 8 + (L[pos_++] - '0');
                    s += static_cast<char>(v);
                } else {
                    if (recording_ == 0) host_.ScanWarning(2, {});
                    s += '\\';
                    --pos_;
                }
            }
            continue;
        }
        s += d;
        if (s.size() > 2045) {
            host_.ScanError(12, {}, 2045);
            s.clear();
        }
    }
    if (q == '\'' && s.size() <= 1) {
        tok_.code = T_CHAR;
        tok_.value = s.empty() ? 0 : static_cast<unsigned char>(s[0]);
        tok_.text = s;
        return;
    }
    tok_.code = T_STRING;
    tok_.text = s;
    tok_.singleQuoted = q == '\'';
}

}  // namespace quilla
