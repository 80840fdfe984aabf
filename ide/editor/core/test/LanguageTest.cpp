/*
 * Checks what the language side of a view makes of C text: token types, the range of lines an edit
 * repaints, computed indents and the list of function definitions. Lines are separated by \r in
 * the loaded text and numbered from 0. Everything starts from a buffer loaded as C unless a test
 * passes another kind, since the buffer's language decides which analyzer, indenter and traverser
 * the view hands out. Token states run from line to line, so a line's types can depend on text far
 * above it.
 */
#include <gtest/gtest.h>

#include "ide/editor/core/EdAbstractView.h"
#include "ide/editor/core/EdCppTraverser.h"
#include "ide/editor/core/test/EdViewFixture.h"

namespace {

struct Lang : EdViewFixture {
    void Load(const EdString& text, int kind = 1) { LoadAs(text, kind); }
    // Returns the token types of one line with blanks dropped, so the tables list just the tokens
    // that carry meaning and spacing in the samples does not matter.
    std::vector<int> Types(unsigned line)
    {
        std::vector<EdToken> tokens;
        view->Analyzer()->AnalyzeLine(line, tokens, buffer->LineText(line));
        std::vector<int> types;
        for (const EdToken& t : tokens)
            if (t.type != kEdTokBlanks)
                types.push_back(t.type);
        return types;
    }
};

TEST_F(Lang, CTokenTypes)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> types;
    };
    // Malformed numbers are not split into a valid part and a rest: 08 has a digit outside octal
    // and comes out as one word, and 1e+ has no exponent digits and comes out as one plain token.
    const Case cases[] = {
        {L"0x1fUL", {kEdTokHex}},
        {L"08", {kEdTokIdentifier}},
        {L"1.5e+3f", {kEdTokFloat}},
        {L"1e+ x", {kEdTokPlain, kEdTokIdentifier}},
        {L"a::b a:b", {kEdTokIdentifier, kEdTokScope, kEdTokIdentifier, kEdTokIdentifier, kEdTokColon, kEdTokIdentifier}},
        {L"#include <x.h>", {kEdTokDirective, kEdTokLess, kEdTokIdentifier, kEdTokIdentifier, kEdTokGreater}},  // ".h" is a word
        {L"return 'a' + \"s\"; // c", {kEdTokKeyword, kEdTokChar, kEdTokPlain, kEdTokString, kEdTokSemicolon, kEdTokLineComment}},
        {L"017 42", {kEdTokOctal, kEdTokDecimal}},
        {L"f(x[1]){}", {kEdTokIdentifier, kEdTokLParen, kEdTokIdentifier, kEdTokLBracket, kEdTokDecimal, kEdTokRBracket,
                        kEdTokRParen, kEdTokLBrace, kEdTokRBrace}},
    };
    for (const Case& c : cases) {
        Load(c.text);
        EXPECT_EQ(Types(0), c.types) << std::string(c.text, c.text + wcslen(c.text));
    }
    // States carried from line to line.
    Load(L"a /* open\rmiddle\rclose */ b\r\"s\\\rt\"\r#\rdefine");
    EXPECT_EQ(Types(1), std::vector<int>{kEdTokBlockComment});
    EXPECT_EQ(Types(2), (std::vector<int>{kEdTokBlockComment, kEdTokIdentifier}));
    EXPECT_EQ(Types(4), std::vector<int>{kEdTokString});
    EXPECT_EQ(Types(6), std::vector<int>{kEdTokDirective});
}

