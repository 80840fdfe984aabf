/*
 * Runs small sources line by line through a preprocessor and checks which lines are left to
 * assemble, which problems are reported and what is passed to the host. Lines that begin with "#"
 * go to the preprocessor; another line is kept, unscanned, if the preprocessor is assembling when
 * it comes up. The callbacks append to vectors that the tests compare afterwards. These vectors,
 * the definitions and the open conditions last as long as the harness, so each table case builds a
 * new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/AsmPreprocessor.h"
#include "assembler/AsmScanner.h"
#include "assembler/AsmSymbolTable.h"

// The preprocessor reads "#" lines through a real scanner and keeps its texts in a real symbol
// table; its host here evaluates a #if as the number that follows it and records the rest.

namespace quilla {
namespace {

class Harness final : public AsmScanner::Host, public AsmPreprocessor::Host {
public:
    // The preprocessor is given both the scanner and the symbol table, so these two are declared,
    // and thus constructed, before it.
    AsmSymbolTable symbols;
    AsmScanner scanner{*this};
    AsmPreprocessor pp{*this, scanner, symbols};
    std::vector<std::string> problems, messages, includes;
    bool inMacro = false;

    // Commands are registered before the first line is run. Strict levels make a misplaced #else,
    // #elif or #endif a reported E24; FaultyLinesAreReported also covers the lax setting.
    Harness() {
        pp.RegisterCommands();
        pp.SetStrictLevels(true);
    }

    // Runs the lines; gives back the other lines that are assembled.
    std::vector<std::string> Run(const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const std::string& l : lines) {
            std::string text = l + "\n";
            scanner.StartLine(text);
            if (!l.empty() && l[0] == '#') {
                // Position 1 is just past the "#". The preprocessor gets such lines even in a
                // skipped branch, because an #else or #endif there has to be seen to end it.
                scanner.SetPos(1);
                pp.Line();
            } else if (pp.Assembling()) {
                kept.push_back(l);
            }
        }
        return kept;
    }

    TextMacro* TextMacroNamed(const std::string& name) override {
        // Null covers both a name the table lacks and a name that has no #define text.
        Name* n = symbols.Find(name);
        return n ? n->textMacro.get() : nullptr;
    }
    void TextMacroUsed(TextMacro&) override {}
    // Scanner problems go into the same list as the preprocessor's, so a test sees both in the
    // order they occurred.
    void ScanError(int number, const std::string& name, long limit) override { PpError(number, name, limit); }
    void ScanWarning(int number, const std::string&) override { PpWarning(number); }
    Entry* RegisterKeyword(const std::string& name, int kind) override { return symbols.Register(name, kind); }
    void PpError(int number, const std::string& name, long limit) override {
        // An empty name and a negative limit are left out: number 11 with no name and limit 50
        // gives "E11 #50", number 18 with a name gives "E18 frobnicate".
        problems.push_back("E" + std::to_string(number) + (name.empty() ? "" : " " + name) +
                           (limit >= 0 ? " #" + std::to_string(limit) : ""));
    }
    void PpWarning(int number) override { problems.push_back("W" + std::to_string(number)); }
    bool PpConditionValue() override {
        scanner.Next();
        scanner.SkipBlanks();
        // Only a nonzero number counts as true, so "#if 0" and a condition that starts with
        // anything but a number are both false. The rest of the line is then skipped.
        const bool value = scanner.Tok().code == T_NUMBER && scanner.Tok().value != 0;
        scanner.SkipLine();
        return value;
    }
    void PpMessage(const std::string& text) override { messages.push_back(text); }
    void PpInclude(const std::string& file, bool quoted) override { includes.push_back(file + (quoted ? " \"\"" : " <>")); }
    bool PpInMacro() const override { return inMacro; }
    std::pair<int, int> PpPlace() const override { return {0, 1}; }
};

TEST(AsmPreprocessor, ConditionsNest) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> kept;
    };
    // Only the first true branch is kept: in the second case "b" wins although a later #elif is
    // true as well. In the third, the inner #if 1 and its #else both stay skipped because the
    // level around them is off.
    const Case cases[] = {
        {{"#if 1", "a", "#else", "b", "#endif", "c"}, {"a", "c"}},
        {{"#if 0", "a", "#elif 1", "b", "#elif 1", "c", "#else", "d", "#endif"}, {"b"}},
        {{"#if 0", "#if 1", "a", "#else", "b", "#endif", "c", "#else", "d", "#endif"}, {"d"}},
        {{"#if 1", "#if 0", "a", "#elif 0", "b", "#else", "c", "#endif", "d", "#endif"}, {"c", "d"}},
        {{"#define X 1", "#ifdef X", "a", "#endif", "#ifndef X", "b", "#endif", "#undef X", "#ifdef X", "c", "#else",
          "e", "#endif"},
         {"a", "e"}},
        // A #define inside a skipped branch defines nothing.
        {{"#if 0", "#define Y 1", "#endif", "#ifdef Y", "a", "#endif", "b"}, {"b"}},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(c.lines), c.kept) << c.lines[0] << " ... " << c.lines.back();
        EXPECT_TRUE(h.problems.empty());
        EXPECT_EQ(h.pp.OpenLevels(), 0);
    }
}

TEST(AsmPreprocessor, FaultyLinesAreReported) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> problems;
    };
    // E24 stands for a branch without an open #if, a second #else, or an #elif after #else. "#if1"
    // is read as one unknown command name, not as #if with the value 1.
    const Case cases[] = {
        {{"#else"}, {"E24"}},
        {{"#endif"}, {"E24"}},
        {{"#if 1", "#else", "#else"}, {"E24"}},
        {{"#if 1", "#else", "#elif 1"}, {"E24"}},
        {{"#frobnicate"}, {"E18 frobnicate"}},
        {{"# 12"}, {"E16"}},
        {{"#if 1", "#endif junk"}, {"E19"}},
        {{"#if1"}, {"E18 if1"}},
        {{"#define F(a,a) a"}, {"E22 a"}},
        {{"#define F(a b) a"}, {"E23"}},
        {{"#define F(a) #b"}, {"W7"}},
        {{"#error stop here"}, {"E25 stop here"}},
        {{"#message 12"}, {"E0"}},
        {{"#include f.inc"}, {"E3"}},
        // Faulty lines in a branch left out are not reported.
        {{"#if 0", "#frobnicate", "#error no", "#endif"}, {}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.Run(c.lines);
        EXPECT_EQ(h.problems, c.problems) << c.lines.back();
    }
    // Without the strict setting, a branch out of place is taken silently.
    Harness lax;
    lax.pp.SetStrictLevels(false);
    EXPECT_EQ(lax.Run({"#endif", "a"}), std::vector<std::string>{"a"});
    EXPECT_TRUE(lax.problems.empty());
}

TEST(AsmPreprocessor, NestingDepthIsLimited) {
    Harness h;
    // The 51st #if exceeds the limit of 50 and is reported once, yet it still opens a level: "a"
    // is kept and 51 levels are open until CloseLevels drops them.
    std::vector<std::string> lines(51, "#if 1");
    lines.push_back("a");
    EXPECT_EQ(h.Run(lines), std::vector<std::string>{"a"});
    EXPECT_EQ(h.problems, std::vector<std::string>{"E11 #50"});
    EXPECT_EQ(h.pp.OpenLevels(), 51);
    h.pp.CloseLevels();
    EXPECT_EQ(h.pp.OpenLevels(), 0);
}

TEST(AsmPreprocessor, DefineBodiesNumberTheirParameters) {
    struct Case {
        const char* line;
        const char* name;
        int params;
        std::string body;
    };
    // A body stores each use of a parameter as the byte 1 followed by the parameter's number,
    // counted from 1, so "a ## b" becomes 1 1 1 2 with the blanks around ## gone. A params value
    // of -1 means no parameter list, 0 an empty one.
    const Case cases[] = {
        {"#define N   12   ; comment", "N", -1, "12"},
        {"#define SQ(x) ( (x) * (x) )", "SQ", 1, "( (\x01\x01) * (\x01\x01) )"},
        {"#define S(x) #x", "S", 1, "\"\x01\x01\""},
        {"#define P(a,b) a ## b", "P", 2, "\x01\x01\x01\x02"},
        {"#define E() \"a  b\"", "E", 0, "\"a  b\""},
    };
    for (const Case& c : cases) {
        Harness h;
        h.Run({c.line});
        const Name* n = h.symbols.Find(c.name);
        ASSERT_TRUE(n && n->textMacro) << c.line;
        EXPECT_EQ(n->textMacro->params, c.params) << c.line;
        EXPECT_EQ(n->textMacro->body, c.body) << c.line;
        EXPECT_TRUE(h.problems.empty()) << c.line;
    }
    // The scanner expands what the preprocessor defined.
    Harness h;
    // NoteTextMacro is not called here, so the #define alone has to make the name known to the
    // scanner.
    h.Run({"#define SQ(x) ((x)*(x))"});
    std::string line = "SQ(3)\n";
    h.scanner.StartLine(line);
    h.scanner.Next();
    EXPECT_EQ(h.scanner.Line(), "((3)*(3))\n");
}

TEST(AsmPreprocessor, MessagesAndIncludesGoToTheHost) {
    Harness h;
    // The last #include names a #define text: it is expanded first, and the quotes in the
    // expansion make the file count as quoted.
    h.Run({"#define INC \"named.inc\"", "#message \"hello\"", "#include \"a.inc\"", "#include <b.inc>", "#include INC"});
    EXPECT_EQ(h.messages, std::vector<std::string>{"#message: hello\n"});
    EXPECT_EQ(h.includes, (std::vector<std::string>{"a.inc \"\"", "b.inc <>", "named.inc \"\""}));
    EXPECT_TRUE(h.problems.empty());
    h.inMacro = true;
    h.Run({"#include \"c.inc\""});
    EXPECT_EQ(h.problems, std::vector<std::string>{"E99"});  // reported, and still included
    EXPECT_EQ(h.includes.back(), "c.inc \"\"");
}

}  // namespace
}  // namespace quilla
