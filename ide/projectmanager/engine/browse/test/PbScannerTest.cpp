/*
 * Runs the scanner alone, without the parser, and compares the tokens, positions, messages and
 * included paths it delivers. Scan sets macros and include directories on a PbBrowseRun, starts it
 * on a file, calls Lex until it returns 0 and then resets the run. Describe turns each token into
 * text, so that expected sequences can be written as lists of strings. The tests go from single
 * tokens through macros, conditions and includes to the limits that stop endless input, and end
 * with what a reset must clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "BrowseTestFiles.h"
#include "PbGrammar.hpp"
#include "ide/projectmanager/engine/browse/PbBrowseRun.h"
#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"

namespace {

// What the scanner gives the parser for one file: the tokens, as "code:text" for the tokens
// that carry a text and as the code alone otherwise, and the diagnostics.
struct Scanned {
    std::vector<std::string> tokens;
    std::vector<PbLocationRecord> locations;
    std::vector<std::string> diagnostics;
    std::vector<std::string> includes;
};

class Observer : public PbIncludeObserver {
public:
    // Keeps a reference, so the vector has to outlive the observer.
    explicit Observer(std::vector<std::string>& paths) : paths_(paths) {}
    void IncludeFile(const std::string& path) override { paths_.push_back(path); }

private:
    std::vector<std::string>& paths_;
};

// The callers reuse one value for all tokens, so the text is read only for the kinds that carry
// one; for the others it could still belong to an earlier token.
std::string Describe(int token, const PbSemanticValue& value)
{
    switch (token) {
    case PBT_IDENTIFIER: return std::string("id:") + value.text;
    case PBT_NUMBER: return std::string("num:") + value.text;
    case PBT_LITERAL: return std::string("lit:") + value.text;
    case PBT_OTHER_CHAR: return "other";
    case PBT_INCLUDE_END: return "end";
    default: return std::to_string(token);
    }
}

Scanned Scan(PbDatabase& database, const std::string& path, const std::vector<std::string>& options = {},
             const PbMacroList& predefined = {})
{
    Scanned result;
    Observer observer(result.includes);
    // The run is declared last because its observer and its message hook both refer to objects
    // above it.
    PbBrowseRun run(database, &observer, [&](const std::string& message) { result.diagnostics.push_back(message); });
    for (const auto& [name, value] : predefined)
        run.Macros().DefinePredefined(name, value);
    // Options are read in pairs and only the second of each is used, as a directory; the flag
    // itself is not checked. Macros and directories must be in place before StartScan, as the scan
    // may need them from the first line.
    for (size_t i = 0; i + 1 < options.size(); i += 2)
        run.Scan().includeDirectories.push_back(PbDatabase::FullPath(options[i + 1]));
    run.StartScan(database.GetFile(path));
    PbSemanticValue value{};
    PbLocationRecord location{};
    for (int token; (token = run.Lex(&value, &location)) != 0;) {
        result.tokens.push_back(Describe(token, value));
        result.locations.push_back(location);
        // Turns a scanner that never returns 0 into a failed test. The bound lies above the
        // million tokens that the expansion limit lets through.
        if (result.tokens.size() > 2000000)
            throw std::runtime_error("the scanner does not end");
    }
    run.ResetScan();
    return result;
}

Scanned ScanText(const std::string& text, const PbMacroList& predefined = {})
{
    BrowseTestFiles files;
    PbDatabase database;
    return Scan(database, files.Write("t.c", text), {}, predefined);
}

using Tokens = std::vector<std::string>;
// Token codes written as Describe writes them, taken from the grammar header so that renumbering
// the tokens does not break the lists.
const std::string kInt = std::to_string(PBT_INT);
const std::string kConst = std::to_string(PBT_CONST);
const std::string kLParen = std::to_string(PBT_LPAREN);
const std::string kRParen = std::to_string(PBT_RPAREN);
const std::string kLBracket = std::to_string(PBT_LBRACKET);
const std::string kRBracket = std::to_string(PBT_RBRACKET);
const std::string kSemicolon = std::to_string(PBT_SEMICOLON);
const std::string kPlus = std::to_string(PBT_PLUS);
const std::string kComma = std::to_string(PBT_COMMA);

TEST(PbScanner, CutsTokensAsTheRulesAndTheirPrioritiesSay)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // The longest match decides, so autox is a name and 1... one number, while 123LL splits after
    // the first L. A quote that is never closed is a single other character, and the scan goes on
    // behind it. A # starts a directive only at the beginning of a line. Each byte outside ASCII
    // is a token of its own, which gives two for the last letter of the caf row.
    const Case cases[] = {
        {"int(x)", {kInt, kLParen, "id:x", kRParen}},
        {"autox Auto auto_", {"id:autox", "id:Auto", "id:auto_"}},
        {"__monitor", {"id:__monitor"}},
        {"123LL", {"num:123L", "id:L"}},
        {"0x", {"num:0", "id:x"}},
        {"1...", {"num:1..."}},
        {"1.5f 0x1FUL 017 1e+5", {"num:1.5f", "num:0x1FUL", "num:017", "num:1e+5"}},
        {"L'a'", {"id:L", "lit:'a'"}},
        {"''", {"other", "other"}},
        {"\"ab\\\"c\"", {"lit:\"ab\\\"c\""}},
        {"\"open", {"other", "id:open"}},
        {"x #define X", {"id:x", "other", "id:define", "id:X"}},
        {"#\n", {"other"}},
        {"#pragma once\nint", {kInt}},
        {"_Pragma(\"a\") foo(\"b\") int", {kInt}},
        {"_Pragma\n(", {"id:_Pragma", kLParen}},
        {"a\\b", {"id:a", "other", "id:b"}},
        {"caf\xc3\xa9", {"id:caf", "other", "other"}},
        {"/* #define X */ // int\nx", {"id:x"}},
        {"/* open", {}},
        {"->* :: ... <<= &&",
         {std::to_string(PBT_ARROW_STAR), std::to_string(PBT_SCOPE), std::to_string(PBT_ELLIPSIS),
          std::to_string(PBT_SHL_ASSIGN), std::to_string(PBT_ANDAND)}},
        {"$ ` @", {"other", "other", std::to_string(PBT_AT)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanText(c.text).tokens, c.tokens) << c.text;
}

