// The preprocessor through its entry points, on files held in memory: diagnostics with their
// numbers and places, #if arithmetic in 32 bits, source positions and the file-record tree,
// macro records, pragmas, the include search order, and bounded work on hostile input.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"
#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {
namespace {

using Files = std::map<std::string, std::string>;

// Lookup is by exact string, so a test finds a file just when the preprocessor builds the very
// path used as the key. Search order, joined slashes and turned backslashes all show up as found
// or not found.
class MemoryFiles : public FileSystem {
public:
    explicit MemoryFiles(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    // A miss returns false and leaves contents as it was; a hit copies the text, so the stored
    // file stays unchanged and can be read again, as repeated includes need.
    bool Read(const std::string& path, std::string& contents) override {
        const auto found = files_.find(path);
        if (found == files_.end()) return false;
        contents = found->second;
        return true;
    }

private:
    std::map<std::string, std::string> files_;
};

// One preprocessing run over files in memory; the primary file is "/src/main.c".
struct PpRun {
    // The preprocessor is handed config_, recorder and the address of files_, so these have to be
    // built first. C++ initializes members in the order of their declaration, whatever the order
    // written here.
    explicit PpRun(std::map<std::string, std::string> files, Configuration config = Configuration())
        : files_(std::move(files)), config_(std::move(config)), preprocessor(config_, recorder, &files_) {
        // The recorder stores sequence numbers and needs the preprocessor's source table to print
        // them as file and line. The lambda holds this, so a PpRun must stay where it was built; a
        // copy's recorder would still ask the old object. Time 0 fixes __DATE__ and __TIME__ so
        // that expected output can be written down.
        recorder.SetDescriber([this](std::uint32_t s) { return preprocessor.Sources().Describe(s); });
        preprocessor.SetTime(0);
    }
    // Returns an empty string if the primary file cannot be started. The text is written without
    // #line directives, and the diagnostics stay in recorder for the caller to inspect.
    std::string Output() {
        std::ostringstream out;
        if (preprocessor.StartFile("/src/main.c")) preprocessor.Write(out, false);
        return out.str();
    }
    // Keep preprocessor last: it is constructed from the three members above it, and it is
    // destroyed before them.
    MemoryFiles files_;
    Configuration config_;
    FeDiagnosticRecorder recorder;
    Preprocessor preprocessor;
};

// Runs one source text as the primary file. The diagnostics string is replaced, not appended to,
// so a caller can reuse one string for several runs without old messages satisfying a later check.
std::string Preprocess(const std::string& text, std::string* diagnostics = nullptr,
                       Configuration config = Configuration()) {
    PpRun run(Files{{"/src/main.c", text}}, config);
    std::string output = run.Output();
    if (diagnostics != nullptr) *diagnostics = run.recorder.Text();
    return output;
}

TEST(FePreprocessor, ReportsDiagnosticsWithNumberFileLineAndColumn) {
    // expected is the recorder's whole text, so a case also fails when a second, unwanted
    // diagnostic follows the first.
    struct Case {
        const char* source;
        const char* expected;
    };
    // Columns are 1-based and count characters as written. Errors with a token to blame point at
    // it, as in "#if 1 / 0", where column 7 is the slash; an expression that ends too early points
    // at the "#". An unclosed #if is reported where it opened, and a bad macro call at the macro's
    // name. The backslash in "?\?" stops the C++ compiler from replacing the trigraph before the
    // preprocessor under test sees it.
    const Case cases[] = {
        {"int a;\n  /* open\nnever closed\n", "/src/main.c:2:3: Pe030: comment unclosed at end of file\n"},
        {"#foo bar\n", "/src/main.c:1:2: Pe031: unrecognized preprocessing directive \"foo\"\n"},
        {"\n#error stop  here\n", "/src/main.c:2:1: Pe032: #error directive: stop here\n"},
        {"x\n#include \"nothere.h\"\ny\n", "/src/main.c:2:10: Pe005: could not open source file \"nothere.h\"\n"},
        {"#define f(a,b) a\nf(1)\n", "/src/main.c:2:1: Pe033: too few arguments in invocation of macro \"f\"\n"},
        {"#define f(a) a\n  f(1,2)\n", "/src/main.c:2:3: Pe034: too many arguments in invocation of macro \"f\"\n"},
        {"#define f() a\nf(1)\n", "/src/main.c:2:1: Pe034: too many arguments in invocation of macro \"f\"\n"},
        {"#define f(a) a\nf(1\n", "/src/main.c:2:1: Pe040: unterminated argument list invoking macro \"f\"\n"},
        {"a\n #if 1\n", "/src/main.c:2:2: Pe035: #if without a matching #endif\n"},
        {"#endif\n", "/src/main.c:1:1: Pe036: #endif without #if\n"},
        {"#else\n", "/src/main.c:1:1: Pe037: #else without #if\n"},
        {"#elif 1\n", "/src/main.c:1:1: Pe038: #elif without #if\n"},
        {"#if 0\n#else\n#else\n#endif\n", "/src/main.c:3:1: Pe039: #else after #else\n"},
        {"a \\\n  'b\n", "/src/main.c:2:3: Pe042: missing closing quote\n"},
        {"x ?\?/\n  'b\n", "/src/main.c:2:3: Pe042: missing closing quote\n"},
        {"?\?=error tri ?\?( \n", "/src/main.c:1:1: Pe032: #error directive: tri [\n"},
        {"#define c(a,b) a##b\nc(+,/)\n",
         "/src/main.c:2:1: Pe048: pasting \"+\" and \"/\" does not give a valid preprocessing token\n"},
        {"#if 1 / 0\n#endif\n", "/src/main.c:1:7: Pe049: division by zero in #if expression\n"},
        {"#if 1 +\n#endif\n", "/src/main.c:1:1: Pe050: expected an expression\n"},
        {"#if (1\n#endif\n", "/src/main.c:1:1: Pe018: expected a \")\"\n"},
        {"#if 1 ? 2\n#endif\n", "/src/main.c:1:1: Pe065: expected a \":\"\n"},
        {"#if 08\n#endif\n", "/src/main.c:1:5: Pe661: expected an integer constant\n"},
        {"#if 1.0\n#endif\n", "/src/main.c:1:5: Pe661: expected an integer constant\n"},
        {"#if ''\n#endif\n", "/src/main.c:1:5: Pe060: empty character constant\n"},
        {"#if defined\n#endif\n", "/src/main.c:1:5: Pe043: expected an identifier\n"},
        {"#define X 1\n#define X 2\n", "/src/main.c:2:9: Pe041: incompatible redefinition of macro \"X\"\n"},
        {"#define F(a) a\n#define F(b) b\n", "/src/main.c:2:9: Pe041: incompatible redefinition of macro \"F\"\n"},
        {"#define X 1 + 2\n#define X 1 +2\n", "/src/main.c:2:9: Pe041: incompatible redefinition of macro \"X\"\n"},
        {"#define F(a,a) a\n", "/src/main.c:1:13: Pe045: duplicate macro parameter name \"a\"\n"},
        {"#define F(a) #b\n", "/src/main.c:1:14: Pe046: \"#\" must be followed by a macro parameter\n"},
        {"#define F(a) ## a\n", "/src/main.c:1:9: Pe047: \"##\" may not stand at either end of a macro body\n"},
        {"#define F(a,\n", "/src/main.c:1:9: Pe064: invalid macro parameter list\n"},
        {"#define 3\n", "/src/main.c:1:9: Pe043: expected an identifier\n"},
        {"#define __LINE__ 3\n", "/src/main.c:1:9: Pe058: the predefined macro \"__LINE__\" cannot be defined or undefined\n"},
        {"#undef defined\n", "/src/main.c:1:8: Pe058: the predefined macro \"defined\" cannot be defined or undefined\n"},
        {"#include\n", "/src/main.c:1:1: Pe055: expected a file name\n"},
        {"#include <a.h\n", "/src/main.c:1:10: Pe055: expected a file name\n"},
        {"#line x\n", "/src/main.c:1:7: Pe053: invalid #line directive\n"},
        {"#endif x\n", "/src/main.c:1:1: Pe036: #endif without #if\n"},
        {"#ifdef A B\n#endif C\n",
         "/src/main.c:1:10: Pe051: extra text after expected end of #ifdef directive\n"
         "/src/main.c:2:8: Pe051: extra text after expected end of #endif directive\n"},
        {"#if 4294967296 == 0\n#endif\n", "/src/main.c:1:5: Pe056: integer constant is too large for #if arithmetic\n"},
    };
    // Every case gets a fresh run, so macros and open #if groups cannot leak from one case into
    // the next. The source is streamed to show which row failed.
    for (const Case& c : cases) {
        std::string diagnostics;
        Preprocess(c.source, &diagnostics);
        EXPECT_EQ(diagnostics, c.expected) << c.source;
    }
}

TEST(FePreprocessor, ReportsInIncludedFilesAndStopsAfterCatastrophes) {
    PpRun run(Files{{"/src/main.c", "#include \"a.h\"\nafter\n"}, {"/src/a.h", "one\n#include <missing.h>\nnever\n"}});
    EXPECT_EQ(run.Output(), "one\n");
    EXPECT_EQ(run.recorder.Text(), "/src/a.h:2:10: Pe005: could not open source file \"missing.h\"\n");
    EXPECT_EQ(run.recorder.Entries().at(0).severity, Severity::Catastrophe);
    EXPECT_TRUE(run.preprocessor.Stopped());
}

TEST(FePreprocessor, IncludeDepthIsBounded) {
    // The file includes itself without a guard, so the depth limit is what ends the recursion. A
    // limit of 12 reaches that point quickly.
    Configuration config;
    config.includeDepthLimit = 12;
    PpRun run(Files{{"/src/main.c", "#include \"main.c\"\nx\n"}}, config);
    run.Output();
    // One entry is expected for the whole chain, not one for each level on the way back out.
    // ASSERT is used because the next lines index entry 0.
    ASSERT_EQ(run.recorder.Entries().size(), 1u);
    EXPECT_EQ(run.recorder.Entries()[0].number, 52u);
    EXPECT_EQ(run.recorder.Entries()[0].line, 1u);
}

TEST(FePreprocessor, EvaluatesIfExpressionsInThe32BitLong) {
    struct Case {
        const char* expression;
        bool value;
        bool signedChar;
    };
    // A decimal constant too big for a signed 32-bit long becomes unsigned, so 2147483648 is
    // positive and so is its negation, which wraps to itself. One unsigned operand makes the other
    // unsigned: -1 turns into 4294967295, and so -1 < 0u is false. The same holds for the branch
    // ?: does not choose, so (0 ? 1u : -1) is greater than 0. Signed overflow wraps, also for
    // -2147483648 / -1. Right shift copies the sign bit for signed values and brings in zeros for
    // unsigned ones.
    const Case cases[] = {
        {"0xFFFFFFFF + 1 == 0", true, false},
        {"4294967295 == -1", true, false},
        {"2147483648 > 0 && -2147483648 > 0", true, false},
        {"-1 < 0u", false, false},
        {"0x80000000 > 0", true, false},
        {"2147483647 + 1 < 0", true, false},
        {"-2147483647 - 1 < 0", true, false},
        {"0x7fffffff * 2 == 0xfffffffe", true, false},
        {"(-2147483647 - 1) / -1 < 0", true, false},
        {"~0u == 0xffffffff", true, false},
        {"1u << 31 == 0x80000000", true, false},
        {"-1 >> 31 == -1 && 0x80000000 >> 31 == 1", true, false},
        {"'\\377' == 255", true, false},
        {"'\\377' == -1", true, true},
        {"'\\xff' < 0", true, true},
        {"L'\\xffff' == 65535", true, false},
        {"'ab' == 0x6162", true, false},
        {"(0 ? 1u : -1) > 0", true, false},
        {"0 && 1 / 0", false, false},
        {"1 || 1 % 0", true, false},
    };
    for (const Case& c : cases) {
        Configuration config;
        // The character cases depend on this: '\377' is 255 when plain char is unsigned and -1
        // when it is signed, and the table tests both.
        config.plainCharSigned = c.signedChar;
        std::string diagnostics;
        const std::string output =
            Preprocess(std::string("#if ") + c.expression + "\nyes\n#else\nno\n#endif\n", &diagnostics, config);
        // The text shows which branch was taken, and the empty diagnostics prove that a skipped
        // operand is not evaluated: 0 && 1 / 0 must not report the division by zero.
        EXPECT_EQ(output, c.value ? "yes\n" : "no\n") << c.expression;
        EXPECT_EQ(diagnostics, "") << c.expression;
    }
}

TEST(FePreprocessor, GivesSequenceNumbersAndTheFileRecordTree) {
    PpRun run(Files{{"/src/main.c", "a\n#include \"h.h\"\nb \\\nc\n#line 100 \"virtual.c\"\nd\n"},
             {"/src/h.h", "h1\nh2\n"}});
    Preprocessor& p = run.preprocessor;
    ASSERT_TRUE(p.StartFile("/src/main.c"));
    std::vector<PpToken> tokens;
    // Next delivers tokens across line ends and file ends without a token for either, so the count
    // below is simply the six names.
    for (PpToken t = p.Next(); t.kind != kPpEof; t = p.Next()) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 6u);  // a h1 h2 b c d
    const SourceFiles& sources = p.Sources();
    struct Expect {
        const char* name;
        std::uint32_t line, depth, column;
    };
    const Expect expected[] = {{"/src/main.c", 1, 1, 1}, {"/src/h.h", 1, 2, 1}, {"/src/h.h", 2, 2, 1},
                               {"/src/main.c", 3, 1, 1}, {"/src/main.c", 4, 1, 1}, {"virtual.c", 100, 1, 1}};
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SequenceInfo info = sources.Describe(tokens[i].position.sequence);
        ASSERT_NE(info.file, nullptr);
        // A record made by #line has an empty fullName, since no file was opened for it, so the
        // name given in the directive is used instead.
        const std::string name = info.file->fullName.empty() ? info.file->name : info.file->fullName;
        EXPECT_EQ(name, expected[i].name) << i;
        EXPECT_EQ(info.line, expected[i].line) << i;
        EXPECT_EQ(info.includeDepth, expected[i].depth) << i;
        EXPECT_EQ(tokens[i].position.column, expected[i].column) << i;
    }
    // Every physical line has its own sequence number, in reading order.
    EXPECT_EQ(tokens[0].position.sequence, 1u);
    EXPECT_EQ(tokens[1].position.sequence, 3u);
    EXPECT_EQ(tokens[3].position.sequence, 5u);
    EXPECT_EQ(tokens[4].position.sequence, 6u);
    // Physical lines are kept as written, with the splicing backslash but without the line end.
    EXPECT_EQ(sources.PhysicalLine(5), "b \\");
    const FileRecord* primary = sources.Primary();
    // The include and the #line directive each add a child to the primary file, in reading order.
    ASSERT_EQ(primary->children.size(), 2u);
    EXPECT_EQ(primary->children[0]->name, "h.h");
    EXPECT_EQ(primary->children[0]->firstSequence, 3u);
    EXPECT_EQ(primary->children[0]->lastSequence, 4u);
    EXPECT_TRUE(primary->children[1]->fullName.empty());
    EXPECT_EQ(primary->children[1]->lineValue, 100u);
    // Both ends of the range have defined answers: a number past the last line is marked as end of
    // source, and 0, which belongs to no line, gives a null file.
    EXPECT_TRUE(sources.Describe(sources.Count() + 1).atEndOfSource);
    EXPECT_EQ(sources.Describe(0).file, nullptr);
}

