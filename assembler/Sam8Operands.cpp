#include <cctype>
#include <cstring>

#include "assembler/AsmEngine.h"

// The operand forms of SAM8 instructions: registers, indirect and indexed forms, immediates,
// condition codes and bit operands around the expressions, which the expression grammar reads.

namespace quilla {
namespace {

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
    if (t.code == T_NUMBER || t.code == T_STRING || t.code == T_CHAR || t.code == T_EOL || t.code == T_BLANK ||
        t.code == T_EOF || t.text.empty())
        return 0;
    if (t.code != T_NAME && t.text.size() == 1) {
        const OperatorInfo& o = charOperators_[static_cast<unsigned char>(t.text[0])];
        if (o.code && cls) *cls = o.cls;
        return o.code;
    }
    return OperatorOfEntry(const_cast<AsmEngine*>(this)->Lookup(t.text, 4), cls);
}

int AsmEngine::OperatorOfEntry(const Entry* e, int* cls) {
    if (!e || e->kind != K_OPERATOR) return 0;
    if (cls) *cls = e->cls;
    return static_cast<int>(e->value);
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
        exprs_.Solve(out);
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
