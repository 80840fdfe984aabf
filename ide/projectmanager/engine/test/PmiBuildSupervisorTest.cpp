/*
 * Checks the supervisor that tracks a build's errors, warnings and abort state, and the log
 * clients that carry build messages. A request's abort and a background refresh's abort are
 * separate: BeginRequest clears the first, BeginBackground clears the second, and the background
 * switch decides whether the second is seen. The last test sends one message of each severity
 * through the shared clients to a collecting server.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"

namespace {

class CountingExecutor : public PmiBuildSupervisor::Executor {
public:
    void Abort() override { ++aborts; }
    int aborts = 0;
};

TEST(PmiBuildSupervisor, AbortLastsForTheRequest)
{
    PmiBuildSupervisor supervisor;
    CountingExecutor executor;
    EXPECT_TRUE(supervisor.SetExecutor(&executor));
    supervisor.AddError();
    supervisor.AddWarning();
    supervisor.AddWarning();
    EXPECT_EQ(supervisor.ErrorCount(), 1u);
    EXPECT_EQ(supervisor.WarningCount(), 2u);

    supervisor.Abort();
    EXPECT_EQ(executor.aborts, 1);
    EXPECT_TRUE(supervisor.IsAborted());
    // Once aborted, the supervisor refuses an executor, and the false result tells the caller not
    // to start its tool.
    EXPECT_FALSE(supervisor.SetExecutor(&executor));

    // The next tree operation of the same request still sees the abort.
    supervisor.Reset();
    EXPECT_EQ(supervisor.ErrorCount(), 0u);
    EXPECT_TRUE(supervisor.IsAborted());
    EXPECT_FALSE(supervisor.SetExecutor(&executor));

    supervisor.BeginRequest();
    EXPECT_FALSE(supervisor.IsAborted());
    EXPECT_TRUE(supervisor.SetExecutor(&executor));
    supervisor.ClearExecutor();
    // The executor was cleared first, so this abort has nobody to call and the count stays at 1.
    supervisor.Abort();
    EXPECT_EQ(executor.aborts, 1);
    // The result is the previous state, which lets a caller put it back later: false before the
    // first call, true before the second.
    EXPECT_FALSE(supervisor.SetBackground(true));
    EXPECT_TRUE(supervisor.SetBackground(false));
}

// Blocking a background refresh cuts the refresh short (and its tool) but not the request that
// blocks it: the request's own work runs in the foreground.
TEST(PmiBuildSupervisor, AbortingTheBackgroundRefreshLeavesTheRequest)
{
    PmiBuildSupervisor supervisor;
    CountingExecutor executor;
    supervisor.BeginRequest();
    supervisor.BeginBackground();
    supervisor.SetBackground(true);
    EXPECT_TRUE(supervisor.SetExecutor(&executor));
    supervisor.AbortBackground();
    EXPECT_EQ(executor.aborts, 1);
    EXPECT_TRUE(supervisor.IsAborted());
    EXPECT_FALSE(supervisor.SetExecutor(&executor));
    // The refresh's abort is seen only while the background switch is on, so turning it off lets
    // the foreground work register a tool again.
    supervisor.SetBackground(false);
    EXPECT_FALSE(supervisor.IsAborted());
    EXPECT_TRUE(supervisor.SetExecutor(&executor));
    supervisor.AbortBackground();
    EXPECT_EQ(executor.aborts, 1) << "a foreground tool is not the refresh's";
    EXPECT_FALSE(supervisor.IsAborted());
    supervisor.ClearExecutor();
    // The next refresh starts unaborted.
    supervisor.SetBackground(true);
    // Switching to the background alone brings the earlier abort back into view. BeginBackground
    // is the call that clears it.
    EXPECT_TRUE(supervisor.IsAborted());
    supervisor.BeginBackground();
    EXPECT_FALSE(supervisor.IsAborted());
}

// No call here connects the collector to the log, so constructing it has to be enough for it to
// receive entries.
class Collector : public IfLogServer {
public:
    void Log(const Entry& entry) override
    {
        severities.push_back(entry.Severity());
        texts.push_back(entry.Text());
        senders.push_back(entry.Sender());
    }
    std::vector<int> severities;
    std::vector<std::string> texts;
    std::vector<std::string> senders;
};

TEST(PmiBuildLog, OneSharedClientPerSeverity)
{
    // Two threads race for the first use of the client, so its creation must cope with concurrent
    // callers.
    std::thread a([] { BuildLogClient(); });
    std::thread b([] { BuildLogClient(); });
    a.join();
    b.join();
    Collector log;
    LogBuildUser(L"u");
    LogBuildInfo(L"i");
    LogBuildWarning(L"w");
    LogBuildError(L"\u00e9rror");
    LogBuildAlways(L"a");
    EXPECT_EQ(log.severities, (std::vector<int>{0, 1, 2, 3, 4}));
    // The wide character U+00E9 reaches the server as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(log.texts[3], "\xC3\xA9rror");
    EXPECT_EQ(log.senders[0], "PM");
    EXPECT_EQ(&BuildLogClient(), &BuildLogClient());
}

}  // namespace