TEST(FePreprocessor, KeepsTheModificationsOfTheLastLine) {
    PpRun run(Files{{"/src/main.c", "x ?\?= y ?\?/\nz\n"}});
    Preprocessor& p = run.preprocessor;
    ASSERT_TRUE(p.StartFile("/src/main.c"));
    const PpToken x = p.Next();
    EXPECT_EQ(x.Spelling(), "x");
    // Fetching "x" has already read the whole logical line, continuation included, so the joined
    // text is available before the later tokens are asked for.
    const CurrentLine& line = p.LastLine();
    EXPECT_EQ(line.modifiedText, "x # y z");
    EXPECT_EQ(line.sequence, 1u);
    // Places are 0-based offsets into the modified text: in "x # y z" the "#" is at 2. The second
    // trigraph becomes a backslash at 6, and the splice then removes that backslash, so both carry
    // place 6, where "z" now stands.
    ASSERT_EQ(line.modifications->size(), 3u);
    EXPECT_EQ((*line.modifications)[0].kind, LineModificationKind::Trigraph);
    EXPECT_EQ((*line.modifications)[0].place, 2u);
    EXPECT_EQ((*line.modifications)[0].trigraphThird, '=');
    EXPECT_EQ((*line.modifications)[1].kind, LineModificationKind::Trigraph);
    EXPECT_EQ((*line.modifications)[1].place, 6u);
    EXPECT_EQ((*line.modifications)[2].kind, LineModificationKind::Splice);
    EXPECT_EQ((*line.modifications)[2].place, 6u);
    EXPECT_EQ((*line.modifications)[2].nextSequence, 2u);
    // Columns count the characters as written: "y" stands after the three-character trigraph.
    p.Next();
    // The call before this one discards the "#" made from the trigraph, which is an ordinary token
    // here because it does not begin the line.
    const PpToken y = p.Next();
    EXPECT_EQ(y.position.column, 7u);
    const PpToken z = p.Next();
    EXPECT_EQ(z.position.sequence, 2u);
    EXPECT_EQ(z.position.column, 1u);
}

