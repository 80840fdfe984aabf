#include <algorithm>
#include <cctype>
#include <cstring>

#include "assembler/AsmEngine.h"

// The C-style preprocessor of "#" lines: #define texts, #undef, conditions, #include,
// #message and #error, and the predefined names.

namespace quilla {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

enum PpFlags { PP_N = 1, PP_E = 2, PP_C = 4 };

struct PpCommand {
    const char* name;
    int flags;
};
constexpr PpCommand kCommands[] = {
    {"define", PP_N}, {"undef", PP_N | PP_E}, {"if", PP_C}, {"elif", PP_C},
    {"ifdef", PP_N | PP_C | PP_E}, {"ifndef", PP_N | PP_C | PP_E}, {"else", PP_C | PP_E},
    {"endif", PP_C | PP_E}, {"line", 0}, {"pragma", 0}, {"message", PP_E}, {"error", 0},
    {"include", 0},
};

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

void AsmEngine::RegisterPreprocessor() {
    for (const PpCommand& c : kCommands) {
        Entry* e = Register(c.name, K_PREPROC);
        e->value = c.flags;
    }
    auto predefined = [&](const char* name, std::function<std::string()> f) {
        Name* slot = NameSlot(name);
        slot->textMacro = std::make_unique<TextMacro>();
        NoteTextMacro(*slot);
        slot->textMacro->params = -2;
        slot->textMacro->produce = std::move(f);
    };
    predefined("__LINE__", [this] { return std::to_string(curLineNo); });
    predefined("__FILE__", [this] {
        std::string t = "\"";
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
    slot->textMacro = std::make_unique<TextMacro>();
    NoteTextMacro(*slot);
    slot->textMacro->body = value;
    slot->textMacro->refs.push_back({curIncludeNumber, curLineNo});
}

bool AsmEngine::UndefineName(const std::string& name) {
    Name* n = FindName(name);
    if (!n || !n->textMacro) return false;
    n->textMacro.reset();
    return true;
}

void AsmEngine::PreprocessorLine() {
    auto raw = [&] { ScanRaw(); };
    raw();
    while (tok.code == T_BLANK) raw();
    if (tok.code == T_EOL) return;
    if (tok.code != T_NAME) {
        if (ppState_) UserError(16);
        SkipLine();
        return;
    }
    // Commands are registered in upper case, like every keyword.
    std::string upper = tok.text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Entry* cmd = nullptr;
    if (Name* n = FindName(upper))
        for (auto& e : n->entries)
            if (e->kind == K_PREPROC) cmd = e.get();
    if (!cmd) {
        if (ppState_) UserError(18, tok.text);
        SkipLine();
        return;
    }
    std::string name;
    for (char c : cmd->name->text) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int flags = static_cast<int>(cmd->value);
    raw();
    std::string arg;
    if (flags & PP_N) {
        if (tok.code != T_BLANK) {
            SkipLine();
            return;
        }
        raw();
        if (tok.code != T_NAME) {
            SkipLine();
            return;
        }
        arg = tok.text;
    }
    auto restBlank = [&] {
        raw();
        while (tok.code == T_BLANK) raw();
        if (tok.code != T_EOL && ppState_) UserError(19);
        SkipLine();
    };
    auto exprValue = [&]() -> bool {
        Expr* e = NewExpr();
        ppExpression = true;
        Next();
        SkipBlanks();
        bool ok = ParseExpr(e);
        ppExpression = false;
        if (!ok) return false;
        exprs_.Solve(e);
        SkipLine();
        return e->type == X_ABSOLUTE && e->value != 0;
    };
    auto open = [&](bool cond) {
        if (ppStack.size() >= 50) {
            numberArg = 50;
            UserError(11);
        }
        int entry = (ppState_ ? 1 : 0) | (ppState_ && !cond ? 2 : 0);
        ppStack.push_back(entry);
        ppElseSeen.push_back(0);
        ppState_ = ppState_ && cond;
    };
    if (name == "define") {
        if (!ppState_) {
            SkipLine();
            return;
        }
        auto tm = std::make_unique<TextMacro>();
        std::vector<std::string> params;
        if (Peek() == '(') {
            raw();
            raw();
            while (tok.code == T_BLANK) raw();
            if (tok.code == T_RPAR) {
                raw();
            } else {
                for (;;) {
                    while (tok.code == T_BLANK) raw();
                    if (tok.code != T_NAME) {
                        UserError(16);
                        SkipLine();
                        return;
                    }
                    if (std::find(params.begin(), params.end(), tok.text) != params.end()) {
                        UserError(22, tok.text);
                        SkipLine();
                        return;
                    }
                    params.push_back(tok.text);
                    if (params.size() > 37) {
                        numberArg = 37;
                        UserError(21);
                    }
                    raw();
                    while (tok.code == T_BLANK) raw();
                    if (tok.code == T_COMMA) {
                        raw();
                        continue;
                    }
                    if (tok.code == T_RPAR) {
                        raw();
                        break;
                    }
                    UserError(23);
                    SkipLine();
                    return;
                }
            }
            tm->params = static_cast<int>(params.size());
            if (tok.code != T_BLANK && tok.code != T_EOL) {
                UserError(10);
                SkipLine();
                return;
            }
        } else {
            raw();
            if (tok.code != T_BLANK && tok.code != T_EOL) {
                UserError(10);
                SkipLine();
                return;
            }
        }
        // The body: the rest of the line with blanks collapsed and parameters numbered.
        std::string body;
        size_t p = linePos_;
        const std::string& L = curLine;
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
            if (c == '"' || c == '\'') {
                char q = c;
                body += c;
                ++p;
                while (p < L.size() && L[p] != '\n' && L[p] != q) {
                    if (L[p] == '\\' && p + 1 < L.size()) body += L[p++];
                    body += L[p++];
                }
                if (p < L.size() && L[p] == q) body += L[p++];
                continue;
            }
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?') {
                size_t q = p;
                while (q < L.size() && (std::isalnum(static_cast<unsigned char>(L[q])) || L[q] == '_' || L[q] == '?' ||
                                        L[q] == '$'))
                    ++q;
                std::string word = L.substr(p, q - p);
                auto it = std::find(params.begin(), params.end(), word);
                if (it != params.end()) {
                    body += '\x01';
                    body += static_cast<char>(it - params.begin() + 1);
                } else {
                    body += word;
                }
                p = q;
                continue;
            }
            if (c == '#') {
                bool paste = p + 1 < L.size() && L[p + 1] == '#';
                if (paste && tm->params >= 0) {
                    while (!body.empty() && body.back() == ' ') body.pop_back();
                    p += 2;
                    while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
                    continue;
                }
                if (!paste && tm->params > 0) {
                    size_t q = p + 1;
                    while (q < L.size() && (L[q] == ' ' || L[q] == '\t')) ++q;
                    size_t r = q;
                    while (r < L.size() && (std::isalnum(static_cast<unsigned char>(L[r])) || L[r] == '_')) ++r;
                    auto it = std::find(params.begin(), params.end(), L.substr(q, r - q));
                    if (r > q && it != params.end()) {
                        body += '"';
                        body += '\x01';
                        body += static_cast<char>(it - params.begin() + 1);
                        body += '"';
                        p = r;
                        continue;
                    }
                }
                UserWarning(7);
                p += paste ? 2 : 1;
                continue;
            }
            body += c;
            ++p;
        }
        if (body.size() > 2043) {
            numberArg = 2048;
            UserError(20);
            SkipLine();
            return;
        }
        tm->body = body;
        tm->refs.push_back({curIncludeNumber, curLineNo});
        Name* slot = NameSlot(arg);
        slot->textMacro = std::move(tm);
        NoteTextMacro(*slot);
        SkipLine();
        return;
    }
    if (name == "undef") {
        if (ppState_) UndefineName(arg);
        restBlank();
        return;
    }
    if (name == "ifdef" || name == "ifndef") {
        Name* an = FindName(arg);
        bool defined = an && an->textMacro;
        open(name == "ifdef" ? defined : !defined);
        restBlank();
        return;
    }
    if (name == "if") {
        if (tok.code != T_BLANK) {
            UserError(10);
            SkipLine();
            open(false);
            return;
        }
        bool v = ppState_ ? exprValue() : false;
        open(v);
        SkipLine();
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        bool bad = ppStack.empty() || (name != "endif" && ppElseSeen.back());
        if (bad) {
            if (options_.ifdefCheck) UserError(24);
            ppState_ = name == "endif";
            SkipLine();
            return;
        }
        int& top = ppStack.back();
        if (name == "elif") {
            if (top & 2) {
                bool v = exprValue();
                if (v) top &= ~2;
                ppState_ = v;
            } else {
                ppState_ = false;
            }
            SkipLine();
        } else if (name == "else") {
            ppState_ = (top & 2) != 0;
            top &= ~2;
            ppElseSeen.back() = 1;
            restBlank();
        } else {
            ppState_ = (top & 1) != 0;
            ppStack.pop_back();
            ppElseSeen.pop_back();
            restBlank();
        }
        return;
    }
    if (name == "line" || name == "pragma") {
        SkipLine();
        return;
    }
    if (name == "message") {
        while (tok.code == T_BLANK) raw();
        if (tok.code != T_STRING) {
            if (ppState_) UserError(0);
            SkipLine();
            return;
        }
        if (ppState_) Console("#message: " + tok.text + "\n");
        restBlank();
        return;
    }
    if (name == "error") {
        size_t p = linePos_;
        while (p < curLine.size() && (curLine[p] == ' ' || curLine[p] == '\t')) ++p;
        std::string text = curLine.substr(p);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (ppState_) UserError(25, text);
        SkipLine();
        return;
    }
    if (name == "include") {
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
        std::string L = curLine;
        // A name defined as a quoted or bracketed file name stands for it.
        if (p < L.size() && (std::isalpha(static_cast<unsigned char>(L[p])) || L[p] == '_')) {
            size_t q = p;
            while (q < L.size() && (std::isalnum(static_cast<unsigned char>(L[q])) || L[q] == '_')) ++q;
            Name* dn = FindName(L.substr(p, q - p));
            if (dn && dn->textMacro && dn->textMacro->params == -1) {
                L = L.substr(0, p) + dn->textMacro->body + L.substr(q);
            }
        }
        char open_ = p < L.size() ? L[p] : '\n';
        char close = open_ == '"' ? '"' : open_ == '<' ? '>' : 0;
        size_t end = close ? L.find(close, p + 1) : std::string::npos;
        if (!close || end == std::string::npos || L.find('\n', p) < end) {
            UserError(3);
            return;
        }
        std::string file = L.substr(p + 1, end - p - 1);
        SkipLine();
        IncludeFile(file, close == '"');
        return;
    }
    SkipLine();
}

}  // namespace quilla
