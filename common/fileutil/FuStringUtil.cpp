/*
 * Splits, joins, counts, replaces, trims and re-cases strings, and turns arguments into
 * command-line text and back. Where a narrow and a wide form share a template in the unnamed
 * namespace, the public functions just forward to it, so a change there reaches both. The larger
 * jobs build on the small ones: tokenizing repeats the first-separator split, and quoting uses the
 * replacement. No state is kept between calls; the list-filling functions append without clearing.
 */
#include "common/fileutil/FuStringUtil.h"

#include <cctype>
#include <cwctype>

namespace {

// The outputs must be other strings than `text`, because they are cleared before it is searched.
template <typename S>
bool SplitLast(const S& text, const S& separators, S* head, S* tail) {
    if (head) head->clear();
    if (tail) tail->clear();
    const std::size_t p = text.find_last_of(separators);
    if (p == S::npos) {
        if (tail) *tail = text;
        return false;
    }
    if (p > 0 && head) *head = text.substr(0, p);
    if (p + 1 < text.size() && tail) *tail = text.substr(p + 1);
    return true;
}

template <typename S>
int CountChars(const S& text, const S& set, bool countEdges) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!countEdges && (i == 0 || i + 1 == text.size())) continue;
        if (set.find(text[i]) != S::npos) ++count;
    }
    return count;
}

template <typename S>
int ReplaceAll(const S& search, const S& replacement, S& text) {
    // An empty search string matches at every position, so the loop would not end.
    if (search.empty()) return 0;
    int count = 0;
    // Going on behind the inserted text keeps the loop finite when the replacement holds the
    // search string: "aa" with a replaced by aa gives "aaaa" after two rounds.
    for (std::size_t at = text.find(search); at != S::npos; at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
        ++count;
    }
    return count;
}

template <typename S>
int TrimBlanks(S& text) {
    using C = typename S::value_type;
    // The closing zero ends the set for the C-string searches below; it is not one of the blanks.
    const C blanks[] = {C(' '), C('\t'), C(0)};
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == S::npos) {
        const bool any = !text.empty();
        text.clear();
        return any ? 1 : 0;
    }
    // The tail is cut first, while `last` still counts from the old start; cutting the front first
    // would shift it.
    const std::size_t last = text.find_last_not_of(blanks);
    int result = 0;
    if (last + 1 < text.size()) {
        text.erase(last + 1);
        result |= 2;
    }
    if (first > 0) {
        text.erase(0, first);
        result |= 1;
    }
    return result;
}

}  // namespace

bool FuSplitFirst(const std::string& text, const std::string& separators, std::string* head, std::string* tail) {
    const std::size_t p = text.find_first_of(separators);
    if (head) *head = p == std::string::npos ? text : text.substr(0, p);
    if (tail) *tail = p == std::string::npos || p + 1 >= text.size() ? std::string() : text.substr(p + 1);
    return p != std::string::npos;
}

bool FuSplitLast(const std::string& text, const std::string& separators, std::string* head, std::string* tail) {
    return SplitLast(text, separators, head, tail);
}

bool FuSplitLastW(const std::wstring& text, const std::wstring& separators, std::wstring* head, std::wstring* tail) {
    return SplitLast(text, separators, head, tail);
}

int FuTokenize(const std::string& text, const std::string& separators, std::vector<std::string>& list) {
    if (!text.empty()) {
        std::string rest = text, head, tail;
        for (;;) {
            const bool found = FuSplitFirst(rest, separators, &head, &tail);
            list.push_back(head);
            if (!found) break;
            rest = tail;
        }
    }
    return static_cast<int>(list.size());
}

void FuJoin(const std::vector<std::string>& list, const std::string& separators, std::string& text, int start,
            int count) {
    const int size = static_cast<int>(list.size());
    if (start < 0 || start >= size) return;
    if (count < 0 || start + count > size) count = size - start;
    for (int i = 0; i < count; ++i) {
        // Entry i follows separator i - 1, and the set starts over when used up: a, b, c with ",;"
        // gives a,b;c.
        if (i > 0 && !separators.empty()) text += separators[(i - 1) % separators.size()];
        text += list[start + i];
    }
}

int FuCountChars(const std::string& text, const std::string& set, bool countEdges) {
    return CountChars(text, set, countEdges);
}
int FuCountCharsW(const std::wstring& text, const std::wstring& set, bool countEdges) {
    return CountChars(text, set, countEdges);
}

