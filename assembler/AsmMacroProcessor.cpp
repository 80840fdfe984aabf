/*
 * Turns stored macro and repeat bodies into source lines, one line per request. A call scans the
 * text after the macro name into a list of actuals and gives back an expansion holding that list;
 * asking the expansion for its next line then replaces the backslash marks of one body line.
 * Bodies in the first header form use marks that stand for an actual's position, while those in
 * the operator form run a small stack machine. Its value stack and its counter belong to the
 * processor, so they carry over from line to line. Finished expansions can be handed back and are
 * refilled by later calls.
 */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "assembler/AsmMacroProcessor.h"

namespace quilla {
namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The word in the operation field of a line: at the very start, or the first word after the
// first run of blanks; empty when a comment comes first.
std::string OperationWord(const std::string& line, bool* atStart = nullptr) {
    size_t p = 0;
    auto word = [&](size_t from) {
        size_t q = from;
        while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '_')) ++q;
        // A word that touches some other character does not count: "LOOP: NOP" yields an empty
        // string, because ':' follows the word directly.
        if (q < line.size() && !std::strchr(" \t\r\n", line[q])) return std::string();
        return Upper(line.substr(from, q - from));
    };
    if (!line.empty() && line[0] != ' ' && line[0] != '\t') {
        std::string w = word(0);
        if (atStart) *atStart = true;
        if (!w.empty()) return w;
        return std::string();
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (atStart) *atStart = false;
    return word(p);
}

// The second word of a line whose first column holds a label.
std::string WordAfterLabel(const std::string& line) {
    // The label ends at the first blank, whatever characters it holds, so "L1: ENDM" gives "ENDM".
    size_t p = 0;
    while (p < line.size() && !std::strchr(" \t\r\n", line[p])) ++p;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    size_t q = p;
    while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '_')) ++q;
    return Upper(line.substr(p, q - p));
}

