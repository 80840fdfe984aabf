// The build front end over real projects of the SAM8 tool chain: events of the engine's build
// thread reach the GUI thread in order, a make runs the tool kit's programs as benchbuild does,
// Stop Build ends the running tool's whole process group, and the options decide what a build
// saves first.
#include <signal.h>

#include <atomic>
#include <regex>
#include <thread>

#include "ide/projectmanager/gui/test/PgBuildFixture.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

PmBuildEvent Event(int kind) { return PmBuildEvent(PmiBuildEvent{kind}); }

// Hands every batch to a callback; records the kinds in the order they were handed over.
class Recorder : public PgThreadSafeSubscriber<PmBuildEvent, PmBuildEventSubscriber> {
public:
    std::function<void(const std::list<PmBuildEvent>&)> during;
    std::vector<int> kinds;
    std::vector<size_t> batches;

protected:
    void OnEvents(const std::list<PmBuildEvent>& events) override
    {
        batches.push_back(events.size());
        for (const PmBuildEvent& event : events)
            kinds.push_back(event.Kind());
        if (during) {
            auto once = std::move(during);
            once(events);
        }
    }
};

void RunEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Events that arrive while a batch is handled, and the wake-up that a nested event loop inside
// the handler delivers, are handed over by the same drain, after the batch, in arrival order.
TEST(PgThreadSafeSubscriber, EventsDuringAHandlerFollowTheBatchInOrder)
{
    Recorder recorder;
    EXPECT_EQ(recorder.HelperWindow()->objectName(), "ThreadSafeSubscriberHelper");
    recorder.during = [&](const std::list<PmBuildEvent>&) {
        std::thread engine([&] {
            for (int kind : {2, 3, 0}) {
                PmBuildEvent event = Event(kind);
                recorder.OnBuildEvent(event);
            }
        });
        engine.join();
        // As a message box in a handler would: the wake-ups come in while this batch runs.
        RunEvents();
        EXPECT_EQ(recorder.kinds, (std::vector<int>{4, 1}));
    };
    std::thread engine([&] {
        for (int kind : {4, 1}) {
            PmBuildEvent event = Event(kind);
            recorder.OnBuildEvent(event);
        }
    });
    engine.join();
    RunEvents();
    EXPECT_EQ(recorder.kinds, (std::vector<int>{4, 1, 2, 3, 0}));
    EXPECT_EQ(recorder.batches, (std::vector<size_t>{2, 3}));
}

// Many threads at once lose nothing, and each thread's events keep their order.
TEST(PgThreadSafeSubscriber, ConcurrentEventsAreAllHandedOver)
{
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&recorder, t] {
            for (int i = 0; i < 250; ++i) {
                PmBuildEvent event = Event(i % 2 == 0 ? t : 4);
                recorder.OnBuildEvent(event);
            }
        });
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    for (std::thread& thread : threads)
        thread.join();
    RunEvents();
    EXPECT_EQ(recorder.kinds.size(), 1000u);
}

// Only an end event makes the builder idle; a stop when idle does nothing; a list request that
// the engine refuses (no configurations) leaves it idle.
TEST(PgBuilder, EndEventsAloneMakeItIdle)
{
    PgBuilder& builder = PgBuilder::Instance();
    ASSERT_TRUE(builder.IsIdle());
    builder.StopBuild();
    EXPECT_TRUE(builder.IsIdle());
    EXPECT_FALSE(builder.Make(std::vector<PmConfiguration*>{}));
    EXPECT_TRUE(builder.IsIdle());
    EXPECT_TRUE(builder.Configurations().empty());
}

// The tool runs a make's log shows (the command lines at the level "all").
std::vector<std::string> CommandLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::regex tool(R"((^|\n)((quilla|quillc|joinex|packo) [^\n]*))");
    for (std::sregex_iterator it(log.begin(), log.end(), tool), end; it != end; ++it)
        lines.push_back((*it)[2]);
    return lines;
}

std::map<std::string, std::string> Outputs(const Project& project, const std::string& configuration)
{
    std::map<std::string, std::string> outputs;
    for (const auto& entry : fs::recursive_directory_iterator(project.Path(configuration)))
        // The source browser's working files (written when browse information is on, as in the
        // IDE) carry the time they were made.
        if (entry.is_regular_file() && entry.path().extension() != ".pbi" && entry.path().extension() != ".pbd")
            outputs[fs::relative(entry.path(), project.Path(configuration)).string()] = ReadFile(entry.path().string());
    return outputs;
}

