/*
 * Carries out the statements that are directives rather than instructions: module start and end,
 * segment selection, alignment, data and storage, conditional assembly and listing settings. A
 * handler gets the engine and the line's label, if it has one, reads its operands token by token
 * from the engine's scanner, and records the outcome in the current statement or in parts such as
 * Segments(), Conditionals() and Lister(). The handlers are reached through a table whose rows
 * RegisterDirectives turns into keyword entries, so it has to run before a directive can be looked
 * up. Small engine methods for blocks, module ends and skipped lines stand at the end.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "assembler/AsmAcfi.h"
#include "assembler/AsmEngine.h"

// Directives of module structure, segments, conditional assembly and data, and the table
// through which every directive is registered.

namespace quilla {
namespace {

using A = AsmEngine;

// Insists on a blank between the directive's name and its operand. On false the error is reported,
// the statement is marked S_SYNTAX and the line is dropped, so the caller just returns.
bool BlankThenOperand(A& a) {
    if (a.Tok().code != T_BLANK) {
        a.UserError(0);
        a.SetKind(a.CurStmt(), S_SYNTAX);
        a.SkipLine();
        return false;
    }
    a.SkipBlanks();
    return true;
}

// ---- Modules ----

int ModuleDirective(A& a, Label* label, bool program) {
    // Shared by the directives that open a module. An already open module is reported with error
    // 73, yet the new one is opened all the same and reading goes on.
    Stmt* s = a.CurStmt();
    if (a.InModule()) a.UserError(73);
    a.OpenModule();
    a.SetKind(s, S_MODULE);
    if (label) {
        // A label on the module line becomes the constant 0 and counts as defined by this
        // statement. The value points back to its label through `owner`, so both links are set
        // together.
        label->value = a.Exprs().Constant(0);
        label->value->owner = label;
        label->attrs &= ~A_UNDEFINED;
        label->def = s;
    }
    a.SkipBlanks();
    if (a.Tok().code == T_NAME) {
        // A word that names a segment or a segment type is refused as a module name. The line is
        // still read on, so a following attribute is handled; without a usable name moduleName
        // stays as it was.
        Entry* e = a.Lookup(a.Tok().text, 5);
        if (e && (e->kind == K_SEGMENT || e->kind == K_SEGTYPE)) a.UserError(0);
        else a.NameModule(a.Tok().text);
        a.Next();
        a.SkipBlanks();
    }
    // The optional attribute in parentheses, as in MODULE m (5). The expression is handed on
    // unevaluated here, and a missing closing parenthesis gives error 17 without stopping the
    // directive.
    if (a.Tok().code == T_LPAR) {
        a.Next();
        Expr* e = nullptr;
        if (!a.ReadExpression(e)) {
            a.SkipLine();
            return 1;
        }
        a.SetModuleAttributes(e);
        a.SkipBlanks();
        if (a.Tok().code != T_RPAR) a.UserError(17);
        else a.Next();
    }
    a.CountModule(program);
    a.CheckStatementEnd();
    return 1;
}
int DirModule(A& a, Label* l) { return ModuleDirective(a, l, false); }
int DirName(A& a, Label* l) { return ModuleDirective(a, l, true); }

// The optional entry point after END or ENDMOD. With no operand, or one that does not read,
// SetEntry is not called and an entry set earlier stays.
void EntryOperand(A& a) {
    a.SkipBlanks();
    if (a.AtEnd()) return;
    Expr* e = nullptr;
    if (a.ReadExpression(e)) a.SetEntry(e);
}

int DirEndmod(A& a, Label*) {
    if (!a.InModule()) {
        a.UserError(39);
        a.SkipLine();
        return 1;
    }
    // The entry operand is taken while the module is still open; CloseModule then clears inModule,
    // so a second ENDMOD in a row ends in error 39.
    EntryOperand(a);
    a.CloseModule(false);
    a.CheckStatementEnd();
    return 1;
}

// Unlike ENDMOD this does not ask for an open module, because END closes the whole program and may
// follow an ENDMOD.
int DirEnd(A& a, Label*) {
    EntryOperand(a);
    a.CloseModule(true);
    a.CheckStatementEnd();
    return 1;
}

// ---- Segments ----

// What a segment directive says after the name.
struct SegmentSpec {
    // Used when neither the line nor an earlier part of the segment gives a type.
    int type = 1;
    int align = 0;  // -1: as the part opened before
    bool noroot = false, reorder = false, sort = false;
    // Kept apart from `addr` because 0 is an address that a line may really give.
    bool hasAddr = false;
    int32_t addr = 0;
};

// A ":type" or ":flag" of a segment directive, the colon read. False (reported) otherwise.
bool ReadSegmentType(A& a, SegmentSpec& spec) {
    Entry* t = a.Tok().code == T_NAME ? a.Lookup(a.Tok().text, 5) : nullptr;
    if (!t || t->kind != K_SEGTYPE) {
        a.UserError(46);
        a.SkipLine();
        return false;
    }
    // Values below 4096 are segment types and replace the type held so far, so the last one on the
    // line wins. 4096, 4098 and 4099 are flags, which leave the type alone and add up with each
    // other.
    if (t->value < 4096) spec.type = static_cast<int>(t->value);
    else if (t->value == 4096) spec.reorder = true;
    else if (t->value == 4098) spec.noroot = true;
    else if (t->value == 4099) spec.sort = true;
    a.Next();
    return true;
}

// A "(alignment)" of a segment directive, the parenthesis read. False (reported) otherwise.
bool ReadSegmentAlignment(A& a, SegmentSpec& spec) {
    bool ok = false;
    int32_t v = a.AbsoluteOperand(ok);
    if (!ok) {
        a.SkipLine();
        return false;
    }
    if (v < 0 || v > 31) {
        // The number has to be set before the error is raised, since the message takes it as its
        // %d argument: an alignment of 40 is shown in the message for error 70.
        a.SetNumberArgument(v);
        a.UserError(70, "Alignment");
        a.SkipLine();
        return false;
    }
    spec.align = v;
    a.SkipBlanks();
    if (a.Tok().code != T_RPAR) {
        a.UserError(17);
        a.SkipLine();
        return false;
    }
    a.Next();
    return true;
}

// Types, flags and alignment in any order, then ", address". False when the line was refused.
bool ReadSegmentSpec(A& a, SegmentSpec& spec) {
    // Blanks are not skipped between the parts, so types, flags and alignment must follow the name
    // and one another directly. In "RSEG A (2)" the blank ends the loop, and the parenthesis is
    // then refused as text after the statement. Blanks before the comma are allowed.
    for (;;) {
        if (a.Tok().code == T_COLON) {
            a.Next();
            if (!ReadSegmentType(a, spec)) return false;
        } else if (a.Tok().code == T_LPAR) {
            a.Next();
            if (!ReadSegmentAlignment(a, spec)) return false;
        } else {
            break;
        }
    }
    a.SkipBlanks();
    if (a.Tok().code == T_COMMA) {
        a.Next();
        bool ok = false;
        spec.addr = a.AbsoluteOperand(ok);
        if (!ok) {
            a.SkipLine();
            return false;
        }
        spec.hasAddr = true;
    }
    // Once this returns true the line is read to its end, so the checks that ScanSegment makes
    // afterwards can report an error and return without skipping anything.
    return a.CheckStatementEnd();
}

// RSEG, STACK, COMMON (kind 1, 2, 3): opens a part of a named segment; a name opened before
// keeps its kind, type, alignment and whether it has an address.
int ScanSegment(A& a, Label* label, int kind) {
    Stmt* s = a.CurStmt();
    a.SkipBlanks();
    if (a.Tok().code != T_NAME) {
        a.UserError(47);
        a.SkipLine();
        return 1;
    }
    // Copied before a.Next() replaces the token, and brought to the form the case rule asks for,
    // so that spellings that count as equal find the same segment.
    std::string name = a.SymbolKey(a.Tok().text);
    // Segments and symbols are kept apart: a name between back quotes names the segment even
    // when a public or external symbol is spelt the same (a C function called CODE).
    Entry* e = a.Tok().quotedName ? nullptr : a.Lookup(a.Tok().text, 3);
    // A public or external symbol already holds this name, and the object file would show both
    // under one spelling.
    if (e && e->kind == K_SYMBOL && (e->label->attrs & (A_PUBLIC | A_EXTERN))) {
        a.UserError(41);
        a.SkipLine();
        return 1;
    }
    AsmSegments& segs = a.Segments();
    const int first = segs.Find(name);
    // The kind is fixed by the first opening: after "RSEG A", a line "COMMON A" compares 1 with 3
    // and ends in error 100.
    if (first >= 0 && segs.Part(first).reloc != kind) {
        a.UserError(100);
        a.SkipLine();
        return 1;
    }
    SegmentSpec spec;
    // A reopened segment starts from the earlier type, and -1 notes that no alignment was given
    // yet. A line cannot produce -1 itself, because ReadSegmentAlignment refuses numbers below 0.
    if (first >= 0) spec.type = segs.Part(first).type, spec.align = -1;
    a.Next();
    if (!ReadSegmentSpec(a, spec)) return 1;
    // Reordering and sorting need parts that can be moved, so they are refused for COMMON and for
    // a segment with an address.
    if ((kind == 3 && (spec.reorder || spec.sort)) || (spec.hasAddr && (spec.reorder || spec.sort))) {
        a.UserError(0);
        return 1;
    }
    // Compares whether an address is given, not which one: a segment first opened with an address
    // needs one at later openings, and one opened without must stay without.
    if (first >= 0 && segs.Part(first).hasAddr != spec.hasAddr) {
        a.UserError(100);
        return 1;
    }
    // An alignment below 0 occurs only when `first` is valid, so Part(first) is not reached with
    // -1. After "RSEG A(2)", a plain "RSEG A" takes over that part's alignExp, while "RSEG A(3)"
    // passes 3.
    const int part = segs.Create(name, spec.type, kind, spec.align < 0 ? segs.Part(first).alignExp : spec.align);
    Segment& seg = segs.Part(part);
    seg.hasAddr = spec.hasAddr;
    seg.addr = static_cast<uint32_t>(spec.addr);
    seg.noroot = spec.noroot;
    seg.reorder = spec.reorder;
    seg.sort = spec.sort;
    // The part must be selected before the label is defined further down, or the label would be
    // placed in the part that was current before this line.
    segs.Select(part, s);
    // STACK and COMMON are marked S_RSEG too; the difference between the three lives in the `kind`
    // given to Create.
    a.SetKind(s, S_RSEG);
    segs.CountOpening();
    if (label) segs.DefineLabel(label, s);
    return 1;
}
int DirRseg(A& a, Label* l) { return ScanSegment(a, l, 1); }
int DirStack(A& a, Label* l) { return ScanSegment(a, l, 2); }
int DirCommon(A& a, Label* l) { return ScanSegment(a, l, 3); }

int DirAseg(A& a, Label* label) {
    Stmt* s = a.CurStmt();
    // Selected before the operand is read, because a new expression takes the current segment part
    // as its location. The label below relies on the same order.
    a.Segments().Select(AsmSegments::kAbsolute, s);
    a.SetKind(s, S_ASEG);
    a.SkipBlanks();
    if (!a.AtEnd()) {
        Expr* e = nullptr;
        if (!a.ReadExpression(e, 3)) {
            a.SkipLine();
            return 1;
        }
        s->addr = e;
    }
    if (label) a.Segments().DefineLabel(label, s);
    a.CheckStatementEnd();
    return 1;
}

// Moves the location within the current part: the new address is stored in the statement as an
// expression, and no other part is selected. Unlike ASEG, the operand is required.
int DirOrg(A& a, Label* label) {
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_ORG);
    a.SkipBlanks();
    Expr* e = nullptr;
    if (!a.ReadExpression(e, 3)) {
        a.SkipLine();
        return 1;
    }
    s->addr = e;
    if (label) a.Segments().DefineLabel(label, s);
    a.CheckStatementEnd();
    return 1;
}

// Common to ALIGN, ALIGNRAM and EVEN. `exp` is the alignment as an exponent from 0 to maxExp, and
// `message` is the full text for a value outside it. With `even` no operand is read and the
// exponent is 1, so maxExp and `message` play no part.
int Align(A& a, int maxExp, const char* message, bool even) {
    Stmt* s = a.CurStmt();
    int32_t exp = 1;
    if (!even) {
        a.SkipBlanks();
        bool ok = false;
        exp = a.AbsoluteOperand(ok);
        if (!ok) {
            a.SkipLine();
            return 1;
        }
        if (exp < 0 || exp > maxExp) {
            a.SetNumberArgument(exp);
            a.UserError(70, message);
            a.SkipLine();
            return 1;
        }
    }
    a.Segments().Align(s, exp);
    a.SkipBlanks();
    // What remains on the line is a fill value. "ALIGN 2,5" passes 2 to Segments().Align, drops
    // the comma and keeps 5 as the one data item; EVEN has no operand before it, so its fill value
    // follows directly, as in "EVEN 5".
    if (!even && a.Tok().code == T_COMMA) a.Next();
    if (!a.AtEnd()) {
        // A fill value.
        Expr* e = nullptr;
        if (!a.ReadExpression(e)) {
            a.SkipLine();
            return 1;
        }
        DataItem d;
        d.value = e;
        s->data.push_back(d);
        s->fill = true;
    }
    a.CheckStatementEnd();
    return 1;
}
int DirAlign(A& a, Label*) { return Align(a, 8, "Error: Alignment expression out of range [0-8]", false); }
int DirAlignRam(A& a, Label*) { return Align(a, 31, "Error: Alignment expression out of range [0-31]", false); }
int DirEven(A& a, Label*) { return Align(a, 1, "", true); }

// ---- Data ----

// One item of a data list: a string, padded to whole units, or an expression of one unit.
bool ReadDataItem(A& a, Stmt* s, int size) {
    a.SkipBlanks();
    DataItem d;
    d.size = size;
    // Strings are stored as single bytes whatever the unit: with DW, 'abc' has 3 bytes, gets one
    // zero byte to reach a multiple of 2, and becomes an item of size 1 and count 4.
    if (a.Tok().code == T_STRING) {
        d.isString = true;
        d.str = a.Tok().text;
        while (d.str.size() % static_cast<size_t>(size)) d.str += '\0';
        d.count = static_cast<int32_t>(d.str.size());
        d.size = 1;
        a.Next();
    } else {
        if (size > 4) {
            a.UserError(55);
            d.size = 4;
        }
        Expr* e = nullptr;
        if (!a.ReadExpression(e)) return false;
        d.value = e;
    }
    // The item is moved away here, so `d` must not be used afterwards.
    a.Segments().AddData(s, std::move(d));
    return true;
}

// Reads a comma-separated list for DB, DW, DP and DD, with `size` the bytes of one unit. StartData
// comes once, ahead of the items. Items read before an error are not removed; the statement is
// turned into S_SYNTAX instead.
int Data(A& a, int size) {
    Stmt* s = a.CurStmt();
    if (!BlankThenOperand(a)) return 0;
    a.Segments().StartData(s);
    for (;;) {
        if (!ReadDataItem(a, s, size)) {
            a.SetKind(s, S_SYNTAX);
            a.SkipLine();
            return 0;
        }
        a.SkipBlanks();
        if (a.Tok().code == T_COMMA) {
            a.Next();
            continue;
        }
        if (a.AtEnd()) break;
        a.UserError(0);
        a.SetKind(s, S_SYNTAX);
        a.SkipLine();
        return 0;
    }
    return 1;
}
int DirDb(A& a, Label*) { return Data(a, 1); }
int DirDw(A& a, Label*) { return Data(a, 2); }
int DirDp(A& a, Label*) { return Data(a, 3); }
int DirDd(A& a, Label*) { return Data(a, 4); }

// Reserves storage: the operand counts units of one byte, and `fill` marks that the statement has
// no listed values. Storage answers with an error number, or 0 when it accepted the size.
int DirDs(A& a, Label*) {
    if (!BlankThenOperand(a)) return 0;
    Stmt* s = a.CurStmt();
    a.SetKind(s, S_DATA);
    s->fill = true;
    Expr* e = nullptr;
    if (!a.ReadExpression(e)) {
        a.SetKind(s, S_SYNTAX);
    } else if (const int error = a.Segments().Storage(s, e, 1)) {
        a.UserError(error);
    }
    a.SkipLine();
    return 1;
}

// ---- Conditional assembly ----

bool ConditionHolds(A& a) {
    a.SkipBlanks();
    bool ok = false;
    const int32_t v = a.AbsoluteOperand(ok);
    return ok && v != 0;
}

// Ends a conditional directive, with `error` 0 for none. The callers compute the error in the
// argument, so an ELSEIF condition is read before SkipLine drops it.
int EndConditional(A& a, int error) {
    if (error) a.UserError(error);
    a.SkipLine();
    return 1;
}

int DirIf(A& a, Label*) {
    const bool holds = ConditionHolds(a);
    // Called even when the condition failed to read: the block has to be opened in any case, or
    // its ENDIF would have no partner. The line is kept with the block.
    a.Conditionals().If(holds, a.CurStmt() ? a.CurStmt()->line : 0);
    return EndConditional(a, 0);
}
int DirElse(A& a, Label*) { return EndConditional(a, a.Conditionals().Else()); }
// The condition is passed as a function, which leaves it to ElseIf to decide whether it is read at
// all. After a branch that was already taken, its operand need not be evaluated.
int DirElseIf(A& a, Label*) { return EndConditional(a, a.Conditionals().ElseIf([&a] { return ConditionHolds(a); })); }
int DirEndIf(A& a, Label*) { return EndConditional(a, a.Conditionals().EndIf()); }

// ---- Listing and source control ----

int ListBit(A& a, uint32_t bit) {
    a.SkipBlanks();
    if (a.Tok().code == T_PLUS) a.SetListControl(bit, true);
    else if (a.Tok().code == T_MINUS) a.SetListControl(bit, false);
    else {
        a.UserError(61);
        a.SkipLine();
        return 1;
    }
    a.Next();
    a.CheckStatementEnd();
    return 1;
}
int DirLstcnd(A& a, Label*) { return ListBit(a, LC_ASSEMBLED_ONLY); }
int DirLstcod(A& a, Label*) { return ListBit(a, LC_CODE_LINES); }
int DirLstexp(A& a, Label*) { return ListBit(a, LC_MACRO_EXPANSIONS); }
int DirLstmac(A& a, Label*) { return ListBit(a, LC_MACRO_DEFINITIONS); }
int DirLstout(A& a, Label*) { return ListBit(a, LC_ON); }
int DirLstrep(A& a, Label*) { return ListBit(a, LC_REPEATS); }
int DirLstxrf(A& a, Label*) { return ListBit(a, LC_XREF); }
// Same "+" and "-" syntax as ListBit, but paging is kept by the lister and not in the list control
// bits.
int DirLstpag(A& a, Label*) {
    a.SkipBlanks();
    if (a.Tok().code == T_PLUS) a.Lister().PagingOn();
    else if (a.Tok().code == T_MINUS) a.Lister().PagingOff();
    else {
        a.UserError(61);
        a.SkipLine();
        return 1;
    }
    a.Next();
    a.CheckStatementEnd();
    return 1;
}
// Reads a number for the directives below. On 0 the rest of the line is already dropped, and the
// caller must return without using `v`.
int Number(A& a, int32_t& v) {
    a.SkipBlanks();
    bool ok = false;
    v = a.AbsoluteOperand(ok);
    if (!ok) a.SkipLine();
    return ok;
}
int DirPagsiz(A& a, Label*) {
    int32_t v;
    if (!Number(a, v)) return 1;
    // Values outside 10 to 150 are pulled to the nearer limit without a message: 5 becomes 10 and
    // 200 becomes 150.
    a.Lister().SetPageLength(std::max(10, std::min(150, v)));
    a.CheckStatementEnd();
    return 1;
}
int DirCol(A& a, Label*) {
    int32_t v;
    if (!Number(a, v)) return 1;
    // Limited in the same silent way, to 80 up to 132 columns.
    a.Lister().SetLineWidth(std::max(80, std::min(132, v)));
    a.CheckStatementEnd();
    return 1;
}
int DirPage(A& a, Label*) {
    a.CurStmt()->listFlags |= LC_PAGE_BREAK;
    a.CheckStatementEnd();
    return 1;
}
int DirCaseon(A& a, Label*) {
    // Acts on lookups made from here on; StartFromOptions gives the rule that holds before the
    // first CASEON or CASEOFF.
    a.Symbols().SetCaseSensitive(1);
    a.CheckStatementEnd();
    return 1;
}
int DirCaseoff(A& a, Label*) {
    a.Symbols().SetCaseSensitive(0);
    a.CheckStatementEnd();
    return 1;
}
int DirRadix(A& a, Label*) {
    int32_t v;
    // The operand is read before SetRadix, so it is still taken in the radix in force up to this
    // line.
    if (!Number(a, v)) return 1;
    a.SetRadix(v);
    a.CheckStatementEnd();
    return 1;
}

int DirCfi(A& a, Label* label) {
    // The label is placed at the current location and the statement becomes a label definition, so
    // the label is kept although the directive itself is left to the CFI part, which reads the
    // rest of the line.
    if (label) {
        a.Segments().DefineLabel(label, a.CurStmt());
        a.SetKind(a.CurStmt(), S_LABELDEF);
    }
    return a.Cfi().ParseDirective();
}

}  // namespace

// Symbol directives (AsmSymbolDirectives.cpp) and macro and repeat directives (AsmMacro.cpp).
int DirEqu(AsmEngine&, Label*);
int DirSet(AsmEngine&, Label*);
int DirDefine(AsmEngine&, Label*);
int DirPublic(AsmEngine&, Label*);
int DirExtern(AsmEngine&, Label*);
int DirPubweak(AsmEngine&, Label*);
int DirLocal(AsmEngine&, Label*);
int DirSfr(AsmEngine&, Label*);
int DirSfrp(AsmEngine&, Label*);
int DirSfrtype(AsmEngine&, Label*);
int DirConst(AsmEngine&, Label*);
int DirLimit(AsmEngine&, Label*);
int DirRequire(AsmEngine&, Label*);
int DirRtmodel(AsmEngine&, Label*);
int DirDeclare(AsmEngine&, Label*);
int DirFunction(AsmEngine&, Label*);
int DirArgframe(AsmEngine&, Label*);
int DirLocframe(AsmEngine&, Label*);
int DirFuncall(AsmEngine&, Label*);
int DirMacro(AsmEngine&, Label*);
int DirEndm(AsmEngine&, Label*);
int DirExitm(AsmEngine&, Label*);
int DirRept(AsmEngine&, Label*);
int DirReptc(AsmEngine&, Label*);
int DirRepti(AsmEngine&, Label*);
int DirEndr(AsmEngine&, Label*);

// One spelling of a directive. Several rows may share a handler, as DB and DC8 do, but a name may
// stand in the table once, because registering it twice is an internal error.
struct DirectiveRow {
    // Must be in upper case: IsDirectiveWord raises the letters of the word it is given but not
    // those of this name.
    const char* name;
    DirectiveHandler handler;
    // 0 for ordinary directives. The numbers 1 to 12 each mark one word that opens, divides or
    // ends a conditional, macro, repeat, module or program.
    int cls;
    bool takesLabel;
};

// The directives in registration order, then the conditional keywords.
const DirectiveRow kDirectives[] = {
    {"NAME", DirName, 0, true},       {"PROGRAM", DirName, 0, true},     {"MODULE", DirModule, 0, true},
    {"LIBRARY", DirModule, 0, true},  {"ENDMOD", DirEndmod, 12, false},  {"END", DirEnd, 11, false},
    {"CFI", DirCfi, 0, true},         {"RTMODEL", DirRtmodel, 0, false}, {"PUBLIC", DirPublic, 0, false},
    {"EXPORT", DirPublic, 0, false},  {"EXTERN", DirExtern, 0, false},   {"IMPORT", DirExtern, 0, false},
    {"PUBWEAK", DirPubweak, 0, false}, {"FUNCTION", DirFunction, 0, false}, {"ARGFRAME", DirArgframe, 0, false},
    {"LOCFRAME", DirLocframe, 0, false}, {"FUNCALL", DirFuncall, 0, false}, {"ASEG", DirAseg, 0, true},
    {"ASEGN", DirRseg, 0, true},      {"RSEG", DirRseg, 0, true},        {"STACK", DirStack, 0, true},
    {"COMMON", DirCommon, 0, true},   {"ORG", DirOrg, 0, true},          {"ALIGN", DirAlign, 0, false},
    {"ALIGNRAM", DirAlignRam, 0, false}, {"EVEN", DirEven, 0, false},   {"DS", DirDs, 0, false},
    {"DS8", DirDs, 0, false},         {"REQUIRE", DirRequire, 0, false}, {"DB", DirDb, 0, false},
    {"DW", DirDw, 0, false},          {"DP", DirDp, 0, false},           {"DD", DirDd, 0, false},
    {"DC8", DirDb, 0, false},         {"DC16", DirDw, 0, false},         {"DC24", DirDp, 0, false},
    {"DC32", DirDd, 0, false},        {"SET", DirSet, 0, true},          {"VAR", DirSet, 0, true},
    {"ASSIGN", DirSet, 0, true},      {"EQU", DirEqu, 0, true},          {"=", DirEqu, 0, true},
    {"ALIAS", DirEqu, 0, true},       {"DEFINE", DirDefine, 0, true},    {"SFR", DirSfr, 0, false},
    {"SFRP", DirSfrp, 0, false},      {"SFRTYPE", DirSfrtype, 0, false}, {"LIMIT", DirLimit, 0, false},
    {"CONST", DirConst, 0, false},    {"DECLARE", DirDeclare, 0, false}, {"MACRO", DirMacro, 5, true},
    {"ENDM", DirEndm, 6, false},      {"EXITM", DirExitm, 0, false},     {"LOCAL", DirLocal, 0, false},
    {"REPT", DirRept, 7, false},      {"REPTC", DirReptc, 9, false},     {"REPTI", DirRepti, 8, false},
    {"ENDR", DirEndr, 10, false},     {"LSTCND", DirLstcnd, 0, false},   {"LSTCOD", DirLstcod, 0, false},
    {"LSTEXP", DirLstexp, 0, false},  {"LSTMAC", DirLstmac, 0, false},   {"LSTOUT", DirLstout, 0, false},
    {"LSTPAG", DirLstpag, 0, false},  {"LSTREP", DirLstrep, 0, false},   {"LSTXRF", DirLstxrf, 0, false},
    {"PAGSIZ", DirPagsiz, 0, false},  {"COL", DirCol, 0, false},         {"PAGE", DirPage, 0, false},
    {"CASEON", DirCaseon, 0, false},  {"CASEOFF", DirCaseoff, 0, false}, {"RADIX", DirRadix, 0, false},
    {"IF", DirIf, 1, false},          {"ELSE", DirElse, 2, false},       {"ELSEIF", DirElseIf, 4, false},
    {"ENDIF", DirEndIf, 3, false},
};

size_t DirectiveTableSize() { return sizeof kDirectives / sizeof kDirectives[0]; }

// Searches the full table, not the registered entries, so the answer is the same in line mode. The
// length counts as well: "dc8" matches DC8, "dc" does not. The cast to unsigned char is needed
// because toupper is undefined for negative values.
bool IsDirectiveWord(const std::string& text) {
    const auto sameWord = [&text](const DirectiveRow& d) {
        return std::equal(text.begin(), text.end(), d.name, d.name + std::strlen(d.name), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == b;
        });
    };
    return std::any_of(std::begin(kDirectives), std::end(kDirectives), sameWord);
}

void AsmEngine::RegisterDirectives() {
    // A compiler's line knows the data and storage directives only.
    static const std::string_view kLineDirectives[] = {"DS", "DS8", "REQUIRE", "DB", "DC8", "DW", "DC16",
                                                      "DP", "DC24", "DD", "DC32"};
    for (const DirectiveRow& d : kDirectives) {
        // The list holds string_views, so this compares the text of the names and not their
        // pointers.
        if (lineMode_ && std::find(std::begin(kLineDirectives), std::end(kLineDirectives), d.name) == std::end(kLineDirectives))
            continue;
        Entry* e = Register(d.name, K_DIRECTIVE);
        e->handler = d.handler;
        e->cls = d.cls;
        // For directives the entry's value tells whether a label on the line is passed to the
        // handler's care (1) or not (0).
        e->value = d.takesLabel ? 1 : 0;
    }
}

// The usual last step of a handler. Text left after the operands is reported and dropped, so a
// false result needs no further clean-up by the caller.
bool AsmEngine::CheckStatementEnd() {
    SkipBlanks();
    if (AtEnd()) return true;
    UserError(0);
    SkipLine();
    return false;
}

// The line is kept with the block; 0 stands in when no statement has been read yet.
void AsmEngine::PushBlock(int kind) { conds_.OpenBlock(kind, curStmt ? curStmt->line : 0); }

void AsmEngine::PopBlock(int kind) {
    if (const int error = conds_.CloseBlock(kind)) UserError(error);
}

// Just sets the flags that tell the passes where to stop: ENDMOD ends the module, END the program
// with it. Nothing is written here.
void AsmEngine::CloseModule(bool programEnd) {
    moduleEnded = true;
    inModule = false;
    if (programEnd) programEnded = endSeen = true;
}

// A line of a skipped branch: no statement, unless it ends the region and is read again.
void AsmEngine::SkipConditionalLine() {
    Stmt* s = curStmt;
    s->kind = S_EMPTY;
    // With this bit set the listing shows assembled lines and leaves out skipped ones.
    if (listCtl & LC_ASSEMBLED_ONLY) s->notListed = true;
    const std::string& line = scanner_.Line();
    if (!conds_.Skip(line, s->line)) return;
    // The line that ends the region comes in a second time through Replay as a normal statement,
    // so this first reading is kept out of the listing; otherwise it would appear twice.
    s->notListed = true;
    input_.Replay();
}

}  // namespace quilla
