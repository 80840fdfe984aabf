// "--IDE2" as the first argument: every message becomes a record of the tool-output protocol.
#include <gtest/gtest.h>

#include "QuillcRun.h"

TEST(QuillcIde, CommandLineErrorBecomesARecordAndTheRunEndsWithTheExitMarker) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({"--IDE2", "--bogus", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "");
    // The doubled backslashes stand for a literal \n in the output: line breaks inside the text
    // are escaped, so a record fills one physical line. The exit marker starts with a space and
    // has no newline after it.
    EXPECT_EQ(r.out,
              "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"0\" \"0\" \"0\" \"0\" $$TYPE \"13\" $$TAG \"Su002\" "
              "$$TXT_BEGIN \"Unexpected command line arguments:\\n          --bogus\\n\" $$TOOL_END \n"
              " $$TOOL_EXIT");
}

TEST(QuillcIde, OptionFilesAreDependenciesAndPositionsComeFromTheFile) {
    QuillcSandbox box;
    box.Write("o.xcl", "\n  --core=x\n");
    const QuillcResult r = box.Run({"--IDE2", "-f", "o.xcl", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    const std::vector<std::string> records = Lines(r.out);
    // The dependency, the error and the exit marker; a.c is never written to the sandbox, yet no
    // record mentions it.
    ASSERT_EQ(records.size(), 3u) << r.out;
    // The option names the file relatively, while the record must give its full path.
    EXPECT_EQ(records[0], "$$TOOL_BEGIN $$VERSION \"2\" $$DEP_BEGIN $$FILEPATH \"" + box.Path("o.xcl") + "\" $$TOOL_END ");
    EXPECT_EQ(records[1],
              "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"0\" \"0\" \"0\" \"0\" $$TYPE \"13\" $$TAG \"Su003\" "
              "$$TXT_BEGIN \"in \\\"--core=x\\\":\\n          Invalid core argument: Illegal value X\\n\" $$TOOL_END ");
    EXPECT_EQ(records[2], " $$TOOL_EXIT");
}

TEST(QuillcIde, WithoutFurtherArgumentsTheHelpIsPrintedBeforeTheExitMarker) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({"--IDE2"});
    EXPECT_EQ(r.exitCode, 2);
    // rfind with position 0 matches only at the very start, so any record printed ahead of the
    // help fails here.
    EXPECT_EQ(r.out.rfind("\nAvailable command line options:\n", 0), 0u);
    // 14 is the length of the expected ending: two newlines, a space and the 11 characters of the
    // marker.
    EXPECT_EQ(r.out.substr(r.out.size() - 14), "\n\n $$TOOL_EXIT");
}

TEST(QuillcIde, OnlyTheExactSwitchCounts) {
    QuillcSandbox box;
    // A change of case, an extra digit and another number: each is reported as an ordinary unknown
    // argument, in plain text on stderr.
    for (const char* word : {"--ide2", "--IDE22", "--IDE3"}) {
        const QuillcResult r = box.Run({word, "a.c"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, std::string("\nCommand line error: Unexpected command line arguments:\n          ") + word +
                             "\n");
        EXPECT_EQ(r.out.find("$$TOOL"), std::string::npos);
    }
    // Version 1 writes the same records with its own version number.
    const QuillcResult v1 = box.Run({"--IDE", "--bogus", "a.c"});
    EXPECT_EQ(v1.out.rfind("$$TOOL_BEGIN $$VERSION \"1\" $$MSG_BEGIN", 0), 0u) << v1.out;
}

TEST(QuillcIde, TheSummaryOfAFailedCompilationIsAnInformationRecord) {
    QuillcSandbox box;
    box.Write("a.c", "int x = ;\n");
    const QuillcResult r = box.Run({"--IDE2", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    const std::vector<std::string> records = Lines(r.out);
    ASSERT_GE(records.size(), 2u) << r.out;
    // The summary is the last record before the exit marker, hence size() - 2, which the assertion
    // above keeps from wrapping. Its text follows the type directly, with no $$TAG between them.
    EXPECT_NE(records[records.size() - 2].find("$$TYPE \"2\" $$TXT_BEGIN \"\\nErrors: 1\\nWarnings: none\\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(records.back(), " $$TOOL_EXIT");
}