TEST_F(Lang, AnEditRepaintsTheLinesWhoseColoursItChanged)
{
    struct Case {
        const wchar_t* text;
        EdOffset at, remove;
        const wchar_t* insert;
        long long last;  // the last line to repaint
    };
    const Case cases[] = {
        {L"/*\rx\r*/\ry", 0, 2, L"", 3},         // a comment opener gone: to the end
        {L"a = 1;\rb = 2;\rc = 3;", 7, 1, L"x", 1},  // inside one line: that line only
        {L"/*\rx */\ry", 0, 2, L"//", 1},         // the line below changes colour, the rest not
        {L"a\rb\rc\rd", 2, 0, L"\r", 4},           // a new line moves all below it
        {L"a\rb\rc\rd", 1, 1, L"", 3},             // and so does a removed one
    };
    for (const Case& c : cases) {
        Load(c.text);
        // The last line's tokens depend on the states above it, so asking for them takes the
        // analyzer through the old text before the edit.
        Types(buffer->LineCount() - 1);
        // Keeps the last line named by the latest event. The start value -1 equals no expected
        // line, so an edit that sends no event fails the test. The handler is built on the current
        // buffer and goes at the end of the loop body, before the next Load replaces that buffer.
        struct Repaints : EdViewEventW::Handler {
            using EdViewEventW::Handler::Handler;
            void HandleEvent(const EdViewEvent<wchar_t>& e, EdTextBufferW*) override { last = e.lastLine; }
            long long last = -1;
        } repaints(buffer.get());
        buffer->Replace(c.at, c.remove, c.insert);
        EXPECT_EQ(repaints.last, c.last) << std::string(c.text, c.text + wcslen(c.text));
    }
    Load(L"/*\rx\r*/\ry");
    buffer->Replace(0, 2, L"");
    EXPECT_EQ(Types(1), std::vector<int>{kEdTokIdentifier});
}

TEST_F(Lang, CIndenterResults)
{
    EdGetEditorSettings().Set(EdEditorSettings::BodyIndent, 4);
    struct Case {
        const wchar_t* text;  // the last line is the one indented
        int expected;
    };
    // With a body indent of 4, a statement under an if at column 2 goes to 6, while a brace, a
    // case label or an else lines up with its owner at 2. An open parenthesis wins over that: "
    // call(" is seven characters long, so the next line starts at 7. Directives go to column 0 and
    // are passed over when the line after them is indented, and braces inside strings and comments
    // do not count.
    const Case cases[] = {
        {L"  if (a)\rx", 6},
        {L"  if (a)\r{", 2},
        {L"  while (1) {\rx", 6},
        {L"  {\r    x;\r}", 2},
        {L"  switch (v) {\rcase 1:", 2},
        {L"  switch (v) {\r  case 1:\rx", 6},
        {L"  if (a)\r    x;\relse", 2},
        {L"  if (a) {\r    x;\r  }\relse", 2},
        {L"else", 0},
        {L"  call(first,\rx", 7},
        {L"int main(void)\rx", 0},
        {L"  x = 1;\r#define A", 0},
        {L"f() {\r  x = 1;\r#define A 1\ry", 2},
        {L"f() {\r  x = \"{\"; /* { */\ry", 2},
    };
    for (const Case& c : cases) {
        Load(c.text);
        const unsigned last = buffer->LineCount() - 1;
        EXPECT_EQ(view->Indenter()->ComputeIndent(last).desired, c.expected) << std::string(c.text, c.text + wcslen(c.text));
    }
    // Plain text copies the indent of the line directly above, even onto an empty line; that empty
    // line then gives 0 to the one after it.
    Load(L"    a\r\rb", 0);
    EXPECT_EQ(view->Indenter()->ComputeIndent(1).desired, 4);
    EXPECT_EQ(view->Indenter()->ComputeIndent(2).desired, 0);
}

TEST_F(Lang, TraverserFindsDefinitions)
{
    // The prototype has no body and is left out. The record text drops the return type, the class
    // qualifier, a trailing const and the initializer list, and a line break inside the parameters
    // becomes one space.
    Load(L"int add(int a,\r        int b) { return a + b; }\r"
         L"void proto(void);\r"
         L"struct S {\r  void m() const { }\r  ~S() { }\r};\r"
         L"C::C() : x(1) { }\r");
    std::set<EdFunctionRecord> records;
    view->Traverser()->GetFunctionList(records);
    std::vector<EdString> texts;
    for (const auto& r : records)
        texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<EdString>{L"add(int a, int b)", L"m()", L"~S()", L"C()"}));
    // Switching the language to plain text drops the traverser.
    EdBufStateEventW::Notify({0}, buffer.get());
    EXPECT_EQ(view->Traverser(), nullptr);
    EXPECT_EQ(view->Analyzer()->Language(), 0);
}

}  // namespace