bool IsWord(const std::string& w, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

// The operators of a macro declared in the second header form: a small stack machine over the
// engine's macro stack, each operator a handler found by its character. A value an operator
// needs that is not on the stack is an error, never a read below it.
class MacroOperators {
public:
    MacroOperators(AsmMacroProcessor::Host& host, std::vector<int32_t>& stack, long& unique,
                   const std::vector<std::string>& actuals, const std::string& body, size_t& i)
        : host_(host), st_(stack), unique_(unique), actuals_(actuals), body_(body), i_(i) {}

    // The text operator `up` (in upper case) leaves in the line. Out of line: inlined into the
    // expansion of a line, the table's member pointers made the compiler see an unset object.
    [[gnu::noinline]] std::string Run(char up);

private:
    using Handler = std::string (MacroOperators::*)(char up);
    struct Row {
        char op;
        Handler run;
    };
    static const Row kRows[];

    // Pads to at least four characters, sign included: 7 becomes "0007" and -7 becomes "-007".
    static std::string Num(long v) {
        char buf[32];
        snprintf(buf, sizeof buf, "%04ld", v);
        return buf;
    }
    // Handlers call this before they touch the stack, so a failed check leaves the stack unchanged
    // and the operator yields no text. It reports 92 for an empty stack and 94 for one that holds
    // too few values.
    bool Need(size_t n) {
        if (st_.size() >= n) return true;
        host_.MacroError(st_.empty() ? 92 : 94, {}, -1);
        return false;
    }
    // On a full stack the value is dropped after the report, yet the calling handler still returns
    // its text.
    void Push(long v) {
        if (st_.size() >= AsmMacroProcessor::kMaxStack) {
            host_.MacroError(93, {}, -1);
            return;
        }
        st_.push_back(static_cast<int32_t>(v));
    }

    // Characters from..to (backwards when to < from) of an actual argument.
    std::string Substring(char) {
        if (!Need(3)) return {};
        // From the top down the stack holds the actual's index, counted from 0, then the first and
        // last positions, counted from 1. With the actual "HELLO", from 2 to 4 gives "ELL" and
        // from 4 to 2 gives "LLE". Positions outside the text are skipped without an error.
        long act = st_.back(), from = st_[st_.size() - 2], to = st_[st_.size() - 3];
        // The three values are gone even when the index turns out to be bad.
        st_.resize(st_.size() - 3);
        if (act < 0 || static_cast<size_t>(act) >= actuals_.size()) {
            host_.MacroError(94, {}, -1);
            return {};
        }
        const std::string& s = actuals_[static_cast<size_t>(act)];
        std::string r;
        if (to >= from) {
            for (long k = from; k <= to; ++k)
                if (k >= 1 && static_cast<size_t>(k) <= s.size()) r += s[static_cast<size_t>(k - 1)];
        } else {
            for (long k = from; k >= to; --k)
                if (k >= 1 && static_cast<size_t>(k) <= s.size()) r += s[static_cast<size_t>(k - 1)];
        }
        return r;
    }
    std::string Depth(char) {
        // The depth is taken before the push, so a stack of two values yields "0002" and then
        // holds three.
        long n = static_cast<long>(st_.size());
        Push(n);
        return Num(n);
    }
    std::string ActualLength(char) {
        if (!Need(1)) return {};
        long k = st_.back();
        // The length takes the place of the index on the stack; an index with no matching actual
        // gives 0 and no error.
        st_.back() = (k >= 0 && static_cast<size_t>(k) < actuals_.size())
                         ? static_cast<int32_t>(actuals_[static_cast<size_t>(k)].size())
                         : 0;
        return Num(st_.back());
    }
    // + and *: one value alone is dropped.
    std::string AddOrMultiply(char up) {
        if (!Need(1)) return {};
        if (st_.size() == 1) {
            st_.pop_back();
            return {};
        }
        int32_t top = st_.back();
        st_.pop_back();
        // Working in unsigned makes an overflow wrap around, where signed arithmetic would be
        // undefined.
        const uint32_t t = static_cast<uint32_t>(top), second = static_cast<uint32_t>(st_.back());
        st_.back() = static_cast<int32_t>(up == '*' ? t * second : t + second);
        return Num(st_.back());
    }
    // - and /: the top value minus (or divided by) the one below it.
    std::string SubtractOrDivide(char up) {
        if (!Need(2)) return {};
        int32_t top = st_.back();
        st_.pop_back();
        int32_t second = st_.back();
        // After pushing 3 and then 10, '-' leaves 7 and '/' leaves 3. Division by zero and
        // INT32_MIN / -1 are both undefined in C++, so they give 0 here.
        if (up == '-') st_.back() = static_cast<int32_t>(static_cast<uint32_t>(top) - static_cast<uint32_t>(second));
        else st_.back() = second == 0 || (top == INT32_MIN && second == -1) ? 0 : top / second;
        return Num(st_.back());
    }
    std::string Drop(char) {
        if (!Need(1)) return {};
        st_.pop_back();
        // The text is the value now exposed, not the one removed; Pop writes the removed one.
        return st_.empty() ? std::string() : Num(st_.back());
    }
    std::string Top(char) {
        if (!Need(1)) return {};
        return Num(st_.back());
    }
    std::string Pop(char) {
        if (!Need(1)) return {};
        long v = st_.back();
        st_.pop_back();
        return Num(v);
    }
    std::string SetDepth(char) {
        if (!Need(1)) return {};
        // The requested depth counts the requesting value too, which is not popped first. The
        // stack [7, 3] becomes [7, 3, 0], while five values with 3 on top are cut to the lowest
        // three. A request for 0 empties the stack, and one above 100 is reported and held to 100.
        long idx = st_.back() - 1;
        if (idx > 99) {
            host_.MacroError(93, {}, -1);
            idx = 99;
        } else if (idx < -1) {
            host_.MacroError(92, {}, -1);
            idx = 0;
        }
        st_.resize(static_cast<size_t>(idx + 1), 0);
        return Num(static_cast<long>(st_.size()));
    }
    std::string ActualCount(char) {
        Push(static_cast<long>(actuals_.size()));
        return Num(static_cast<long>(actuals_.size()));
    }
    std::string Unique(char) {
        // The counter moves on with each use, so a later use gets a new number. The number also
        // stays on the stack, so the same line or a later one can write it again with '.'.
        long v = unique_++;
        Push(v);
        return Num(v);
    }
    std::string Swap(char) {
        if (!Need(2)) return {};
        std::swap(st_.back(), st_[st_.size() - 2]);
        return Num(st_.back());
    }
    std::string Step(char up) {
        if (!Need(1)) return {};
        st_.back() += up == 'D' ? -1 : 1;
        return Num(st_.back());
    }
    // A number written after the operator, with an optional "." ending it.
    std::string Literal(char) {
        long v = 0;
        // The index stops on the last digit taken, since the loop in ExpandLineInto adds one
        // itself. The value is held to 2147483647 after each digit so that it fits a stack entry.
        while (i_ + 1 < body_.size() && std::isdigit(static_cast<unsigned char>(body_[i_ + 1])))
            v = std::min(v * 10 + (body_[++i_] - '0'), 0x7FFFFFFFL);
        // The dot separates the number from a digit that belongs to the line: "\L12.5" pushes 12
        // and leaves "5" in the text.
        if (i_ + 1 < body_.size() && body_[i_ + 1] == '.') ++i_;
        Push(v);
        return {};
    }
    std::string Negate(char) {
        if (!Need(1)) return {};
        // Negating through unsigned lets INT32_MIN wrap to itself and avoids signed overflow.
        st_.back() = static_cast<int32_t>(0u - static_cast<uint32_t>(st_.back()));
        return Num(st_.back());
    }
    // The value the top value counts down to from the top (0 the top itself).
    std::string Read(char) {
        if (!Need(1)) return {};
        // The offset is zero or negative for a value that exists. With [5, 8, -2] the index is 2 -
        // 2 = 0, and the stack becomes [5, 8, 5]. On an error the offset stays on top and is
        // written as the text.
        long idx = static_cast<long>(st_.size()) - 1 + st_.back();
        if (idx < 0) host_.MacroError(92, {}, -1);
        else if (idx > 99 || static_cast<size_t>(idx) >= st_.size()) host_.MacroError(idx > 99 ? 93 : 94, {}, -1);
        else st_.back() = st_[static_cast<size_t>(idx)];
        return Num(st_.back());
    }
    std::string Store(char) {
        if (!Need(2)) return {};
        int32_t value = st_.back();
        st_.pop_back();
        // The offset counts from its own slot, after the value has been popped. With [5, 8, -2, 9]
        // the index is 2 - 2 = 0, so 9 replaces 5 and the stack ends as [9, 8].
        long idx = static_cast<long>(st_.size()) - 1 + st_.back();
        if (idx < 0) host_.MacroError(92, {}, -1);
        else if (idx > 99 || static_cast<size_t>(idx) >= st_.size()) host_.MacroError(idx > 99 ? 93 : 94, {}, -1);
        else st_[static_cast<size_t>(idx)] = value;
        // The offset is removed on the error paths too, so the operator takes two values off the
        // stack whichever way it ends.
        st_.pop_back();
        return Num(value);
    }
    std::string Duplicate(char) {
        if (!Need(1)) return {};
        Push(st_.back());
        return Num(st_.back());
    }

    AsmMacroProcessor::Host& host_;
    std::vector<int32_t>& st_;
    // Refers to the processor's counter; a copy would hand out the same numbers again, since this
    // object lives for a single operator.
    long& unique_;
    const std::vector<std::string>& actuals_;
    const std::string& body_;
    // Refers to the position of the expansion loop, which is how Literal makes the loop skip the
    // digits it has read.
    size_t& i_;
};

// Characters that share a handler are told apart by the character passed to it. Letters stand in
// upper case because Run compares exactly. T, F and the digits are dealt with in
// AsmMacroProcessor::Operator beforehand, so a row for one of them would not be reached.
const MacroOperators::Row MacroOperators::kRows[] = {
    {'"', &MacroOperators::Substring},  {'$', &MacroOperators::Depth},       {'%', &MacroOperators::ActualLength},
    {'*', &MacroOperators::AddOrMultiply}, {'+', &MacroOperators::AddOrMultiply}, {'-', &MacroOperators::SubtractOrDivide},
    {'/', &MacroOperators::SubtractOrDivide}, {'O', &MacroOperators::Drop},  {'.', &MacroOperators::Top},
    {'<', &MacroOperators::Pop},        {'=', &MacroOperators::SetDepth},    {'?', &MacroOperators::ActualCount},
    {'@', &MacroOperators::Unique},     {'A', &MacroOperators::Swap},        {'D', &MacroOperators::Step},
    {'I', &MacroOperators::Step},       {'L', &MacroOperators::Literal},     {'N', &MacroOperators::Negate},
    {'R', &MacroOperators::Read},       {'S', &MacroOperators::Store},       {'U', &MacroOperators::Duplicate},
};

std::string MacroOperators::Run(char up) {
    for (const Row& r : kRows)
        if (r.op == up) return (this->*r.run)(up);
    // A character without a row adds nothing to the line and raises no error.
    return {};
}

}  // namespace

