/*
 * Handles the directives that define symbols, set their visibility, declare registers, record
 * functions with their frames and calls, and state limits and requirements. A handler reads its
 * operands token by token and writes the outcome to the label or the current statement. A reading
 * helper that fails has already dropped the rest of the line, so its caller just returns, with 1
 * as on success. Frame lines depend on order: they are added to the statement that DirFunction or
 * DirFuncall has made current.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "assembler/AsmEngine.h"

// Directives that give symbols their values and visibility, describe special-function
// registers, and constrain values.

namespace quilla {
namespace {

using A = AsmEngine;

// Skips blanks and checks that the next token has the given code; otherwise reports the error
// and drops the rest of the statement.
bool Expect(A& a, int code, int error) {
    a.SkipBlanks();
    if (a.Tok().code == code) return true;
    a.UserError(error);
    a.SkipLine();
    return false;
}

bool NeedLabel(A& a, Label* l) {
    if (l) return true;
    a.UserError(41);
    a.SkipLine();
    return false;
}

// Reads the value of a symbol definition, with segment 1 current while it is read, as every
// defining directive reads it; a value that does not read skips the rest of the line.
bool ReadValue(A& a, Expr*& e) {
    AsmSegments& segs = a.Segments();
    const int saved = segs.Current();
    segs.SetCurrent(AsmSegments::kAbsolute);
    const bool ok = a.ReadExpression(e);
    // Put back before the result is tested, so that a failed read leaves the segment as it was.
    segs.SetCurrent(saved);
    if (!ok) a.SkipLine();
    return ok;
}

// Gives a fixed symbol (EQU, =, ALIAS, DEFINE) its value.
int Fixed(A& a, Label* l) {
    if (!NeedLabel(a, l)) return 1;
    Stmt* s = a.CurStmt();
    if (l->attrs & A_SET) {
        // A redefinable symbol is redefined, but as a fixed value from now on.
        a.SkipBlanks();
        Expr* e = nullptr;
        if (!a.ReadExpression(e)) {
            a.SkipLine();
            return 1;
        }
        // The operand is read before the old symbol goes, so `n EQU n+1` after `n SET 4` can still
        // use the old n.
        a.DeleteUserSymbol(l);
        Label* nl = a.UserSymbol(l->name->text, true, false);
        nl->attrs = A_EQU;
        nl->value = e;
        e->owner = nl;
        nl->def = s;
        a.SetKind(s, S_LABELDEF);
        a.CheckStatementEnd();
        return 1;
    }
    if (l->attrs & A_EQU) {
        a.SkipLine();
        return 1;
    }
    // Refuses external symbols and labels that are already defined. A name so far only declared
    // PUBLIC carries A_UNDEFINED and passes.
    if ((!(l->attrs & A_UNDEFINED) && l->def) || (l->attrs & A_EXTERN)) {
        a.StmtError(s, 42, 1, l->name->text);
        a.SkipLine();
        return 1;
    }
    a.SkipBlanks();
    Expr* e = nullptr;
    if (!ReadValue(a, e)) return 1;
    l->attrs |= A_EQU;
    l->attrs &= ~A_UNDEFINED;
    l->value = e;
    e->owner = l;
    l->def = s;
    a.SetKind(s, S_LABELDEF);
    if ((l->attrs & A_PUBLIC) && e->type != X_ABSOLUTE && e->type != X_RELOC) a.UserError(64);
    a.CheckStatementEnd();
    return 1;
}

// Reads "name [: type]" items of a symbol list.
int SymbolList(A& a, uint32_t bits) {
    Stmt* s = a.CurStmt();
    bool isExtern = bits & A_EXTERN;
    bool publicLike = bits & A_PUBLIC;
    const int saved = a.Segments().Current();
    // The list is read with the externs segment current. Errors leave the loop by break, not by
    // return, so that the old segment and the directive's own statement are put back below.
    if (bits & (A_PUBLIC | A_EXTERN)) a.Segments().Select(AsmSegments::kExterns, s);
    bool firstItem = true;
    a.SkipBlanks();
    while (!a.AtEnd()) {
        if (a.Tok().code != T_NAME) {
            a.UserError(a.Tok().code == T_COLON ? 16 : 0);
            a.SkipLine();
            break;
        }
        Entry* e = a.Lookup(a.Tok().text, 11);
        if (e && (e->kind == K_DIRECTIVE || e->kind == K_MNEMONIC || e->kind == K_SEGTYPE)) {
            a.UserError(16);
            a.SkipLine();
            break;
        }
        Label* l = a.UserSymbol(a.Tok().text, true, false);
        if (!l->def && !(l->attrs & (A_EQU | A_SET | A_EXTERN))) l->attrs |= A_UNDEFINED;
        // A statement holds one declared symbol, so `PUBLIC a,b,c` gives three: the current one
        // for a, and two new ones, marked as not listed, for b and c.
        Stmt* st = s;
        if (!firstItem) {
            st = a.NewStatement();
            st->notListed = true;
        }
        firstItem = false;
        // Repeating a declaration adds no bits: after `PUBLIC x`, `PUBWEAK x` leaves x as it was.
        if (!(isExtern && (l->attrs & A_EXTERN)) && !(publicLike && (l->attrs & A_PUBLIC))) {
            l->attrs |= bits;
            if (isExtern) l->attrs &= ~A_UNDEFINED;
        }
        a.SetKind(st, S_DECL);
        st->declared = l;
        st->listFlags |= LC_NOT_LISTED;
        // Tested after the bits are merged, so PUBLIC and EXTERN of one name clash in either
        // order.
        if ((l->attrs & A_PUBLIC) && (l->attrs & A_EXTERN)) a.UserError(51);
        if ((l->attrs & A_SET) && (bits & (A_PUBLIC | A_EXTERN))) a.UserError(63);
        a.Next();
        a.SkipBlanks();
        // The type behind the colon must be a name, but it is read over and not stored.
        if (a.Tok().code == T_COLON) {
            if (publicLike) {
                a.UserError(44);
                a.SkipLine();
                break;
            }
            a.Next();
            a.SkipBlanks();
            if (a.Tok().code != T_NAME) {
                a.UserError(16);
                a.SkipLine();
                break;
            }
            a.Next();
            a.SkipBlanks();
        }
        if (a.Tok().code == T_COMMA) {
            a.Next();
            a.SkipBlanks();
            continue;
        }
        if (!a.AtEnd()) {
            a.UserError(0);
            a.SkipLine();
        }
        break;
    }
    a.SetCurStmt(s);
    if (bits & (A_PUBLIC | A_EXTERN)) a.Segments().SetCurrent(saved);
    return 1;
}

// The register's name is an operand, as in `name = address`, not the label field. `add` and
// `addConst` are the bits to set without and with const mode; a typed declaration takes its bits
// from attribute words instead.
int Sfr(A& a, uint32_t add, uint32_t addConst, bool typed) {
    Stmt* s = a.CurStmt();
    if (!Expect(a, T_NAME, 41)) return 1;
    Label* l = a.UserSymbol(a.Tok().text, true, false);
    if (l->attrs & A_SFR) a.UserWarning(13);
    // A typed declaration starts afresh, so attribute words of an earlier one do not linger;
    // visibility and A_LOCAL are kept.
    if (typed) l->attrs = A_SFR | (l->attrs & (0x4 | A_PUBLIC | A_EXTERN | A_LOCAL));
    else l->attrs |= a.ConstMode() ? addConst : add;
    l->attrs &= ~A_UNDEFINED;
    a.Next();
    if (typed) {
        a.SkipBlanks();
        while (a.Tok().code == T_NAME) {
            Entry* attr = nullptr;
            std::string up = a.Tok().text;
            for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (Name* un = a.FindName(up))
                for (auto& en : un->entries)
                    if (en->kind == K_SFRATTR) attr = en.get();
            if (!attr) {
                a.UserError(83);
                a.SkipLine();
                return 1;
            }
            l->attrs |= static_cast<uint32_t>(attr->value);
            a.Next();
            a.SkipBlanks();
            if (a.Tok().code == T_COMMA) {
                a.Next();
                a.SkipBlanks();
            }
        }
    }
    if (!Expect(a, T_EQ, 65)) return 1;
    a.Next();
    Expr* e = nullptr;
    if (!ReadValue(a, e)) return 1;
    if (e->type == X_ABSOLUTE && (e->value < 0))
        a.UserError(70, "Special Function Register (SFR) address is out of range");
    l->value = e;
    e->owner = l;
    l->def = s;
    l->attrs |= A_EQU;
    if (typed) {
        // Byte is the fallback width: naming both widths or neither ends with A_BYTE alone, after
        // a warning. Missing read and write bits are warned about but not filled in.
        uint32_t v = l->attrs;
        if (!(v & (A_READ | A_WRITE))) a.UserWarning(400);
        if ((v & A_BYTE) && (v & A_WORD)) {
            a.UserWarning(401);
            v &= ~A_WORD;
        } else if (!(v & (A_BYTE | A_WORD))) {
            a.UserWarning(402);
            v |= A_BYTE;
        }
        l->attrs = v;
    }
    a.SetKind(s, S_LABELDEF);
    a.CheckStatementEnd();
    return 1;
}

}  // namespace

int DirEqu(AsmEngine& a, Label* l) { return Fixed(a, l); }

int DirDefine(AsmEngine& a, Label* l) {
    Fixed(a, l);
    if (!l) return 1;
    // Defined for all later modules of the source as well.
    a.KeepPastModule(a.UserSymbol(l->name->text, false, false));
    return 1;
}

int DirSet(AsmEngine& a, Label* l) {
    if (!NeedLabel(a, l)) return 1;
    Stmt* s = a.CurStmt();
    if (l->attrs & (A_PUBLIC | A_EXTERN)) {
        a.UserError(62);
        a.SkipLine();
        return 1;
    }
    // A name that an earlier SET defined passes here; one with a fixed value, or a defined label,
    // does not.
    if ((l->attrs & A_EQU) || (!(l->attrs & A_UNDEFINED) && l->def && !(l->attrs & A_SET))) {
        a.StmtError(s, 42, 1, l->name->text);
        a.SkipLine();
        return 1;
    }
    a.SkipBlanks();
    Expr* e = nullptr;
    if (!ReadValue(a, e)) return 1;
    // The expression keeps referring to the old symbol; the name now means a new one.
    a.Exprs().Solve(e);
    // A known value is copied into a plain expression that mentions no symbol. After `n SET 1`, `n
    // SET n+1` solves to 2, and the new n holds that 2 instead of a reference to the old n. A
    // relocatable value keeps its segment as well.
    if (e->type == X_ABSOLUTE || e->type == X_RELOC) {
        Expr* v = a.NewExpr();
        Elem c;
        c.value = e->value;
        if (e->type == X_RELOC) {
            c.reloc = 1;
            c.seg = e->seg;
        }
        v->elems.assign(1, c);
        a.Exprs().Solve(v);
        e = v;
    }
    a.DeleteUserSymbol(l);
    Label* nl = a.UserSymbol(l->name->text, true, false);
    nl->attrs = A_SET;
    nl->value = e;
    e->owner = nl;
    nl->def = s;
    a.SetKind(s, S_LABELDEF);
    a.CheckStatementEnd();
    return 1;
}

int DirPublic(AsmEngine& a, Label*) { return SymbolList(a, A_PUBLIC); }
int DirExtern(AsmEngine& a, Label*) { return SymbolList(a, A_EXTERN); }
int DirPubweak(AsmEngine& a, Label*) { return SymbolList(a, A_PUBLIC | A_PUBWEAK); }

int DirSfr(AsmEngine& a, Label*) { return Sfr(a, 0x81A00, 0x80A00, false); }
int DirSfrp(AsmEngine& a, Label*) { return Sfr(a, 0x101A00, 0x100A00, false); }
int DirSfrtype(AsmEngine& a, Label*) { return Sfr(a, 0, 0, true); }

int DirConst(AsmEngine& a, Label*) {
    // Set first, because a register directive on the same line reads the mode at once. The
    // directive run below gets no label, so one that needs it, such as DirSet, reports error 41.
    a.SetConstMode();
    a.SkipBlanks();
    if (a.Tok().code == T_NAME) {
        Entry* e = a.Lookup(a.Tok().text, 1);
        if (e && e->kind == K_DIRECTIVE) {
            a.Next();
            return e->handler(a, nullptr);
        }
    }
    a.CheckStatementEnd();
    return 1;
}

// The operands are an expression, a lower and an upper bound, and a message. Apart from its kind,
// the statement is left alone until the message has been found.
int DirLimit(AsmEngine& a, Label*) {
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_LIMIT);
    a.SkipBlanks();
    Expr* e = nullptr;
    if (!a.ReadExpression(e)) {
        a.SkipLine();
        return 1;
    }
    int32_t bounds[2];
    for (int32_t& b : bounds) {
        a.SkipBlanks();
        if (a.Tok().code != T_COMMA) {
            a.UserError(44);
            a.SkipLine();
            return 1;
        }
        a.Next();
        a.SkipBlanks();
        bool ok = false;
        b = a.AbsoluteOperand(ok);
        if (!ok) {
            a.SkipLine();
            return 1;
        }
    }
    if (!Expect(a, T_COMMA, 44)) return 1;
    a.Next();
    if (!Expect(a, T_STRING, 0)) return 1;
    s->addr = e;
    s->AddExtras().limitLo = bounds[0];
    s->AddExtras().limitHi = bounds[1];
    s->AddExtras().limitMsg = a.Tok().text;
    a.Next();
    // The bounds are inclusive: with 0 and 255, 255 passes and 256 is reported. A value that is
    // not absolute is just kept on the statement with its bounds.
    if (e->type == X_ABSOLUTE && (e->value < bounds[0] || e->value > bounds[1])) {
        a.SetNumberArgument(e->value);
        a.UserError(70, s->Extras().limitMsg);
    }
    a.CheckStatementEnd();
    return 1;
}

int DirRequire(AsmEngine& a, Label*) {
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_REQUIRE);
    a.SkipBlanks();
    Expr* e = nullptr;
    if (!a.ReadExpression(e)) {
        a.SkipLine();
        return 1;
    }
    s->addr = e;
    a.CheckStatementEnd();
    return 1;
}

int DirRtmodel(AsmEngine& a, Label*) {
    if (!Expect(a, T_STRING, 0)) return 1;
    // Copied because Next moves on from this token.
    std::string key = a.Tok().text;
    a.Next();
    if (!Expect(a, T_COMMA, 44)) return 1;
    a.Next();
    if (!Expect(a, T_STRING, 0)) return 1;
    a.AddRuntimeModel(key, a.Tok().text);
    a.Next();
    a.CheckStatementEnd();
    return 1;
}

// Turns the name and number into one #define for each distinct register prefix: prefix R, name tmp
// and number 4 give `#define Rtmp R4`. The text is pushed above the files, so these lines are read
// before the next source line.
int DirDeclare(AsmEngine& a, Label*) {
    if (!Expect(a, T_NAME, 0)) return 1;
    std::string name = a.Tok().text;
    if (Label* l = a.UserSymbol(name, false, false)) a.DeleteUserSymbol(l);
    a.Next();
    if (!Expect(a, T_COMMA, 0)) return 1;
    a.Next();
    if (!Expect(a, T_NUMBER, 0)) return 1;
    long number = a.Tok().value;
    a.SkipLine();
    std::vector<std::string> seen;
    std::string text;
    for (const std::string& p : a.RegisterPrefixes()) {
        // Without case sensitivity, prefixes are compared by their symbol key; of several with the
        // same key, the first one's spelling is used.
        std::string key = a.Symbols().CaseSensitive() == 0 ? a.SymbolKey(p) : p;
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        char buf[600];
        snprintf(buf, sizeof buf, "#define %s%s %s%ld\n", p.c_str(), name.c_str(), p.c_str(), number);
        text += buf;
    }
    // The last line break is cut off because PushText is asked to add one. With no prefixes the
    // length wraps round, and substr still gives an empty text.
    a.PushText(text.substr(0, text.size() - 1), false, true);
    a.Inputs().Top().hasListFlags = true;
    a.Inputs().Top().listFlags = a.ListControl() | LC_NOT_LISTED;
    return 1;
}

}  // namespace quilla

namespace quilla {
namespace {

// Unlike Expect, this moves past the token and the blanks behind it, so the next operand is
// current afterwards.
bool Comma(AsmEngine& a) {
    a.SkipBlanks();
    if (a.Tok().code != T_COMMA) {
        a.UserError(44);
        a.SkipLine();
        return false;
    }
    a.Next();
    a.SkipBlanks();
    return true;
}

bool NumberToken(AsmEngine& a, int32_t& v) {
    if (a.Tok().code != T_NUMBER) {
        a.UserError(86);
        a.SkipLine();
        return false;
    }
    v = a.Tok().value;
    a.Next();
    return true;
}

// A name unknown so far is accepted; a word that Lookup finds as something other than a symbol is
// refused. Null means the error is reported and the line skipped.
Label* SymbolOperand(AsmEngine& a) {
    a.SkipBlanks();
    if (a.Tok().code != T_NAME) {
        a.UserError(41);
        a.SkipLine();
        return nullptr;
    }
    Entry* e = a.Lookup(a.Tok().text, 11);
    if (e && e->kind != K_SYMBOL) {
        a.UserError(41);
        a.SkipLine();
        return nullptr;
    }
    Label* l = a.UserSymbol(a.Tok().text, true, false);
    a.Next();
    return l;
}

int Frame(AsmEngine& a, bool argument) {
    Stmt* fn = a.CurrentFunction();
    if (!fn) a.InternalError("funcframe_A10", "NULL avm ptr");
    a.SkipBlanks();
    // The segment is looked up, not created, so it must exist by now.
    const int seg = a.Tok().code == T_NAME ? a.Segments().Find(a.SymbolKey(a.Tok().text)) : -1;
    if (seg < 0) {
        a.UserError(47);
        a.SkipLine();
        return 1;
    }
    a.Next();
    int32_t size = 0;
    if (!Comma(a) || !NumberToken(a, size) || !Comma(a)) return 1;
    std::string word = a.Tok().code == T_NAME ? a.Tok().text : std::string();
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word != "STACK" && word != "STATIC") {
        a.UserError(0);
        a.SkipLine();
        return 1;
    }
    bool stack = word == "STACK";
    // Bit 0 tells argument from local, bit 1 static from stack: a static argument frame is 3, a
    // local stack frame 0.
    int kind = argument ? (stack ? 1 : 3) : (stack ? 0 : 2);
    (argument ? fn->AddExtras().argFrames : fn->AddExtras().locFrames).push_back({seg, size, kind});
    a.Next();
    a.CheckStatementEnd();
    return 1;
}

}  // namespace

int DirFunction(AsmEngine& a, Label*) {
    Stmt* s = a.CurStmt();
    const int saved = a.Segments().Current();
    a.Segments().Select(AsmSegments::kExterns, s);
    Label* l = SymbolOperand(a);
    // Restored before the null test, so a refused name does not leave the externs segment current.
    a.Segments().SetCurrent(saved);
    if (!l) return 1;
    l->attrs |= A_FUNCTION;
    l->funcStmt = s;
    // Set before the attribute is read, so later frame lines still find a function when that
    // number is bad.
    a.SetCurrentFunction(s);
    int32_t attr = 0;
    if (!Comma(a) || !NumberToken(a, attr)) return 1;
    l->funcAttr = attr;
    a.CheckStatementEnd();
    return 1;
}

int DirArgframe(AsmEngine& a, Label*) { return Frame(a, true); }
int DirLocframe(AsmEngine& a, Label*) { return Frame(a, false); }

int DirFuncall(AsmEngine& a, Label*) {
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_FUNCALL);
    Label* caller = SymbolOperand(a);
    if (!caller) return 1;
    // The call statement becomes the current function, so frame directives that follow add to it.
    a.SetCurrentFunction(s);
    a.SkipBlanks();
    Label* callee = nullptr;
    if (a.Tok().code == T_COMMA) {
        a.Next();
        callee = SymbolOperand(a);
        if (!callee) return 1;
    }
    // The callee may be left out; the pair then holds null in its place.
    s->AddExtras().calls.push_back({caller, callee});
    a.CheckStatementEnd();
    return 1;
}

}  // namespace quilla
