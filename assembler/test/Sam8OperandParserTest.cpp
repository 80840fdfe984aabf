#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "assembler/AsmScanner.h"
#include "assembler/AsmSymbolTable.h"
#include "assembler/Sam8OperandParser.h"
#include "assembler/Sam8Table.h"

// The operand parser over a real scanner and a symbol table holding the target's registers,
// condition words and comparison operators. Expressions are single numbers or symbols here,
// read by the test's host, so that what is checked is the operand forms around them.

namespace quilla {
namespace {

class Harness final : public AsmScanner::Host, public Sam8OperandParser::Host {
public:
    AsmSymbolTable symbols;
    AsmScanner scanner{*this};
    Sam8OperandParser parser{scanner, symbols, *this};
    std::deque<Expr> exprs;
    std::map<const Expr*, std::string> texts;

    Harness() {
        for (int r = 0; r < 16; ++r) symbols.Register("R" + std::to_string(r), K_REGISTER)->value = r;
        for (int r = 0; r < 16; r += 2) symbols.Register("RR" + std::to_string(r), K_REGISTER)->value = 256 + r;
        for (const TargetWord& w : ConditionWords()) symbols.Register(w.name, w.kind)->value = w.value;
        const std::pair<const char*, int> comparisons[] = {{"EQ", OP_EQ}, {"NE", OP_NE}, {"GE", OP_GE}, {"LT", OP_LT},
                                                           {"GT", OP_GT}, {"LE", OP_LE}, {"ULT", OP_ULT}, {"UGT", OP_UGT},
                                                           {"LOW", OP_LOW}};
        for (const auto& [name, code] : comparisons) symbols.Register(name, K_OPERATOR)->value = code;
    }

    // A number or a name that is no keyword, as the expression grammar would take it alone.
    bool OperandExpression(Expr*& out) override {
        const Token& t = scanner.Tok();
        const bool name = t.code == T_NAME && !symbols.Lookup(t.text, 4, nullptr, 0);
        if (t.code != T_NUMBER && !name) return false;
        out = &exprs.emplace_back();
        texts[out] = t.code == T_NUMBER ? std::to_string(t.value) : t.text;
        scanner.Next();
        return true;
    }
    TextMacro* TextMacroNamed(const std::string&) override { return nullptr; }
    void TextMacroUsed(TextMacro&) override {}
    void ScanError(int, const std::string&, long) override {}
    void ScanWarning(int, const std::string&) override {}

    // The operands of a line as "kind:register:condition:e1:e2" each, or "!" when refused.
    std::string Parse(const std::string& operands) {
        scanner.StartLine(operands + "\n");
        scanner.Next();
        Stmt s;
        if (!parser.Parse(&s)) return "!";
        std::string out;
        for (int i = 0; i < s.nops; ++i) {
            const Operand& op = s.ops[i];
            char kind[16];
            snprintf(kind, sizeof kind, "%x", op.kind);
            out += (i ? " " : "") + std::string(kind) + ":" + std::to_string(op.reg) + ":" + std::to_string(op.cc) + ":" +
                   (op.e1 ? texts[op.e1] : "-") + ":" + (op.e2 ? texts[op.e2] : "-");
        }
        return out;
    }
};

std::string Op(int kind, int reg, int cc, const char* e1 = "-", const char* e2 = "-") {
    char buf[80];
    snprintf(buf, sizeof buf, "%x:%d:%d:%s:%s", kind, reg, cc, e1, e2);
    return buf;
}

TEST(Sam8OperandParser, OperandForms) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"R3", Op(EA_R, 3, 0)},
        {"RR4", Op(EA_RR, 260, 0)},
        {"@R2", Op(EA_IR, 2, 0)},
        {"@ RR6", Op(EA_IRR, 262, 0)},
        {"@T:20", Op(EA_IREG8, 0, 0, "20")},
        {"@40", Op(EA_IREG, 0, 0, "40")},
        {"@N:40", "!"},  // no N: after "@"
        {"#5", Op(EA_IMM, 0, 0, "5")},
        {"#T:5", Op(EA_IMM8, 0, 0, "5")},
        {"# N:300", Op(EA_IMM16, 0, 0, "300")},
        {"#TAB[R1]", Op(EA_XR, 1, 0, "TAB")},
        {"#T:5 [ R1 ]", Op(EA_XR8, 1, 0, "5")},
        {"#5[RR2]", Op(EA_XRR, 258, 0, "5")},
        {"#T:5[RR2]", Op(EA_XRR8, 258, 0, "5")},
        {"#N:5[RR2]", Op(EA_XRR16, 258, 0, "5")},
        {"#N:5[R1]", "!"},  // a long index needs a pair
        {"#5[X]", "!"},
        {"#5[R1", "!"},
        {"#", "!"},
        {"R1.3", Op(EA_RBIT, 1, 0, "-", "3")},
        {"RR2.3", "!"},
        {"40", Op(EA_REG, 0, 0, "40")},
        {"PORT.7", Op(EA_REGBIT, 0, 0, "PORT", "7")},
        {"T:30", Op(EA_REG8, 0, 0, "30")},
        {"T:30.2", Op(EA_REGBIT8, 0, 0, "30", "2")},
        {"N:1000", Op(EA_DA16, 0, 0, "1000")},
        {"N:1000.1", "!"},
        {"Z", Op(EA_CC, 0, 6)},
        {"ULE", Op(EA_CC, 0, 3)},
        {"T", Op(EA_CC, 0, 8)},    // T without a colon is the condition code
        {"T :5", "!"},             // a size prefix is written without blanks
        {"EQ", Op(EA_CC, 0, 6)},   // comparison operators name conditions
        {"UGT", Op(EA_CC, 0, 11)},
        {"LT", Op(EA_CC, 0, 1)},
        {"LOW", "!"},              // other operators do not
        {"N", "!"},
    };
    Harness h;
    for (const Case& c : cases) EXPECT_EQ(h.Parse(c.text), c.expected) << "'" << c.text << "'";
}

TEST(Sam8OperandParser, OperandLists) {
    Harness h;
    EXPECT_EQ(h.Parse("R1,#2"), Op(EA_R, 1, 0) + " " + Op(EA_IMM, 0, 0, "2"));
    EXPECT_EQ(h.Parse(" NZ , LOOP "), Op(EA_CC, 0, 14) + " " + Op(EA_REG, 0, 0, "LOOP"));
    EXPECT_EQ(h.Parse("R1,R2,R3"), Op(EA_R, 1, 0) + " " + Op(EA_R, 2, 0) + " " + Op(EA_R, 3, 0));
    for (const char* refused : {"R1,R2,R3,R4", "R1 R2", "R1,", ",R1", "R1)"}) EXPECT_EQ(h.Parse(refused), "!") << refused;
}

}  // namespace
}  // namespace quilla