int FuReplaceAll(const std::string& search, const std::string& replacement, std::string& text) {
    return ReplaceAll(search, replacement, text);
}

int FuReplaceAllW(const std::wstring& search, const std::wstring& replacement, std::wstring& text) {
    return ReplaceAll(search, replacement, text);
}

int FuCollapseDoubled(const std::string& unit, std::string& text) {
    if (unit.empty()) return 0;
    const std::string twice = unit + unit;
    int count = 0;
    // The search restarts at the same place, since the unit left there may pair with the next one:
    // a////b becomes a///b, a//b and then a/b, three removals.
    for (std::size_t at = text.find(twice); at != std::string::npos; at = text.find(twice, at)) {
        text.erase(at, unit.size());
        ++count;
    }
    return count;
}

int FuTrimBlanks(std::string& text) { return TrimBlanks(text); }
int FuTrimBlanksW(std::wstring& text) { return TrimBlanks(text); }

std::string FuToUpper(const std::string& text) {
    std::string out = text;
    // toupper is undefined for negative values other than EOF, so a char passes through unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string FuToLower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::wstring FuToUpperW(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

std::wstring FuToLowerW(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Folding to lower case decides the order too: '_' (95) sorts before 'a' (97), though it comes
// after 'A' (65).
int FuCompareNoCase(const std::string& a, const std::string& b) { return FuToLower(a).compare(FuToLower(b)); }
int FuCompareNoCaseW(const std::wstring& a, const std::wstring& b) { return FuToLowerW(a).compare(FuToLowerW(b)); }

std::string FuQuoteArgument(const std::string& argument) {
    // Text that starts with a quote is taken as quoted already. A tab does not call for quotes, as
    // FuSplitCommandLine parts arguments at the blank alone.
    if (argument.empty() || argument[0] == '"' || argument.find(' ') == std::string::npos) return argument;
    std::string text = argument;
    // Without the extra backslash the final one would escape the closing quote when the text is
    // split again.
    if (text.back() == '\\') text += '\\';
    FuReplaceAll("\"", "\\\"", text);
    return '"' + text + '"';
}

// A state machine over single characters. `started` says that an argument is open even while
// `text` is empty, so "" yields an empty argument and a run of blanks yields none. Quotes that
// open an argument are dropped (the kQuoted states), quotes met inside one are kept (the kInner
// states); blanks between either pair stay in the argument.
int FuSplitCommandLine(const std::string& line, std::vector<std::string>& list) {
    enum State { kOutside, kQuoted, kQuotedEscape, kInner, kInnerEscape };
    State state = kOutside;
    std::string text;
    bool started = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        switch (state) {
        case kOutside:
            if (c == '"') {
                if (started) {
                    text += c;
                    state = kInner;
                } else {
                    started = true;
                    state = kQuoted;
                }
            } else if (c == ' ') {
                if (started) {
                    list.push_back(text);
                    text.clear();
                    started = false;
                }
            } else {
                started = true;
                text += c;
            }
            break;
        case kQuoted:
            if (c == '"') {
                // `started` stays set after the closing quote, so text right behind it joins the
                // same argument: "C:\dir"\rest gives C:\dir\rest.
                state = kOutside;
                if (i + 1 < line.size() && line[i + 1] == '\\') {
                    text += '\\';
                    ++i;
                }
            } else if (c == '\\') {
                state = kQuotedEscape;
            } else {
                text += c;
            }
            break;
        case kQuotedEscape:
            if (c != '"' && c != '\\') text += '\\';
            text += c;
            state = kQuoted;
            break;
        case kInner:
            if (c == '"') {
                text += c;
                state = kOutside;
            } else if (c == '\\') {
                state = kInnerEscape;
            } else {
                text += c;
            }
            break;
        case kInnerEscape:
            if (c != '"' && c != '\\') text += '\\';
            text += c;
            state = kInner;
            break;
        }
    }
    // The line ended right behind a backslash, which is still pending and has to be added. An
    // unclosed quote is no error: its text becomes the last argument.
    if (state == kQuotedEscape || state == kInnerEscape) {
        list.push_back(text + '\\');
    } else if (started) {
        list.push_back(text);
    }
    return static_cast<int>(list.size());
}