TEST(PbScanner, PositionsCountFromOneAndPointPastTheToken)
{
    const Scanned scanned = ScanText("int\n    \"ab\" x\n\n  y");
    ASSERT_EQ(scanned.tokens.size(), 4u);
    const PbLocationRecord& literal = scanned.locations[1];
    EXPECT_EQ(literal.first_line, 2);
    EXPECT_EQ(literal.first_column, 5);
    // The last column is one past the token: four characters from column 5 give 9.
    EXPECT_EQ(literal.last_column, 9);
    EXPECT_EQ(scanned.locations[3].first_line, 4);
    EXPECT_EQ(scanned.locations[3].first_column, 3);
    EXPECT_NE(literal.file, nullptr);
}

TEST(PbScanner, ExpandsMacrosWhereTheirUseSaysSo)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // A macro is not expanded again in its own replacement, so R gives R + 1. A call needs the
    // parenthesis directly after the name, hence F (a) stays as written, but its arguments may
    // span lines. Commas inside inner parentheses do not separate arguments, so F((a,b)) has one.
    // A call with too few arguments vanishes without a token. Keywords can be macros too: of the
    // two const only one is left.
    const Case cases[] = {
        {"#define N 10\nint a[N];", {kInt, "id:a", kLBracket, "num:10", kRBracket, kSemicolon}},
        {"#define R R + 1\nR", {"id:R", kPlus, "num:1"}},
        {"#define F(x) x\nF((a,b))", {kLParen, "id:a", kComma, "id:b", kRParen}},
        {"#define F(x) x\nF(a)(b)", {"id:a", kLParen, "id:b", kRParen}},
        {"#define F(x) x\nF (a)", {"id:F", kLParen, "id:a", kRParen}},
        {"#define O 1\nO(2)", {"num:1", kLParen, "num:2", kRParen}},
        {"#define F(x) x\n#define G(y) y y\nF(G(a))", {"id:a", "id:a"}},
        {"#define const\nconst const(", {kConst, kLParen}},
        {"#define E() 42\nE()", {"num:42"}},
        {"#define F(a,b) a+b\nF(1)", {}},
        {"#define S(a) #a\nS(x y)", {"lit:\"x y\""}},
        {"#define P(a,b) a##b\nP(x,1)", {"id:x1"}},
        {"#define F(a) a\nF(\n1\n)", {"num:1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanText(c.text).tokens, c.tokens) << c.text;
}

TEST(PbScanner, AParenthesisGivenBackKeepsItsOwnColumn)
{
    const Scanned scanned = ScanText("#define O 1\nO(2)");
    ASSERT_EQ(scanned.tokens.size(), 4u);
    // To see whether O is called, the scanner must look at the parenthesis and give it back. Its
    // column must still be that of the source, not one shifted by the expansion.
    EXPECT_EQ(scanned.locations[1].first_column, 2);
    EXPECT_EQ(scanned.locations[1].last_column, 3);
}

TEST(PbScanner, PredefinedSymbolsAreMacrosOfTheScan)
{
    // An empty value makes the name disappear; without the definition __monitor is an ordinary
    // identifier, as the token test above shows.
    const Scanned scanned = ScanText("__monitor int f; __X", {{"__monitor", ""}, {"__X", "7"}});
    EXPECT_EQ(scanned.tokens, (Tokens{kInt, "id:f", kSemicolon, "num:7"}));
}

TEST(PbScanner, ConditionalGroupsAreScannedOrSkippedAsTheirConditionsSay)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // Inside a skipped group the scanner still counts nested conditions, so an inner #if 1 stays
    // skipped and its #endif closes only itself; even #ifdefined counts as an opening there. Once
    // one branch was taken, later #elif and #else branches are skipped. A stray #endif changes
    // nothing, but a stray #else skips the rest of the file. An #endif inside a comment does not
    // count.
    const Case cases[] = {
        {"#ifdef X\na\n#if 1\nb\n#endif\n#else\nc\n#endif\nd", {"id:c", "id:d"}},
        {"#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif\ne", {"id:b", "id:e"}},
        {"#if 1\na\n#else\nb\n#endif\nc", {"id:a", "id:c"}},
        {"#define X\n#ifndef X\na\n#endif\nb", {"id:b"}},
        {"#endif\na", {"id:a"}},
        {"#else\na\n#if 1\nb\n#endif\nc", {}},
        {"#if 0\n/* #endif */\na\n#endif\nb", {"id:b"}},
        {"#if 0\n#ifdefined\n#endif\na\n#endif\nb", {"id:b"}},
        {"#if defined(A) || \\\n  B == 2\na\n#endif\nb", {"id:b"}},
        {"#define B 2\n#if defined(A) || \\\n  B == 2\na\n#endif\nb", {"id:a", "id:b"}},
        {"#if1\na", {"id:a"}},
        {"#undef X\n#define X 1\n#undef X\nX", {"id:X"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanText(c.text).tokens, c.tokens) << c.text;
    EXPECT_EQ(ScanText("#endif\n").diagnostics, (Tokens{"#endif has no matching #if, #ifdef, or #ifndef!"}));
    EXPECT_EQ(ScanText("/* open").diagnostics, (Tokens{"EOF in comment"}));
}

TEST(PbScanner, DefinitionsMakeMacrosAsTheirParameterListsAllow)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    // A blank before the parenthesis makes F object-like with the replacement (a) a. An unclosed
    // list, or one with an empty last name, defines nothing, so H and C stay identifiers.
    const Case cases[] = {
        {"#define F(a,b) a+b\nF(1,2)", {"num:1", kPlus, "num:2"}},
        {"#define F (a) a\nF", {kLParen, "id:a", kRParen, "id:a"}},
        {"#define G()\nG() x", {"id:x"}},
        {"#define H(a\nH(1)", {"id:H", kLParen, "num:1", kRParen}},
        {"#define C(a,) a\nC(1,2)", {"id:C", kLParen, "num:1", kComma, "num:2", kRParen}},
        {"#define L 1 \\\n + 2\nL", {"num:1", kPlus, "num:2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanText(c.text).tokens, c.tokens) << c.text;
}

TEST(PbScanner, IncludesAreFoundPushedAndLeft)
{
    BrowseTestFiles files;
    files.Write("inc/a.h", "in_a\n");
    // Makes dir.h a directory, which must not be opened as a header.
    files.Write("inc/dir.h/x", "");
    files.Write("local/b.h", "in_b\n#include \"c.h\"\n");
    files.Write("local/c.h", "in_c");
    // A decoy: the quoted include in b.h has to find the c.h next to it before the one in the
    // include directory.
    files.Write("inc/c.h", "wrong_c");
    const std::string main =
        files.Write("local/m.c", "#include <a.h>\n#include \"b.h\" x\n#include <missing.h>\n#include <dir.h>\ny");
    PbDatabase database;
    const Scanned scanned = Scan(database, main, {"-I", files.Path("inc")});
    // Each included file ends with an end token, the main file with 0. The missing header and the
    // directory are passed over without a token or an observer call.
    EXPECT_EQ(scanned.tokens, (Tokens{"id:in_a", "end", "id:in_b", "id:in_c", "end", "end", "id:x", "id:y"}));
    EXPECT_EQ(scanned.includes, (Tokens{files.Path("inc/a.h"), files.Path("local/b.h"), files.Path("local/c.h")}));
    // After an included file the scan goes on right after the name of the include.
    EXPECT_EQ(scanned.locations[6].first_line, 2);
    EXPECT_EQ(scanned.locations[6].first_column, 16);
    // The end token is placed in the including file, at the name of the include: the < of the
    // first line stands in column 10.
    EXPECT_EQ(scanned.locations[1].first_line, 1);
    EXPECT_EQ(scanned.locations[1].first_column, 10);
}

TEST(PbScanner, AngleBracketsSearchOnlyTheIncludeDirectoriesInTheirOrder)
{
    BrowseTestFiles files;
    files.Write("one/h.h", "one");
    files.Write("two/h.h", "two");
    files.Write("m/only.h", "beside");
    const std::string main = files.Write("m/m.c", "#include <h.h>\n#include <only.h>\n");
    PbDatabase database;
    EXPECT_EQ(Scan(database, main, {"-I", files.Path("one"), "-I", files.Path("two")}).tokens,
              (Tokens{"id:one", "end"}));
    // Without directories nothing is found, not even only.h, although it lies beside the including
    // file. The directories of the first scan are gone because every Scan creates its own run.
    EXPECT_EQ(Scan(database, main).tokens, Tokens{});
}

TEST(PbScanner, AHeaderIncludingItselfStopsAtTheNestingLimit)
{
    BrowseTestFiles files;
    const std::string main = files.Write("self.h", "#include \"self.h\"\nx\n");
    PbDatabase database;
    const Scanned scanned = Scan(database, main);
    // 200 open files each give one x. Only the 199 included ones add an end token, since the
    // outermost file ends with 0.
    EXPECT_EQ(scanned.tokens.size(), 200u + 199u);
    ASSERT_EQ(scanned.diagnostics.size(), 1u);
    EXPECT_NE(scanned.diagnostics[0].find("200"), std::string::npos);
}

TEST(PbScanner, AHeaderIncludingItselfTwiceStopsAtTheIncludeLimit)
{
    BrowseTestFiles files;
    const std::string main = files.Write("twice.h", "#include \"twice.h\"\n#include \"twice.h\"\nx\n");
    PbDatabase database;
    const Scanned scanned = Scan(database, main);
    // With two includes per file the nesting limit alone would allow a number of files that
    // doubles at every level, so a total limit has to stop it. Every include that is let through
    // gives one end token, and the message comes once, however many are refused.
    EXPECT_EQ(std::count(scanned.tokens.begin(), scanned.tokens.end(), "end"), 1024);
    EXPECT_EQ(std::count(scanned.diagnostics.begin(), scanned.diagnostics.end(),
                         "Too many include files in one translation unit: twice.h"),
              1);
}

TEST(PbScanner, MacrosThatDoubleTheirTextStopAtTheExpansionLimit)
{
    std::string text;
    // Every macro expands to two uses of the next, so M0 would end in 2 to the power of 40 names.
    // The limit cuts this off with a single message.
    for (int i = 0; i < 40; ++i)
        text += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " M" + std::to_string(i + 1) + "\n";
    const Scanned scanned = ScanText(text + "M0\n");
    EXPECT_LE(scanned.tokens.size(), 1000001u);
    EXPECT_EQ(scanned.diagnostics, (Tokens{"Too many macro expansions in one translation unit"}));
}

TEST(PbScanner, AnIncludeWithoutDelimitersLeavesTheNameState)
{
    BrowseTestFiles files;
    files.Write("a.h", "in_a");
    const std::string main = files.Write("m.c", "#include NAME\nint \"a.h\" b");
    PbDatabase database;
    // The scanner keeps waiting for a delimiter, even past the line end, so the letters of NAME
    // and int come out as seven other tokens. The quoted text after them is then taken as the name
    // of the include.
    EXPECT_EQ(Scan(database, main).tokens,
              (Tokens{"other", "other", "other", "other", "other", "other", "other", "id:in_a", "end", "id:b"}));
}

TEST(PbScanner, ReadsZeroBytesAndCarriageReturnsAsText)
{
    // The length is passed because the string would otherwise end at the zero byte. The zero byte
    // is a token, while a carriage return gives none and does not move the column of the next
    // line.
    EXPECT_EQ(ScanText(std::string("a\0b\r\nc", 6)).tokens, (Tokens{"id:a", "other", "id:b", "id:c"}));
    const Scanned scanned = ScanText("a\r\nb");
    ASSERT_EQ(scanned.tokens.size(), 2u);
    EXPECT_EQ(scanned.locations[1].first_line, 2);
    EXPECT_EQ(scanned.locations[1].first_column, 1);
}

TEST(PbScanner, ATokenLongerThanTheBufferIsAFatalErrorOfTheRun)
{
    BrowseTestFiles files;
    const std::string main = files.Write("long.c", "int a;\n//" + std::string(140000, 'x') + "\nint b;\n");
    PbDatabase database;
    try {
        Scan(database, main);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "FATAL ERROR: input buffer overflow, can't enlarge buffer because scanner uses REJECT");
    }
    // A line as long as the buffer allows is read.
    const std::string fits = files.Write("fits.c", "//" + std::string(120000, 'x') + "\nint b;\n");
    EXPECT_EQ(Scan(database, fits).tokens, (Tokens{kInt, "id:b", kSemicolon}));
}

TEST(PbScanner, AResetLeavesNoMacrosNoDirectoriesAndNoCollectedTokens)
{
    BrowseTestFiles files;
    files.Write("inc/h.h", "in_h");
    PbDatabase database;
    const std::string first = files.Write("a.c", "#define A 1\n#define F(x) x\nF(");
    // The file ends in the middle of the arguments of F, so the scanner is still collecting tokens
    // when the run is reset.
    const std::string second = files.Write("b.c", "A F(2)\n#include <h.h>\n");
    PbBrowseRun run(database, nullptr, nullptr);
    run.Scan().includeDirectories.push_back(files.Path("inc"));
    PbSemanticValue value{};
    PbLocationRecord location{};
    run.StartScan(database.GetFile(first));
    while (run.Lex(&value, &location) != 0) {
    }
    run.ResetScan();
    run.StartScan(database.GetFile(second));
    Tokens tokens;
    for (int token; (token = run.Lex(&value, &location)) != 0;)
        tokens.push_back(Describe(token, value));
    run.ResetScan();
    // A and F are plain names again, and nothing collected for F( shows up. The header is not
    // found because the reset also emptied the list of directories.
    EXPECT_EQ(tokens, (Tokens{"id:A", "id:F", kLParen, "num:2", kRParen}));
}

}  // namespace
