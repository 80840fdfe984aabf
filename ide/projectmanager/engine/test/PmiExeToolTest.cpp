/*
 * Runs real programs through the two kinds of build tool and checks their command lines, exit
 * codes, log lines and effect on the supervisor. The fixture gives each test its own temporary
 * folder, used as the tools' working directory, and one supervisor whose error count adds up over
 * the runs within a test. One kind speaks the block protocol and reports outputs to the recording
 * host, and the other is an arbitrary command line whose output is logged as text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiExeTool.h"
#include "ide/projectmanager/engine/test/RecordingHost.h"

namespace {

class Toolkit : public PmiArgVarExpander {
public:
    bool ExpandVar(const std::wstring& name, std::wstring& value) override
    {
        if (name != L"$TOOLKIT_DIR$")
            return false;
        value = IfM2U(std::string(ZT_DIST_DIR) + "/sam8");
        return true;
    }
};

// Severity and text are joined into one string, so a single comparison such as "0 one" checks
// both.
class LogRecorder : public IfLogServer {
public:
    void Log(const Entry& entry) override { lines.push_back(std::to_string(entry.Severity()) + " " + entry.Text()); }
    std::vector<std::string> lines;
};

class ExeToolTest : public ::testing::Test {
protected:
    ExeToolTest()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/pmi_exe_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        context_.workingDirectory = folder_;
    }
    ~ExeToolTest() override { std::filesystem::remove_all(folder_); }

    std::string folder_;
    PmiExeTool::Context context_;
    PmiBuildSupervisor supervisor_;
    RecordingHost host_;
    Toolkit toolkit_;
};

TEST(PmiExeTool, Quoting)
{
    EXPECT_EQ(PmiExeTool::QuoteArgument(L""), L"\"\"");
    EXPECT_EQ(PmiExeTool::QuoteArgument(L"a\"b"), L"\"a\\\"b\"");
    // The trailing backslash is placed after the closing quote, because inside it would escape
    // that quote.
    EXPECT_EQ(PmiExeTool::QuoteArgument(L"C:\\dir\\"), L"\"C:\\dir\"\\");
}

TEST_F(ExeToolTest, ProtocolToolReportsDependenciesAndOutputs)
{
    std::filesystem::copy_file(std::string(ZT_SOURCE_DIR) + "/examples/blink/blink.msa", folder_ + "/blink.msa");
    PmiNorvikExeTool tool(L"quilla.exe", context_);
    // The program is looked up in the toolkit's bin folder, and the .exe ending is dropped.
    EXPECT_EQ(tool.ProgramPath(toolkit_), std::string(ZT_DIST_DIR) + "/sam8/bin/quilla");
    PmiExeTool::DepReceiver receiver(host_);
    LogRecorder log;
    EXPECT_EQ(tool.Run({L"blink.msa", L"-o", L"blink.r18"}, &receiver, supervisor_, toolkit_), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/blink.r18"));
    // This has to be an ASSERT, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(host_.outputs.empty());
    EXPECT_NE(host_.outputs.back().find("blink.r18"), std::string::npos);
    EXPECT_EQ(supervisor_.ErrorCount(), 0u);

    // A source with an error: counted, and the run reports the tool's code.
    std::ofstream(folder_ + "/bad.msa") << " nosuchop r1\n end\n";
    EXPECT_EQ(tool.Run({L"bad.msa"}, &receiver, supervisor_, toolkit_), 2);
    // Just a lower bound, as the number of messages for one bad source is up to the tool.
    EXPECT_GE(supervisor_.ErrorCount(), 1u);

    // The start failure goes to the reporter, which in a test writes it to standard error.
    PmiNorvikExeTool missing(L"nosuchtool.exe", context_);
    // Capturing has to begin before the run, or the reporter's text would already be gone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.Run({}, nullptr, supervisor_, toolkit_), 8);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nosuchtool"), std::string::npos);
}

TEST_F(ExeToolTest, ForeignToolsAndTheirExitCodes)
{
    LogRecorder log;
    PmiForeignExeTool ok(L"/bin/sh -c \"echo one; echo two\"", context_);
    EXPECT_EQ(ok.Run(nullptr, supervisor_), 0);
    EXPECT_EQ(supervisor_.ErrorCount(), 0u);
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "0 one");

    PmiForeignExeTool failing(L"/bin/sh -c \"exit 1\"", context_);
    // The program's own code 1 isn't passed through: a foreign tool's failure is returned as 2 and
    // counted as one error. A program that can't be started, below, is treated the same way and
    // raises the shared count to 2.
    EXPECT_EQ(failing.Run(nullptr, supervisor_), 2);
    EXPECT_EQ(supervisor_.ErrorCount(), 1u);

    PmiForeignExeTool missing(L"/no/such/program", context_);
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.Run(nullptr, supervisor_), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/program"), std::string::npos);
    EXPECT_EQ(supervisor_.ErrorCount(), 2u);
}

TEST_F(ExeToolTest, AbortEndsTheWholeToolQuickly)
{
    // The tool's own child keeps the pipe open: only ending the whole group ends the read.
    PmiForeignExeTool slow(L"/bin/sh -c \"sleep 30 & sleep 30; wait\"", context_);
    std::thread aborter([&] {
        // The delay gives the shell time to start its children. They sleep for 30 seconds, so
        // finishing in under 3 shows that the abort ended them.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        supervisor_.Abort();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(slow.Run(nullptr, supervisor_), 2);
    // The thread refers to the fixture's supervisor, so it has to be joined before the test ends.
    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(supervisor_.IsAborted());
}

}  // namespace
