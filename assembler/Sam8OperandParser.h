#pragma once
#include <cstdint>

#include "assembler/AsmScanner.h"
#include "assembler/AsmSymbolTable.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// Reads the operands of a SAM8 instruction, from the scanner's current token to the line's
// end, into the statement's operand records: working registers and pairs (r, rr), their
// indirect forms (@r, @rr), immediates (#value, with T: or N: for the size), indexed forms
// (value[r], value[rr]), register and memory addresses with their bits (address.bit), and
// condition codes, spelled as such (EQ, NZ, …) or as comparison operators. One small parser
// per form, over a few token helpers. The expressions inside are read by the host, through the
// expression grammar.
class Sam8OperandParser {
public:
    class Host {
    public:
        // The expression at the current token, read and solved; false when it does not read.
        virtual bool OperandExpression(Expr*& out) = 0;

    protected:
        ~Host() = default;
    };

    static constexpr int kMaxOperands = 3;
    // A register entry's value: the working register's number, or this plus the pair's first.
    static constexpr int kRegisterPairBase = 256;

    Sam8OperandParser(AsmScanner& scanner, AsmSymbolTable& symbols, Host& host)
        : scanner_(scanner), symbols_(symbols), host_(host) {}

    // The operands of s (none on an empty field). False at the first one that does not read,
    // or when more than three are given; the scanner is left where reading stopped.
    bool Parse(Stmt* s);

private:
    bool ParseOperand(Operand& op);
    bool ParseIndirect(Operand& op);
    bool ParseImmediate(Operand& op);
    bool ParseIndex(Operand& op, int size);
    bool ParseRegister(Operand& op, int reg);
    bool ParseAddressOrCondition(Operand& op);
    bool ParseSizedAddress(Operand& op, bool t8);
    bool ParseBit(Operand& op, int kind);  // ".bit" after a register or address

    // Token helpers.
    const Token& Tok() const { return scanner_.Tok(); }
    void Next() { scanner_.Next(); }
    void SkipBlanks() { scanner_.SkipBlanks(); }
    void NextNonBlank() {
        Next();
        SkipBlanks();
    }
    // The mode-4 entry of the current token when it is a name: registers, the target's words.
    Entry* Word();
    bool Register(int& reg);
    Entry* TargetWord();
    // A size prefix T: or N: at the current token: 1 for T:, 2 for N: (taken), 0 when none.
    int SizePrefix(bool allowN);
    bool Expression(Expr*& out) { return host_.OperandExpression(out); }

    AsmScanner& scanner_;
    AsmSymbolTable& symbols_;
    Host& host_;
};

}  // namespace quilla
