// Preprocess-only runs: the preprocessed text, the summary and the exit code, the macro and
// include options, and the dependency files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "QuillcRun.h"

namespace {

// The exact standard output of a run without errors or warnings, its leading and trailing blank
// lines included, since the tests compare the whole stream.
const char* const kSummaryClean = "\nErrors: none\nWarnings: none\n\n";

// The preprocessed text without its empty lines: how many blank lines stand for directives is
// the preprocessor's layout, not what these tests are about.
std::string Text(const std::string& preprocessed) {
    // Lines strips the line ends, so each kept line gets its newline back. Only truly empty lines
    // go: one that holds blanks stays and would show in a comparison.
    std::string text;
    for (const std::string& line : Lines(preprocessed)) {
        if (!line.empty())
            text += line + "\n";
    }
    return text;
}

}  // namespace

TEST(QuillcPreprocess, WritesTheTextToTheNamedFileAndEndsWithTheSummary) {
    QuillcSandbox box;
    // The macro's argument is substituted as text and not computed, so TWICE(3) must come out as
    // ((3) + (3)) and not as 6.
    box.Write("m.c", "#define TWICE(x) ((x) + (x))\nint a = TWICE(3);\n");
    const QuillcResult r = box.Run({"--preprocess=n", "out.i", "m.c"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kSummaryClean);
    EXPECT_EQ(Text(box.Read("out.i")), "int a = ((3) + (3));\n");
    // An empty name derives the output from the source; a directory takes that name inside it.
    ASSERT_EQ(box.Run({"--preprocess=n", "", "m.c"}).exitCode, 0);
    // The first run's out.i is the reference for the other two: they read the same source, so only
    // the output's name may differ.
    EXPECT_EQ(box.Read("m.i"), box.Read("out.i"));
    // Without the extension the source is found with ".c".
    ASSERT_EQ(box.Run({"--preprocess=n", "noext", "m"}).exitCode, 0);
    // The output name is given without an extension too, and the text is found in noext.i.
    EXPECT_EQ(box.Read("noext.i"), box.Read("out.i"));
}

TEST(QuillcPreprocess, ExitCodesFollowTheCounts) {
    QuillcSandbox box;
    // The second definition of A differs from the first, which counts as a warning and not as an
    // error. The later one holds, so the line A becomes 2.
    box.Write("warn.c", "#define A 1\n#define A 2\nA\n");
    box.Write("err.c", "#error no\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // A warning alone leaves the code at 0 until --warnings_affect_exit_code or --IDE2 raises it
    // to 1. An error gives 2 with or without the option.
    const Case cases[] = {
        {{"--preprocess=n", "o.i", "warn.c"}, 0},
        {{"--preprocess=n", "o.i", "--warnings_affect_exit_code", "warn.c"}, 1},
        {{"--IDE2", "--preprocess=n", "o.i", "warn.c"}, 1},
        {{"--preprocess=n", "o.i", "err.c"}, 2},
        {{"--preprocess=n", "o.i", "--warnings_affect_exit_code", "err.c"}, 2},
    };
    for (const Case& c : cases) {
        const QuillcResult r = box.Run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.back() << " " << c.arguments.size();
    }
    // The rows above share o.i and the last ones ran err.c, so warn.c is run again before its
    // summary and its text are read.
    const QuillcResult warned = box.Run({"--preprocess=n", "o.i", "warn.c"});
    EXPECT_EQ(warned.out, "\nErrors: none\nWarnings: 1\n\n");
    EXPECT_EQ(Text(box.Read("o.i")), "2\n");
}

TEST(QuillcPreprocess, MacroAndIncludeOptionsAct) {
    QuillcSandbox box;
    ASSERT_EQ(std::system(("mkdir " + box.Path("first") + " " + box.Path("second") + " " + box.Path("env")).c_str()),
              0);
    // Each header tests one step of the search order. a.h lies in both -I folders, so the first
    // one named must win; b.h lies in second and in env, so the options must go before C_INCLUDE;
    // c.h is found through C_INCLUDE alone.
    box.Write("first/a.h", "int from_first;\n");
    box.Write("second/a.h", "int from_second;\n");
    box.Write("second/b.h", "int b_from_second;\n");
    box.Write("env/c.h", "int c_from_env;\n");
    box.Write("env/b.h", "int b_from_env;\n");
    box.Write("m.c",
              "#include <a.h>\n#include <b.h>\n#include <c.h>\n"
              "ONE TWO THREE\n#ifdef __CORE__\ncore\n#endif\n");
    const QuillcResult r = box.Run({"--preprocess=n", "o.i", "-I", "first", "-Isecond", "-DONE", "-D", "TWO=2",
                                    "-DTHREE#3", "-U__CORE__", "m.c"},
                                   {{"C_INCLUDE", ";" + box.Path("env") + ";;"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Text(box.Read("o.i")), "int from_first;\nint b_from_second;\nint c_from_env;\n1 2 3\n");
}

TEST(QuillcPreprocess, DependencyFilesAreWrittenOnlyAfterACleanRun) {
    QuillcSandbox box;
    ASSERT_EQ(std::system(("mkdir " + box.Path("inc")).c_str()), 0);
    box.Write("inc/d.h", "#include \"e.h\"\n");
    box.Write("inc/e.h", "int e;\n");
    // d.h is included twice but must be listed once, and e.h, reached only through d.h, must be
    // listed as well.
    box.Write("m.c", "#include <d.h>\n#include <d.h>\n");
    const QuillcResult r = box.Run({"--preprocess=n", "o.i", "-Iinc", "--dependencies", "plain",
                                    "--dependencies=im", "make.dep", "m.c"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string m = box.Path("m.c"), d = box.Path("inc/d.h"), e = box.Path("inc/e.h");
    EXPECT_EQ(box.Read("plain.d"), m + "\n" + d + "\n" + e + "\n");
    // In the make form each file gets a rule of its own. The target is m.r18, named after the
    // source, although this run's output is o.i.
    EXPECT_EQ(box.Read("make.dep"), "m.r18: " + m + "\nm.r18: " + d + "\nm.r18: " + e + "\n");

    // A run with an error removes the old file and writes none.
    box.Write("bad.c", "#include <d.h>\n#error stop\n");
    const QuillcResult failed = box.Run({"--preprocess=n", "o.i", "-Iinc", "--dependencies", "plain", "bad.c"});
    EXPECT_EQ(failed.exitCode, 2);
    // Writing the file by hand makes sure that there is an old one, so its absence after the run
    // shows that the failing run removed it.
    box.Write("plain.d", "old");
    EXPECT_EQ(box.Run({"--preprocess=n", "o.i", "-Iinc", "--dependencies", "plain", "bad.c"}).exitCode, 2);
    EXPECT_FALSE(box.Exists("plain.d"));
}

TEST(QuillcPreprocess, RefusedFlagsAreCommandLineErrors) {
    QuillcSandbox box;
    box.Write("m.c", "x\n");
    const QuillcResult preprocess = box.Run({"--preprocess=nx", "o.i", "m.c"});
    EXPECT_EQ(preprocess.exitCode, 2);
    // The flag n is accepted in the other tests, so the message must name x alone.
    EXPECT_NE(preprocess.err.find("illegal flag: x"), std::string::npos) << preprocess.err;
    const QuillcResult strict = box.Run({"--strict_ansi", "-e", "m.c"});
    EXPECT_EQ(strict.exitCode, 2);
    const QuillcResult ecpp = box.Run({"--ec++", "m.c"});
    EXPECT_EQ(ecpp.exitCode, 2);
    EXPECT_NE(ecpp.err.find("Embedded C++ is not supported by this product"), std::string::npos) << ecpp.err;
}