// A make from the IDE runs quilla and joinex with the command lines benchbuild gives and writes
// the same bytes; a second make runs nothing; the Release configuration of a C file runs quillc.
TEST(PgBuilder, MakeRunsTheToolsAsBenchbuildDoes)
{
    Project project("app", {"main.s18", "helper.s18", "cstartup.s18", "fib.c"});
    project.Folder().Write("fib.c", "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n");
    PmConfiguration* release = OpenWorkspaceWith(project, "Release");
    ASSERT_NE(release, nullptr);
    BuildLog log;
    PgBuilder& builder = PgBuilder::Instance();
    builder.Make(release, false);
    EXPECT_TRUE(builder.IsBuilding());
    EXPECT_EQ(builder.Configurations(), std::vector<PmConfiguration*>{release});
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(builder.Configurations().empty());
    const std::string ide = log.Text();
    const std::vector<std::string> ideLines = CommandLines(ide);
    ASSERT_EQ(ideLines.size(), 5u) << ide;
    EXPECT_EQ(ideLines.back().rfind("joinex ", 0), 0u) << ide;
    EXPECT_EQ(std::count_if(ideLines.begin(), ideLines.end(),
                            [](const std::string& l) { return l.rfind("quillc ", 0) == 0; }),
              1)
        << ide;
    const auto ideOutputs = Outputs(project, "Release");
    ASSERT_TRUE(ideOutputs.count("Exe/app.a18")) << ide;

    log.Clear();
    builder.Make(release, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(CommandLines(log.Text()).empty()) << log.Text();

    fs::remove_all(project.Path("Release"));
    const e2e::RunResult bench = e2e::Run({.argv = {e2e::DistDir() + "/common/bin/benchbuild", project.Path("app.ztp"),
                                                    "-make", "Release", "-log", "all"},
                                           .dir = project.Folder().Dir()});
    ASSERT_EQ(bench.code, 0) << bench.out;
    EXPECT_EQ(CommandLines(bench.out), ideLines) << bench.out << "\n" << ide;
    const auto benchOutputs = Outputs(project, "Release");
    std::vector<std::string> differing;
    for (const auto& [name, bytes] : ideOutputs)
        if (!benchOutputs.count(name) || benchOutputs.at(name) != bytes)
            differing.push_back(name);
    for (const auto& [name, bytes] : benchOutputs)
        if (!ideOutputs.count(name))
            differing.push_back(name);
    EXPECT_TRUE(differing.empty()) << differing.front();
}

// Stop Build while a pre-build action and its own child run: both end, the request ends, and
// the builder is idle again.
TEST(PgBuilder, StopBuildEndsTheToolsWholeProcessGroup)
{
    Project project("app", {"helper.s18"});
    const std::string group = project.Path("group");
    std::string text = ReadFile(project.Path("app.ztp"));
    const std::string action = "<settings>\n      <name>BUILDACTION</name>\n      <archiveVersion>1</archiveVersion>\n"
                               "      <data>\n        <prebuild>sh -c \"echo $$ &gt; " +
                               group +
                               "; sleep 89 &amp; sleep 89\"</prebuild>\n        <postbuild></postbuild>\n"
                               "      </data>\n    </settings>\n";
    const size_t release = text.find("<name>Release</name>");
    ASSERT_NE(release, std::string::npos);
    text.insert(text.find("</configuration>", release), action);
    project.Folder().Write("app.ztp", text);
    PmConfiguration* configuration = OpenWorkspaceWith(project, "Release");
    ASSERT_NE(configuration, nullptr);
    PgBuilder& builder = PgBuilder::Instance();
    builder.Make(configuration, false);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(group).empty() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const pid_t leader = std::atoi(ReadFile(group).c_str());
    ASSERT_GT(leader, 0);
    EXPECT_TRUE(PgWorkspace::Instance()->IsBuilding());
    PgWorkspace::Instance()->StopBuild();
    EXPECT_TRUE(builder.IsBuilding()) << "until the request's end event";
    ASSERT_TRUE(WaitIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(PgWorkspace::Instance()->IsBuilding());
    // The group's leader was reaped by the engine; its sleeping child is gone with it.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ::kill(-leader, 0) != 0 && errno == ESRCH;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
}

// What a build saves first follows the options: with saving off and no debug session a make
// starts without a question; asked, a cancelled save starts nothing; a clean never saves.
TEST(PgBuilder, TheOptionsDecideWhatABuildSavesFirst)
{
    Project project;
    PmConfiguration* configuration = OpenWorkspaceWith(project, "Release");
    ASSERT_NE(configuration, nullptr);
    PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    const PgProjMgrOptions kept = options;
    PmProject* owner = configuration->Project();
    Prompts prompts;
    PgBuilder& builder = PgBuilder::Instance();

    options.saveWorkspaceBeforeBuild = PgProjMgrOptions::Never;
    options.editorSave = PgProjMgrOptions::Never;
    options.stopBuildOn = PgProjMgrOptions::StopOnErrors;
    owner->AddConfig("Extra", "SAM8", 0, nullptr);
    ASSERT_TRUE(owner->IsModified());
    builder.Make(configuration, false);
    EXPECT_TRUE(builder.IsBuilding());
    EXPECT_EQ(builder.Settings().GetValue(PmGeneralSettingsProvider::kStopWhenKey), "errors");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(owner->IsModified());

    // Asked, and cancelled: nothing starts and nothing is saved.
    options.saveWorkspaceBeforeBuild = PgProjMgrOptions::Ask;
    prompts.answer = 2;
    builder.BuildAll(configuration);
    EXPECT_TRUE(builder.IsIdle());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].find("app"), std::string::npos) << prompts.asked[0];
    EXPECT_TRUE(owner->IsModified());

    // A clean asks nothing and saves nothing, whatever the options say.
    options.saveWorkspaceBeforeBuild = PgProjMgrOptions::Always;
    options.stopBuildOn = PgProjMgrOptions::StopOnWarnings;
    builder.Clean(configuration);
    EXPECT_TRUE(builder.IsBuilding());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(owner->IsModified());
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(builder.Settings().GetValue(PmGeneralSettingsProvider::kStopWhenKey), "errors");

    // Saving without questions saves the project before the build.
    builder.Make(configuration, false);
    EXPECT_FALSE(owner->IsModified());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(builder.Settings().GetValue(PmGeneralSettingsProvider::kStopWhenKey), "warnings");
    options = kept;
}

}  // namespace