// The lines are stored as given. In the first header form, formal names must already have been
// turned into marks by MarkFormals, because the expansion looks for backslashes and not for names.
Macro& AsmMacroProcessor::Define(std::string name, std::vector<std::string> lines, bool operatorMode, std::string file) {
    Macro& m = macros_.emplace_back();
    m.name = std::move(name);
    m.lines = std::move(lines);
    m.operatorMode = operatorMode;
    m.file = std::move(file);
    return m;
}

// With the formals X and Y, the line "ADD Y,'X'" becomes "ADD \2,'X'": whole words are replaced,
// and quoted text is copied untouched.
std::string AsmMacroProcessor::MarkFormals(const std::string& line, const std::vector<std::string>& formals, bool caseInsensitive) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?') {
            size_t q = i;
            while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '_' ||
                                       line[q] == '?' || line[q] == '$'))
                ++q;
            std::string word = line.substr(i, q - i);
            int found = -1;
            // The search runs on after a match, so of two equal formals the later one wins. Empty
            // names are passed over.
            for (size_t k = 0; k < formals.size(); ++k)
                if (!formals[k].empty() && (formals[k] == word || (caseInsensitive && Upper(formals[k]) == Upper(word))))
                    found = static_cast<int>(k);
            if (found >= 0) {
                out += '\\';
                // Positions 0 to 8 become '1' to '9', 9 to 34 become 'A' to 'Z', and 35 becomes
                // '['. ExpandLineInto decodes the same scheme, so the two must change together.
                out += found < 9 ? static_cast<char>('1' + found) : found < 35 ? static_cast<char>('A' + found - 9) : '[';
            } else {
                out += word;
            }
            i = q;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t q = line.find(c, i + 1);
            // An unclosed quote takes the rest of the line.
            if (q == std::string::npos) q = line.size() - 1;
            out += line.substr(i, q - i + 1);
            i = q + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

