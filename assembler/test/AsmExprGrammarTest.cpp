#include <gtest/gtest.h>

#include <string>

#include "assembler/AsmMemoryRun.h"

// The expression grammar as the engine reads it: the binding of the five binary levels against
// each other, the token that ends an expression, one report per faulty expression, and the
// nesting limit of the parser.

namespace quilla {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// Assembles one source and returns the listing's code column of each line, by line number.
struct Listed {
    MemoryRun run;
    std::string list;
    std::string CodeOf(int line) const {
        char head[16];
        snprintf(head, sizeof head, "\n%5d ", line);
        size_t p = list.find(head);
        if (p == std::string::npos) return "?";
        // "lllll    aaaa cccc    source": the code follows the address.
        std::string row = list.substr(p + 1, list.find('\n', p + 1) - p - 1);
        return row.size() > 14 ? row.substr(14, row.find(' ', 14) - 14) : "";
    }
};

Listed Assemble(const std::string& source) {
    Listed l;
    l.run = AssembleInMemory({{"e.msa", source}}, {"e.msa", "-S", "-c#", "-l", "e.lst"});
    l.list = l.run.written["e.lst"];
    return l;
}

TEST(AsmExprGrammar, LevelsBindFromComparisonToMultiplication) {
    struct Case {
        const char* expr;
        const char* code;
    };
    const Case cases[] = {
        {"1 + 2 == 3", "01"},            // comparison is the loosest
        {"1 OR 2 AND 0", "01"},          // AND binds tighter than OR
        {"0 AND 1 OR 1", "01"},
        {"1 BINOR 2 BINAND 0", "01"},
        {"2 * 3 + 1", "07"},
        {"1 + 2 * 3 == 7 AND 1", "00"},  // 7 == (7 AND 1)
        {"- 2 * 3", "FA"},               // unary minus before the product
        {"LOW 1234h + 1", "35"},         // unary operators bind tighter than binary ones
        {"- - 5", "05"},
        {"((2))*((3))", "06"},
        {"1 - 1 - 1", "FF"},             // left to right
        {"2 , 3", "0203"},               // the comma ends the first item
        {"(\"ab\" = \"ab\") + 1", "02"},
    };
    std::string src = "        ASEG\n";
    for (const Case& c : cases) src += std::string("        DB ") + c.expr + "\n";
    Listed l = Assemble(src + "        END\n");
    EXPECT_EQ(l.run.code, 0) << l.run.console;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(l.CodeOf(static_cast<int>(i) + 2), cases[i].code) << cases[i].expr << "\n" << l.list;
}

// A faulty expression gets one report: the grammar's "Invalid syntax" or, where a word was
// found that cannot stand there, the report for that word.
TEST(AsmExprGrammar, OneReportPerFaultyExpression) {
    struct Case {
        const char* line;
        const char* report;
    };
    const Case cases[] = {
        {"DB 1 +", "Error[0]: Invalid syntax"},
        {"DB (1", "Error[0]: Invalid syntax"},
        {"DB ()", "Error[0]: Invalid syntax"},
        {"DB * 2", "Error[0]: Invalid syntax"},
        {"DB (1 2)", "Error[0]: Invalid syntax"},
        {"DB \"a\" = 3", "Error[0]: Invalid syntax"},
        {"DB R1", "Error[0]: Invalid syntax"},
        {"DB SIZEOF(CODE+1)", "Error[0]: Invalid syntax"},
        {"DB SFB(CODE 2 3)", "Error[0]: Invalid syntax"},
        {"DB SFB(NOSEG)", "Error[47]: Segment name expected"},
        {"DB SIZEOF 3", "Error[47]: Segment name expected"},
        {"DB mac", "Error[84]: Illegal symbol type in symbol 'mac'"},
    };
    for (const Case& c : cases) {
        Listed l = Assemble(std::string("mac     MACRO\n        NOP\n        ENDM\n        RSEG CODE\n        ") + c.line +
                            "\n        END\n");
        EXPECT_EQ(l.run.code, 2) << c.line;
        EXPECT_NE(l.run.console.find(c.report), std::string::npos) << c.line << "\n" << l.run.console;
        EXPECT_EQ(Count(l.run.console, "Error["), 1u) << c.line << "\n" << l.run.console;
    }
}

// Segment functions with and without parentheses, with an offset written with or without an
// operator before it; their values are the linker's.
TEST(AsmExprGrammar, SegmentFunctions) {
    Listed l = Assemble("        RSEG CODE\n        NOP\n        ASEG\n        ORG 10h\n"
                        "        DB SIZEOF CODE\n        DB SIZEOF(CODE) + 1\n        DW SFB(CODE)\n"
                        "        DW SFE CODE\n        DW SFB(CODE + 2)\n        DW SFB(CODE 2)\n        END\n");
    EXPECT_EQ(l.run.code, 0) << l.run.console;
    for (int line = 5; line <= 10; ++line) EXPECT_EQ(l.CodeOf(line), line <= 6 ? ".." : "....") << l.list;
}

// Every operand is one level deeper than the parentheses and unary operators around it; the
// parser stops the run past 200 levels.
TEST(AsmExprGrammar, NestingLimit) {
    struct Case {
        std::string expr;
        int code;
    };
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const Case cases[] = {
        {repeat("(", 199) + "1" + repeat(")", 199), 0},
        {repeat("(", 200) + "1" + repeat(")", 200), 3},
        {repeat("- ", 199) + "1", 0},
        {repeat("- ", 200) + "1", 3},
        {repeat("-(", 99) + "1" + repeat(")", 99) + "+1", 0},
        {repeat("-(", 100) + "1" + repeat(")", 100) + "+1", 3},
        // Binary operators do not nest: a long chain is fine.
        {"0" + repeat("+0", 1000), 0},
    };
    for (const Case& c : cases) {
        MemoryRun r = AssembleInMemory({{"n.msa", "        DB " + c.expr + "\n        END\n"}}, {"n.msa", "-S"});
        EXPECT_EQ(r.code, c.code) << c.expr.substr(0, 40) << "\n" << r.console;
        if (c.code == 3) {
            EXPECT_NE(r.console.find("I N T E R N A L   E R R O R"), std::string::npos) << r.console;
        }
    }
}

}  // namespace
}  // namespace quilla
