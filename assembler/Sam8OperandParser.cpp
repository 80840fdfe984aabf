#include "assembler/Sam8OperandParser.h"

#include "assembler/Sam8Table.h"

namespace quilla {
namespace {

// The target's words of an operand: a condition code, the word T (a size prefix, or the
// condition code of the same spelling) and the word N (a size prefix).
constexpr int kConditionWord = K_TARGET, kWordT = K_TARGET + 1, kWordN = K_TARGET + 2;

// The condition code a comparison operator stands for (EQ, NE, GE, LT, GT, LE, ULT, UGT), or -1.
int ConditionOfOperator(int64_t code) {
    switch (code) {
    case OP_EQ: return 6;
    case OP_NE: return 14;
    case OP_GE: return 9;
    case OP_LT: return 1;
    case OP_GT: return 10;
    case OP_LE: return 2;
    case OP_ULT: return 7;
    case OP_UGT: return 11;
    default: return -1;
    }
}

}  // namespace

bool Sam8OperandParser::Parse(Stmt* s) {
    SkipBlanks();
    s->nops = 0;
    if (scanner_.AtEnd()) return true;
    for (;;) {
        if (s->nops >= kMaxOperands) return false;
        Operand& op = s->ops[s->nops];
        op = Operand{};
        SkipBlanks();
        if (!ParseOperand(op)) return false;
        ++s->nops;
        SkipBlanks();
        if (Tok().code == T_COMMA) {
            Next();
            continue;
        }
        return scanner_.AtEnd();
    }
}

bool Sam8OperandParser::ParseOperand(Operand& op) {
    if (Tok().code == T_AT) return ParseIndirect(op);
    if (Tok().code == T_HASH) return ParseImmediate(op);
    int reg = 0;
    if (Register(reg)) return ParseRegister(op, reg);
    return ParseAddressOrCondition(op);
}

// @r, @rr, @T:address and @address, from the "@".
bool Sam8OperandParser::ParseIndirect(Operand& op) {
    NextNonBlank();
    int reg = 0;
    if (Register(reg)) {
        op.kind = reg >= kRegisterPairBase ? EA_IRR : EA_IR;
        op.reg = reg;
        Next();
        return true;
    }
    const Entry* tw = TargetWord();
    if (tw && tw->kind == kWordT && SizePrefix(false)) {
        op.kind = EA_IREG8;
        return Expression(op.e1);
    }
    op.kind = EA_IREG;
    return Expression(op.e1);
}

// #value, #T:value and #N:value, and the indexed forms value[r] and value[rr], from the "#".
bool Sam8OperandParser::ParseImmediate(Operand& op) {
    NextNonBlank();
    const int size = SizePrefix(true);
    if (!Expression(op.e1)) return false;
    SkipBlanks();
    if (Tok().code == T_LBRK) return ParseIndex(op, size);
    op.kind = size == 1 ? EA_IMM8 : size == 2 ? EA_IMM16 : EA_IMM;
    return true;
}

// "[r]" or "[rr]" after an immediate's value; an N: index needs a pair.
bool Sam8OperandParser::ParseIndex(Operand& op, int size) {
    NextNonBlank();
    int reg = 0;
    if (!Register(reg)) return false;
    NextNonBlank();
    if (Tok().code != T_RBRK) return false;
    Next();
    op.reg = reg;
    if (reg >= kRegisterPairBase) {
        op.kind = size == 1 ? EA_XRR8 : size == 2 ? EA_XRR16 : EA_XRR;
        return true;
    }
    if (size == 2) return false;
    op.kind = size == 1 ? EA_XR8 : EA_XR;
    return true;
}

// A working register or pair, and a working register's bit r.b, from the register's name.
bool Sam8OperandParser::ParseRegister(Operand& op, int reg) {
    NextNonBlank();
    op.reg = reg;
    if (reg < kRegisterPairBase && Tok().code == T_DOT) return ParseBit(op, EA_RBIT);
    op.kind = reg >= kRegisterPairBase ? EA_RR : EA_R;
    return true;
}

// A condition code, or an address: T:address(.bit), N:address, address(.bit).
bool Sam8OperandParser::ParseAddressOrCondition(Operand& op) {
    const Entry* word = Word();
    const Entry* tw = word && word->kind >= K_TARGET ? word : nullptr;
    if (const int size = tw ? SizePrefix(true) : 0) return ParseSizedAddress(op, size == 1);
    if (tw && (tw->kind == kConditionWord || tw->kind == kWordT)) {
        op.kind = EA_CC;
        op.cc = static_cast<int>(tw->value);
        Next();
        return true;
    }
    const int cc = word && word->kind == K_OPERATOR ? ConditionOfOperator(word->value) : -1;
    if (cc >= 0) {
        op.kind = EA_CC;
        op.cc = cc;
        Next();
        return true;
    }
    if (!Expression(op.e1)) return false;
    SkipBlanks();
    if (Tok().code == T_DOT) return ParseBit(op, EA_REGBIT);
    op.kind = EA_REG;
    return true;
}

// The address after T: (a register, with an optional bit) or N: (a 16-bit address).
bool Sam8OperandParser::ParseSizedAddress(Operand& op, bool t8) {
    if (!Expression(op.e1)) return false;
    SkipBlanks();
    if (t8 && Tok().code == T_DOT) return ParseBit(op, EA_REGBIT8);
    op.kind = t8 ? EA_REG8 : EA_DA16;
    return true;
}

bool Sam8OperandParser::ParseBit(Operand& op, int kind) {
    Next();
    op.kind = kind;
    return Expression(op.e2);
}

Entry* Sam8OperandParser::Word() {
    // A name between back quotes is a user symbol, never a register, condition or operator.
    if (Tok().code != T_NAME || Tok().quotedName) return nullptr;
    // Keyed on the token: the helpers below ask again for the same token at no cost.
    return symbols_.Lookup(Tok().text, 4, nullptr, scanner_.Serial() + 1);
}

bool Sam8OperandParser::Register(int& reg) {
    const Entry* e = Word();
    if (!e || e->kind != K_REGISTER) return false;
    reg = static_cast<int>(e->value);
    return true;
}

Entry* Sam8OperandParser::TargetWord() {
    Entry* e = Word();
    return e && e->kind >= K_TARGET ? e : nullptr;
}

int Sam8OperandParser::SizePrefix(bool allowN) {
    const Entry* tw = TargetWord();
    if (!tw || !(tw->kind == kWordT || (allowN && tw->kind == kWordN))) return 0;
    // The colon directly after the word; the scanner may have taken it with the name.
    const bool colonTaken = Tok().labelColon;
    if (!colonTaken && scanner_.Peek() != ':') return 0;
    const int size = tw->kind == kWordT ? 1 : 2;
    Next();
    if (!colonTaken) Next();
    return size;
}

}  // namespace quilla