void AsmMacroProcessor::ScanActualsInto(const std::string& L, size_t start, char quoteOpen, char quoteClose,
                                        std::vector<std::string>& actuals) {
    // The list may still hold strings from an earlier call. They are overwritten in place to reuse
    // their storage, and count tells how many belong to this call.
    size_t count = 0;
    auto add = [&](std::string_view actual) {
        if (count < actuals.size())
            actuals[count].assign(actual);
        else
            actuals.emplace_back(actual);
        ++count;
    };
    actuals.reserve(4);  // most calls have a few: one allocation instead of one per actual
    size_t p = start;
    std::string cur;
    // Tells a call without actuals from one with an empty actual: blanks alone give none, while
    // "A," gives two, the second empty.
    bool any = false;
    while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
    while (p < L.size() && L[p] != '\n') {
        char c = L[p];
        if (c == ';' || (c == '/' && p + 1 < L.size() && (L[p + 1] == '/' || L[p + 1] == '*'))) break;
        any = true;
        // The opening quote counts only at the start of an actual; in "A<B>" with '<' as the quote
        // it is ordinary text. Commas and semicolons inside the quotes do not split, and the
        // quotes themselves are dropped.
        if (c == quoteOpen && cur.find_first_not_of(" \t") == std::string::npos) {
            size_t q = L.find(quoteClose, p + 1);
            // The closing quote must come before the line end. Otherwise the scan stops, and the
            // actual begun here is still added, as an empty one.
            if (q == std::string::npos || L.find('\n', p) < q) {
                host_.MacroError(38, {}, -1);
                break;
            }
            cur = L.substr(p + 1, q - p - 1);
            p = q + 1;
            while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
            if (p < L.size() && L[p] != ',' && L[p] != '\n' && L[p] != ';') host_.MacroError(0, {}, -1);
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t q = L.find(c, p + 1);
            if (q == std::string::npos || L.find('\n', p) < q) q = L.size() - 2;
            // Unlike the macro quotes above, these quotes stay part of the actual, and text
            // already gathered before them is kept.
            cur += L.substr(p, q - p + 1);
            p = q + 1;
            continue;
        }
        if (c == ',') {
            while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\t')) cur.pop_back();
            size_t s = cur.find_first_not_of(" \t");
            // The view points into cur, so it must be copied by add before cur is cleared.
            add(s == std::string::npos ? std::string_view() : std::string_view(cur).substr(s));
            cur.clear();
            ++p;
            continue;
        }
        // A run of characters that none of the cases above looks at is taken at once.
        size_t q = p + 1;
        while (q < L.size() && !std::strchr("\n;/,\"'", L[q]) && L[q] != quoteOpen) ++q;
        // The run includes the current character whatever it is, so a single '/' as in "A/2" still
        // moves the scan forward.
        cur.append(L, p, q - p);
        p = q;
    }
    if (any) {
        while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\t')) cur.pop_back();
        size_t s = cur.find_first_not_of(" \t");
        add(s == std::string::npos ? std::string_view() : std::string_view(cur).substr(s));
    }
    // Cuts off strings left from an earlier call that had more actuals.
    actuals.resize(count);
    if (actuals.size() > kMaxActuals) host_.MacroInternalError("A10:actuals_scan", "Too many actuals");
}