TEST(FePreprocessor, RecordsMacrosWithTheirUsedAndUndefinedMarks) {
    PpRun run(Files{{"/src/main.c",
              "#define A 1\n#define F(a,b)  a + b\n#define U u\n#define E\nA F(1,2)\n#undef A\n#undef U\n"
              "#define A 1\n#define A 1\n"}});
    EXPECT_EQ(run.Output(), "1 1 + 2\n");
    const auto& records = run.preprocessor.MacroRecords();
    struct Expect {
        const char* text;
        bool used, undefinition;
        std::uint32_t line;
    };
    const Expect expected[] = {{"#define A 1", true, false, 1},      {"#define F(a,b) a + b", true, false, 2},
                               {"#define U u", false, false, 3},     {"#define E ", false, false, 4},
                               {"#undef A", true, true, 6},          {"#undef U", false, true, 7},
                               {"#define A 1", false, false, 8}};
    // The first record is the built-in __STDC__.
    ASSERT_EQ(records.size(), std::size(expected) + 1);
    EXPECT_EQ(records[0].text, "#define __STDC__ 1");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MacroRecord& record = records[i + 1];
        EXPECT_EQ(record.text, expected[i].text);
        EXPECT_EQ(record.used, expected[i].used) << record.text;
        EXPECT_EQ(record.undefinition, expected[i].undefinition) << record.text;
        EXPECT_EQ(run.preprocessor.Sources().Describe(record.position.sequence).line, expected[i].line) << record.text;
    }
}

