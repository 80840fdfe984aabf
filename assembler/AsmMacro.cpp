#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "assembler/AsmEngine.h"

// Assembler macros (MACRO, ENDM, EXITM, LOCAL, the macro operators) and repeat blocks
// (REPT, REPTI, REPTC, ENDR). Bodies are recorded as source lines and played back through a
// line source above the file reader.

namespace quilla {
namespace {

using A = AsmEngine;

std::string Upper(std::string s) {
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
    MacroOperators(AsmEngine& a, const std::vector<std::string>& actuals, const std::string& body, size_t& i)
        : a_(a), st_(a.MacroStack()), actuals_(actuals), body_(body), i_(i) {}

    // The text operator `up` (in upper case) leaves in the line.
    std::string Run(char up);

private:
    using Handler = std::string (MacroOperators::*)(char up);
    struct Row {
        char op;
        Handler run;
    };
    static const Row kRows[];

    static std::string Num(long v) {
        char buf[32];
        snprintf(buf, sizeof buf, "%04ld", v);
        return buf;
    }
    bool Need(size_t n) {
        if (st_.size() >= n) return true;
        a_.UserError(st_.empty() ? 92 : 94);
        return false;
    }
    void Push(long v) {
        if (st_.size() >= 100) {
            a_.UserError(93);
            return;
        }
        st_.push_back(static_cast<int32_t>(v));
    }

    // Characters from..to (backwards when to < from) of an actual argument.
    std::string Substring(char) {
        if (!Need(3)) return {};
        long act = st_.back(), from = st_[st_.size() - 2], to = st_[st_.size() - 3];
        st_.resize(st_.size() - 3);
        if (act < 0 || static_cast<size_t>(act) >= actuals_.size()) {
            a_.UserError(94);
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
        long n = static_cast<long>(st_.size());
        Push(n);
        return Num(n);
    }
    std::string ActualLength(char) {
        if (!Need(1)) return {};
        long k = st_.back();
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
        if (up == '-') st_.back() = static_cast<int32_t>(static_cast<uint32_t>(top) - static_cast<uint32_t>(second));
        else st_.back() = second == 0 || (top == INT32_MIN && second == -1) ? 0 : top / second;
        return Num(st_.back());
    }
    std::string Drop(char) {
        if (!Need(1)) return {};
        st_.pop_back();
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
        long idx = st_.back() - 1;
        if (idx > 99) {
            a_.UserError(93);
            idx = 99;
        } else if (idx < -1) {
            a_.UserError(92);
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
        long v = a_.NextUniqueNumber();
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
        while (i_ + 1 < body_.size() && std::isdigit(static_cast<unsigned char>(body_[i_ + 1])))
            v = std::min(v * 10 + (body_[++i_] - '0'), 0x7FFFFFFFL);
        if (i_ + 1 < body_.size() && body_[i_ + 1] == '.') ++i_;
        Push(v);
        return {};
    }
    std::string Negate(char) {
        if (!Need(1)) return {};
        st_.back() = static_cast<int32_t>(0u - static_cast<uint32_t>(st_.back()));
        return Num(st_.back());
    }
    // The value the top value counts down to from the top (0 the top itself).
    std::string Read(char) {
        if (!Need(1)) return {};
        long idx = static_cast<long>(st_.size()) - 1 + st_.back();
        if (idx < 0) a_.UserError(92);
        else if (idx > 99 || static_cast<size_t>(idx) >= st_.size()) a_.UserError(idx > 99 ? 93 : 94);
        else st_.back() = st_[static_cast<size_t>(idx)];
        return Num(st_.back());
    }
    std::string Store(char) {
        if (!Need(2)) return {};
        int32_t value = st_.back();
        st_.pop_back();
        long idx = static_cast<long>(st_.size()) - 1 + st_.back();
        if (idx < 0) a_.UserError(92);
        else if (idx > 99 || static_cast<size_t>(idx) >= st_.size()) a_.UserError(idx > 99 ? 93 : 94);
        else st_[static_cast<size_t>(idx)] = value;
        st_.pop_back();
        return Num(value);
    }
    std::string Duplicate(char) {
        if (!Need(1)) return {};
        Push(st_.back());
        return Num(st_.back());
    }

    AsmEngine& a_;
    std::vector<int32_t>& st_;
    const std::vector<std::string>& actuals_;
    const std::string& body_;
    size_t& i_;
};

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
    return {};
}

class MacroSource final : public LineSource {
public:
    Macro* macro = nullptr;
    std::vector<std::string> actuals;
    size_t next = 0;
    std::vector<std::pair<Name*, std::unique_ptr<Entry>>> shadowed;
    std::vector<std::pair<Name*, Entry*>> locals;

    bool NextLine(AsmEngine& a, std::string& line) override {
        if (next >= macro->lines.size()) return false;
        line = Expand(a, macro->lines[next++]);
        return true;
    }

    std::string Expand(AsmEngine& a, const std::string& body) {
        std::string out;
        bool operators = true;
        for (size_t i = 0; i < body.size(); ++i) {
            char c = body[i];
            if (c != '\\' || i + 1 >= body.size() || body[i + 1] == '\n') {
                out += c;
                continue;
            }
            char d = body[++i];
            if (d == '\\') {
                out += "\\\\";
                continue;
            }
            if (!macro->operatorMode) {
                int n = -1;
                if (d >= '1' && d <= '9') n = d - '1';
                else if (d >= 'A' && d <= 'Z') n = d - 'A' + 9;
                else if (d == '[') n = 35;
                if (n < 0) {
                    a.UserError(95, std::string("\\") + d);
                    continue;
                }
                if (static_cast<size_t>(n) < actuals.size()) out += actuals[static_cast<size_t>(n)];
                continue;
            }
            out += Operator(a, body, i, d, operators);
        }
        return out;
    }

    // One macro operator of a macro declared in the second header form.
    std::string Operator(AsmEngine& a, const std::string& body, size_t& i, char d, bool& on) {
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        if (up == 'T' || up == 'F') {
            bool normal = a.CondState() == 0 || a.CondState() == 2 || a.CondState() == 3;
            on = (up == 'T') == normal;
            return on ? std::string() : std::string("\\") + d;
        }
        if (!on) return std::string("\\") + d;
        if (d >= '0' && d <= '9') {
            size_t n = static_cast<size_t>(d - '0');
            return n < actuals.size() ? actuals[n] : std::string();
        }
        return MacroOperators(a, actuals, body, i).Run(up);
    }
};

class RepeatSource final : public LineSource {
public:
    std::vector<std::string> body;
    std::vector<std::string> actuals;
    std::string formal;
    long count = 0;
    long iteration = 0;
    size_t next = 0;

    bool NextLine(AsmEngine&, std::string& line) override {
        for (;;) {
            if (iteration >= count) return false;
            if (next < body.size()) {
                line = body[next++];
                if (!formal.empty() && static_cast<size_t>(iteration) < actuals.size()) {
                    const std::string& actual = actuals[static_cast<size_t>(iteration)];
                    size_t pos = 0;
                    while ((pos = line.find(formal, pos)) != std::string::npos) {
                        line.replace(pos, formal.size(), actual);
                        pos += actual.size();
                    }
                }
                return true;
            }
            next = 0;
            ++iteration;
        }
    }
};

MacroSource* CurrentMacro(A& a);

// Trace lines of -B, shown in the listing with the statement that made them.
std::string Framed(char c, const std::string& title) {
    std::string t = title.substr(0, 76);
    size_t left = (76 - t.size()) / 2;
    return std::string(1, c) + std::string(left, ' ') + t + std::string(76 - t.size() - left, ' ') + c + "\n";
}

void Trace(A& a, const std::string& text) {
    if (a.Options().macroDebug && a.Listing()) a.ListAttach(text);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l.empty() || l.back() != '\n' ? l + "\n" : l;
    return out;
}

}  // namespace

// Records the lines of a macro or repeat body, up to its end line. Returns false when the
// input ended (the error is reported here).
bool AsmEngine::RecordBlock(std::vector<std::string>& body, bool macro) {
    int depth = 1;
    scanner_.EnterRecording();
    uint32_t savedCtl = listCtl;
    for (;;) {
        if (!NextSourceLine()) {
            scanner_.LeaveRecording();
            UserError(macro ? 4 : 76);
            FatalExit();
        }
        Stmt* s = NewStatement();
        s->kind = S_EMPTY;
        if (macro && !(listCtl & LC_MACRO_DEFINITIONS)) s->listFlags &= ~uint32_t{LC_ON};
        // In a macro body a word in the first column is a label, so the operation is the word
        // after it; a repeat body counts the word at the very start as well.
        bool atStart = false;
        std::string w = OperationWord(CurLine(), &atStart);
        if (atStart && macro) w = WordAfterLabel(CurLine());
        if (macro) {
            if (IsWord(w, {"MACRO"})) ++depth;
            if (IsWord(w, {"ENDM"}) && --depth == 0) {
                body.push_back(CurLine());
                break;
            }
        } else {
            if (IsWord(w, {"REPT", "REPTI", "REPTC"})) ++depth;
            if (IsWord(w, {"ENDM"})) {
                UserError(79);
                FatalExit();
            }
            if (IsWord(w, {"END"})) {
                UserError(75);
                PopBlock(2);
                scanner_.LeaveRecording();
                programEnded = moduleEnded = true;
                inModule = false;
                return false;
            }
            if (IsWord(w, {"ENDR"}) && --depth == 0) break;
        }
        body.push_back(CurLine());
    }
    listCtl = savedCtl;
    scanner_.LeaveRecording();
    return true;
}

namespace {

// The first header form, "name MACRO formals": the formal names, empty for a skipped one.
// False when the name cannot be a macro's.
bool ReadFormals(A& a, Label* label, std::vector<std::string>& formals) {
    a.SkipBlanks();
    while (!a.AtEnd()) {
        if (a.Tok().code == T_COMMA) {
            formals.push_back("");
            a.Next();
            a.SkipBlanks();
            continue;
        }
        if (a.Tok().code != T_NAME) {
            a.UserError(36);
            a.SkipLine();
            break;
        }
        formals.push_back(a.Tok().text);
        if (formals.size() > 36) {
            a.SetNumberArgument(36);
            a.UserError(21);
        }
        a.Next();
        a.SkipBlanks();
        if (a.Tok().code == T_COMMA) {
            a.Next();
            a.SkipBlanks();
        }
    }
    if (label->def || (label->attrs & (A_PUBLIC | A_EXTERN | A_EQU | A_SET))) {
        a.UserError(34);
        return false;
    }
    return true;
}

// The second header form, "MACRO name": a macro of operators. False when the name is missing
// or already means something else (and then it is no operator macro either).
bool ReadOperatorMacroName(A& a, std::string& name, bool& operatorMode) {
    a.SkipBlanks();
    operatorMode = true;
    bool valid = true;
    if (a.Tok().code == T_NAME) {
        Entry* e = a.Lookup(a.Tok().text, 1);
        if (e && e->kind != K_SYMBOL) {
            a.UserError(35);
            operatorMode = false;
            valid = false;
        }
        name = a.Tok().text;
    } else {
        a.UserError(35);
        valid = false;
    }
    a.SkipLine();
    return valid;
}

// A body line with each formal name (outside quotes) replaced by its marker: \1..\9, \A..\Z,
// and \[ for the 36th.
std::string MarkFormals(const std::string& line, const std::vector<std::string>& formals, bool caseInsensitive) {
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
            for (size_t k = 0; k < formals.size(); ++k)
                if (!formals[k].empty() && (formals[k] == word || (caseInsensitive && Upper(formals[k]) == Upper(word))))
                    found = static_cast<int>(k);
            if (found >= 0) {
                out += '\\';
                out += found < 9 ? static_cast<char>('1' + found) : found < 35 ? static_cast<char>('A' + found - 9) : '[';
            } else {
                out += word;
            }
            i = q;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t q = line.find(c, i + 1);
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

// Enters the recorded macro under its name; a label that named it is a symbol no more.
void DefineMacro(A& a, Label* label, const std::string& name, std::vector<std::string> lines, bool operatorMode) {
    Macro* mac = &a.NewMacro();
    mac->name = name;
    mac->lines = std::move(lines);
    mac->operatorMode = operatorMode;
    mac->file = a.CurFile();
    std::string key = a.SymbolKey(name);
    if (label) {
        a.DeleteUserSymbol(label);
        a.ForgetModuleLabel(label);
    }
    Name* slot = a.NameSlot(key);
    auto e = std::make_unique<Entry>();
    e->kind = K_MACRO;
    e->macro = mac;
    e->name = slot;
    slot->entries.push_back(std::move(e));
    a.NoteEntriesChanged();
}

}  // namespace

int DirMacro(A& a, Label* label) {
    Stmt* s = a.CurStmt();
    a.PushBlock(1);
    bool operatorMode = false;
    std::vector<std::string> formals;
    std::string name;
    bool valid;
    if (label) {
        name = label->name->text;
        valid = ReadFormals(a, label, formals);
    } else {
        valid = ReadOperatorMacroName(a, name, operatorMode);
    }
    if (valid && a.Lookup(name, 13)) {
        a.UserError(34);
        valid = false;
    }
    a.SetKind(s, S_DIRECTIVE);
    if (!(a.ListControl() & LC_MACRO_DEFINITIONS) && !a.Options().macroDebug) s->listFlags &= ~uint32_t{LC_ON};
    std::vector<std::string> lines;
    a.RecordBlock(lines, true);
    a.PopBlock(1);
    if (!formals.empty())
        for (std::string& line : lines) line = MarkFormals(line, formals, a.Symbols().CaseSensitive() == 0);
    Stmt* last = a.CurStmt();
    a.SetCurStmt(s);
    Trace(a, std::string(78, '-') + "\n" + Framed('-', name) + "Data stored during macro recording:\n" + Lines(lines) +
                 std::string(78, '-') + "\n");
    a.SetCurStmt(last);
    if (valid) DefineMacro(a, label, name, std::move(lines), operatorMode);
    return 1;
}

std::vector<std::string> AsmEngine::ScanActuals() {
    std::vector<std::string> actuals;
    size_t p = SavePos();
    if (Tok().code != T_EOL && Tok().col > 0) p = static_cast<size_t>(Tok().col - 1);
    const std::string L = CurLine();
    std::string cur;
    bool any = false;
    while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
    while (p < L.size() && L[p] != '\n') {
        char c = L[p];
        if (c == ';' || (c == '/' && p + 1 < L.size() && (L[p + 1] == '/' || L[p + 1] == '*'))) break;
        any = true;
        if (c == options_.quoteOpen && cur.find_first_not_of(" \t") == std::string::npos) {
            size_t q = L.find(options_.quoteClose, p + 1);
            if (q == std::string::npos || L.find('\n', p) < q) {
                UserError(38);
                break;
            }
            cur = L.substr(p + 1, q - p - 1);
            p = q + 1;
            while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
            if (p < L.size() && L[p] != ',' && L[p] != '\n' && L[p] != ';') UserError(0);
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t q = L.find(c, p + 1);
            if (q == std::string::npos || L.find('\n', p) < q) q = L.size() - 2;
            cur += L.substr(p, q - p + 1);
            p = q + 1;
            continue;
        }
        if (c == ',') {
            while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\t')) cur.pop_back();
            size_t s = cur.find_first_not_of(" \t");
            actuals.push_back(s == std::string::npos ? std::string() : cur.substr(s));
            cur.clear();
            ++p;
            continue;
        }
        cur += c;
        ++p;
    }
    if (any) {
        while (!cur.empty() && (cur.back() == ' ' || cur.back() == '\t')) cur.pop_back();
        size_t s = cur.find_first_not_of(" \t");
        actuals.push_back(s == std::string::npos ? std::string() : cur.substr(s));
    }
    if (actuals.size() > 35) InternalError("A10:actuals_scan", "Too many actuals");
    SkipLine();
    return actuals;
}

void AsmEngine::CallMacro(Macro* m) {
    if (macroDepth >= 100) {
        numberArg = 100;
        UserError(29);
    }
    auto src = std::make_unique<MacroSource>();
    src->macro = m;
    src->actuals = ScanActuals();
    src->origin = O_MACRO;
    src->isMacro = true;
    src->call = std::make_shared<const MacroCallSite>(
        MacroCallSite{curLineNo, curFile, CurLine(), curStmt ? curStmt->colOp : 1});
    src->condLevel = static_cast<int>(condStack.size());
    MacroSource* raw = src.get();
    Trace(*this, std::string(78, '+') + "\n" + Framed('+', m->name) + "Arguments:\n" + Lines(raw->actuals) +
                     "Data to be expanded:\n" + Lines(m->lines) + "Expanding macro:\n");
    PushSource(std::move(src));
    ++macroDepth;
    // _args: the number of actuals, local to this expansion.
    Name* n = nullptr;
    {
        n = NameSlot(SymbolKey("_args"));
    }
    for (auto it = n->entries.begin(); it != n->entries.end(); ++it)
        if ((*it)->kind == K_SYMBOL) {
            raw->shadowed.push_back({n, std::move(*it)});
            n->entries.erase(it);
            NoteEntriesChanged();
            break;
        }
    Label* args = UserSymbol("_args", true, false);
    args->attrs = A_SET;
    args->value = exprs_.Constant(static_cast<int32_t>(raw->actuals.size()));
    raw->locals.push_back({n, args->entry});
}

namespace {

MacroSource* CurrentMacro(A& a) {
    return static_cast<MacroSource*>(a.Inputs().InnermostMacro());
}

// Ends the innermost expansion: restores shadowed symbols and pops its line sources.
void EndExpansion(A& a) {
    MacroSource* m = CurrentMacro(a);
    if (!m) return;
    for (auto& [name, entry] : m->locals) {
        auto& v = name->entries;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == entry) {
                v.erase(it);
                a.NoteEntriesChanged();
                break;
            }
    }
    for (auto& [name, entry] : m->shadowed) name->entries.push_back(std::move(entry));
    a.NoteEntriesChanged();
    a.Inputs().PopThrough(m);
    a.LeaveMacro();
}

}  // namespace

int DirEndm(A& a, Label*) {
    MacroSource* m = CurrentMacro(a);
    if (!m || a.MacroDepth() == 0) {
        a.UserError(37);
        a.FatalExit();
    }
    if (a.CondDepth() != m->condLevel) {
        a.UserError(57);
        a.FatalExit();
    }
    a.CheckStatementEnd();
    Trace(a, Framed('+', "End of '" + m->macro->name + "'") + std::string(78, '+') + "\n");
    EndExpansion(a);
    return 1;
}

int DirExitm(A& a, Label*) {
    MacroSource* m = CurrentMacro(a);
    if (!m || a.MacroDepth() == 0) {
        a.UserError(37);
        a.SkipLine();
        return 1;
    }
    // Open IF blocks of the expansion are abandoned.
    a.AbandonConditions(m->condLevel);
    a.SkipLine();
    EndExpansion(a);
    return 1;
}

int DirLocal(A& a, Label*) {
    MacroSource* m = CurrentMacro(a);
    a.SkipBlanks();
    while (!a.AtEnd()) {
        if (a.Tok().code != T_NAME) {
            a.UserError(0);
            a.SkipLine();
            return 1;
        }
        if (!m) {
            a.UserError(77, a.Tok().text);
            a.SkipLine();
            return 1;
        }
        Name* n = a.NameSlot(a.SymbolKey(a.Tok().text));
        for (auto it = n->entries.begin(); it != n->entries.end(); ++it)
            if ((*it)->kind == K_SYMBOL) {
                m->shadowed.push_back({n, std::move(*it)});
                n->entries.erase(it);
                a.NoteEntriesChanged();
                break;
            }
        Label* l = a.UserSymbol(a.Tok().text, true, false);
        l->attrs |= A_LOCAL;
        l->attrs |= A_UNDEFINED;
        m->locals.push_back({n, l->entry});
        a.Next();
        a.SkipBlanks();
        if (a.Tok().code == T_COMMA) {
            a.Next();
            a.SkipBlanks();
        }
    }
    return 1;
}

namespace {

void TrimTrailingBlanks(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// REPT count: a negative count is an error and repeats nothing.
void RepeatCount(A& a, RepeatSource& src) {
    a.SkipBlanks();
    bool ok = false;
    int32_t v = a.AbsoluteOperand(ok);
    if (ok && v < 0) {
        a.UserError(74);
        v = 0;
    }
    src.count = ok ? v : 0;
}

// The characters of REPTC's second operand: quoted, or up to a comment.
std::string RepeatedChars(A& a, const std::string& after) {
    size_t q = after.find('"');
    if (q != std::string::npos) {
        size_t e = after.find('"', q + 1);
        if (e != std::string::npos) return after.substr(q + 1, e - q - 1);
        a.UserError(13);
        return after.substr(q + 1);
    }
    size_t semi = after.find(';');
    std::string chars = after.substr(0, semi);
    if (semi != std::string::npos) TrimTrailingBlanks(chars);
    return chars;
}

// REPTC formal,chars: one repetition per character.
void RepeatCharsOperands(A& a, std::string rest, RepeatSource& src) {
    size_t comma = rest.find(',');
    TrimTrailingBlanks(rest);
    std::string chars;
    const bool ok = comma != std::string::npos;
    if (ok) {
        src.formal = rest.substr(0, comma);
        chars = RepeatedChars(a, rest.substr(comma + 1));
    }
    TrimTrailingBlanks(src.formal);
    if (!ok || chars.empty() || src.formal.empty()) {
        a.UserError(0);
        return;
    }
    for (char c : chars) src.actuals.push_back(std::string(1, c));
}

// REPTI formal,item,...: one repetition per item; quotes group, and are dropped.
void RepeatItemsOperands(A& a, const std::string& rest, RepeatSource& src) {
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || (rest[i] == ',' && !quoted)) {
            if (any) items.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        if (rest[i] == '"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        cur += rest[i];
        any = true;
    }
    if (items.size() < 2) {
        a.UserError(0);
        return;
    }
    src.formal = items[0];
    TrimTrailingBlanks(src.formal);
    src.actuals.assign(items.begin() + 1, items.end());
}

std::string RepeatTrace(int kind, const RepeatSource& src) {
    const char* title = kind == 3 ? "REPT " : kind == 2 ? "REPTI " : "REPTC ";
    std::string trace = std::string(78, '-') + "\n" + Framed('-', title) + "Data stored during " + title +
                        "recording:\nCount:" + std::to_string(src.count) + " ";
    if (kind != 3) trace += "Formal:" + src.formal;
    trace += "\n";
    if (kind != 3) trace += "Actuals:\n" + Lines(src.actuals);
    return trace + "Texts:\n" + Lines(src.body) + std::string(78, '-') + "\n";
}

int Repeat(A& a, int kind) {
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_DIRECTIVE);
    auto src = std::make_unique<RepeatSource>();
    src->origin = O_REPEAT;
    if (kind == 3) {
        RepeatCount(a, *src);
    } else {
        // The operands are read as text, from the current token to the line's end.
        size_t p = a.Tok().col > 0 ? static_cast<size_t>(a.Tok().col - 1) : a.CurLine().size() - 1;
        std::string rest = a.CurLine().substr(std::min(p, a.CurLine().size()));
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
        size_t b = rest.find_first_not_of(" \t");
        rest = b == std::string::npos ? std::string() : rest.substr(b);
        if (kind == 1) RepeatCharsOperands(a, rest, *src);
        else RepeatItemsOperands(a, rest, *src);
        src->count = static_cast<long>(src->actuals.size());
    }
    a.SkipLine();
    a.PushBlock(2);
    if (!a.RecordBlock(src->body, false)) return 1;
    a.PopBlock(2);
    Trace(a, RepeatTrace(kind, *src));
    if (src->count > 0 && !src->body.empty()) a.PushSource(std::move(src));
    return 1;
}

}  // namespace

int DirRept(A& a, Label*) { return Repeat(a, 3); }
int DirRepti(A& a, Label*) { return Repeat(a, 2); }
int DirReptc(A& a, Label*) { return Repeat(a, 1); }

int DirEndr(A& a, Label*) {
    a.UserError(68);
    a.SkipLine();
    return 1;
}

void AsmEngine::LeaveMacro() {
    curSource = nullptr;
    --macroDepth;
}

}  // namespace quilla
