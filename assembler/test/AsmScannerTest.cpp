#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assembler/AsmScanner.h"

// The scanner turns lines into tokens and expands #define texts in the line itself; its host
// here is a small table of texts that records every problem reported.

namespace quilla {
namespace {

class TableHost final : public AsmScanner::Host {
public:
    std::map<std::string, std::unique_ptr<TextMacro>> texts;
    std::vector<std::string> problems;  // "E26", "W11 name", ...
    int uses = 0;

    void Define(const std::string& name, const std::string& body, int params = -1) {
        auto tm = std::make_unique<TextMacro>();
        tm->body = body;
        tm->params = params;
        texts[name] = std::move(tm);
    }
    TextMacro* TextMacroNamed(const std::string& name) override {
        auto it = texts.find(name);
        return it == texts.end() ? nullptr : it->second.get();
    }
    void TextMacroUsed(TextMacro&) override { ++uses; }
    void ScanError(int number, const std::string& name, long limit) override {
        problems.push_back("E" + std::to_string(number) + (name.empty() ? "" : " " + name) +
                           (limit >= 0 ? " #" + std::to_string(limit) : ""));
    }
    void ScanWarning(int number, const std::string& name) override {
        problems.push_back("W" + std::to_string(number) + (name.empty() ? "" : " " + name));
    }
};

// The tokens of a line as "code:text@col" (numbers and characters as "code=value@col"), up to
// its end.
std::string Tokens(AsmScanner& scanner, std::string line, bool expand = true) {
    scanner.StartLine(line);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        expand ? scanner.Next() : scanner.ScanRaw();
        const Token& t = scanner.Tok();
        if (t.code == T_EOL) break;
        if (!out.empty()) out += ' ';
        if (t.code == T_NUMBER || t.code == T_CHAR) out += std::to_string(t.code) + "=" + std::to_string(t.value);
        else out += std::to_string(t.code) + ":" + t.text;
        out += "@" + std::to_string(t.col);
    }
    return out;
}

std::string Code(int code, const std::string& text, int col) {
    return std::to_string(code) + ":" + text + "@" + std::to_string(col);
}
std::string Value(int code, int value, int col) {
    return std::to_string(code) + "=" + std::to_string(value) + "@" + std::to_string(col);
}

TEST(AsmScanner, TokensOfLines) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"label: ld r0,#12h ; note\n",
         {Code(T_NAME, "label", 1), Code(T_BLANK, " ", 7), Code(T_NAME, "ld", 8), Code(T_BLANK, " ", 10),
          Code(T_NAME, "r0", 11), Code(T_COMMA, ",", 13), Code(T_HASH, "#", 14), Value(T_NUMBER, 0x12, 15),
          Code(T_BLANK, " ", 18)}},
        // Numbers in every radix form, C suffixes, and the quoted forms.
        {"0x1F 0101B 99D 17o 17q B'101 H'ff 10UL\n",
         {Value(T_NUMBER, 31, 1), Code(T_BLANK, " ", 5), Value(T_NUMBER, 5, 6), Code(T_BLANK, " ", 11),
          Value(T_NUMBER, 99, 12), Code(T_BLANK, " ", 15), Value(T_NUMBER, 15, 16), Code(T_BLANK, " ", 19),
          Value(T_NUMBER, 15, 20), Code(T_BLANK, " ", 23), Value(T_NUMBER, 5, 24), Code(T_BLANK, " ", 29),
          Value(T_NUMBER, 255, 30), Code(T_BLANK, " ", 34), Value(T_NUMBER, 10, 35)}},
        // Two-character punctuators are taken before one-character ones.
        {"a<<2>=b!=c<>d&&e\n",
         {Code(T_NAME, "a", 1), Code(T_SHL, "<<", 2), Value(T_NUMBER, 2, 4), Code(T_GE, ">=", 5), Code(T_NAME, "b", 7),
          Code(T_EQEQ, "!=", 8), Code(T_NAME, "c", 10), Code(T_LTGT, "<>", 11), Code(T_NAME, "d", 13),
          Code(T_AMP, "&&", 14), Code(T_NAME, "e", 16)}},
        // Strings with escapes, a character constant, a quoted name, and a block comment.
        {"\"a\\tb\" 'x' `odd name` /* gone */ y // rest\n",
         {Code(T_STRING, "a\tb", 1), Code(T_BLANK, " ", 7), Value(T_CHAR, 'x', 8), Code(T_BLANK, " ", 11),
          Code(T_NAME, "odd name", 12), Code(T_BLANK, " ", 22), Code(T_BLANK, " ", 33), Code(T_NAME, "y", 34),
          Code(T_BLANK, " ", 35)}},
    };
    for (const Case& c : cases) {
        TableHost host;
        AsmScanner scanner(host);
        std::string expected;
        for (const std::string& t : c.tokens) expected += (expected.empty() ? "" : " ") + t;
        EXPECT_EQ(Tokens(scanner, c.line), expected) << c.line;
        EXPECT_TRUE(host.problems.empty()) << c.line;
    }
}