TEST(FePreprocessor, DefinesCommandLineAndPredefinedMacros) {
    Configuration config;
    // A name without "=" is defined as 1. The undefines win over the defines, so GONE comes
    // through as a plain identifier.
    config.defines = {"ONE", "TWO=2", "THREE=3 + 0", "GONE"};
    config.undefines = {"GONE"};
    PpRun run(Files{{"/src/main.c", "ONE TWO THREE GONE __STDC__ PRE LIST(x) __DATE__ __TIME__ __FILE__ __LINE__\n"}}, config);
    run.preprocessor.Predefine("PRE", "pre");
    // In the replacement pieces, -1 marks literal text and any other number is a parameter index.
    // LIST(x) thus joins "H(m, 0", the argument and ")" into "H(m, 0 x)"; a literal piece may hold
    // an unbalanced parenthesis.
    run.preprocessor.PredefineFunction("LIST", {"_P1"}, {{"H(m, 0", -1}, {"", 0}, {")", -1}});
    EXPECT_EQ(run.Output(), "1 2 3 + 0 GONE 1 pre H(m, 0 x) \"Jan  1 1970\" \"00:00:00\" \"/src/main.c\" 1\n");
    EXPECT_EQ(run.recorder.Text(), "");
}

TEST(FePreprocessor, SearchesTheIncludingFolderThenTheIncludeDirectoriesInOrder) {
    Configuration config;
    // One directory ends in a slash and the other does not; both must join to a path with a single
    // slash, or the exact lookup in MemoryFiles fails.
    config.includeDirectories = {"/inc1", "/inc2/"};
    PpRun run(Files{{"/src/main.c", "#include \"a.h\"\n#include <a.h>\n#include \"b.h\"\n#include <sub/c.h>\n"
                             "#include \"sub\\c.h\"\n"},
             {"/src/a.h", "src_a\n"},
             {"/inc1/a.h", "inc1_a\n"},
             {"/inc1/b.h", "inc1_b\n"},
             {"/inc2/b.h", "inc2_b\n"},
             {"/inc2/sub/c.h", "inc2_c\n#include \"d.h\"\n"},
             {"/inc2/sub/d.h", "inc2_sub_d\n"},
             {"/inc1/d.h", "inc1_d\n"}},
            config);
    EXPECT_EQ(run.Output(), "src_a\ninc1_a\ninc1_b\ninc2_c\ninc2_sub_d\ninc2_c\ninc2_sub_d\n");
    EXPECT_EQ(run.recorder.Text(), "");
}

