// The preprocessor's diagnostics with their numbers, files, lines and columns, as text and as
// tool-output records, and the exit codes they lead to.
#include <gtest/gtest.h>

#include <string>

#include "QuillcRun.h"

namespace {

// Each row serves both output forms, which must agree on position, tag and text. Only the severity
// differs in notation: "Error" goes with "11" and "Fatal error" with "12".
struct Case {
    const char* source;
    const char* tag;
    // Both count from 1; a column of 4 puts three blanks before the caret.
    int line, column;
    const char* level;   // as the text form prints it
    const char* type;    // as the record form numbers it
    const char* text;
};

const Case kCases[] = {
    {"int a;\nint b; /* no end\n", "Pe030", 2, 8, "Error", "11", "comment unclosed at end of file"},
    {"int a;\n  #foo bar\n", "Pe031", 2, 4, "Error", "11", "unrecognized preprocessing directive \"foo\""},
    {"\n\n#error stop  here\n", "Pe032", 3, 1, "Error", "11", "#error directive: stop here"},
    {"#include \"absent.h\"\n", "Pe005", 1, 10, "Fatal error", "12", "could not open source file \"absent.h\""},
    {"#define F(a, b) a\nF(1)\n", "Pe033", 2, 1, "Error", "11", "too few arguments in invocation of macro \"F\""},
    {"#define F(a) a\nx F(1, 2)\n", "Pe034", 2, 3, "Error", "11", "too many arguments in invocation of macro \"F\""},
    {"#if 1\nx\n", "Pe035", 1, 1, "Error", "11", "#if without a matching #endif"},
    {"x\n#endif\n", "Pe036", 2, 1, "Error", "11", "#endif without #if"},
    {"#else\n", "Pe037", 1, 1, "Error", "11", "#else without #if"},
};

}  // namespace

TEST(QuillcPreprocessDiagnostics, TextFormNamesFileLineAndTag) {
    QuillcSandbox box;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag);
        box.Write("d.c", c.source);
        const QuillcResult r = box.Run({"--preprocess=n", "d.i", "d.c"});
        EXPECT_EQ(r.exitCode, 2);
        // Two blanks stand between the line number and the level, as in "d.c",2  Error[Pe031]: and
        // so on.
        const std::string line = "\"d.c\"," + std::to_string(c.line) + "  " + c.level + "[" + c.tag + "]: " + c.text;
        EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << r.err;
        // The excerpt's caret stands under the column.
        EXPECT_NE(r.err.find("\n" + std::string(c.column - 1, ' ') + "^\n"), std::string::npos) << r.err;
    }
}

TEST(QuillcPreprocessDiagnostics, RecordFormCarriesPositionTagAndFile) {
    QuillcSandbox box;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag);
        box.Write("d.c", c.source);
        // With --IDE2 the diagnostics are looked for as records on the standard output, while the
        // text form is read from the error output.
        const QuillcResult r = box.Run({"--IDE2", "--preprocess=n", "d.i", "d.c"});
        EXPECT_EQ(r.exitCode, 2);
        // The record holds the same line and column pair twice in a row, so this piece is inserted
        // twice below.
        const std::string position = "\"" + std::to_string(c.line) + "\" \"" + std::to_string(c.column) + "\" ";
        std::string text;
        // The text stands inside quotes in the record, so its own quotes get a backslash: "foo"
        // becomes \"foo\".
        for (const char* p = c.text; *p != '\0'; ++p)
            text += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        // The record's text ends in a backslash and the letter n, two characters, and not in a
        // real line break.
        const std::string record = "$$MSG_BEGIN $$MSG_POS " + position + position + "$$TYPE \"" + c.type +
                                   "\" $$TAG \"" + c.tag + "\" $$FILEPATH \"d.c\" $$TXT_BEGIN \"" + text + "\\n\"";
        EXPECT_NE(r.out.find(record), std::string::npos) << r.out;
    }
}

TEST(QuillcPreprocessDiagnostics, LevelOptionsAndPragmasChangeTheExitCode) {
    QuillcSandbox box;
    box.Write("w.c", "#define A 1\n#define A 2\n");
    EXPECT_EQ(box.Run({"--preprocess=n", "w.i", "--diag_error=Pe041", "w.c"}).exitCode, 2);
    box.Write("p.c", "#pragma diag_error=Pe041\n#define A 1\n#define A 2\n");
    EXPECT_EQ(box.Run({"--preprocess=n", "p.i", "p.c"}).exitCode, 2);
    box.Write("s.c", "#pragma diag_suppress=Pe041\n#define A 1\n#define A 2\n");
    const QuillcResult suppressed = box.Run({"--preprocess=n", "s.i", "--warnings_affect_exit_code", "s.c"});
    EXPECT_EQ(suppressed.exitCode, 0);
    EXPECT_EQ(suppressed.err, "");
}

TEST(QuillcPreprocessDiagnostics, PreprocessingPragmasActAndReportTheirSyntax) {
    QuillcSandbox box;
    box.Write("m.c", "#pragma message(\"built for the SAM8\")\n#pragma diag_warning Pe041\n"
                     "#pragma diag_remark=NoSuchTag\n#pragma language=nonsense\n");
    const QuillcResult r = box.Run({"--preprocess=n", "m.i", "--no_wrap_diagnostics", "m.c"});
    EXPECT_EQ(r.exitCode, 2);
    // rfind with position 0 matches only at the very start: the message text must be the first
    // thing on the standard output.
    EXPECT_EQ(r.out.rfind("built for the SAM8\n", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("\"m.c\",2  Error[Pe702]: expected an \"=\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"m.c\",3  Warning[Pa029]: illegal diagnostic tag supplied, discarded"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\"m.c\",4  Error[Pa007]: unrecognized syntax in #pragma"), std::string::npos) << r.err;
}