// The expansion keeps a pointer to the macro and not a copy, so the macro must outlive it.
std::unique_ptr<MacroExpansion> AsmMacroProcessor::Call(const Macro& macro, const std::string& line, size_t start,
                                                        char quoteOpen, char quoteClose) {
    if (depth_ >= kMaxDepth) host_.MacroError(29, {}, kMaxDepth);
    std::unique_ptr<MacroExpansion> expansion;
    if (ended_.empty()) {
        expansion = std::make_unique<MacroExpansion>(*this, macro);
    } else {
        expansion = std::move(ended_.back());
        ended_.pop_back();
        expansion->Restart(macro);
    }
    // This must follow Restart or construction, as neither fills in the actuals of the new call.
    ScanActualsInto(line, start, quoteOpen, quoteClose, expansion->ActualsToFill());
    return expansion;
}

// Takes ownership in every case. Sources that are not macro expansions, and those beyond kMaxDepth
// kept ones, are destroyed on return. The cast relies on isMacro being set for MacroExpansion
// objects alone.
void AsmMacroProcessor::GiveBack(std::unique_ptr<LineSource> ended) {
    if (ended && ended->isMacro && ended_.size() < static_cast<size_t>(kMaxDepth))
        ended_.emplace_back(static_cast<MacroExpansion*>(ended.release()));
}

// In a macro body a word in the first column is a label, so the operation is the word after
// it; a repeat body counts the word at the very start as well.
AsmMacroProcessor::BodyLine AsmMacroProcessor::ClassifyBodyLine(const std::string& line, bool macro, int& depth) {
    bool atStart = false;
    std::string w = OperationWord(line, &atStart);
    if (atStart && macro) w = WordAfterLabel(line);
    if (macro) {
        // The depth includes the body being read, so it starts at 1. A nested MACRO raises it to
        // 2, its ENDM brings it back to 1, and the next ENDM reaches 0 and ends the body.
        if (IsWord(w, {"MACRO"})) ++depth;
        if (IsWord(w, {"ENDM"}) && --depth == 0) return BodyLine::End;
        return BodyLine::Inside;
    }
    if (IsWord(w, {"REPT", "REPTI", "REPTC"})) ++depth;
    // Inside a repeat, ENDM and END are reported at whatever depth they appear; ENDR alone is
    // counted.
    if (IsWord(w, {"ENDM"})) return BodyLine::WrongEnd;
    if (IsWord(w, {"END"})) return BodyLine::ProgramEnd;
    if (IsWord(w, {"ENDR"}) && --depth == 0) return BodyLine::End;
    return BodyLine::Inside;
}

