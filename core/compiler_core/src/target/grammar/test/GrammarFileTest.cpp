#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/compiler_core/src/target/grammar/GrammarFile.h"
#include "core/compiler_core/src/target/grammar/GrammarTableBuilder.h"

namespace {

using namespace sam8grammar;

GrammarFile ReadSam8() {
    std::ifstream in(SAM8_GRAMMAR_FILE);
    GrammarFile g;
    std::string error;
    EXPECT_TRUE(g.Read(in, error)) << error;
    return g;
}

// The grammar was entered from its published figures; these are the counts it must have.
TEST(Sam8GrammarFile, HasTheCountsOfTheTargetGrammar) {
    const GrammarFile g = ReadSam8();
    EXPECT_EQ(g.terminalCount, 270);
    // Two more than the published figure: a two-byte equality has nonterminals of its own.
    EXPECT_EQ(g.nonterminalCount, 338);
    EXPECT_EQ(g.goalCount, 192);
    EXPECT_EQ(g.ruleCount, 890);
    int leaves = 0, unary = 0, binary = 0;
    for (int a : g.arity) (a == 0 ? leaves : a == 1 ? unary : binary)++;
    EXPECT_EQ(leaves, 45);
    EXPECT_EQ(unary, 75);
    EXPECT_EQ(binary, 150);

    int transparent = 0, regalOnly = 0, regalOnlyWithoutCopy = 0, both = 0, bothWithCopy = 0, unselected = 0;
    for (int r = 0; r < g.ruleCount; ++r) {
        const bool copy = !g.copyAction[r].empty();
        if (!g.regalAction[r]) {
            EXPECT_TRUE(g.emptyCodegen[r]) << r;
            EXPECT_TRUE(copy) << r;
            ++transparent;
        } else if (g.emptyCodegen[r]) {
            ++regalOnly;
            regalOnlyWithoutCopy += !copy;
        } else {
            ++both;
            bothWithCopy += copy;
        }
        unselected += g.unselected[r];
    }
    EXPECT_EQ(transparent, 186);
    EXPECT_EQ(regalOnly, 33);
    EXPECT_EQ(regalOnlyWithoutCopy, 15);
    EXPECT_EQ(both, 671);
    EXPECT_EQ(bothWithCopy, 172);
    // Three fewer than the published figure: the stores of one, two and four bytes through the
    // small code model's indexed frame operand are selected (rules 596, 605, 576), so a
    // parameter's copy into the frame needs no register for the frame address.
    EXPECT_EQ(unselected, 57);

    // Code-generation routines are named by lists of rules.
    EXPECT_EQ(g.codegenName[72], "TaLoad1");
    EXPECT_EQ(g.codegenName[715], "TaLoad4");
    EXPECT_EQ(g.codegenName[242], "TaEqualCondition");
    EXPECT_EQ(g.codegenName[887], "TaEqualCondition");
    EXPECT_EQ(g.codegenName[0], "");

    // Sample productions, as the grammar lists them.
    auto has = [&](int rule, int left, int terminal, int first, int second) {
        for (const Production& p : g.productions)
            if (p.rule == rule && p.left == left && p.terminal == terminal && p.first == first && p.second == second)
                return true;
        return false;
    };
    EXPECT_TRUE(has(287, 0, 0, -1, -1));
    EXPECT_TRUE(has(496, 140, 269, -1, -1));
    EXPECT_TRUE(has(302, 23, 262, 129, 130));
    EXPECT_TRUE(has(-1, 67, 269, -1, -1));   // a pattern nonterminal
    EXPECT_TRUE(has(-1, 156, 191, 122, 84));
    bool chain = false;
    for (const Chain& c : g.chains) chain |= c.rule == 888 && c.left == 335 && c.right == 334;
    EXPECT_TRUE(chain);
    EXPECT_EQ(g.regvarClasses.at(267), 0);
    EXPECT_EQ(g.regvarClasses.at(269), 2);
    EXPECT_TRUE(g.rightFirst[262]);
    EXPECT_FALSE(g.rightFirst[261]);
}

// The names the target's interface answers terminals by (generated into Sam8GrammarNames.h).
TEST(Sam8GrammarFile, NamesTheTerminalsTheTargetAnswers) {
    const GrammarFile g = ReadSam8();
    EXPECT_EQ(g.terminalNames.size(), 247u);
    EXPECT_EQ(g.terminalNames.at(208), "SwitchValue");
    EXPECT_EQ(g.terminalNames.at(61), "IntrinsicStatement");
    EXPECT_EQ(g.terminalNames.at(88), "Const24Zero");
    EXPECT_EQ(g.terminalNames.at(238), "Const24");
    EXPECT_EQ(g.terminalNames.at(137), "PostIncrement8By1");
    EXPECT_EQ(g.terminalNames.at(267), "RegisterVariable8");
}

TEST(Sam8GrammarFile, RefusesBrokenGrammars) {
    struct Case {
        const char* text;
        const char* error;
    };
    const char* head = "terminals 4\nnonterminals 3\ngoals 2\nrules 5\nleaves 0\nunary 1\n";
    const Case cases[] = {
        {"t0 -> 1:1(0)", "line 7: t0 takes 0 operands"},
        {"t1 -> 1:1(0,1)", "line 7: t1 takes 1 operands"},
        {"t2 -> 1:1(0,2)", "line 7: operand goal without goal column"},
        {"t2 -> 9:1(0,1)", "line 7: rule out of range"},
        {"chain 1 <- 2:7", "line 7: chain out of range"},
        {"copy value 1\ncopy left-value 1", "line 8: rule 1 has two copy actions"},
        {"copy sideways 1", "line 7: unknown copy action"},
        {"frobnicate 1", "line 7: unknown line 'frobnicate'"},
        {"right-first 1", "line 7: only binary terminals choose an order"},
        {"regvar 2 0", "line 7: register variable must be a leaf"},
        {"regal 1: rel(B)\nregal 1 2: rel(L)", "line 8: rule 1 has two allocation actions"},
        {"no-regal 3\nregal 3: rel(B)", "rule 3 is listed without allocation action but has one"},
        {"action 2 regal RegalTwo\nregal 2: rel(B)", "rule 2 has two allocation actions"},
        {"action 1 2 codegen One\naction 2 codegen Two", "line 8: rule 2 has two codegen routines"},
        {"action 1-9 codegen Many", "line 7: rule out of range"},
        {"terminal 4 Beyond", "line 7: terminal out of range"},
        {"terminal 0 Zero\nterminal 0 Again", "line 8: t0 has two names"},
        {"terminal 0 Zero\nterminal 1 Zero", "line 8: name Zero given twice"},
    };
    for (const Case& c : cases) {
        std::istringstream in(std::string(head) + c.text + "\n");
        GrammarFile g;
        std::string error;
        EXPECT_FALSE(g.Read(in, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Sam8GrammarFile, CostModelCountsWhatRulesEmit) {
    const GrammarFile g = ReadSam8();
    EXPECT_EQ(g.cost[0].bytes, 0);     // transparent
    EXPECT_EQ(g.cost[369].bytes, 0);   // allocation only: 0 <- t202(21)
    EXPECT_EQ(g.cost[538].bytes, 2);   // a byte register computed: 20 <- t193(20)
    EXPECT_EQ(g.cost[541].bytes, 0);   // listed with an empty code-generation action
    EXPECT_EQ(g.cost[539].bytes, 4);   // a register pair: 19 <- t194(19)
    EXPECT_EQ(g.cost[564].bytes, 8);   // four bytes: 22 <- t197(22)
    EXPECT_EQ(g.cost[287].bytes, 2);   // a statement
    std::istringstream in(
        "terminals 2\nnonterminals 2\ngoals 2\nrules 3\nleaves 0\nunary 1\nwidth 2 1\n"
        "t0 -> 0:1\nt1 -> 1:1(1); 2:0(1)\ncost 1 7\n");
    GrammarFile small;
    std::string error;
    ASSERT_TRUE(small.Read(in, error)) << error;
    EXPECT_EQ(small.cost[0].bytes, 4);
    EXPECT_EQ(small.cost[1].bytes, 7);
    EXPECT_EQ(small.cost[2].bytes, 0);
}

TEST(Sam8GrammarTables, BuildingTwiceGivesTheSameTables) {
    const GrammarFile g = ReadSam8();
    BuiltTables a, b;
    std::string error;
    ASSERT_TRUE(BuildTables(g, a, error)) << error;
    ASSERT_TRUE(BuildTables(g, b, error)) << error;
    EXPECT_EQ(a.stateCount, b.stateCount);
    EXPECT_EQ(a.itemOf, b.itemOf);
    EXPECT_EQ(a.rowOfState, b.rowOfState);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].first, b.items[i].first);
        EXPECT_EQ(a.items[i].second, b.items[i].second);
    }
    // Every pattern of the grammar has its item, and only those: the published 377 and the three
    // stores through the indexed frame operand.
    EXPECT_EQ(a.patternCount, 380);
}

TEST(Sam8GrammarTables, AStateLimitStopsABuildThatDoesNotClose) {
    const GrammarFile g = ReadSam8();
    BuiltTables t;
    std::string error;
    EXPECT_FALSE(BuildTables(g, t, error, 100));
    EXPECT_EQ(error, "the automaton does not close within 100 states");
}

}  // namespace
