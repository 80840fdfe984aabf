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

// The target's words of an operand: 154 a condition code, 155 the word T (or the condition
// code of the same spelling), 156 the word N.
constexpr int kConditionWord = 154, kWordT = 155, kWordN = 156;

bool RegisterOf(AsmEngine& a, const Token& t, int& reg) {
    if (t.code != T_NAME) return false;
    Entry* e = a.Lookup(t.text, 4);
    if (!e || e->kind != K_REGISTER) return false;
    reg = static_cast<int>(e->value);
    return true;
}

Entry* TargetWord(AsmEngine& a, const Token& t) {
    if (t.code != T_NAME) return nullptr;
    Entry* e = a.Lookup(t.text, 4);
    return e && e->kind >= K_TARGET ? e : nullptr;
}

bool OperandExpr(AsmEngine& a, Expr*& out) {
    out = a.NewExpr();
    if (!a.ParseExpr(out)) return false;
    a.Exprs().Solve(out);
    return true;
}

// Is the token after the current one a colon (size prefix T: or N:)?
bool ColonFollows(const AsmEngine& a) { return a.Tok().labelColon || a.Peek() == ':'; }

void TakePrefix(AsmEngine& a) {
    bool consumed = a.Tok().labelColon;
    a.Next();
    if (!consumed) a.Next();
}

// @r, @rr, @T:address and @address, from the "@".
bool IndirectOperand(AsmEngine& a, Operand& op) {
    a.Next();
    a.SkipBlanks();
    Entry* tw = TargetWord(a, a.Tok());
    int reg = 0;
    if (RegisterOf(a, a.Tok(), reg)) {
        op.kind = reg >= 256 ? EA_IRR : EA_IR;
        op.reg = reg;
        a.Next();
        return true;
    }
    if (tw && tw->kind == kWordT && ColonFollows(a)) {
        TakePrefix(a);
        op.kind = EA_IREG8;
        return OperandExpr(a, op.e1);
    }
    op.kind = EA_IREG;
    return OperandExpr(a, op.e1);
}

// #value, #T:value, #N:value and the indexed forms value[r], value[rr], from the "#".
bool ImmediateOperand(AsmEngine& a, Operand& op) {
    a.Next();
    a.SkipBlanks();
    Entry* tw = TargetWord(a, a.Tok());
    int size = 0;  // 0 open, 1 T:, 2 N:
    if (tw && (tw->kind == kWordT || tw->kind == kWordN) && ColonFollows(a)) {
        size = tw->kind == kWordT ? 1 : 2;
        TakePrefix(a);
    }
    if (!OperandExpr(a, op.e1)) return false;
    a.SkipBlanks();
    if (a.Tok().code != T_LBRK) {
        op.kind = size == 1 ? EA_IMM8 : size == 2 ? EA_IMM16 : EA_IMM;
        return true;
    }
    a.Next();
    a.SkipBlanks();
    int reg = 0;
    if (!RegisterOf(a, a.Tok(), reg)) return false;
    a.Next();
    a.SkipBlanks();
    if (a.Tok().code != T_RBRK) return false;
    a.Next();
    op.reg = reg;
    if (reg >= 256) {
        op.kind = size == 1 ? EA_XRR8 : size == 2 ? EA_XRR16 : EA_XRR;
        return true;
    }
    if (size == 2) return false;
    op.kind = size == 1 ? EA_XR8 : EA_XR;
    return true;
}

// A working register or pair, and a register's bit r.b, from the register's name.
bool RegisterOperand(AsmEngine& a, Operand& op, int reg) {
    a.Next();
    a.SkipBlanks();
    op.reg = reg;
    if (reg < 256 && a.Tok().code == T_DOT) {
        a.Next();
        op.kind = EA_RBIT;
        return OperandExpr(a, op.e2);
    }
    op.kind = reg >= 256 ? EA_RR : EA_R;
    return true;
}

// A condition code, or an address with its size prefix and bit: T:address(.bit), N:address,
// address(.bit).
bool AddressOrConditionOperand(AsmEngine& a, Operand& op) {
    Entry* tw = TargetWord(a, a.Tok());
    int cls = 0;
    int opc = a.OperatorOf(a.Tok(), &cls);
    if (tw && (tw->kind == kWordT || tw->kind == kWordN) && ColonFollows(a)) {
        bool t8 = tw->kind == kWordT;
        TakePrefix(a);
        if (!OperandExpr(a, op.e1)) return false;
        a.SkipBlanks();
        if (t8 && a.Tok().code == T_DOT) {
            a.Next();
            op.kind = EA_REGBIT8;
            return OperandExpr(a, op.e2);
        }
        op.kind = t8 ? EA_REG8 : EA_DA16;
        return true;
    }
    if (tw && (tw->kind == kConditionWord || tw->kind == kWordT)) {
        op.kind = EA_CC;
        op.cc = static_cast<int>(tw->value);
        a.Next();
        return true;
    }
    if (IsComparisonWord(opc) && a.Tok().code == T_NAME) {
        op.kind = EA_CC;
        op.cc = ConditionOfWord(opc);
        a.Next();
        return true;
    }
    if (!OperandExpr(a, op.e1)) return false;
    a.SkipBlanks();
    if (a.Tok().code == T_DOT) {
        a.Next();
        op.kind = EA_REGBIT;
        return OperandExpr(a, op.e2);
    }
    op.kind = EA_REG;
    return true;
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
    if (AtEnd()) {
        lookupMode = saved;
        return true;
    }
    for (;;) {
        if (s->nops >= 3) return fail();
        Operand& op = s->ops[s->nops];
        op = Operand{};
        SkipBlanks();
        int reg = 0;
        bool ok = false;
        if (Tok().code == T_AT) ok = IndirectOperand(*this, op);
        else if (Tok().code == T_HASH) ok = ImmediateOperand(*this, op);
        else if (RegisterOf(*this, Tok(), reg)) ok = RegisterOperand(*this, op, reg);
        else ok = AddressOrConditionOperand(*this, op);
        if (!ok) return fail();
        ++s->nops;
        SkipBlanks();
        if (Tok().code == T_COMMA) {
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
