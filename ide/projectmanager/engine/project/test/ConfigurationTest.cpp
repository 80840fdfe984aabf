/*
 * Tests a configuration without a tool chain: expanding variables, collecting files, changing
 * settings while a background refresh runs, and the load states of debugger plug-ins. The
 * fixture's paths are only names held in the project model, so these tests need no files on disk.
 * The refresh test is the one with a second thread in play and shares atomics with its callbacks;
 * the others run straight through.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

namespace {

// The project owns the configuration, and the raw pointer is taken before ownership moves, so it
// is valid as long as the fixture.
struct Fixture {
    PmiProject project{nullptr};
    PmiConfiguration* configuration;

    Fixture()
    {
        project.SetFilePath(L"\\work\\p\\app.ztp");
        auto made = std::make_unique<PmiConfiguration>(&project, L"Debug", nullptr, nullptr, 0);
        configuration = made.get();
        project.AppendConfiguration(std::move(made));
    }
};

// Collects what reaches the Build log.
class BuildLog : public IfLogServer {
public:
    BuildLog() { AnnounceCategories(); }
    void Log(const Entry& entry) override
    {
        // Entries of other categories are dropped. The severity is put in front of the text, so an
        // expected line reads "3: The environment variable ...".
        if (entry.Category() == "Build")
            texts.push_back(std::to_string(entry.Severity()) + ": " + entry.Text());
    }
    std::vector<std::string> texts;
};

}  // namespace

TEST(ConfigurationVariables, EnvironmentAndFrameworkVariables)
{
    Fixture f;
    BuildLog log;
    setenv("ZT_CONFIG_TEST_VALUE", "from the environment", 1);
    // Removes a value the test process may have inherited, which would make the failing lookup
    // below succeed.
    unsetenv("ZT_CONFIG_TEST_MISSING");
    std::wstring value;
    EXPECT_TRUE(f.configuration->ExpandVar(L"$_ZT_CONFIG_TEST_VALUE_$", value));
    EXPECT_EQ(value, L"from the environment");
    // Preset so that the check after the three failing lookups can show that a failure leaves the
    // output alone.
    value = L"untouched";
    EXPECT_FALSE(f.configuration->ExpandVar(L"$_ZT_CONFIG_TEST_MISSING_$", value));
    EXPECT_FALSE(f.configuration->ExpandVar(L"$__$", value));
    EXPECT_FALSE(f.configuration->ExpandVar(L"$NO_SUCH_VARIABLE$", value));
    EXPECT_EQ(value, L"untouched");
    EXPECT_TRUE(f.configuration->ExpandVar(L"$PROJ_DIR$", value));
    EXPECT_EQ(value, L"\\work\\p");
    // No target files without a linker's output.
    EXPECT_FALSE(f.configuration->ExpandVar(L"$TARGET_PATH$", value));
    // Of the failed lookups only the unset environment variable is logged; the empty name, the
    // unknown name and the target path fail silently.
    EXPECT_EQ(log.texts, (std::vector<std::string>{
                             "3: The environment variable ZT_CONFIG_TEST_MISSING of $_ZT_CONFIG_TEST_MISSING_$ is not set"}));
}

TEST(ConfigurationVariables, SourceAndIncludeFilesLeaveOutTheToolkitPrefixOnlyWhenAsked)
{
    Fixture f;
    // The group is called src, but its file lies directly in \work\p, so the test can tell a
    // filter on paths from one on group names.
    PmiGroup* group = f.project.InsertGroup(f.project.RootGroup(), L"src");
    f.project.InsertFile(group, L"\\work\\p\\b.c");
    f.project.InsertFile(f.project.RootGroup(), L"\\work\\p\\a.c");
    std::set<std::wstring> files;
    f.configuration->CollectFiles(f.project.RootGroup(), L"\\work\\p\\src\\", files);
    EXPECT_EQ(files.size(), 2u);
    // Emptied first, as files left from the first call would spoil the check for an empty result.
    files.clear();
    f.configuration->CollectFiles(f.project.RootGroup(), L"\\work\\p\\", files);
    EXPECT_TRUE(files.empty());

    std::wstring value;
    ASSERT_TRUE(f.configuration->ExpandVar(L"$PROJ_AND_ALL_INCLUDE_FILES$", value));
    // One path per line, sorted: a.c comes first although b.c was inserted before it.
    EXPECT_EQ(value, L"\\work\\p\\a.c\n\\work\\p\\b.c");
}

TEST(ConfigurationCommits, AChangeWaitsForTheRunningRefreshToEnd)
{
    Fixture f;
    PmiConfiguration& c = *f.configuration;
    PmiFile* file = f.project.InsertFile(f.project.RootGroup(), L"\\work\\p\\a.c");
    std::atomic<bool> abort{false};
    std::atomic<bool> inRefresh{false};
    std::atomic<int> torn{0};
    std::atomic<int> refreshes{0};
    // The first callback is the refresh, the second asks it to stop. Unless stopped, a refresh
    // lasts at least 40 times 2 ms, or 80 ms, and keeps comparing the file's excluded state with
    // the one it saw at its start; a difference means that a change got in while it was running.
    c.SetBackgroundRefresh(
        [&] {
            abort = false;
            inRefresh = true;
            ++refreshes;
            const bool before = c.IsExplicitlyExcluded(file);
            for (int i = 0; i < 40 && !abort; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (c.IsExplicitlyExcluded(file) != before)
                    ++torn;
            }
            inRefresh = false;
        },
        [&] { abort = true; });
    c.EnableBackgroundProcessing(true);
    for (int round = 0; round < 20; ++round) {
        // Waits up to about 200 ms for a refresh to be under way, so that the change below arrives
        // in the middle of one.
        for (int i = 0; i < 200 && !inRefresh; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The value alternates, starting with true on a file not yet excluded, so each round is a
        // real change and returns true.
        EXPECT_TRUE(c.SetExcluded(file, round % 2 == 0));
        EXPECT_FALSE(c.IsBlocked());
    }
    // Switched off while the atomics still exist: the callbacks refer to them, and the fixture,
    // declared earlier, is destroyed after them. It also comes before the counters are read.
    c.EnableBackgroundProcessing(false);
    // More than one refresh shows that processing starts again after a change has stopped it.
    EXPECT_GT(refreshes.load(), 1);
    EXPECT_EQ(torn.load(), 0);
}

TEST(GeneralSettingsProvider, OverridesFallBackToTheConfiguration)
{
    Fixture f;
    PmSimpleGeneralSettingsProvider alone;
    std::string value = "untouched";
    // A name without a value makes this overload return false, while the one returning a string
    // gives an empty string.
    EXPECT_FALSE(alone.GetValue("stopwhen", &value));
    EXPECT_EQ(alone.GetValue("stopwhen"), "");
    alone.SetValue("stopwhen", "never");
    EXPECT_EQ(alone.GetValue("stopwhen"), "never");
    alone.Clear("stopwhen");
    EXPECT_EQ(alone.GetValue("stopwhen"), "");

    // Nothing has set this value; "on" is what a new configuration answers.
    EXPECT_EQ(f.configuration->GetValue("browseinfo"), "on");
}

TEST(ConfigurationPlugins, LoadStatesArePerConfigurationAndMarkTheDebuggerFile)
{
    Fixture f;
    PmiConfiguration::PluginEntry entry;
    entry.descriptionFile = L"\\zt\\plugins\\stack.ztplugin";
    entry.dllFile = L"\\zt\\plugins\\stack.so";
    entry.defaultLoad = true;
    f.configuration->SetDebuggerPlugins({entry});
    // Clears the mark, so that the checks below see only what the load state calls do.
    f.project.SetDebuggerSettingsModified(false);

    // Counts as a change although defaultLoad is already true: the load state is kept apart from
    // the default. Repeating the same value returns false, and so does index 1, which is past the
    // single entry.
    EXPECT_TRUE(f.configuration->SetDebuggerPluginLoadState(0, true));
    // The argument selects the file: true asks about the debugger settings file, false about the
    // project file.
    EXPECT_TRUE(f.project.IsModified(true));
    EXPECT_FALSE(f.project.IsModified(false));
    EXPECT_FALSE(f.configuration->SetDebuggerPluginLoadState(0, true));
    EXPECT_FALSE(f.configuration->SetDebuggerPluginLoadState(1, true));

    // Reading the debugger settings file finds the entry by its description file, as a path.
    f.project.SetDebuggerSettingsModified(false);
    // The entry was stored as \zt\plugins\stack.ztplugin, so the match ignores the kind of slash
    // and the "." step. Unlike the call by index, this one leaves the project unmarked even though
    // the state changes from true to false.
    EXPECT_TRUE(f.configuration->SetDebuggerPluginLoadStateByFile(L"/zt/plugins/./stack.ztplugin", false));
    EXPECT_FALSE(f.configuration->DebuggerPlugins()[0].loadState);
    EXPECT_FALSE(f.project.IsModified(true));
    EXPECT_FALSE(f.configuration->SetDebuggerPluginLoadStateByFile(L"\\zt\\plugins\\other.ztplugin", true));
}
