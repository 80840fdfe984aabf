/*
 * Checks the exact bytes of the records, the choice of agent by switch, the registration of
 * agents, the printf-style comments and the exit marker. Tests of records give the agent a sink
 * that keeps everything in memory. Whatever depends on real standard output or on process exit
 * runs in a forked child whose output comes back through a pipe. The registration is shared by the
 * whole process, so the tests rely on agents being destroyed at the end of their scope.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "ToolUtil/agent/YtConsoleAgentPrintf.h"

namespace {

// Counts the calls as well as keeping the bytes, because the text alone cannot show whether a
// record came in one write or in several.
class CapturingSink : public YtOutputSink {
public:
    void Write(std::string_view bytes) override {
        text.append(bytes);
        ++writes;
    }
    std::string text;
    int writes = 0;
};

struct ChildResult {
    std::string out;
    // The raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS; it stays -1 when no
    // pipe could be made.
    int status = -1;
};

// Runs `body` in a child process whose standard output is captured; the child ends through
// exit() with the body's answer, so exit routines run as they do in a tool.
ChildResult RunInChild(const std::function<int()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Output still buffered here would be copied into the child by fork and then appear in the
    // captured text.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // From here on descriptor 1 is the pipe, so the C stream's writes reach the parent without
        // the code under test knowing.
        dup2(fds[1], 1);
        close(fds[1]);
        // Ends the child here; returning would let it carry on with the remaining tests as a
        // second test runner.
        std::exit(body());
    }
    // The read loop ends only when no write end is open any more, so the parent must give up its
    // own copy first.
    close(fds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, n);
    close(fds[0]);
    // Waiting comes after reading: a child that filled the pipe would block in its write and never
    // exit if the parent waited first.
    waitpid(pid, &result.status, 0);
    return result;
}

// The test framework builds a new fixture for each test, so the sink starts empty every time.
struct AgentFixture : ::testing::Test {
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

using YtConsoleAgentRecords = AgentFixture;

TEST_F(YtConsoleAgentRecords, EveryKindInBothVersions) {
    struct Case {
        int version;
        std::function<void(YtConsoleAgent&)> call;
        const char* expected;
    };
    const Case cases[] = {
        {2, [](YtConsoleAgent& a) { a.Message(10, "unused variable\n", "Pe177", "/src/main.c", 12, 5, 12, 9); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"12\" \"5\" \"12\" \"9\" $$TYPE \"10\" "
         "$$TAG \"Pe177\" $$FILEPATH \"/src/main.c\" $$TXT_BEGIN \"unused variable\\n\" $$TOOL_END \n"},
        {1, [](YtConsoleAgent& a) { a.Message(11, "bad", "Pe020", nullptr, 0, 0, 0, 0); },
         "$$TOOL_BEGIN $$VERSION \"1\" $$MSG_BEGIN $$MSG_POS \"0\" \"0\" \"0\" \"0\" $$TYPE \"11\" "
         "$$TAG \"Pe020\" $$TXT_BEGIN \"bad\" $$TOOL_END \n"},
        // No optional part at all: the type code is the last token before the end.
        {2, [](YtConsoleAgent& a) { a.Message(30, "", "", "", 1, 2, 3, 4); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"1\" \"2\" \"3\" \"4\" $$TYPE \"30\" $$TOOL_END \n"},
        {2, [](YtConsoleAgent& a) { a.Message(33, "Out of memory", nullptr, nullptr, 0, 0, 0, 0); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"0\" \"0\" \"0\" \"0\" $$TYPE \"33\" "
         "$$TXT_BEGIN \"Out of memory\" $$TOOL_END \n"},
        {1, [](YtConsoleAgent& a) { a.Comment(21, "note", "7", "x.msa", 3, 1); },
         "$$TOOL_BEGIN $$VERSION \"1\" $$COM_BEGIN $$COM_POS \"3\" \"1\" $$TYPE \"21\" "
         "$$TAG \"7\" $$FILEPATH \"x.msa\" $$TXT_BEGIN \"note\" $$TOOL_END \n"},
        {2, [](YtConsoleAgent& a) { a.Comment(0, nullptr, nullptr, nullptr, 0, 0); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$COM_BEGIN $$COM_POS \"0\" \"0\" $$TYPE \"0\" $$TOOL_END \n"},
        {1, [](YtConsoleAgent& a) { a.Dependency("/inc/stdio.h"); },
         "$$TOOL_BEGIN $$VERSION \"1\" $$DEP_BEGIN $$FILEPATH \"/inc/stdio.h\" $$TOOL_END \n"},
        {2, [](YtConsoleAgent& a) { a.Dependency(""); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$DEP_BEGIN $$TOOL_END \n"},
        {2, [](YtConsoleAgent& a) { a.Output("/out/main.r18"); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$OUT_BEGIN $$FILEPATH \"/out/main.r18\" $$TOOL_END \n"},
        {2, [](YtConsoleAgent& a) { a.Output(nullptr); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$OUT_BEGIN $$TOOL_END \n"},
        // Version 1 has no output records.
        {1, [](YtConsoleAgent& a) { a.Output("/out/main.r18"); }, ""},
        // Numbers are unsigned 32-bit.
        {2, [](YtConsoleAgent& a) { a.Comment(0xFFFFFFFFu, nullptr, nullptr, nullptr, 4294967295u, 0); },
         "$$TOOL_BEGIN $$VERSION \"2\" $$COM_BEGIN $$COM_POS \"4294967295\" \"0\" $$TYPE \"4294967295\" $$TOOL_END \n"},
    };
    for (const Case& c : cases) {
        // Each case has its own sink and agent, so text and write count belong to one call alone.
        auto capture = std::make_shared<CapturingSink>();
        YtConsoleAgentExe agent(c.version, capture);
        c.call(agent);
        EXPECT_EQ(capture->text, c.expected);
        // One record, one write: records never interleave with other output.
        EXPECT_EQ(capture->writes, capture->text.empty() ? 0 : 1);
    }
}

TEST_F(YtConsoleAgentRecords, StringsAreEscapedOntoOneLine) {
    YtConsoleAgentExe agent(2, sink);
    // The text mixes characters that need an escape with a tab and two bytes above 0x7F, which
    // must come through unchanged.
    agent.Message(10, "a\nb\"c\\d\re\bf\fg\th\xC3\xA9", "T\"g", "C:\\dir\\f.c", 1, 1, 1, 1);
    EXPECT_EQ(sink->text,
              "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"1\" \"1\" \"1\" \"1\" $$TYPE \"10\" "
              "$$TAG \"T\\\"g\" $$FILEPATH \"C:\\\\dir\\\\f.c\" "
              "$$TXT_BEGIN \"a\\nb\\\"c\\\\d\\re\\bf\\fg\th\xC3\xA9\" $$TOOL_END \n");
    // The first line feed found is also the last byte, which proves that the record occupies one
    // line.
    EXPECT_EQ(sink->text.find('\n'), sink->text.size() - 1);
}

TEST(YtCreateConsoleAgent, OnlyTheExactSwitchesCreateAnAgent) {
    // A version of 0 stands for arguments that must not create an agent.
    struct Case { const char* argument; int version; };
    const Case cases[] = {
        {"--IDE", 1}, {"--IDE2", 2}, {"--ide2", 0}, {"--Ide", 0}, {"--IDE22", 0},
        {"--IDE2 ", 0}, {"-IDE2", 0}, {"--IDE3", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        auto agent = YtCreateConsoleAgent(c.argument, std::make_shared<CapturingSink>());
        if (c.version == 0) {
            EXPECT_EQ(agent, nullptr) << (c.argument ? c.argument : "(null)");
            // Also shows that the agent of an earlier iteration cleared its registration when it
            // went out of scope.
            EXPECT_EQ(YtGetConsoleAgent(), nullptr);
        } else {
            ASSERT_NE(agent, nullptr) << c.argument;
            EXPECT_EQ(agent->Version(), c.version);
            EXPECT_EQ(YtGetConsoleAgent(), agent.get());
            EXPECT_EQ(console_agent(), agent.get());
            EXPECT_FALSE(agent->IsAbortRequested());
        }
    }
    EXPECT_EQ(YtGetConsoleAgent(), nullptr);
}

TEST(YtConsoleAgentRegistration, DestroyingAReplacedAgentKeepsTheNewOne) {
    auto first = std::make_unique<YtConsoleAgentExe>(2, std::make_shared<CapturingSink>());
    YtConsoleAgentExe second(1, std::make_shared<CapturingSink>());
    EXPECT_EQ(YtGetConsoleAgent(), &second);
    // The destructor clears the registration only if it still points to the agent being destroyed;
    // here it already points to the second one.
    first.reset();
    EXPECT_EQ(YtGetConsoleAgent(), &second);
}

TEST_F(YtConsoleAgentRecords, PrintfSendsCommentsBySeverity) {
    YtConsoleAgentExe agent(2, sink);
    struct Case { int severity; const char* type; };
    const Case cases[] = {{1, "21"}, {2, "34"}, {3, "33"}, {0, "30"}, {4, "30"}, {-1, "30"}};
    for (const Case& c : cases) {
        // All cases share the fixture's sink, so the previous record has to go first.
        sink->text.clear();
        // "value 42 of x" has 13 characters, and the result counts the formatted text, not the
        // record around it.
        EXPECT_EQ(YtConsoleAgentPrintf(c.severity, "value %d of %s", 42, "x"), 13);
        EXPECT_EQ(sink->text, std::string("$$TOOL_BEGIN $$VERSION \"2\" $$COM_BEGIN $$COM_POS \"0\" \"0\" $$TYPE \"") +
                                  c.type + "\" $$TXT_BEGIN \"value 42 of x\" $$TOOL_END \n");
    }
}

TEST_F(YtConsoleAgentRecords, PrintfCutsLongTextAndWritesNothingWhenFormattingFails) {
    YtConsoleAgentExe agent(2, sink);
    const std::string longText(1500, 'x');
    // The caller is told the full length although only 1023 characters are sent.
    EXPECT_EQ(YtConsoleAgentPrintf(1, "%s", longText.c_str()), 1500);
    // The closing quote right after 1023 letters shows that the cut text is still followed by a
    // complete record end.
    EXPECT_NE(sink->text.find("\"" + std::string(1023, 'x') + "\" $$TOOL_END"), std::string::npos);
    EXPECT_EQ(sink->text.find(std::string(1024, 'x')), std::string::npos);

    sink->text.clear();
    // A wide character that the "C" locale cannot convert makes the formatting fail.
    EXPECT_LT(YtConsoleAgentPrintf(1, "%ls", L"\u20AC"), 0);
    EXPECT_EQ(sink->text, "");
}

// An exit routine inherited from the tests above would write its marker into a capturing sink in
// the child's memory, so only the plain text shows up in the pipe.
TEST(YtConsoleAgentPrintfWithoutAgent, WritesPlainTextToStandardOutput) {
    const ChildResult child = RunInChild([] {
        YtConsoleAgentPrintf(2, "assembler says %d\n", 5);
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(child.out, "assembler says 5\n");
}

// Each case needs a process of its own, since the marker is written at most once per process and
// only while it exits. The child starts with a copy of the parent's marker state, in which nothing
// has been written yet.
TEST(YtConsoleAgentExitMarker, WrittenOnceAtNormalExit) {
    const char* const dep = "$$TOOL_BEGIN $$VERSION \"2\" $$DEP_BEGIN $$FILEPATH \"a.h\" $$TOOL_END \n";
    struct Case {
        const char* name;
        std::function<int()> body;
        std::string expected;
        int exitCode;
    };
    const Case cases[] = {
        {"records then exit",
         [] {
             auto agent = YtCreateConsoleAgent("--IDE2");
             agent->Dependency("a.h");
             agent.release();  // the tool keeps its agent to the end
             return 0;
         },
         std::string(dep) + " $$TOOL_EXIT", 0},
        {"no record, exit code kept",
         [] {
             create_console_agent("--IDE");
             return 2;
         },
         " $$TOOL_EXIT", 2},
        {"agent destroyed before exit, then a second one",
         [] {
             // Both agents are gone before exit, yet one marker is expected: the marker state
             // keeps the sink alive by itself, and the second agent replaces the sink without
             // registering the routine again.
             YtCreateConsoleAgent("--IDE2").reset();
             YtCreateConsoleAgent("--IDE").reset();
             return 0;
         },
         " $$TOOL_EXIT", 0},
        {"no agent",
         [] {
             // The switch is matched with regard to case, so no agent is constructed and standard
             // output never becomes the marker's sink.
             YtCreateConsoleAgent("--ide2");
             return 0;
         },
         "", 0},
        {"abnormal end",
         [] {
             create_console_agent("--IDE2")->Dependency("a.h");
             // Skips the exit routines, hence no marker; the record is there all the same because
             // the standard sink flushes after each write.
             _exit(3);
             // Not reached, but it gives the lambda the int result that the body's type asks for.
             return 0;
         },
         dep, 3},
    };
    for (const Case& c : cases) {
        const ChildResult child = RunInChild(c.body);
        ASSERT_TRUE(WIFEXITED(child.status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(child.status), c.exitCode) << c.name;
        EXPECT_EQ(child.out, c.expected) << c.name;
    }
}

}  // namespace
