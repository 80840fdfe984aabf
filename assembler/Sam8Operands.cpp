#include <cctype>
#include <cstring>

#include "assembler/AsmEngine.h"

// The operand grammar of SAM8 instructions and the expression grammar shared with the
// directives, read by recursive descent: comparison, OR, AND, additive, multiplicative and
// unary levels, all binary operators associating to the left. Elements are pushed to the
// expression in postfix order.

namespace quilla {
namespace {

constexpr int kLevelClass[] = {64, 32, 16, 8, 4};

bool IsComparisonWord(int code) { return code >= 103 && code <= 110; }

int ConditionOfWord(int code) {
    switch (code) {
    case 103: return 6;   // EQ
    case 104: return 14;  // NE
    case 105: return 9;   // GE
    case 108: return 1;   // LT
    case 107: return 10;  // GT
    case 106: return 2;   // LE
    case 110: return 7;   // ULT
    case 109: return 11;  // UGT
    default: return -1;
    }
}

}  // namespace

int AsmEngine::OperatorOf(const Token& t, int* cls) const {
    std::string text;
    if (t.code == T_NAME) text = t.text;
    else if (t.code != T_NUMBER && t.code != T_STRING && t.code != T_CHAR && t.code != T_EOL && t.code != T_BLANK &&
             t.code != T_EOF)
        text = t.text;
    if (text.empty()) return 0;
    auto* self = const_cast<AsmEngine*>(this);
    bool exists = false;
    Entry* e = self->Lookup(text, 4, &exists);
    if (!e || e->kind != K_OPERATOR) return 0;
    if (cls) *cls = e->cls;
    return static_cast<int>(e->value);
}

namespace {

struct ExprParser {
    AsmEngine& a;
    Expr* e;
    int depth = 0;  // nesting, bounded like the parser stack of the grammar

    void Push(int tag, int32_t value = 0, Label* l = nullptr, int op = 0, bool unary = false, int seg = -1) {
        Elem el;
        el.tag = tag;
        el.value = value;
        el.label = l;
        el.op = op;
        el.unary = unary;
        el.seg = seg;
        e->elems.push_back(el);
    }
    void Skip() { a.SkipBlanks(); }
    bool Fail() {
        a.UserError(0);
        return false;
    }

    // The segment whose name is the current token, or -1.
    int SegmentName() {
        if (a.tok.code != T_NAME) return -1;
        for (size_t i = 2; i < a.segments.size(); ++i)
            if (a.segments[i].name == a.tok.text || a.segments[i].name == a.SymbolKey(a.tok.text))
                return static_cast<int>(i);
        return -1;
    }

    bool SegmentOperand(int& seg, bool& paren) {
        a.Next();
        Skip();
        paren = false;
        if (a.tok.code == T_LPAR) {
            paren = true;
            a.Next();
            Skip();
        }
        seg = SegmentName();
        if (seg < 0) {
            a.UserError(47);
            return false;
        }
        a.Next();
        Skip();
        return true;
    }

    bool Primary() {
        Skip();
        Token t = a.tok;
        switch (t.code) {
        case T_NUMBER:
        case T_CHAR:
            Push(E_CONST, t.value);
            a.Next();
            return true;
        case T_DOLLAR: {
            Label* l = a.LocationLabel();
            Push(E_LABEL, 0, l);
            a.Next();
            return true;
        }
        case T_LPAR: {
            a.Next();
            if (!Level(0)) return false;
            Skip();
            if (a.tok.code != T_RPAR) return Fail();
            a.Next();
            return true;
        }
        case T_STRING: {
            std::string left = t.text;
            a.Next();
            Skip();
            std::string op = a.tok.text;
            if (a.tok.code != T_EQ && a.tok.code != T_LTGT) return Fail();
            a.Next();
            Skip();
            if (a.tok.code != T_STRING) return Fail();
            std::string right = a.tok.text;
            a.Next();
            int32_t v = op == "=" ? (left == right) : (left == right ? 0 : (left < right ? -1 : 1));
            Push(E_CONST, v);
            return true;
        }
        case T_NAME: {
            if (a.ppExpression) return PreprocessorName();
            bool exists = false;
            Entry* en = a.Lookup(t.text, a.lookupMode, &exists);
            int kind = en ? en->kind : 0;
            if (kind == K_SEGMENT || kind == K_MACRO) {
                a.UserError(84, t.text);
                return false;
            }
            if (kind == K_REGISTER || kind == K_OPERATOR || kind == K_MNEMONIC || kind == K_DIRECTIVE ||
                kind >= K_TARGET)
                return Fail();
            Label* l = (kind == K_SYMBOL) ? en->label : a.UserSymbol(t.text, true, true);
            if (kind == K_SYMBOL) ++l->refs;
            Push(E_LABEL, 0, l);
            a.Next();
            return true;
        }
        default: return Fail();
        }
    }