TEST(AsmScanner, FaultyTokensAreReported) {
    struct Case {
        const char* line;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"0x\n", {"E7"}},             // a prefix without digits
        {"129o\n", {"E6"}},           // a digit beyond the radix
        {"\"open\n", {"E13"}},        // a string that does not close
        {"a \x7f b\n", {"E15 \x7f"}},  // a character that is no token
        {"\"\\q\"\n", {"W2"}},        // an unknown escape
    };
    for (const Case& c : cases) {
        TableHost host;
        AsmScanner scanner(host);
        Tokens(scanner, c.line);
        EXPECT_EQ(host.problems, c.problems) << c.line;
    }
    // While a body is recorded, faulty numbers and escapes wait for the playback.
    TableHost host;
    AsmScanner scanner(host);
    scanner.EnterRecording();
    Tokens(scanner, "129o \"\\q\"\n");
    EXPECT_TRUE(host.problems.empty());
    scanner.LeaveRecording();
    Tokens(scanner, "129o\n");
    EXPECT_EQ(host.problems, std::vector<std::string>{"E6"});
}

TEST(AsmScanner, RadixAndBlockCommentsAcrossLines) {
    TableHost host;
    AsmScanner scanner(host);
    scanner.SetRadix(16);
    EXPECT_EQ(Tokens(scanner, "10 0101B\n"), Value(T_NUMBER, 16, 1) + " " + Code(T_BLANK, " ", 3) + " " + Value(T_NUMBER, 0x101B, 4));
    scanner.SetRadix(10);
    EXPECT_EQ(Tokens(scanner, "a /* open\n"), Code(T_NAME, "a", 1) + " " + Code(T_BLANK, " ", 2));
    EXPECT_TRUE(scanner.InComment());
    EXPECT_EQ(Tokens(scanner, "still */ b\n"), Code(T_BLANK, " ", 9) + " " + Code(T_NAME, "b", 10));
    EXPECT_FALSE(scanner.InComment());
}

TEST(AsmScanner, DefineTextsExpandInTheLine) {
    TableHost host;
    host.Define("TWO", "2");
    host.Define("ADD", "\x01\x01+\x01\x02", 2);  // ADD(a,b) a+b
    host.Define("SELF", "SELF+1");
    AsmScanner scanner(host);
    for (const char* name : {"TWO", "ADD", "SELF"}) scanner.NoteTextMacro(name);
    EXPECT_EQ(Tokens(scanner, "x TWO\n"), Code(T_NAME, "x", 1) + " " + Code(T_BLANK, " ", 2) + " " + Value(T_NUMBER, 2, 3));
    EXPECT_EQ(scanner.Line(), "x 2\n");  // the expansion replaces the call in the line itself
    EXPECT_EQ(Tokens(scanner, "ADD( TWO , 3 )\n"),
              Value(T_NUMBER, 2, 1) + " " + Code(T_PLUS, "+", 2) + " " + Value(T_NUMBER, 3, 3));
    EXPECT_EQ(host.uses, 3);
    // A text that names itself is expanded once; its name then stays a name.
    EXPECT_EQ(Tokens(scanner, "SELF\n"), Code(T_NAME, "SELF", 1) + " " + Code(T_PLUS, "+", 5) + " " + Value(T_NUMBER, 1, 6));
    EXPECT_EQ(host.problems, std::vector<std::string>{"W12"});
    // Without expansion (a #if leaves the line out) names stay as they are.
    scanner.SetExpanding(false);
    EXPECT_EQ(Tokens(scanner, "TWO\n"), Code(T_NAME, "TWO", 1));
}

TEST(AsmScanner, FaultyActualsOfADefineText) {
    struct Case {
        const char* line;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"ADD 1\n", {"E26"}},             // no parameter list
        {"ADD(1,2,3)\n", {"E31 ADD"}},    // too many
        {"ADD(1)\n", {"E32 ADD"}},        // too few
        {"ADD(,2)\n", {"W11 ADD"}},       // an empty one
        {"ADD(1,2\n", {"E17"}},           // no closing parenthesis
    };
    for (const Case& c : cases) {
        TableHost host;
        host.Define("ADD", "\x01\x01+\x01\x02", 2);
        AsmScanner scanner(host);
        scanner.NoteTextMacro("ADD");
        Tokens(scanner, c.line);
        EXPECT_EQ(host.problems, c.problems) << c.line;
    }
}

}  // namespace
}  // namespace quilla
