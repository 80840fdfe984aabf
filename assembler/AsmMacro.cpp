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

MacroExpansion* CurrentMacro(A& a);

// Trace lines of -B, shown in the listing with the statement that made them.
std::string Framed(char c, const std::string& title) {
    std::string t = title.substr(0, 76);
    size_t left = (76 - t.size()) / 2;
    return std::string(1, c) + std::string(left, ' ') + t + std::string(76 - t.size() - left, ' ') + c + "\n";
}

// The text is made only when it is shown: a macro call is otherwise hardly more than its lines.
template <typename MakeText>
void Trace(A& a, MakeText&& text) {
    if (a.Options().macroDebug && a.Listing()) a.ListAttach(text());
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l.empty() || l.back() != '\n' ? l + "\n" : l;
    return out;
}

}  // namespace

// Records the lines of a macro or repeat body, up to its end line. Returns false when the
// program ended in it (the error is reported here).
bool AsmEngine::RecordBlock(std::vector<std::string>& body, bool macro) {
    using BodyLine = AsmMacroProcessor::BodyLine;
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
        const BodyLine kind = AsmMacroProcessor::ClassifyBodyLine(CurLine(), macro, depth);
        if (kind == BodyLine::WrongEnd) {
            UserError(79);
            FatalExit();
        }
        if (kind == BodyLine::ProgramEnd) {
            UserError(75);
            PopBlock(2);
            scanner_.LeaveRecording();
            programEnded = moduleEnded = true;
            inModule = false;
            return false;
        }
        if (kind == BodyLine::End) {
            if (macro) body.push_back(CurLine());
            break;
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

// Enters the recorded macro under its name; a label that named it is a symbol no more.
void DefineMacro(A& a, Label* label, const std::string& name, std::vector<std::string> lines, bool operatorMode) {
    Macro* mac = &a.Macros().Define(name, std::move(lines), operatorMode, a.CurFile());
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
        for (std::string& line : lines) line = AsmMacroProcessor::MarkFormals(line, formals, a.Symbols().CaseSensitive() == 0);
    Stmt* last = a.CurStmt();
    a.SetCurStmt(s);
    Trace(a, [&] {
        return std::string(78, '-') + "\n" + Framed('-', name) + "Data stored during macro recording:\n" +
               Lines(lines) + std::string(78, '-') + "\n";
    });
    a.SetCurStmt(last);
    if (valid) DefineMacro(a, label, name, std::move(lines), operatorMode);
    return 1;
}

void AsmEngine::CallMacro(const Macro* m) {
    size_t start = scanner_.SavePos();
    if (Tok().code != T_EOL && Tok().col > 0) start = static_cast<size_t>(Tok().col - 1);
    auto src = macros_.Call(*m, CurLine(), start, options_.quoteOpen, options_.quoteClose);
    SkipLine();
    src->call = callSites_.Make(input_.Line(), input_.File(), CurLine(), curStmt ? curStmt->colOp : 1);
    src->condLevel = conds_.Depth();
    MacroExpansion* raw = src.get();
    Trace(*this, [&] {
        return std::string(78, '+') + "\n" + Framed('+', m->name) + "Arguments:\n" + Lines(raw->Actuals()) +
               "Data to be expanded:\n" + Lines(m->lines) + "Expanding macro:\n";
    });
    PushSource(std::move(src));
    macros_.Entered();
    // _args: the number of actuals, local to this expansion. Names never go, so its name is
    // looked up again only when the case rule has changed the spelling it is kept under.
    if (!argsName_ || argsNameRule_ != symbols_.CaseSensitive()) {
        argsName_ = NameSlot(SymbolKey("_args"));
        argsNameRule_ = symbols_.CaseSensitive();
    }
    Name* n = argsName_;
    for (auto it = n->entries.begin(); it != n->entries.end(); ++it)
        if ((*it)->kind == K_SYMBOL) {
            raw->argsHidden = std::move(*it);
            n->entries.erase(it);
            NoteEntriesChanged();
            break;
        }
    Label* args = NewSymbol(n);
    args->attrs = A_SET;
    args->value = exprs_.Constant(static_cast<int32_t>(raw->Actuals().size()));
    raw->argsName = n;
    raw->argsEntry = args->entry;
}

namespace {

MacroExpansion* CurrentMacro(A& a) {
    return static_cast<MacroExpansion*>(a.Inputs().InnermostMacro());
}

// Ends the innermost expansion: restores shadowed symbols and pops its line sources.
void EndExpansion(A& a) {
    MacroExpansion* m = CurrentMacro(a);
    if (!m) return;
    auto removeLocal = [&a](Name* name, const Entry* entry) {
        auto& v = name->entries;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == entry) {
                v.erase(it);
                a.NoteEntriesChanged();
                break;
            }
    };
    if (m->argsName) removeLocal(m->argsName, m->argsEntry);
    for (auto& [name, entry] : m->locals) removeLocal(name, entry);
    if (m->argsHidden) m->argsName->entries.push_back(std::move(m->argsHidden));
    for (auto& [name, entry] : m->shadowed) name->entries.push_back(std::move(entry));
    a.NoteEntriesChanged();
    a.Macros().GiveBack(a.Inputs().PopThrough(m));
    a.LeaveMacro();
}

}  // namespace

int DirEndm(A& a, Label*) {
    MacroExpansion* m = CurrentMacro(a);
    if (!m || a.Macros().Depth() == 0) {
        a.UserError(37);
        a.FatalExit();
    }
    if (a.Conditionals().Depth() != m->condLevel) {
        a.UserError(57);
        a.FatalExit();
    }
    a.CheckStatementEnd();
    Trace(a, [&] { return Framed('+', "End of '" + m->Definition().name + "'") + std::string(78, '+') + "\n"; });
    EndExpansion(a);
    return 1;
}

int DirExitm(A& a, Label*) {
    MacroExpansion* m = CurrentMacro(a);
    if (!m || a.Macros().Depth() == 0) {
        a.UserError(37);
        a.SkipLine();
        return 1;
    }
    // Open IF blocks of the expansion are abandoned.
    a.Conditionals().AbandonTo(m->condLevel);
    a.SkipLine();
    EndExpansion(a);
    return 1;
}

int DirLocal(A& a, Label*) {
    MacroExpansion* m = CurrentMacro(a);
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
void RepeatCount(A& a, RepeatExpansion& src) {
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
void RepeatCharsOperands(A& a, std::string rest, RepeatExpansion& src) {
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
void RepeatItemsOperands(A& a, const std::string& rest, RepeatExpansion& src) {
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

std::string RepeatTrace(int kind, const RepeatExpansion& src) {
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
    auto src = std::make_unique<RepeatExpansion>();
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
    Trace(a, [&] { return RepeatTrace(kind, *src); });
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
    input_.LeaveSource();
    macros_.Left();
}

}  // namespace quilla