    // In a #if expression: "defined NAME", "defined(NAME)", and names without any meaning.
    bool PreprocessorName() {
        std::string text = a.tok.text;
        std::string upper = text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "DEFINED") {
            a.ScanRaw();
            while (a.tok.code == T_BLANK) a.ScanRaw();
            bool paren = a.tok.code == T_LPAR;
            if (paren) {
                a.ScanRaw();
                while (a.tok.code == T_BLANK) a.ScanRaw();
            }
            if (a.tok.code != T_NAME) return Fail();
            Name* n = a.FindName(a.tok.text);
            Push(E_CONST, n && n->textMacro ? 1 : 0);
            a.ScanRaw();
            if (paren) {
                while (a.tok.code == T_BLANK) a.ScanRaw();
                if (a.tok.code != T_RPAR) return Fail();
                a.ScanRaw();
            }
            return true;
        }
        bool exists = false;
        Entry* en = a.Lookup(text, 4, &exists);
        if (en && en->kind == K_SYMBOL && !(en->label->attrs & A_UNDEFINED)) {
            Push(E_LABEL, 0, en->label);
        } else {
            a.nameArg = text;
            a.UserWarning(4);
            a.nameArg.clear();
            Push(E_CONST, 0);
        }
        a.Next();
        return true;
    }

    bool Unary() {
        struct Nesting {
            int& d;
            ~Nesting() { --d; }
        } nesting{depth};
        if (++depth > 200) a.InternalError("yyerror (B03)", "pcyacc internal stack overflow");
        Skip();
        int cls = 0;
        int op = a.OperatorOf(a.tok, &cls);
        if (a.tok.code == T_MINUS || a.tok.code == T_PLUS) {
            int code = a.tok.code == T_MINUS ? 8 : 7;
            a.Next();
            if (!Unary()) return false;
            Push(E_OP, 0, nullptr, code, true);
            return true;
        }
        if (op == 95 || op == 96) {  // SFB, SFE
            int seg;
            bool paren;
            if (!SegmentOperand(seg, paren)) return false;
            if (paren && a.tok.code != T_RPAR) {
                if (!Level(0)) return false;
                Skip();
            } else {
                Push(E_CONST, 0);
            }
            if (paren) {
                if (a.tok.code != T_RPAR) return Fail();
                a.Next();
            }
            Push(op == 95 ? E_SFB : E_SFE, 0, nullptr, op, false, seg);
            return true;
        }
        if (op == 136) {  // SIZEOF
            int seg;
            bool paren;
            if (!SegmentOperand(seg, paren)) return false;
            if (paren) {
                if (a.tok.code != T_RPAR) return Fail();
                a.Next();
            }
            if (seg <= 1) {
                a.UserError(69);
                return false;
            }
            Push(E_CONST, 0);
            Push(E_SFE, 0, nullptr, 96, false, seg);
            Push(E_CONST, 0);
            Push(E_SFB, 0, nullptr, 95, false, seg);
            Push(E_OP, 0, nullptr, 8, false);
            return true;
        }
        if (op && cls == 1 && op != 26 && op != 27) {
            a.Next();
            if (!Unary()) return false;
            Push(E_OP, 0, nullptr, op, true);
            return true;
        }
        return Primary();
    }

    bool Level(int level) {
        if (level >= 5) return Unary();
        if (!Level(level + 1)) return false;
        for (;;) {
            Skip();
            int cls = 0;
            int op = a.OperatorOf(a.tok, &cls);
            if (a.tok.code == T_PLUS) op = 7, cls = 8;
            if (a.tok.code == T_MINUS) op = 8, cls = 8;
            if (!op || cls != kLevelClass[level]) return true;
            a.Next();
            if (!Level(level + 1)) return false;
            Push(E_OP, 0, nullptr, op, false);
        }
    }
};

}  // namespace

bool AsmEngine::ParseExpr(Expr* e, int level) {
    ExprParser p{*this, e};
    return p.Level(level);
}

