/*
 * Carries out "#" lines by changing the engine's own state: the texts hung on names, and ppState_,
 * which tells live text from skipped text. RegisterPreprocessor puts the commands into the name
 * table with their row in kPpCommands, and must run before PreprocessorLine can find them.
 * PreprocessorLine scans the command word, and a name if the row asks for one, then calls the
 * handler, which deals with the rest of the line. Conditions nest through ppStack and ppElseSeen,
 * which are pushed and popped together. Dispatch does not look at ppState_, so conditions in
 * skipped text still pair up and the handlers test the state themselves.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "assembler/AsmEngine.h"

// The C-style preprocessor of "#" lines: #define texts, #undef, conditions, #include,
// #message and #error, and the predefined names.

namespace quilla {
namespace {

// Indexed by tm_mon, which counts months from 0.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Bits that can be combined: PP_N | PP_C | PP_E is 7. PreprocessorLine tests only PP_N; the whole
// set is stored as the value of the command's entry.
enum PpFlags { PP_N = 1, PP_E = 2, PP_C = 4 };

// Spells one byte in printable ASCII: 65 stays "A", 9 becomes a backslash and "t", 200 becomes
// \xc8. The cast to unsigned keeps a byte above 127 from turning negative and printing with extra
// digits. A backslash comes back single, so a caller that builds a quoted string must escape it.
std::string Printable(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u <= 126) return std::string(1, c);
    switch (u) {
    case 0: return "\\0";
    case 7: return "\\a";
    case 8: return "\\b";
    case 9: return "\\t";
    case 10: return "\\n";
    case 11: return "\\v";
    case 12: return "\\f";
    case 13: return "\\r";
    }
    char buf[8];
    snprintf(buf, sizeof buf, "\\x%02x", u);
    return buf;
}

}  // namespace

// The commands of "#" lines: the name, whether a name argument follows it (PP_N), and the
// handler that reads the rest of the line.
struct AsmEngine::PpCommand {
    const char* name;
    int flags;
    // Called with the name when the row has PP_N, otherwise with an empty string.
    void (AsmEngine::*run)(const std::string& name);
};

// Entries refer to these rows by index, so rows may be reordered or added as long as registration
// walks this same table.
const AsmEngine::PpCommand AsmEngine::kPpCommands[] = {
    {"define", PP_N, &AsmEngine::PpDefine},
    {"undef", PP_N | PP_E, &AsmEngine::PpUndef},
    {"if", PP_C, &AsmEngine::PpIf},
    {"elif", PP_C, &AsmEngine::PpElif},
    {"ifdef", PP_N | PP_C | PP_E, &AsmEngine::PpIfdef},
    {"ifndef", PP_N | PP_C | PP_E, &AsmEngine::PpIfndef},
    {"else", PP_C | PP_E, &AsmEngine::PpElse},
    {"endif", PP_C | PP_E, &AsmEngine::PpEndif},
    {"line", 0, &AsmEngine::PpIgnore},
    {"pragma", 0, &AsmEngine::PpIgnore},
    {"message", PP_E, &AsmEngine::PpMessage},
    {"error", 0, &AsmEngine::PpError},
    {"include", 0, &AsmEngine::PpInclude},
};

void AsmEngine::RegisterPreprocessor() {
    for (size_t i = 0; i < std::size(kPpCommands); ++i) {
        Entry* e = Register(kPpCommands[i].name, K_PREPROC);
        e->value = kPpCommands[i].flags;
        e->cls = static_cast<int>(i);  // the row of the command's handler
    }
    // Gives a name a text that is worked out by a function instead of stored in body. The lambdas
    // below read the engine's members when they are called, so __LINE__ follows curLineNo and is
    // not frozen at registration.
    auto predefined = [&](const char* name, std::function<std::string()> f) {
        Name* slot = NameSlot(name);
        slot->textMacro = std::make_unique<TextMacro>();
        NoteTextMacro(*slot);
        // Marks a produced text. PpInclude accepts only params of -1, so it never takes the empty
        // body of such a name for a file name.
        slot->textMacro->params = -2;
        slot->textMacro->produce = std::move(f);
    };
    predefined("__LINE__", [this] { return std::to_string(curLineNo); });
    predefined("__FILE__", [this] {
        std::string t = "\"";
        // Builds a quoted string, so backslashes and quotes get a backslash in front: a\b.asm
        // becomes "a\\b.asm". The length is tested before each character, so the last one may
        // carry the text slightly past 1023.
        for (char c : curFile) {
            if (t.size() >= 1023) break;
            if (c == '\\' || c == '"') t += '\\';
            t += Printable(c);
        }
        return t + "\"";
    });
    predefined("__DATE__", [this] {
        char buf[64];
        int m = startTime.tm_mon;
        snprintf(buf, sizeof buf, "\"%s %2d %04d\"", m >= 0 && m < 12 ? kMonths[m] : "???", startTime.tm_mday,
                 startTime.tm_year + 1900);
        return std::string(buf);
    });
    predefined("__TIME__", [this] {
        char buf[64];
        snprintf(buf, sizeof buf, "\"%02d:%02d:%02d\"", startTime.tm_hour, startTime.tm_min, startTime.tm_sec);
        return std::string(buf);
    });
    predefined("__TID__", [this] { return std::to_string(TargetId()); });
    predefined("__VER__", [] { return std::string("230"); });
    predefined("__NORVIK_SYSTEMS_ASM", [] { return std::string("1"); });
    predefined("__NORVIK_SYSTEMS_ASM__", [] { return std::string("1"); });
}

void AsmEngine::DefineName(const std::string& name, const std::string& value) {
    Name* slot = NameSlot(name);
    // A fresh TextMacro replaces any earlier one, so neither the old body nor its refs survive a
    // redefinition.
    slot->textMacro = std::make_unique<TextMacro>();
    NoteTextMacro(*slot);
    slot->textMacro->body = value;
    slot->textMacro->refs.push_back({curIncludeNumber, curLineNo});
}

bool AsmEngine::UndefineName(const std::string& name) {
    Name* n = FindName(name);
    if (!n || !n->textMacro) return false;
    // Only the text goes; the Name stays in the table with its other entries. False tells the
    // caller there was no text to remove.
    n->textMacro.reset();
    return true;
}

void AsmEngine::PreprocessorLine() {
    ScanRaw();
    while (tok.code == T_BLANK) ScanRaw();
    if (tok.code == T_EOL) return;
    if (tok.code != T_NAME) {
        if (ppState_) UserError(16);
        SkipLine();
        return;
    }
    // Commands are registered in upper case, like every keyword.
    std::string upper = tok.text;
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name can carry entries of several kinds, so the kind is tested; a word that is known but
    // is not a command ends in error 18.
    Entry* cmd = nullptr;
    if (Name* n = FindName(upper))
        for (auto& e : n->entries)
            if (e->kind == K_PREPROC) cmd = e.get();
    if (!cmd) {
        if (ppState_) UserError(18, tok.text);
        SkipLine();
        return;
    }
    const PpCommand& command = kPpCommands[cmd->cls];
    // Handlers rely on this position: tok is the token right after the command word or, with PP_N,
    // the name itself.
    ScanRaw();
    std::string arg;
    if (command.flags & PP_N) {
        if (tok.code != T_BLANK) {
            SkipLine();
            return;
        }
        ScanRaw();
        if (tok.code != T_NAME) {
            SkipLine();
            return;
        }
        arg = tok.text;
    }
    (this->*command.run)(arg);
}

// Nothing but blanks may follow the command's operands.
void AsmEngine::PpRestBlank() {
    // Scans before it tests, so the current token, such as the name of an #undef, is not itself
    // checked. The error depends on ppState_ as the handler has just left it: text after an #endif
    // is reported when the level it returns to is live.
    ScanRaw();
    while (tok.code == T_BLANK) ScanRaw();
    if (tok.code != T_EOL && ppState_) UserError(19);
    SkipLine();
}

// The value of a #if or #elif expression: true when it is a number other than 0.
bool AsmEngine::PpConditionValue() {
    Expr* e = NewExpr();
    // Raised before Next() so that the first token is already read under it, and lowered before
    // the failure return so that later lines are not.
    ppExpression = true;
    Next();
    SkipBlanks();
    bool ok = ParseExpr(e);
    ppExpression = false;
    if (!ok) return false;
    exprs_.Solve(e);
    SkipLine();
    // An expression that solves to anything but an absolute number counts as false, so "2-2" and a
    // relocatable value both skip the branch.
    return e->type == X_ABSOLUTE && e->value != 0;
}

// A conditional level: bit 0 the state before it, bit 1 that no branch of it was taken yet.
void AsmEngine::PpOpenCondition(bool cond) {
    if (ppStack.size() >= 50) {
        numberArg = 50;
        UserError(11);
    }
    // In live text a true condition gives 1 and a false one 1 | 2 = 3. In skipped text the entry
    // is 0, so no later #elif or #else of that level can switch assembly on.
    int entry = (ppState_ ? 1 : 0) | (ppState_ && !cond ? 2 : 0);
    ppStack.push_back(entry);
    ppElseSeen.push_back(0);
    // Comes after the entry is built, because the entry must hold the state from before this
    // level.
    ppState_ = ppState_ && cond;
}

void AsmEngine::PpDefine(const std::string& name) {
    if (!ppState_) {
        SkipLine();
        return;
    }
    // The macro is built aside and put on the name only at the end, so a faulty #define leaves an
    // earlier definition as it was.
    auto tm = std::make_unique<TextMacro>();
    std::vector<std::string> params;
    // Only a "(" directly after the name opens a parameter list: F(a) has one parameter, while F
    // (a) is a plain name whose body is "(a)".
    if (Peek() == '(') {
        ScanRaw();
        if (!PpDefineParameters(params)) return;
        tm->params = static_cast<int>(params.size());
    } else {
        ScanRaw();
    }
    if (tok.code != T_BLANK && tok.code != T_EOL) {
        UserError(10);
        SkipLine();
        return;
    }
    std::string body = PpDefineBody(tm->params, params);
    // Measured after blanks and comments are gone: a body of 2043 bytes passes, one of 2044 is
    // refused.
    if (body.size() > 2043) {
        numberArg = 2048;
        UserError(20);
        SkipLine();
        return;
    }
    tm->body = std::move(body);
    tm->refs.push_back({curIncludeNumber, curLineNo});
    Name* slot = NameSlot(name);
    slot->textMacro = std::move(tm);
    NoteTextMacro(*slot);
    SkipLine();
}

// The parameter list of a #define, from its "(" to the token after its ")". False, with the
// error reported and the line skipped, when it is faulty.
bool AsmEngine::PpDefineParameters(std::vector<std::string>& params) {
    ScanRaw();
    while (tok.code == T_BLANK) ScanRaw();
    // The only place where an empty list is accepted; in "(a,)" the loop finds ")" where a name
    // must stand and reports error 16.
    if (tok.code == T_RPAR) {
        ScanRaw();
        return true;
    }
    for (;;) {
        while (tok.code == T_BLANK) ScanRaw();
        if (tok.code != T_NAME) {
            UserError(16);
            SkipLine();
            return false;
        }
        // Parameters are numbered by their position, so a repeated name would be ambiguous.
        if (std::find(params.begin(), params.end(), tok.text) != params.end()) {
            UserError(22, tok.text);
            SkipLine();
            return false;
        }
        params.push_back(tok.text);
        if (params.size() > 37) {
            numberArg = 37;
            UserError(21);
        }
        ScanRaw();
        while (tok.code == T_BLANK) ScanRaw();
        if (tok.code == T_COMMA) {
            ScanRaw();
            continue;
        }
        if (tok.code == T_RPAR) {
            ScanRaw();
            return true;
        }
        UserError(23);
        SkipLine();
        return false;
    }
}

// The body of a #define: the rest of the line with blanks collapsed, comments dropped and
// parameters numbered (byte 1 and the number); "#" makes a parameter a string, "##" pastes.
std::string AsmEngine::PpDefineBody(int paramCount, const std::vector<std::string>& params) {
    std::string body;
    size_t p = linePos_;
    const std::string& L = curLine;
    // Numbers start at 1: with parameters a and b, the body "b+a" is stored as bytes 1 2, "+",
    // bytes 1 1.
    auto paramRef = [&](std::vector<std::string>::const_iterator it) {
        body += '\x01';
        body += static_cast<char>(it - params.begin() + 1);
    };
    // A blank is written only when something follows it, which drops leading blanks, trailing
    // blanks and those before a comment, and makes one of any run.
    bool pendingBlank = false;
    while (p < L.size() && L[p] != '\n') {
        char c = L[p];
        if (c == ' ' || c == '\t' || c == '\f') {
            pendingBlank = true;
            ++p;
            continue;
        }
        if (c == '/' && p + 1 < L.size() && L[p + 1] == '/') break;
        if (c == ';') break;
        if (pendingBlank && !body.empty()) body += ' ';
        pendingBlank = false;
        // Quoted text is copied as it stands: blanks, ";" and parameter names inside it keep their
        // plain meaning.
        if (c == '"' || c == '\'') {
            char q = c;
            body += c;
            ++p;
            while (p < L.size() && L[p] != '\n' && L[p] != q) {
                // Copies the backslash here and the character after it below, so an escaped quote
                // does not end the string.
                if (L[p] == '\\' && p + 1 < L.size()) body += L[p++];
                body += L[p++];
            }
            if (p < L.size() && L[p] == q) body += L[p++];
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?') {
            size_t q = p;
            while (q < L.size() &&
                   (std::isalnum(static_cast<unsigned char>(L[q])) || L[q] == '_' || L[q] == '?' || L[q] == '$'))
                ++q;
            std::string word = L.substr(p, q - p);
            auto it = std::find(params.begin(), params.end(), word);
            if (it != params.end()) paramRef(it);
            else body += word;
            p = q;
            continue;
        }
        if (c == '#') {
            bool paste = p + 1 < L.size() && L[p + 1] == '#';
            // Removes the blanks on both sides so the neighbours touch: "a ## b" is stored like
            // "ab", with each parameter still numbered. An empty list "()" gives 0 and still
            // pastes; a name without a list does not.
            if (paste && paramCount >= 0) {
                while (!body.empty() && body.back() == ' ') body.pop_back();
                p += 2;
                while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
                continue;
            }
            if (!paste && paramCount > 0) {
                size_t q = p + 1;
                while (q < L.size() && (L[q] == ' ' || L[q] == '\t')) ++q;
                size_t r = q;
                while (r < L.size() && (std::isalnum(static_cast<unsigned char>(L[r])) || L[r] == '_')) ++r;
                auto it = std::find(params.begin(), params.end(), L.substr(q, r - q));
                // With parameter x, "#x" becomes a quote, bytes 1 1 and a quote.
                if (r > q && it != params.end()) {
                    body += '"';
                    paramRef(it);
                    body += '"';
                    p = r;
                    continue;
                }
            }
            // A "#" with no meaning here is dropped with a warning and the scan goes on behind it.
            UserWarning(7);
            p += paste ? 2 : 1;
            continue;
        }
        body += c;
        ++p;
    }
    return body;
}

void AsmEngine::PpUndef(const std::string& name) {
    if (ppState_) UndefineName(name);
    PpRestBlank();
}

void AsmEngine::PpIfdef(const std::string& name) {
    Name* n = FindName(name);
    // The test is on the text, so a name known only through its entries counts as not defined.
    PpOpenCondition(n && n->textMacro);
    PpRestBlank();
}

void AsmEngine::PpIfndef(const std::string& name) {
    Name* n = FindName(name);
    PpOpenCondition(!(n && n->textMacro));
    PpRestBlank();
}

void AsmEngine::PpIf(const std::string&) {
    if (tok.code != T_BLANK) {
        UserError(10);
        SkipLine();
        // The level is opened even for a faulty #if, so that its #endif finds a partner.
        PpOpenCondition(false);
        return;
    }
    // In skipped text the expression is not evaluated, since names in it may have no meaning
    // there.
    bool v = ppState_ ? PpConditionValue() : false;
    PpOpenCondition(v);
    // PpConditionValue leaves the line unskipped when parsing fails, so it is skipped here.
    SkipLine();
}

// An #elif or #else outside a conditional level or after its #else, an #endif outside one.
bool AsmEngine::PpBranchOutOfPlace(bool endif) {
    if (!ppStack.empty() && (endif || !ppElseSeen.back())) return false;
    if (options_.ifdefCheck) UserError(24);
    // A stray #elif or #else turns assembly off and a stray #endif turns it on, whether or not the
    // error is reported.
    ppState_ = endif;
    SkipLine();
    return true;
}

void AsmEngine::PpElif(const std::string&) {
    if (PpBranchOutOfPlace(false)) return;
    int& top = ppStack.back();
    // Bit 1 is set only if the text around the level was live, so the expression is evaluated only
    // when its result can matter. Once a branch is taken the bit is gone and later ones are
    // skipped.
    if (top & 2) {
        bool v = PpConditionValue();
        if (v) top &= ~2;
        ppState_ = v;
    } else {
        ppState_ = false;
    }
    SkipLine();
}

void AsmEngine::PpElse(const std::string&) {
    if (PpBranchOutOfPlace(false)) return;
    int& top = ppStack.back();
    // Read before the bit is cleared: after "#if 0" the entry is 3, so this branch is live and the
    // entry becomes 1.
    ppState_ = (top & 2) != 0;
    top &= ~2;
    ppElseSeen.back() = 1;
    PpRestBlank();
}

void AsmEngine::PpEndif(const std::string&) {
    if (PpBranchOutOfPlace(true)) return;
    // Restores the state saved on opening, so closing an inner level inside skipped text does not
    // switch assembly on.
    ppState_ = (ppStack.back() & 1) != 0;
    ppStack.pop_back();
    ppElseSeen.pop_back();
    PpRestBlank();
}

void AsmEngine::PpIgnore(const std::string&) { SkipLine(); }

void AsmEngine::PpMessage(const std::string&) {
    while (tok.code == T_BLANK) ScanRaw();
    if (tok.code != T_STRING) {
        if (ppState_) UserError(0);
        SkipLine();
        return;
    }
    if (ppState_) Console("#message: " + tok.text + "\n");
    PpRestBlank();
}

void AsmEngine::PpError(const std::string&) {
    // Works on the raw line from linePos_ instead of on tokens, so the message keeps its spelling;
    // only the line end is cut.
    size_t p = linePos_;
    while (p < curLine.size() && (curLine[p] == ' ' || curLine[p] == '\t')) ++p;
    std::string text = curLine.substr(p);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (ppState_) UserError(25, text);
    SkipLine();
}

void AsmEngine::PpInclude(const std::string&) {
    if (!ppState_) {
        SkipLine();
        return;
    }
    if (macroDepth > 0) UserError(99);
    if (tok.code != T_BLANK) {
        UserError(10);
        SkipLine();
        return;
    }
    size_t p = linePos_;
    // A copy, because a defined name may be replaced in it.
    std::string L = curLine;
    // A name defined as a quoted or bracketed file name stands for it.
    if (p < L.size() && (std::isalpha(static_cast<unsigned char>(L[p])) || L[p] == '_')) {
        size_t q = p;
        while (q < L.size() && (std::isalnum(static_cast<unsigned char>(L[q])) || L[q] == '_')) ++q;
        Name* dn = FindName(L.substr(p, q - p));
        if (dn && dn->textMacro && dn->textMacro->params == -1) L = L.substr(0, p) + dn->textMacro->body + L.substr(q);
    }
    char open = p < L.size() ? L[p] : '\n';
    char close = open == '"' ? '"' : open == '<' ? '>' : 0;
    size_t end = close ? L.find(close, p + 1) : std::string::npos;
    // The closing mark must stand on the same line as the opening one.
    if (!close || end == std::string::npos || L.find('\n', p) < end) {
        UserError(3);
        return;
    }
    std::string file = L.substr(p + 1, end - p - 1);
    // The name is already copied out, and the line is finished before the new file is opened.
    SkipLine();
    IncludeFile(file, close == '"');
}

}  // namespace quilla
