/*
 * Checks macro definitions and preprocessor conditions without scanning a file: the tests fill a
 * PbMacroTable, then ask it for expanded text or for the value of a condition. Replacements and
 * arguments go in as lists of tokens and come back as one string, so the expected texts also fix
 * where blanks stand. A wrong number of arguments gives an empty text, while expanding a name that
 * is not defined as that kind throws, and a condition that cannot be parsed counts as 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>

#include "ide/projectmanager/engine/browse/PbExpressionParser.h"
#include "ide/projectmanager/engine/browse/PbMacroTable.h"

namespace {

TEST(PbMacroTable, TheFirstDefinitionStaysUntilItIsUndefined)
{
    PbMacroTable table;
    table.DefineObjectLike("A", {"1"});
    // A second definition of a known name is ignored, so A still expands to 1. Undefine returns
    // how many definitions it removed, first 1 and then 0.
    table.DefineObjectLike("A", {"2"});
    EXPECT_EQ(table.ExpandObjectLike("A"), "1");
    EXPECT_EQ(table.Undefine("A"), 1);
    EXPECT_EQ(table.Undefine("A"), 0);
    table.DefineFunctionLike("A", {"x"}, {"x"});
    // The second argument chooses the kind, 1 for function-like and 0 for object-like, like the
    // first value of a PbMacroDefinition below.
    EXPECT_TRUE(table.IsMacro("A", 1));
    EXPECT_FALSE(table.IsMacro("A", 0));
    EXPECT_TRUE(table.IsDefined("A"));
}

TEST(PbMacroTable, PredefinedSymbolsAreOneTokenOrAFunctionWithoutParameters)
{
    PbMacroTable table;
    table.DefinePredefined("E", "");
    table.DefinePredefined("W", "unsigned short int");
    table.DefinePredefined("F(x)", "1");
    EXPECT_EQ(table.ExpandObjectLike("E"), "");
    EXPECT_EQ(table.ExpandObjectLike("W"), "unsigned short int");
    EXPECT_TRUE(table.IsMacro("F", 1));
    EXPECT_EQ(table.ExpandFunctionLike("F", {{"a"}}), "");
    EXPECT_EQ(table.ExpandFunctionLike("F", {{}}), "");
}

TEST(PbMacroTable, ExpandsReplacementsWithArgumentsStringsAndPastes)
{
    struct Case {
        PbTokenTexts replacement;
        std::vector<PbTokenTexts> arguments;
        const char* text;
    };
    // Tokens are joined by one blank, except around a paste and after a stringized argument: a ##
    // b with 1 and x y gives "1x y". A # before a name that is no parameter disappears, as does a
    // ## or # with nothing to work on. The last two rows pass one and three arguments for two
    // parameters.
    const Case cases[] = {
        {{"a", "+", "b"}, {{"1"}, {"x", "y"}}, "1 + x y"},
        {{"a", "##", "b"}, {{"1"}, {"x", "y"}}, "1x y"},
        {{"#", "a"}, {{"1"}, {"x", "y"}}, "\"1\""},
        {{"#", "a", "b"}, {{"1"}, {"x", "y"}}, "\"1\"x y"},
        {{"(", "#", "c", ")"}, {{"1"}, {"x"}}, "(c )"},
        {{"##", "a", "##"}, {{"1"}, {}}, "1"},
        {{"a", "#"}, {{"1"}, {}}, "1"},
        {{"a"}, {{"1"}}, ""},
        {{"a"}, {{"1"}, {"2"}, {"3"}}, ""},
    };
    for (const Case& c : cases) {
        PbMacroTable table;
        table.DefineFunctionLike("F", {"a", "b"}, c.replacement);
        EXPECT_EQ(table.ExpandFunctionLike("F", c.arguments), c.text);
    }
    PbMacroTable table;
    table.DefineObjectLike("O", {"##", "x", "##", "y", "z", "##"});
    EXPECT_EQ(table.ExpandObjectLike("O"), "xy z");
}

TEST(PbMacroTable, ExpandingWhatIsNotDefinedSoFails)
{
    PbMacroTable table;
    table.DefineFunctionLike("F", {}, {});
    table.DefineObjectLike("O", {});
    struct Case {
        std::function<void()> expand;
        const char* message;
    };
    // A macro of the other kind is reported with the same words as an undefined one, so F fails as
    // an object-like macro although it exists.
    const Case cases[] = {
        {[&] { table.ExpandObjectLike("F"); }, "Expansion of undefined object-like macro 'F'"},
        {[&] { table.ExpandObjectLike("X"); }, "Expansion of undefined object-like macro 'X'"},
        {[&] { table.ExpandFunctionLike("O", {}); }, "Expansion of undefined function-like macro 'O'"},
        {[&] {
             PbMacroDefinition{0, {}, {}}.Expand({});
         },
         "Expansion of object-like macro with arguments"},
        {[&] {
             PbMacroDefinition{1, {}, {}}.Expand();
         },
         "Expansion of function-like macro without arguments"},
    };
    for (const Case& c : cases) {
        try {
            c.expand();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(PbExpressionParser, EvaluatesConditionsAsTheRulesSay)
{
    PbMacroTable table;
    table.DefineObjectLike("X", {});
    table.DefineObjectLike("NEG", {"-", "1"});
    table.DefineObjectLike("TWO", {"2"});
    table.DefineObjectLike("SELF", {"SELF"});
    table.DefineObjectLike("PING", {"PONG"});
    table.DefineObjectLike("PONG", {"PING"});
    table.DefineObjectLike("T", {"true"});
    table.DefineObjectLike("LOOP", {"(", "LOOP", ")"});
    table.DefineFunctionLike("F", {"x", "y"}, {"x", "+", "y"});
    table.DefineFunctionLike("G", {"x"}, {"G", "(", "x", ")"});
    table.DefineFunctionLike("Z", {}, {"5"});
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Conditions use wrapping 32-bit arithmetic: 2147483647 + 1 becomes INT32_MIN, but a literal
    // that is too large stops at INT32_MAX. Shift counts are taken modulo 32, so 1 << 33 is 2, and
    // division by zero gives 0. Tokens after a complete expression are ignored, which makes both
    // "1 2" and "1 ? 2 : 3" equal to 1. 'ab' is 97 * 256 + 98 = 24930. SELF, PING, LOOP and G must
    // end with 0 instead of expanding forever.
    const Case cases[] = {
        {"", 0},
        {"1 +", 0},
        {"1 2", 1},
        {"A = 1", 0},
        {"defined X", 1},
        {"defined(X)", 1},
        {"defined ( X )", 1},
        {"defined Y", 0},
        {"defined", 0},
        {"! defined Y", 1},
        {"NEG", 0},
        {"NEG < 0", 0},
        {"SELF", 0},
        {"PING", 0},
        {"LOOP", 0},
        {"G(1)", 0},
        {"F((1),2)", 3},
        {"F(1)", 0},
        {"Z()", 5},
        {"'a'", 97},
        {"'\\n'", 10},
        {"'\\101'", 65},
        {"'\\x41'", 65},
        {"'ab'", 24930},
        {"'\\z'", 0},
        {"'\\200abc'", 0},
        {"'\\x80abc'", 0x80abc},
        {"2147483647 + 1", INT32_MIN},
        {"4294967295", INT32_MAX},
        {"1 << 33", 2},
        {"-8 >> 1", -4},
        {"-(-2147483647 - 1) / -1", 0},
        {"(-2147483647 - 1) % -1", 0},
        {"7 / 0 + 7 % 0", 0},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"true", 1},
        {"false", 0},
        {"T", 0},
        {"- -1", 0},
        {"-(-1)", 1},
        {"TWO * 3 + 1 == 7 && 1 || 0", 1},
        {"1 ? 2 : 3", 1},
        {"0x1F + 010 + 10UL", 49},
        {"~0", -1},
        {"UNDEFINED + 1", 1},
        {"(1", 0},
        {"3 > 2 > 1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Evaluate(c.text), c.value) << c.text;
}

TEST(PbExpressionParser, KeepsTheReasonOfAFailure)
{
    PbMacroTable table;
    PbExpressionParser parser(table);
    EXPECT_EQ(parser.Parse("(1"), 0);
    // A result of 0 may also be a valid value, so only Succeeded tells a failure apart. The empty
    // quotes in the message stand for the end of the input.
    EXPECT_FALSE(parser.Succeeded());
    EXPECT_EQ(parser.Failure(), "Expected ')' but got ''");
}

TEST(PbExpressionParser, DeepParenthesesFailInsteadOfExhaustingTheStack)
{
    PbMacroTable table;
    // Both texts are well formed and would be worth 1, so the 0 shows that the nesting limit was
    // hit; 200 levels must still be accepted.
    EXPECT_EQ(table.Evaluate(std::string(100000, '(') + "1" + std::string(100000, ')')), 0);
    EXPECT_EQ(table.Evaluate(std::string(200, '(') + "1" + std::string(200, ')')), 1);
}

}  // namespace