bool AsmEngine::ParseOperands(Stmt* s) {
    int saved = lookupMode;
    lookupMode = 4;
    SkipBlanks();
    s->nops = 0;
    auto fail = [&]() {
        UserError(0);
        s->error = true;
        lookupMode = saved;
        return false;
    };
    auto registerOf = [&](const Token& t, int& reg) {
        if (t.code != T_NAME) return false;
        Entry* e = Lookup(t.text, 4);
        if (!e || e->kind != K_REGISTER) return false;
        reg = static_cast<int>(e->value);
        return true;
    };
    auto targetWord = [&](const Token& t) -> Entry* {
        if (t.code != T_NAME) return nullptr;
        Entry* e = Lookup(t.text, 4);
        return e && e->kind >= K_TARGET ? e : nullptr;
    };
    auto expr = [&](Expr*& out) {
        out = NewExpr();
        if (!ParseExpr(out)) return false;
        Solve(out);
        return true;
    };
    // Is the token after the current one a colon (size prefix T: or N:)?
    auto colonFollows = [&]() { return tok.labelColon || Peek() == ':'; };
    auto takePrefix = [&]() {
        bool consumed = tok.labelColon;
        Next();
        if (!consumed) Next();
    };
    if (AtEnd()) {
        lookupMode = saved;
        return true;
    }
    for (;;) {
        if (s->nops >= 3) return fail();
        Operand& op = s->ops[s->nops];
        op = Operand{};
        int reg = 0;
        SkipBlanks();
        if (tok.code == T_AT) {
            Next();
            SkipBlanks();
            Entry* tw = targetWord(tok);
            if (registerOf(tok, reg)) {
                op.kind = reg >= 256 ? EA_IRR : EA_IR;
                op.reg = reg;
                Next();
            } else if (tw && tw->kind == 155 && colonFollows()) {
                takePrefix();
                op.kind = EA_IREG8;
                if (!expr(op.e1)) return fail();
            } else {
                op.kind = EA_IREG;
                if (!expr(op.e1)) return fail();
            }
        } else if (tok.code == T_HASH) {
            Next();
            SkipBlanks();
            Entry* tw = targetWord(tok);
            int size = 0;  // 0 open, 1 T:, 2 N:
            if (tw && (tw->kind == 155 || tw->kind == 156) && colonFollows()) {
                size = tw->kind == 155 ? 1 : 2;
                takePrefix();
            }
            if (!expr(op.e1)) return fail();
            SkipBlanks();
            if (tok.code == T_LBRK) {
                Next();
                SkipBlanks();
                if (!registerOf(tok, reg)) return fail();
                Next();
                SkipBlanks();
                if (tok.code != T_RBRK) return fail();
                Next();
                op.reg = reg;
                bool pair = reg >= 256;
                if (!pair) {
                    if (size == 2) return fail();
                    op.kind = size == 1 ? EA_XR8 : EA_XR;
                } else {
                    op.kind = size == 1 ? EA_XRR8 : size == 2 ? EA_XRR16 : EA_XRR;
                }
            } else {
                op.kind = size == 1 ? EA_IMM8 : size == 2 ? EA_IMM16 : EA_IMM;
            }
        } else if (registerOf(tok, reg)) {
            Next();
            SkipBlanks();
            op.reg = reg;
            if (reg < 256 && tok.code == T_DOT) {
                Next();
                op.kind = EA_RBIT;
                if (!expr(op.e2)) return fail();
            } else {
                op.kind = reg >= 256 ? EA_RR : EA_R;
            }
        } else {
            Entry* tw = targetWord(tok);
            int cls = 0;
            int opc = OperatorOf(tok, &cls);
            if (tw && (tw->kind == 155 || tw->kind == 156) && colonFollows()) {
                bool t8 = tw->kind == 155;
                takePrefix();
                if (!expr(op.e1)) return fail();
                SkipBlanks();
                if (t8 && tok.code == T_DOT) {
                    Next();
                    op.kind = EA_REGBIT8;
                    if (!expr(op.e2)) return fail();
                } else {
                    op.kind = t8 ? EA_REG8 : EA_DA16;
                }
            } else if (tw && (tw->kind == 154 || tw->kind == 155)) {
                op.kind = EA_CC;
                op.cc = static_cast<int>(tw->value);
                Next();
            } else if (IsComparisonWord(opc) && tok.code == T_NAME) {
                op.kind = EA_CC;
                op.cc = ConditionOfWord(opc);
                Next();
            } else {
                if (!expr(op.e1)) return fail();
                SkipBlanks();
                if (tok.code == T_DOT) {
                    Next();
                    op.kind = EA_REGBIT;
                    if (!expr(op.e2)) return fail();
                } else {
                    op.kind = EA_REG;
                }
            }
        }
        ++s->nops;
        SkipBlanks();
        if (tok.code == T_COMMA) {
            Next();
            continue;
        }
        if (AtEnd()) break;
        return fail();
    }
    lookupMode = saved;
    return true;
}

}  // namespace quilla
