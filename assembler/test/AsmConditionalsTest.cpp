#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "assembler/AsmConditionals.h"
#include "assembler/AsmMemoryRun.h"

// The conditional blocks, driven line by line as the engine drives them: a skipped line goes to
// Skip, and a line that ends the skipped region is read again as a statement.

namespace quilla {
namespace {

// Reads "|"-separated lines; statements are "IF n", "ELSE", "ELSEIF n", "ENDIF" (any case, with
// a label or a comment) or any other word, which is "assembled". Answers the assembled words,
// then "E<number>" for each error, in order.
struct Driver {
    AsmConditionals c;
    std::vector<std::string> out;
    int conditionsAsked = 0;

    void Statement(const std::string& line) {
        std::istringstream in(line);
        std::string first, word, rest;
        in >> first;
        word = first;
        if (!line.empty() && line[0] != ' ') in >> word;  // a label in the first column
        std::string upper;
        for (char ch : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        in >> rest;
        auto holds = [&] {
            ++conditionsAsked;
            return rest != "0";
        };
        int error = 0;
        if (upper == "IF") c.If(holds(), 1);
        else if (upper == "ELSE") error = c.Else();
        else if (upper == "ELSEIF") error = c.ElseIf(holds);
        else if (upper == "ENDIF") error = c.EndIf();
        else out.push_back(word);
        if (error) out.push_back("E" + std::to_string(error));
    }

    std::string Run(const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line, '|');) {
            if (c.SkipsLine() && !c.Skip(line + "\n", 1)) continue;
            c.LineTaken();
            Statement(line);
        }
        std::string joined;
        for (const std::string& s : out) joined += (joined.empty() ? "" : " ") + s;
        return joined;
    }
};

TEST(AsmConditionals, BranchesNestAndEndsAreChecked) {
    struct Case {
        const char* lines;
        const char* assembled;
        int depthAtEnd;
    };
    const Case cases[] = {
        {" IF 1| a| ELSE| b| ENDIF| z", "a z", 0},
        {" IF 0| a| ELSE| b| ENDIF| z", "b z", 0},
        {" IF 0| a| ELSEIF 0| b| ELSEIF 1| c| ELSEIF 1| d| ELSE| e| ENDIF", "c", 0},
        {" IF 1| a| ELSEIF 1| b| ELSE| c| ENDIF", "a", 0},
        // Blocks inside a skipped branch are skipped whole, their ELSE included.
        {" IF 0| IF 1| a| ELSE| b| ENDIF| c| ELSE| d| ENDIF", "d", 0},
        {" IF 1| IF 0| a| ELSE| b| ENDIF| c| ELSE| d| ENDIF", "b c", 0},
        {" IF 0| IF 0| IF 1| ENDIF| ENDIF| ELSEIF 1| x| ENDIF", "x", 0},
        // Labels, case and comments; a word followed by another character is no conditional word.
        {"lbl if 0| a|lbl2 Else ; comment| b|\tendif", "b", 0},
        {" IF 0| ELSE:| a| ENDIF(| b| ENDIF", "", 0},
        // Misplaced ends, and a second ELSE.
        {" ELSE| ELSEIF 1| ENDIF| a", "E58 E58 E59 a", 0},
        {" IF 0| ELSE| ELSE| a| ENDIF", "E58 a", 0},
        {" IF 1| ELSE| ELSE| a| ENDIF", "", 0},  // skipped to the ENDIF, the second ELSE too
        {" IF 0| ELSE| ELSEIF 1| a| ENDIF", "E58 a", 0},
        // Blocks still open at the end are the caller's to report.
        {" IF 1| IF 0| a", "", 2},
        {" IF 0| a| ELSE| b", "b", 1},
    };
    for (const Case& k : cases) {
        Driver d;
        EXPECT_EQ(d.Run(k.lines), k.assembled) << k.lines;
        EXPECT_EQ(d.c.Depth(), k.depthAtEnd) << k.lines;
    }
}

// ELSEIF asks for its condition only while the block looks for its branch (an operand that is
// not read cannot report errors).
TEST(AsmConditionals, ElseIfEvaluatesOnlyWhenSeeking) {
    Driver d;
    d.Run(" IF 1| ELSEIF 1| ENDIF| IF 0| ELSEIF 0| ELSEIF 1| ELSEIF 1| ENDIF");
    EXPECT_EQ(d.conditionsAsked, 2 + 2);  // the two IFs, then the ELSEIFs up to the one that holds
}

// An end that meets another kind of block reports the block that is open; a macro expansion left
// early closes the IF blocks it opened and no others.
TEST(AsmConditionals, BlocksOfOtherKindsAndAbandonedExpansions) {
    AsmConditionals c;
    c.StartModule();
    EXPECT_EQ(c.CloseBlock(AsmConditionals::kMacroBlock), 37);
    EXPECT_EQ(c.CloseBlock(AsmConditionals::kRepeatBlock), 68);
    c.If(true, 4);
    c.OpenBlock(AsmConditionals::kRepeatBlock, 7);
    EXPECT_EQ(c.Innermost().kind, AsmConditionals::kRepeatBlock);
    EXPECT_EQ(c.Innermost().line, 7);
    EXPECT_EQ(c.EndIf(), 79);  // the repeat is still open
    EXPECT_EQ(c.Current(), AsmConditionals::kOutside);

    c.If(false, 10);  // the expansion is called inside a skipped branch's ELSE
    EXPECT_EQ(c.Else(), 0);
    const int callDepth = c.Depth();
    c.If(true, 20);
    c.If(false, 21);
    EXPECT_EQ(c.Innermost().line, 21);
    c.AbandonTo(callDepth);
    EXPECT_EQ(c.Depth(), callDepth);
    EXPECT_EQ(c.Current(), AsmConditionals::kElseTaken);
    EXPECT_EQ(c.Innermost().line, 10);
    EXPECT_FALSE(c.SkipsLine());
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Through whole runs: blocks open at the end of the file, of an include file and of a macro, and
// a branch skipped inside a macro expansion.
TEST(AsmConditionals, OpenBlocksAtTheEndsOfFilesAndMacros) {
    struct Case {
        const char* source;
        const char* message;  // nullptr: the run succeeds
    };
    const Case cases[] = {
        {" RSEG CODE\n IF 1\n DB 1\n END\n", "Error[57]"},
        {" RSEG CODE\n#include \"i.inc\"\n ENDIF\n END\n", "Error[57]"},
        {"m MACRO\n IF 1\n DB 1\n ENDM\n RSEG CODE\n m\n END\n", "Error[57]"},
        {"m MACRO a\n IF a\n DB 1\n ELSE\n DB 2\n EXITM\n ENDIF\n DB 3\n ENDM\n RSEG CODE\n m 0\n m 1\n END\n",
         nullptr},
        {" RSEG CODE\n IF 0\n m MACRO\n ENDIF\n DB 1\n END\n", nullptr},
    };
    for (const Case& k : cases) {
        MemoryRun run = AssembleInMemory({{"c.msa", k.source}, {"i.inc", " IF 1\n"}}, {"c.msa", "-S", "-l", "c.lst"});
        if (!k.message) {
            EXPECT_EQ(run.code, 0) << k.source << run.console;
            continue;
        }
        EXPECT_NE(run.code, 0) << k.source;
        EXPECT_TRUE(Has(run.console, k.message)) << k.source << run.console;
    }
    // The expansion with 0 assembles DB 2 and leaves; the one with 1 assembles DB 1 and DB 3.
    MemoryRun run = AssembleInMemory({{"c.msa", cases[3].source}}, {"c.msa", "-S", "-l", "c.lst"});
    const std::string& list = run.written["c.lst"];
    const size_t two = list.find(" 02 "), one = list.find(" 01 "), three = list.find(" 03 ");
    EXPECT_NE(two, std::string::npos) << list;
    EXPECT_TRUE(two < one && one < three && three != std::string::npos) << list;
}

}  // namespace
}  // namespace quilla