void AsmMacroProcessor::ExpandLineInto(const Macro& macro, const std::vector<std::string>& actuals,
                                       const std::string& body, std::string& out) {
    // The result is built in the caller's string to reuse its storage, so out must not be the body
    // or one of the actuals. Inserted text is not scanned again: a backslash within an actual
    // stays as it is.
    out.clear();
    // Starts on for each line, so what \T or \F switches lasts to the end of that line at most.
    bool operators = true;
    for (size_t i = 0; i < body.size(); ++i) {
        // The text up to the next backslash is taken as it stands.
        const size_t mark = body.find('\\', i);
        if (mark == std::string::npos) {
            out.append(body, i, std::string::npos);
            break;
        }
        out.append(body, i, mark - i);
        i = mark;
        // A backslash with nothing after it on the line is ordinary text.
        if (i + 1 >= body.size() || body[i + 1] == '\n') {
            out += '\\';
            continue;
        }
        char d = body[++i];
        if (d == '\\') {
            // Both backslashes are kept, and skipping the pair stops the second from starting a
            // mark.
            out += "\\\\";
            continue;
        }
        if (!macro.operatorMode) {
            int n = -1;
            if (d >= '1' && d <= '9') n = d - '1';
            else if (d >= 'A' && d <= 'Z') n = d - 'A' + 9;
            else if (d == '[') n = 35;
            if (n < 0) {
                host_.MacroError(95, std::string("\\") + d, -1);
                continue;
            }
            // A mark with no matching actual vanishes: "LD \1,\2" called with just "A" gives "LD
            // A,".
            if (static_cast<size_t>(n) < actuals.size()) out += actuals[static_cast<size_t>(n)];
            continue;
        }
        // Passed by reference, i and operators let one operator affect how the rest of the line is
        // read.
        out += Operator(actuals, body, i, d, operators);
    }
}

// One macro operator of a macro declared in the second header form.
std::string AsmMacroProcessor::Operator(const std::vector<std::string>& actuals, const std::string& body, size_t& i,
                                        char d, bool& on) {
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
    // Tested before the on switch, as otherwise nothing could turn the operators back on within a
    // line. In state 0, \F turns them off and stays in the text, and a following \3 is copied as
    // "\3" until \T.
    if (up == 'T' || up == 'F') {
        const int state = host_.MacroCondState();
        bool normal = state == 0 || state == 2 || state == 3;
        on = (up == 'T') == normal;
        return on ? std::string() : std::string("\\") + d;
    }
    if (!on) return std::string("\\") + d;
    // Digits count from 0 here, so \0 is the first actual, whereas \1 is the first in the other
    // header form.
    if (d >= '0' && d <= '9') {
        size_t n = static_cast<size_t>(d - '0');
        return n < actuals.size() ? actuals[n] : std::string();
    }
    return MacroOperators(host_, stack_, unique_, actuals, body, i).Run(up);
}

bool MacroExpansion::NextLine(std::string& line) {
    if (next_ >= macro_->lines.size()) return false;
    processor_.ExpandLineInto(*macro_, actuals_, macro_->lines[next_++], line);
    return true;
}

// A reused expansion must look new, so a field that one call can change has to be reset here. The
// old actuals may stay, since ScanActualsInto overwrites and trims them.
void MacroExpansion::Restart(const Macro& macro) {
    origin = O_MACRO;
    listFlags = 0;
    hasListFlags = false;
    call.reset();
    condLevel = 0;
    isMacro = true;
    argsName = nullptr;
    argsEntry = nullptr;
    argsHidden.reset();
    shadowed.clear();
    locals.clear();
    macro_ = &macro;
    next_ = 0;
}

bool RepeatExpansion::NextLine(std::string& line) {
    // Loops because the end of the body yields no line itself: it rewinds and tries the next
    // round. An empty body thus runs through its rounds and returns false.
    for (;;) {
        if (iteration_ >= count) return false;
        if (next_ < body.size()) {
            line = body[next_++];
            // Rounds beyond the last actual leave the formal's name in the line.
            if (!formal.empty() && static_cast<size_t>(iteration_) < actuals.size()) {
                const std::string& actual = actuals[static_cast<size_t>(iteration_)];
                size_t pos = 0;
                // This is a plain text search, so the formal is also replaced inside longer words
                // and quotes.
                while ((pos = line.find(formal, pos)) != std::string::npos) {
                    line.replace(pos, formal.size(), actual);
                    // Skips the inserted text; with the formal X and the actual "XX" the search
                    // would otherwise never end.
                    pos += actual.size();
                }
            }
            return true;
        }
        next_ = 0;
        ++iteration_;
    }
}

}  // namespace quilla