class FePragmas : public ::testing::Test {
protected:
    void SetUp() override { InitializeOnce(); }
};

TEST_F(FePragmas, ActsOnPreprocessorPragmasAndKeepsTheOthers) {
    std::vector<std::string> seen;
    PragmaRegistration diag;
    diag.number = static_cast<std::uint8_t>(PragmaKind::DiagSuppress);
    diag.name = "diag_suppress";
    diag.category = PragmaCategory::Preprocessing;
    diag.handler = [&seen](PragmaTokenReader& reader, Position) {
        for (Token t = reader.Next(); t.kind != TokenKind::EndOfLine; t = reader.Next()) seen.emplace_back(t.spelling);
    };
    ASSERT_TRUE(RegisterPragma(diag));
    PragmaRegistration optimize;
    optimize.number = static_cast<std::uint8_t>(PragmaKind::Optimize);
    optimize.name = "optimize";
    optimize.category = PragmaCategory::NextFunction;
    ASSERT_TRUE(RegisterPragma(optimize));

    PpRun run(Files{{"/src/main.c", "#include \"once.h\"\n#include \"once.h\"\n#pragma diag_suppress=Pe177, Pe550\n"
                             "#define N 3\n#pragma optimize=s N\n#pragma unknown_thing (1)\nx\n"
                             "#pragma include_alias(\"old.h\", \"new.h\")\n#include \"old.h\"\n"},
             {"/src/once.h", "#pragma once\n#pragma system_include\nonce_body\n"},
             {"/src/new.h", "new_body\n"}});
    EXPECT_EQ(run.Output(), "once_body\n#pragma diag_suppress=Pe177, Pe550\n#pragma optimize=s N\n"
                            "#pragma unknown_thing (1)\nx\nnew_body\n");
    EXPECT_EQ(run.recorder.Text(), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"=", "Pe177", ",", "Pe550"}));
    const auto& kept = run.preprocessor.Pragmas();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].kind, static_cast<std::uint8_t>(PragmaKind::Optimize));
    EXPECT_EQ(kept[0].text, "optimize=s N");
    EXPECT_EQ(kept[1].kind, 0u);
    EXPECT_TRUE(run.preprocessor.Sources().Primary()->children.at(0)->isSystem);
}

