// The scanner and grammar of the macro language: tokens, trees, positions and the syntax-error
// texts the generated parser gives.
#include <sstream>

#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/macro/test/MacroFixture.h"

namespace {

using namespace macro_test;

class ParserTest : public MacroFixture {
protected:
    // One parse reduced to what the syntax tests compare. The result is 0 for accepted text, 1 for
    // a syntax error and 2 when the parser's stack runs out.
    struct Outcome {
        int result;
        std::string message;
        std::uint32_t line;
        std::uint32_t column;
    };
    // Hands the text over as it stands, so the caller must put a start token such as @EXPR@ or
    // @FILE@ and a line end in front. Unlike Parse, it records no test failure when the text is
    // refused.
    Outcome Syntax(const std::string& text) {
        DeParseState state;
        const int result = DeParseText(text, DuContext::Global(), 0, state);
        return {result, state.message, state.errorLine, state.errorColumn};
    }
    // Prints the tree back as source text; empty when parsing failed, which Parse has by then
    // recorded as a failure.
    std::string Printed(const std::string& text) {
        const DeOperatorPtr tree = Parse(text);
        std::ostringstream stream;
        if (tree) tree->Print(stream);
        return stream.str();
    }
};

TEST_F(ParserTest, ExpressionsBuildTheirTrees) {
    // Blanks and comments vanish in print while numbers keep their spelling, such as 089. A union
    // tag prints as struct.
    const struct { const char* text; const char* printed; } cases[] = {
        {"a+++b", "a+++b"},
        {"a + b * c", "a+b*c"},
        {"x = y += 3", "x=y+=3"},
        {"p->q.r[2](1, \"s\")", "p->q.r[2](1, \"s\")"},
        {"(int)x", "(int)x"},
        {"(unsigned long *)x", "(unsigned long*)x"},
        {"sizeof(struct s)", "sizeof(struct s)"},
        {"sizeof(union s)", "sizeof(struct s)"},
        {"sizeof x", "sizeof x"},
        {"main\\counter", "main\\counter"},
        {"\\counter", "\\counter"},
        {"::counter", "::counter"},
        {"#LABEL", "#LABEL"},
        {"#`odd name`", "#odd name"},
        {"`int x`", "int x"},
        {"a ? b : c ? d : e", "a?b:c?d:e"},
        {"!a && ~b || -c", "!a&&~b||-c"},
        {"x // comment\n", "x"},
        {"x /* a * comment */ + 1", "x+1"},
        {"0b101u + 089 + 0x1Fl + 1.5e3f", "0b101u+089+0x1Fl+1.5e3f"},
        {"a<<=b>>=c", "a<<=b>>=c"},
        {"i--,--i", "i--,--i"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printed(c.text), c.printed) << c.text;
    // a+++b is (a++) + b.
    const DeOperatorPtr tree = Parse("a+++b");
    // The printed text alone cannot tell (a++)+b from a+(++b), so the node types are checked: an
    // addition whose left operand is a post-increment.
    const auto* add = dynamic_cast<const DeAddOp*>(tree.get());
    ASSERT_NE(add, nullptr);
    EXPECT_NE(dynamic_cast<const DePostIncOp*>(add->Left()), nullptr);
}

TEST_F(ParserTest, ConstantsScanAsTheLanguageSpellsThem) {
    // A character constant is a signed char: 0xE9 is 233, and 233 - 256 = -23. A lone quote or
    // backslash between quotes stands for itself.
    const struct { const char* text; std::int64_t value; } cases[] = {
        {"0b101u", 5}, {"0x1F", 31}, {"017", 15}, {"'A'", 65}, {"'\\n'", 10}, {"'\\t'", 9}, {"'\\r'", 13},
        {"'\\''", 39}, {"'''", 39}, {"'\\'", 92}, {"'\xE9'", -23}, {"0L", 0}, {"1u+1", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.text), c.value) << c.text;
    // After c the source has an escaped backslash and then \0; the result has one backslash and
    // the digit 0, so \0 puts no NUL into the string.
    EXPECT_EQ(Eval(*Parse("\"a\\tb\\\"c\\\\\\0\"")).Format(0, false), "a\tb\"c\\0");
    // An unterminated string ends at its line end.
    EXPECT_EQ(Eval(*Parse("\"abc\n")).Format(0, false), "abc");
    // An upper-case B is no binary prefix, and an exponent needs digits: the number ends early and
    // the rest scans as an identifier.
    EXPECT_EQ(Syntax("@EXPR@\n0B101").message, "syntax error, unexpected IDENTIFIER, expecting $end");
    EXPECT_EQ(Syntax("@EXPR@\n1e").message, "syntax error, unexpected IDENTIFIER, expecting $end");
}

TEST_F(ParserTest, SyntaxErrorsNameTheTokenAndWhatWasExpected) {
    // Columns count from 1: in "f() { a b; }" b is the ninth character. At the end of the text the
    // error stands at the last token, so "(int)" gives 5, not 6. A // without a line end is no
    // comment but two slashes, the second at column 4.
    const struct { const char* text; const char* message; std::uint32_t line, column; } cases[] = {
        {"@FILE@\nf() { a b; }", "syntax error, unexpected IDENTIFIER, expecting ',' or ';'", 1, 9},
        {"@EXPR@\n(int)", "syntax error, unexpected $end", 1, 5},
        {"@EXPR@\nx //", "syntax error, unexpected '/'", 1, 4},
        {"@EXPR@\n(int)(char)x", "syntax error, unexpected CHAR", 1, 7},
        {"@FILE@\nf() { for (;;) x; }", "syntax error, unexpected ';'", 1, 12},
        {"@EXPR@\na +\n  )", "syntax error, unexpected ')'", 2, 3},
        {"@FILE@\nf( { }", "syntax error, unexpected '{', expecting IDENTIFIER or ')'", 1, 4},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Syntax(c.text);
        EXPECT_EQ(outcome.result, 1) << c.text;
        EXPECT_EQ(outcome.message, c.message) << c.text;
        EXPECT_EQ(outcome.line, c.line) << c.text;
        EXPECT_EQ(outcome.column, c.column) << c.text;
    }
    // A cast applied directly to another cast is refused above; parentheses around the inner one
    // make it acceptable.
    EXPECT_EQ(Syntax("@EXPR@\n(int)((char)x)").result, 0);
    EXPECT_EQ(Syntax("@FILE@\n").result, 0);
    EXPECT_EQ(Syntax("@FILE@\nf() { if (a) if (b) x; else y; }").result, 0);
    // Nesting beyond the parser's stack ends the parse in order.
    const Outcome deep = Syntax("@EXPR@\n" + std::string(12000, '(') + "x" + std::string(12000, ')'));
    EXPECT_EQ(deep.result, 2);
    EXPECT_EQ(deep.message, "memory exhausted");
}

TEST_F(ParserTest, ParseAndEvaluationFailuresAreReportedAsAsked) {
    DeOperatorPtr tree;
    char buffer[64];
    EXPECT_EQ(DeParseExpression("1 +", tree, DuContext::Global(), true, buffer, sizeof buffer), 0xffff);
    const std::string text = DeFormatText(kDeParseError, {"syntax error, unexpected $end", "3"});
    // The buffer takes what fits before its terminator, at most 63 characters here, while the log
    // entry holds the full text.
    EXPECT_EQ(buffer, text.substr(0, sizeof buffer - 1));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "3 " + text);
    char tiny[4];
    // With reporting off nothing is logged, yet the buffer is still filled: three characters and
    // the terminator.
    EXPECT_EQ(DeParseExpression("1 +", tree, DuContext::Global(), false, tiny, sizeof tiny), 0xffff);
    EXPECT_EQ(std::string(tiny), text.substr(0, 3));
    EXPECT_EQ(log.size(), 1u);

    // An unknown name is no syntax error; it fails only at evaluation. A successful parse leaves
    // the buffer empty.
    ASSERT_EQ(DeParseExpression("1 +\n  nowhere", tree, DuContext::Global(), false, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    DeValue value;
    EXPECT_EQ(DeEvaluateTree(*tree, value, DuContext::Global(), true, buffer, sizeof buffer, false, false), 0xffff);
    // The column is that of the failing name in its own line: two blanks precede it, hence 3.
    const std::string report = DeFormatText(kDeReportAtColumn, {"3", DeErrorCodeText(0), "nowhere"});
    EXPECT_EQ(log.back(), "3 " + report);
    // Side effects can be forbidden.
    DeDefineMacroSymbol("s", DeContents(DeIntDatum(1)));
    ASSERT_EQ(DeParseExpression("s = 2", tree, DuContext::Global(), false, nullptr, 0), 0);
    // The seventh argument forbids side effects: the assignment fails and s keeps its value 1.
    EXPECT_EQ(DeEvaluateTree(*tree, value, DuContext::Global(), false, buffer, sizeof buffer, true, false), 0xffff);
    EXPECT_EQ(Value("s"), 1);
}

TEST_F(ParserTest, TypeNamesTakeMemoryAttributesBeforeOrAfter) {
    const struct { const char* text; const char* printed; } cases[] = {
        {"char __code *", "char*"}, {"__code char *", "char*"}, {"unsigned", "unsigned int"},
        {"long float", "double"}, {"signed short", "short"}, {"void *", "void*"}, {"struct s * *", "struct s**"},
    };
    // The type start token makes the parser deliver its result in state.type instead of
    // state.expression.
    for (const auto& c : cases) {
        DeParseState state;
        ASSERT_EQ(DeParseText(std::string(kDeTypeStart) + c.text, DuContext::Global(), 0, state), 0) << c.text;
        ASSERT_NE(state.type, nullptr);
        std::ostringstream printed;
        state.type->Print(printed);
        EXPECT_EQ(printed.str(), c.printed);
    }
    // Basic types are shared objects, so the pointers themselves are compared. Unknown names give
    // null.
    EXPECT_EQ(DeParseTypeName("unsigned char", DuContext::Global()), &Basic(3));
    EXPECT_EQ(DeParseTypeName("int", DuContext::Global()), &Basic(6));
    EXPECT_EQ(DeParseTypeName("no_such_type x", DuContext::Global()), nullptr);
    EXPECT_EQ(DeParseTypeName("struct missing", DuContext::Global()), nullptr);
}

TEST_F(ParserTest, PositionsCountLinesFromTheStartTokenAndColumnsFromOne) {
    DeParseState state;
    ASSERT_EQ(DeParseText("@EXPR@\n1 +\n  /* x\n */ y", DuContext::Global(), 7, state), 0);
    const DePosition& plus = state.expression->Position();
    // Source record 7, then first line and column, last line and column. The position covers the
    // operator sign alone, and the last column is one past it: + at column 3 ends at 4.
    EXPECT_EQ(plus, (DePosition{7, 1, 3, 1, 4}));
    const auto* add = dynamic_cast<const DeAddOp*>(state.expression.get());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->Right()->Position(), (DePosition{7, 3, 5, 3, 6}));
}

}  // namespace
