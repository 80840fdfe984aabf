/*
 * Reads "#" lines through scanner_, keeps texts in symbols_, and leaves errors, expressions,
 * messages and file inclusion to host_. RegisterCommands must run first, since Line() finds a
 * command through the keyword entry it made and calls the handler in that entry's row of
 * kCommands. Handlers start on the token after the command word, or on its name argument, and deal
 * with the rest of the line. Whether text is live is held in assembling_ and changed through
 * SetAssembling; levels_ holds what each open condition needs to pick a branch and to restore the
 * state at its #endif.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "assembler/AsmPreprocessor.h"

namespace quilla {
namespace {

// Separate bits, so a row can combine them. Line() acts on PP_N alone; the full set goes into the
// keyword entry's value.
enum PpFlags { PP_N = 1, PP_E = 2, PP_C = 4 };

}  // namespace

// The commands of "#" lines: the name, whether a name argument follows it (PP_N), and the
// handler that reads the rest of the line.
struct AsmPreprocessor::Command {
    const char* name;
    int flags;
    // Commands without PP_N receive an empty string.
    void (AsmPreprocessor::*run)(const std::string& name);
};

// Define is overloaded; the type of run selects the form that takes only a name. The names must be
// in lower case, because IsCommandName lowers just its argument before comparing.
const AsmPreprocessor::Command AsmPreprocessor::kCommands[] = {
    {"define", PP_N, &AsmPreprocessor::Define},
    {"undef", PP_N | PP_E, &AsmPreprocessor::Undef},
    {"if", PP_C, &AsmPreprocessor::If},
    {"elif", PP_C, &AsmPreprocessor::Elif},
    {"ifdef", PP_N | PP_C | PP_E, &AsmPreprocessor::Ifdef},
    {"ifndef", PP_N | PP_C | PP_E, &AsmPreprocessor::Ifndef},
    {"else", PP_C | PP_E, &AsmPreprocessor::Else},
    {"endif", PP_C | PP_E, &AsmPreprocessor::Endif},
    {"line", 0, &AsmPreprocessor::Ignore},
    {"pragma", 0, &AsmPreprocessor::Ignore},
    {"message", PP_E, &AsmPreprocessor::Message},
    {"error", 0, &AsmPreprocessor::Error},
    {"include", 0, &AsmPreprocessor::Include},
};

bool AsmPreprocessor::IsCommandName(const std::string& name) {
    return std::any_of(std::begin(kCommands), std::end(kCommands), [&](const Command& command) {
        // Given both ends of both ranges, std::equal also compares the lengths: "IFDEF" matches
        // "ifdef", but "IF" does not match it as a prefix.
        return std::equal(name.begin(), name.end(), command.name, command.name + std::strlen(command.name),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    });
}

void AsmPreprocessor::RegisterCommands() {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        Entry* e = host_.RegisterKeyword(kCommands[i].name, K_PREPROC);
        e->value = kCommands[i].flags;
        // Line() indexes kCommands with this, so registration and dispatch must use the same
        // table.
        e->cls = static_cast<int>(i);  // the row of the command's handler
    }
}

// The name's text from now on; the scanner looks up the words of its first character.
TextMacro& AsmPreprocessor::NewText(const std::string& name, std::unique_ptr<TextMacro> text) {
    Name* slot = symbols_.Slot(name);
    // Replaces any earlier text, which ends the life of the old TextMacro. The reference returned
    // below is good only until the name is defined again or undefined.
    slot->textMacro = std::move(text);
    scanner_.NoteTextMacro(slot->text);
    return *slot->textMacro;
}

// Defines a name directly from a value, without scanning a line. The value is stored as given:
// blanks, comments and "#" in it do not pass through DefineBody.
void AsmPreprocessor::Define(const std::string& name, const std::string& value) {
    TextMacro& tm = NewText(name, std::make_unique<TextMacro>());
    tm.body = value;
    const auto [file, line] = host_.PpPlace();
    tm.refs.push_back({file, line});
}

void AsmPreprocessor::DefineProduced(const std::string& name, std::function<std::string()> produce) {
    TextMacro& tm = NewText(name, std::make_unique<TextMacro>());
    // Tells a produced text from a plain one: Include substitutes only names whose params is -1.
    tm.params = -2;
    tm.produce = std::move(produce);
}

bool AsmPreprocessor::HasText(const std::string& name) const {
    Name* n = symbols_.Find(name);
    // Keywords and symbols without a text do not count as defined, which is what #ifdef and
    // #ifndef go by.
    return n && n->textMacro;
}

bool AsmPreprocessor::Undefine(const std::string& name) {
    Name* n = symbols_.Find(name);
    if (!n || !n->textMacro) return false;
    // Drops the text but keeps the Name, so its entries and pointers to it stay good.
    n->textMacro.reset();
    return true;
}

// Takes one line whether or not text is live. A command is dispatched even in skipped text,
// because nested conditions there must be counted for the right #endif to end the skipping;
// unknown words in skipped text pass without an error.
void AsmPreprocessor::Line() {
    scanner_.ScanRaw();
    while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
    if (scanner_.Tok().code == T_EOL) return;
    if (scanner_.Tok().code != T_NAME) {
        if (assembling_) host_.PpError(16, {}, -1);
        scanner_.SkipLine();
        return;
    }
    // Commands are registered in upper case, like every keyword.
    std::string upper = scanner_.Tok().text;
    // toupper needs a value in the range of unsigned char, hence the inner cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Entry* cmd = nullptr;
    if (Name* n = symbols_.Find(upper))
        for (auto& e : n->entries)
            if (e->kind == K_PREPROC) cmd = e.get();
    if (!cmd) {
        // The third argument of PpError carries a limit, such as 50 levels or 37 parameters, and
        // is -1 for errors without one.
        if (assembling_) host_.PpError(18, scanner_.Tok().text, -1);
        scanner_.SkipLine();
        return;
    }
    const Command& command = kCommands[cmd->cls];
    // Steps past the command word. With PP_N this must be a blank and the next token a name, and
    // the handler then starts on that name.
    scanner_.ScanRaw();
    std::string arg;
    if (command.flags & PP_N) {
        if (scanner_.Tok().code != T_BLANK) {
            scanner_.SkipLine();
            return;
        }
        scanner_.ScanRaw();
        if (scanner_.Tok().code != T_NAME) {
            scanner_.SkipLine();
            return;
        }
        arg = scanner_.Tok().text;
    }
    (this->*command.run)(arg);
}

// Nothing but blanks may follow the command's operands.
void AsmPreprocessor::RestBlank() {
    // Moves on first, so the token the handler stopped at is not tested. Handlers that change the
    // state do so before calling this, and the error is therefore decided by the new state: text
    // after an #ifdef that failed is not reported.
    scanner_.ScanRaw();
    while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
    if (scanner_.Tok().code != T_EOL && assembling_) host_.PpError(19, {}, -1);
    scanner_.SkipLine();
}

void AsmPreprocessor::OpenLevel(bool cond) {
    if (levels_.size() >= 50) host_.PpError(11, {}, 50);
    // Holds the state before the level, whether a branch is still to be taken, and whether #else
    // was seen. In live text a false condition gives {true, true, false}; in skipped text pending
    // is false, which keeps each later branch off.
    levels_.push_back(Level{assembling_, assembling_ && !cond, false});
    // Must follow the push, which saves the old value of assembling_.
    SetAssembling(assembling_ && cond);
}

void AsmPreprocessor::Define(const std::string& name) {
    if (!assembling_) {
        scanner_.SkipLine();
        return;
    }
    // Kept apart from the name until all checks have passed, so an error leaves the name's former
    // text in force.
    auto tm = std::make_unique<TextMacro>();
    std::vector<std::string> params;
    // Peek looks at the character right behind the name: "M(x)" takes a parameter, whereas "M (x)"
    // defines M as "(x)". An empty "()" sets params to 0, which is not the same as having no list.
    if (scanner_.Peek() == '(') {
        scanner_.ScanRaw();
        if (!DefineParameters(params)) return;
        tm->params = static_cast<int>(params.size());
    } else {
        scanner_.ScanRaw();
    }
    // A blank or the line end must separate the name or the list from the body, so "M(x)y" is
    // error 10.
    if (scanner_.Tok().code != T_BLANK && scanner_.Tok().code != T_EOL) {
        host_.PpError(10, {}, -1);
        scanner_.SkipLine();
        return;
    }
    std::string body = DefineBody(tm->params, params);
    // The limit applies to the stored form, where a parameter takes two bytes however long its
    // name is.
    if (body.size() > 2043) {
        host_.PpError(20, {}, 2048);
        scanner_.SkipLine();
        return;
    }
    tm->body = std::move(body);
    const auto [file, line] = host_.PpPlace();
    tm->refs.push_back({file, line});
    NewText(name, std::move(tm));
    // DefineBody reads the line by its own index and does not move the scanner, so the line still
    // has to be passed here.
    scanner_.SkipLine();
}

// The parameter list of a #define, from its "(" to the token after its ")". False, with the
// error reported and the line skipped, when it is faulty.
bool AsmPreprocessor::DefineParameters(std::vector<std::string>& params) {
    scanner_.ScanRaw();
    while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
    if (scanner_.Tok().code == T_RPAR) {
        scanner_.ScanRaw();
        return true;
    }
    for (;;) {
        while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
        if (scanner_.Tok().code != T_NAME) {
            host_.PpError(16, {}, -1);
            scanner_.SkipLine();
            return false;
        }
        // A parameter is found by name and stored by position, so each name may occur only once.
        if (std::find(params.begin(), params.end(), scanner_.Tok().text) != params.end()) {
            host_.PpError(22, scanner_.Tok().text, -1);
            scanner_.SkipLine();
            return false;
        }
        params.push_back(scanner_.Tok().text);
        // Tested after the name is added: 37 parameters are accepted and the 38th brings the
        // error.
        if (params.size() > 37) host_.PpError(21, {}, 37);
        scanner_.ScanRaw();
        while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
        // After a comma the loop asks for a name again, so "(a,)" fails with error 16, while "(a
        // b)" fails below with error 23.
        if (scanner_.Tok().code == T_COMMA) {
            scanner_.ScanRaw();
            continue;
        }
        if (scanner_.Tok().code == T_RPAR) {
            scanner_.ScanRaw();
            return true;
        }
        host_.PpError(23, {}, -1);
        scanner_.SkipLine();
        return false;
    }
}

// The body of a #define: the rest of the line with blanks collapsed, comments dropped and
// parameters numbered (byte 1 and the number); "#" makes a parameter a string, "##" pastes.
std::string AsmPreprocessor::DefineBody(int paramCount, const std::vector<std::string>& params) {
    std::string body;
    size_t p = scanner_.Pos();
    const std::string& L = scanner_.Line();
    auto paramRef = [&](std::vector<std::string>::const_iterator it) {
        // The marker byte is followed by the position counted from 1, so the first parameter is
        // never stored as a zero byte.
        body += '\x01';
        body += static_cast<char>(it - params.begin() + 1);
    };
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
        // A run of blanks is written as one, and only once more body text follows; "  a   b  ;
        // note" is stored as "a b".
        if (pendingBlank && !body.empty()) body += ' ';
        pendingBlank = false;
        if (c == '"' || c == '\'') {
            char q = c;
            body += c;
            ++p;
            while (p < L.size() && L[p] != '\n' && L[p] != q) {
                // The backslash and the character after it are copied as a pair, which keeps \"
                // from ending the string.
                if (L[p] == '\\' && p + 1 < L.size()) body += L[p++];
                body += L[p++];
            }
            if (p < L.size() && L[p] == q) body += L[p++];
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?') {
            // The whole word is taken before the lookup, so a parameter "a" is not replaced inside
            // "abc".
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
            // Pasting removes the blank already written and skips those that follow: with
            // parameters a and b, "a ## b" is stored as bytes 1 1 1 2 with nothing between.
            if (paste && paramCount >= 0) {
                while (!body.empty() && body.back() == ' ') body.pop_back();
                p += 2;
                while (p < L.size() && (L[p] == ' ' || L[p] == '\t')) ++p;
                continue;
            }
            // Making a string needs a real parameter: with x, "# x" gives a quote, bytes 1 1 and a
            // quote. Before any other word the "#" falls through to the warning and is left out.
            if (!paste && paramCount > 0) {
                size_t q = p + 1;
                while (q < L.size() && (L[q] == ' ' || L[q] == '\t')) ++q;
                size_t r = q;
                while (r < L.size() && (std::isalnum(static_cast<unsigned char>(L[r])) || L[r] == '_')) ++r;
                auto it = std::find(params.begin(), params.end(), L.substr(q, r - q));
                if (r > q && it != params.end()) {
                    body += '"';
                    paramRef(it);
                    body += '"';
                    p = r;
                    continue;
                }
            }
            host_.PpWarning(7);
            p += paste ? 2 : 1;
            continue;
        }
        body += c;
        ++p;
    }
    return body;
}

void AsmPreprocessor::Undef(const std::string& name) {
    // In skipped text the name keeps its text, but the line is still consumed.
    if (assembling_) Undefine(name);
    RestBlank();
}

void AsmPreprocessor::Ifdef(const std::string& name) {
    OpenLevel(HasText(name));
    RestBlank();
}

void AsmPreprocessor::Ifndef(const std::string& name) {
    OpenLevel(!HasText(name));
    RestBlank();
}

void AsmPreprocessor::If(const std::string&) {
    if (scanner_.Tok().code != T_BLANK) {
        host_.PpError(10, {}, -1);
        scanner_.SkipLine();
        // Opened as false so that the matching #endif closes this level and not the one around it.
        OpenLevel(false);
        return;
    }
    // The condition is evaluated before OpenLevel changes the state, and not at all in skipped
    // text.
    bool v = assembling_ ? host_.PpConditionValue() : false;
    OpenLevel(v);
    scanner_.SkipLine();
}

// An #elif or #else outside a conditional level or after its #else, an #endif outside one.
bool AsmPreprocessor::BranchOutOfPlace(bool endif) {
    // An #endif needs just an open level; the other two also need that its #else has not come yet.
    if (!levels_.empty() && (endif || !levels_.back().elseSeen)) return false;
    if (strictLevels_) host_.PpError(24, {}, -1);
    // The state is forced even when strictLevels_ is off: skipping after a stray #elif or #else,
    // live after a stray #endif. The levels themselves are left as they are.
    SetAssembling(endif);
    scanner_.SkipLine();
    return true;
}

void AsmPreprocessor::Elif(const std::string&) {
    if (BranchOutOfPlace(false)) return;
    Level& top = levels_.back();
    // Pending implies that the text around the level is live. For "#if 0", "#elif 1", "#elif 1"
    // the first #elif clears it, so the second is skipped without being evaluated.
    if (top.pending) {
        bool v = host_.PpConditionValue();
        if (v) top.pending = false;
        SetAssembling(v);
    } else {
        SetAssembling(false);
    }
    scanner_.SkipLine();
}

void AsmPreprocessor::Else(const std::string&) {
    if (BranchOutOfPlace(false)) return;
    Level& top = levels_.back();
    // Live only if no earlier branch was taken. The flag is read here before it is cleared, and
    // elseSeen makes a further #elif or #else count as out of place.
    SetAssembling(top.pending);
    top.pending = false;
    top.elseSeen = true;
    RestBlank();
}

void AsmPreprocessor::Endif(const std::string&) {
    if (BranchOutOfPlace(true)) return;
    // Returns to the state saved by OpenLevel, not simply to live, so an inner #endif cannot end
    // the skipping of an outer level.
    SetAssembling(levels_.back().outer);
    levels_.pop_back();
    RestBlank();
}

void AsmPreprocessor::Ignore(const std::string&) { scanner_.SkipLine(); }

void AsmPreprocessor::Message(const std::string&) {
    while (scanner_.Tok().code == T_BLANK) scanner_.ScanRaw();
    // The message must be a quoted string; a missing one is an error only in live text.
    if (scanner_.Tok().code != T_STRING) {
        if (assembling_) host_.PpError(0, {}, -1);
        scanner_.SkipLine();
        return;
    }
    if (assembling_) host_.PpMessage("#message: " + scanner_.Tok().text + "\n");
    RestBlank();
}

void AsmPreprocessor::Error(const std::string&) {
    const std::string& line = scanner_.Line();
    size_t p = scanner_.Pos();
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    // Copied out of the scanner's line before SkipLine moves on. The text is free-form and needs
    // no quotes.
    std::string text = line.substr(p);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (assembling_) host_.PpError(25, text, -1);
    scanner_.SkipLine();
}

void AsmPreprocessor::Include(const std::string&) {
    if (!assembling_) {
        scanner_.SkipLine();
        return;
    }
    if (host_.PpInMacro()) host_.PpError(99, {}, -1);
    if (scanner_.Tok().code != T_BLANK) {
        host_.PpError(10, {}, -1);
        scanner_.SkipLine();
        return;
    }
    size_t p = scanner_.Pos();
    // Works on a copy, so putting a name's text in place of the name does not touch the scanner's
    // line.
    std::string L = scanner_.Line();
    // A name defined as a quoted or bracketed file name stands for it.
    if (p < L.size() && (std::isalpha(static_cast<unsigned char>(L[p])) || L[p] == '_')) {
        size_t q = p;
        while (q < L.size() && (std::isalnum(static_cast<unsigned char>(L[q])) || L[q] == '_')) ++q;
        Name* dn = symbols_.Find(L.substr(p, q - p));
        // For a name defined as <io.inc>, the text takes the place of the name at p, and the
        // checks below then see "<" as if it had been written there.
        if (dn && dn->textMacro && dn->textMacro->params == -1) L = L.substr(0, p) + dn->textMacro->body + L.substr(q);
    }
    char open = p < L.size() ? L[p] : '\n';
    // Any other opening character gives 0, which ends in error 3 below.
    char close = open == '"' ? '"' : open == '<' ? '>' : 0;
    size_t end = close ? L.find(close, p + 1) : std::string::npos;
    // A closing mark found beyond the line end does not count. With no line end in L, find returns
    // npos, which is not below end, so the name is accepted.
    if (!close || end == std::string::npos || L.find('\n', p) < end) {
        host_.PpError(3, {}, -1);
        return;
    }
    std::string file = L.substr(p + 1, end - p - 1);
    // The line is finished before the host takes up the file; the flag passed on tells the quoted
    // form from the bracketed one.
    scanner_.SkipLine();
    host_.PpInclude(file, close == '"');
}

}  // namespace quilla