TEST(FePreprocessor, WritesLineDirectivesWhenAsked) {
    PpRun run(Files{{"/src/main.c", "a\n#include \"h.h\"\n\n\nb\n\n\n\n\n\n\n\n\n\n\n\nc\n"}, {"/src/h.h", "h\n"}});
    ASSERT_TRUE(run.preprocessor.StartFile("/src/main.c"));
    std::ostringstream out;
    run.preprocessor.Write(out, true);
    EXPECT_EQ(out.str(), "#line 1 \"/src/main.c\"\na\n#line 1 \"/src/h.h\"\nh\n#line 5 \"/src/main.c\"\nb\n"
                         "#line 17 \"/src/main.c\"\nc\n");
}

TEST(FePreprocessor, KeepsTheCommentsOfTextLinesWhenAsked) {
    // Comments stay blanks for the preprocessor: a directive's are dropped, and a comment
    // between a macro's name and its arguments does not stop the call.
    Configuration config;
    config.extendedLanguage = true;
    PpRun run(Files{{"/src/main.c", "a /* one */ b // two\n/* three\n four */ #define X 1\n#define F(x) x\n"
                                    "F /* five */ (2) X F /* six */ ;\n#if 0\n/* skipped */\n#endif\nend\n"}},
              config);
    ASSERT_TRUE(run.preprocessor.StartFile("/src/main.c"));
    std::ostringstream out;
    run.preprocessor.Write(out, false, true);
    // The comment in front of #define spans two lines and still leaves the directive recognized,
    // since X expands to 1. "five" vanishes with the call it stands in; "six" stays because no
    // argument list follows F. Comments in the skipped group are dropped.
    EXPECT_EQ(out.str(), "a /* one */ b // two\n2 1 F /* six */ ;\nend\n");
    EXPECT_EQ(run.recorder.Text(), "");
}

