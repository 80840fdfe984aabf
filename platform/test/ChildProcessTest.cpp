/*
 * Runs real /bin/sh children and checks what the parent sees of them. A test fills a ChildSpec,
 * starts it, usually drains the pipe with ReadAll and then asks Wait for the result, whose kind
 * says how the child ended and gives the code its meaning. Start returns an object even when
 * nothing could be started, so failures are read from that object too.
 */
#include "platform/ChildProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "platform/test/TempFolder.h"

namespace {

using platform::ChildProcess;
using platform::ChildResult;
using platform::ChildSpec;

ChildSpec Shell(const std::string& script)
{
    ChildSpec spec;
    spec.arguments = {"/bin/sh", "-c", script};
    return spec;
}

TEST(ChildProcess, CapturesOutputAndErrorInOnePipe)
{
    // The read finds no input and fails, which prints "no-input"; a child that inherited a
    // terminal would hang here instead.
    auto child = ChildProcess::Start(Shell("echo out; echo err >&2; read x || echo no-input; exit 3"));
    ASSERT_TRUE(child->Started());
    EXPECT_EQ(child->ReadAll(), "out\nerr\nno-input\n");
    const ChildResult result = child->Wait();
    EXPECT_EQ(result.kind, ChildResult::Kind::Exited);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(child->Wait().code, 3);  // asking again gives the same answer
}

TEST(ChildProcess, RunsInItsOwnFolderWithItsOwnEnvironment)
{
    TempFolder temp;
    // HOME is missing from the block given below, so "unset" shows that the block replaces the
    // caller's environment instead of adding to it.
    ChildSpec spec = Shell("pwd; echo \"$Zt_Value\"; echo \"${HOME:-unset}\"");
    spec.workingDirectory = temp.Path();
    spec.environment = platform::Environment({"Zt_Value=from block", "PATH=/usr/bin:/bin"});
    auto child = ChildProcess::Start(spec);
    const std::string real = std::filesystem::canonical(temp.Path()).string();
    EXPECT_EQ(child->ReadAll(), real + "\nfrom block\nunset\n");
    EXPECT_EQ(child->Wait().code, 0);
}

TEST(ChildProcess, FindsBareProgramNamesOnTheChildsPath)
{
    TempFolder temp;
    WriteFileText(temp / "zt-tool", "#!/bin/sh\necho tool \"$@\"\n");
    std::filesystem::permissions(temp / "zt-tool", std::filesystem::perms::owner_all);
    ChildSpec spec;
    spec.arguments = {"zt-tool", "a b"};
    // The variable is spelt "Path" on purpose: the search has to find it without regard to case.
    spec.environment = platform::Environment({"Path=" + temp.Path() + ":/bin"});
    auto child = ChildProcess::Start(spec);
    EXPECT_EQ(child->ReadAll(), "tool a b\n");
    EXPECT_EQ(child->Wait().kind, ChildResult::Kind::Exited);
}

TEST(ChildProcess, ReportsAProgramThatCannotStart)
{
    std::string error;
    ChildSpec spec;
    spec.arguments = {"/no/such/program"};
    auto child = ChildProcess::Start(spec, &error);
    EXPECT_FALSE(child->Started());
    EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
    EXPECT_EQ(child->ReadAll(), "");
    const ChildResult result = child->Wait();
    EXPECT_EQ(result.kind, ChildResult::Kind::NotStarted);
    // For a child that did not start, the code is the errno value, not an exit code.
    EXPECT_EQ(result.code, ENOENT);

    spec.arguments = {"zt-no-such-tool-anywhere"};
    EXPECT_EQ(ChildProcess::Start(spec)->Wait().kind, ChildResult::Kind::NotStarted);
    spec.arguments.clear();
    EXPECT_EQ(ChildProcess::Start(spec)->Wait().kind, ChildResult::Kind::NotStarted);

    TempFolder temp;
    spec = Shell("exit 0");
    spec.workingDirectory = temp / "missing";
    EXPECT_EQ(ChildProcess::Start(spec)->Wait().kind, ChildResult::Kind::NotStarted);
}

TEST(ChildProcess, AbortEndsTheWholeProcessGroup)
{
    // The shell starts a grandchild that holds the pipe open; only ending the group lets the
    // reader see the end of the output.
    auto child = ChildProcess::Start(Shell("echo started; sleep 30 & sleep 30; echo never"));
    char buffer[64];
    // Getting the first line proves that the shell is running before the abort is sent.
    const long n = child->Read(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "started\n");
    const auto begin = std::chrono::steady_clock::now();
    // Abort comes from a second thread because this one is inside ReadAll, which returns only when
    // the pipe's last writer is gone.
    std::thread aborter([&] { child->Abort(); });
    EXPECT_EQ(child->ReadAll(), "");
    aborter.join();
    EXPECT_EQ(child->Wait().kind, ChildResult::Kind::Aborted);
    // The limit is well below the 30 seconds of the sleeps, so merely waiting them out would fail
    // the test.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    child->Abort();  // after the end: nothing happens
}

TEST(ChildProcess, TellsACrashFromAnAbort)
{
    auto child = ChildProcess::Start(Shell("kill -SEGV $$"));
    child->ReadAll();
    const ChildResult result = child->Wait();
    EXPECT_EQ(result.kind, ChildResult::Kind::Signalled);
    // For a signalled child the code is the signal number.
    EXPECT_EQ(result.code, SIGSEGV);
}

TEST(ChildProcess, WithoutRedirectionSharesTheCallersHandles)
{
    TempFolder temp;
    // With sh -c the argument after the script becomes $0, here the marker's path. $$ stays the
    // main shell's process id inside $(...), so readlink reports the shell's own output and not
    // the pipe of the substitution.
    ChildSpec spec = Shell("out=$(readlink /proc/$$/fd/1); echo \"$out\" > \"$0\"; exit 5");
    spec.arguments.push_back(temp / "marker");
    spec.captureOutput = false;
    auto child = ChildProcess::Start(spec);
    char buffer[8];
    // Without capture there is no pipe to read, so the end is reported at once.
    EXPECT_EQ(child->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(child->Wait().code, 5);
    EXPECT_EQ(ReadFileText(temp / "marker"), std::filesystem::read_symlink("/proc/self/fd/1").string() + "\n");
}

}  // namespace