TEST(FePreprocessor, AcceptsLineCommentsOnlyInTheExtendedDialects) {
    // In the strict dialect the two slashes are separate tokens. They are written with a space
    // between them so that the output cannot be read back as a line comment.
    EXPECT_EQ(Preprocess("a // b\n"), "a / / b\n");
    Configuration extended;
    extended.extendedLanguage = true;
    EXPECT_EQ(Preprocess("a // b\n", nullptr, extended), "a\n");
    Configuration migration;
    migration.migrationExtensions = true;
    EXPECT_EQ(Preprocess("a // b\n", nullptr, migration), "a\n");
}

TEST(FePreprocessor, ReadsWindowsLineEndsAndAByteOrderMark) {
    // The byte order mark must not hide the "#" that follows it, and a backslash before a carriage
    // return and newline must still splice. X is then 1 + 2, which makes the #if true.
    PpRun run(Files{{"/src/main.c", "\xEF\xBB\xBF#define X 1 \\\r\n + 2\r\nX\r\n#if X == 3\r\nyes\r\n#endif\r\n"}});
    EXPECT_EQ(run.Output(), "1 + 2\nyes\n");
    EXPECT_EQ(run.recorder.Text(), "");
    // The carriage return belongs to the line end, so it does not appear in the physical line.
    EXPECT_EQ(run.preprocessor.Sources().PhysicalLine(2), " + 2");
    EXPECT_EQ(run.preprocessor.Sources().PhysicalLine(3), "X");
}

TEST(FePreprocessor, ReadsAMemoryBuffer) {
    Configuration config;
    FeDiagnosticRecorder recorder;
    Preprocessor p(config, recorder);
    // The buffer needs no file system, and its last line has no newline; the output ends with one
    // all the same.
    p.StartBuffer("buffer.c", "#define T(x) x x\nT(1)");
    std::ostringstream out;
    p.Write(out, false);
    EXPECT_EQ(out.str(), "1 1\n");
}

TEST(FePreprocessor, EndsOnHostileInput) {
    // Deep argument nesting, exponential expansion and random bytes all finish with at most
    // a diagnostic.
    std::string nested = "#define f(x) x\n";
    // One call nested 1000 deep, each f( being the argument of the one outside it, strains
    // argument collection and expansion rather than the size of the result.
    for (int i = 0; i < 1000; ++i) nested += "f(";
    nested += "1";
    for (int i = 0; i < 1000; ++i) nested += ")";
    std::string diagnostics;
    Preprocess(nested + "\n", &diagnostics);
    EXPECT_NE(diagnostics.find("Pe062"), std::string::npos);

    // a0 gives 2 tokens and each further macro doubles that, so a39 would give 2 to the power 40,
    // over a trillion. The expansion has to be cut off by a limit, not by running out of memory.
    std::string exponential = "#define a0 x x\n";
    for (int i = 1; i < 40; ++i) {
        exponential += "#define a" + std::to_string(i) + " a" + std::to_string(i - 1) + " a" + std::to_string(i - 1) + "\n";
    }
    Preprocess(exponential + "a39\n", &diagnostics);
    EXPECT_NE(diagnostics.find("Pe062"), std::string::npos);

    // The fixed seed makes the generator give the same sequence on every run, so a failing round
    // can be reproduced.
    std::mt19937 random(1234);
    const std::string alphabet = "#()\\\n?\"'/*abf,=<>.0x1 \t##definecluifs";
    for (int round = 0; round < 300; ++round) {
        // The two macros give the random text something to hit: f pastes and stringizes, and g
        // expands to an open call whose arguments must come from whatever follows.
        std::string text = "#define f(a,b) a##b #a\n#define g f(\n";
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        Configuration config;
        FeDiagnosticRecorder recorder;
        // There is no expectation on the output or the diagnostics: a round passes when Write
        // returns, so a crash or an endless loop is what this part detects.
        Preprocessor p(config, recorder);
        p.StartBuffer("fuzz.c", text);
        std::ostringstream out;
        p.Write(out, false);
    }
}

}  // namespace
}  // namespace fe
