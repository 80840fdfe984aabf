// The browse tools of the SAM8 tool chain in a real configuration, run by the background
// refresh (the IDE's; benchbuild never runs it): with browse information on, one browse file
// per C source in the object folder and the configuration's merged file; a changed header is
// parsed again only through the sources that include it; switched off, nothing is browsed; a
// make runs none of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/workspace/test/WorkspaceTestSupport.h"

namespace {

namespace fs = std::filesystem;
using wstest::Stored;

wstest::Installation gInstallation;

std::vector<std::string> Found(PmConfiguration& configuration, const std::string& name)
{
    configuration.ReloadBrowseInfo();
    std::vector<PmBrowseItem*> items;
    configuration.FindDefinitions(name, &items);
    std::vector<std::string> files;
    for (PmBrowseItem* item : items)
        files.push_back(fs::path(item->File()).filename().string());
    return files;
}

std::vector<std::string> FilesWith(const fs::path& folder, const std::string& extension)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == extension)
                names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BrowseBuild, TheRefreshWritesTheBrowseFilesAndFollowsATouchedHeader)
{
    e2e::Folder folder("browsebuild");
    folder.Write("p/shapes.h", "struct point { int x; };\n");
    folder.Write("p/a.c", "#include \"shapes.h\"\nstruct point origin;\nint main(void) { return origin.x; }\n");
    folder.Write("p/b.c", "int counter;\n");
    wstest::MakeProject(folder.Path("p/app.ztp"), "  <file>\n    <name>$PROJ_DIR$\\a.c</name>\n  </file>\n"
                                                  "  <file>\n    <name>$PROJ_DIR$\\b.c</name>\n  </file>\n");
    PmProject project;
    ASSERT_EQ(project.Load(Stored(folder.Path("p/app.ztp")), false, nullptr), PmProject::LoadOk);
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    ASSERT_FALSE(configurations.empty());
    PmConfiguration& debug = *configurations.front();
    ASSERT_EQ(debug.Name(), "Debug");
    const fs::path output = folder.Path("p/Debug");

    // The background refresh browses every C source once browse information is on.
    debug.EnableBrowseInfo(true);
    debug.EnableBackgroundProcessing(true);
    const auto until = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    EXPECT_TRUE(until([&] { return FilesWith(output, ".pbd").size() == 1 && !Found(debug, "counter").empty(); }));
    EXPECT_EQ(FilesWith(output, ".pbi"), (std::vector<std::string>{"Obj/a.pbi", "Obj/b.pbi"}));
    EXPECT_EQ(Found(debug, "origin"), std::vector<std::string>{"a.c"});
    EXPECT_EQ(Found(debug, "point"), std::vector<std::string>{"shapes.h"});
    EXPECT_EQ(Found(debug, "counter"), std::vector<std::string>{"b.c"});

    // A changed header: only the unit that includes it is browsed again.
    const auto written = [&](const char* name) { return fs::last_write_time(output / "Obj" / name); };
    const auto a = written("a.pbi"), b = written("b.pbi");
    folder.Write("p/shapes.h", "struct point { int x; int y; };\nint added;\n");
    fs::last_write_time(folder.Path("p/shapes.h"), a + std::chrono::seconds(2));
    EXPECT_TRUE(until([&] { return !Found(debug, "added").empty(); }));
    EXPECT_EQ(Found(debug, "y"), std::vector<std::string>{"shapes.h"});
    EXPECT_NE(written("a.pbi"), a);
    EXPECT_EQ(written("b.pbi"), b);
    debug.EnableBackgroundProcessing(false);

    // Switched off: nothing is browsed, and what was found is gone.
    debug.EnableBrowseInfo(false);
    fs::remove(output / "Obj" / "a.pbi");
    fs::remove(output / "Obj" / "b.pbi");
    folder.Write("p/b.c", "int counter2;\n");
    fs::last_write_time(folder.Path("p/b.c"), a + std::chrono::seconds(4));
    // A refresh pass comes at the latest two seconds after the last.
    debug.EnableBackgroundProcessing(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    debug.EnableBackgroundProcessing(false);
    EXPECT_TRUE(FilesWith(output, ".pbi").empty());
    EXPECT_FALSE(debug.BrowseInfoAvailable());
}

// The end of a build request (events of kinds 0 to 3; kind 4 tells of browse information).
class BuildEnds : public PmBuildEventSubscriber {
public:
    void OnBuildEvent(PmBuildEvent& event) override
    {
        std::lock_guard lock(mutex_);
        if (event.Kind() < 4)
            kinds_.push_back(event.Kind());
        done_.notify_all();
    }
    int Wait()
    {
        std::unique_lock lock(mutex_);
        done_.wait_for(lock, std::chrono::minutes(1), [&] { return !kinds_.empty(); });
        const int kind = kinds_.empty() ? -1 : kinds_.front();
        kinds_.clear();
        return kind;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<int> kinds_;
};

std::vector<std::string> LinesOf(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A make runs the build's own tools only, as benchbuild and the IDE start it: the browse tools
// are background tools, which the IDE's refresh runs after the make (benchbuild has no
// refresh, so it leaves no browse file). The refresh then writes one browse file per C source
// and the configuration's merged file; a make after a header changed compiles, and the refresh
// after it browses, only the source that includes the header.
TEST(BrowseBuild, AMakeRunsNoBrowseToolAndTheRefreshAfterItWritesTheBrowseFiles)
{
    e2e::Folder folder("browsemake");
    folder.Write("p/shapes.h", "struct point { int x; };\n");
    folder.Write("p/a.c", "#include \"shapes.h\"\nstruct point origin;\nint main(void) { return origin.x; }\n");
    folder.Write("p/b.c", "int counter;\n");
    wstest::MakeProject(folder.Path("p/app.ztp"), "  <file>\n    <name>$PROJ_DIR$\\a.c</name>\n  </file>\n"
                                                  "  <file>\n    <name>$PROJ_DIR$\\b.c</name>\n  </file>\n");
    PmProject project;
    ASSERT_EQ(project.Load(Stored(folder.Path("p/app.ztp")), false, nullptr), PmProject::LoadOk);
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    ASSERT_FALSE(configurations.empty());
    PmConfiguration& debug = *configurations.front();
    const fs::path output = folder.Path("p/Debug");
    debug.EnableBrowseInfo(true);
    PmSimpleGeneralSettingsProvider settings;
    settings.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Never);
    BuildEnds ends;
    debug.Make(&settings);
    ASSERT_EQ(ends.Wait(), 0);
    WaitForBuildRequests();
    EXPECT_TRUE(fs::exists(output / "Obj" / "a.r18"));
    EXPECT_TRUE(fs::exists(output / "Obj" / "b.r18"));
    EXPECT_TRUE(fs::exists(output / "Exe" / "app.d18"));
    EXPECT_TRUE(FilesWith(output, ".pbi").empty());
    EXPECT_TRUE(FilesWith(output, ".pbd").empty());

    // The IDE's refresh: a browse file per source, naming it and the compiler's arguments for
    // it, and the merged file listing them.
    debug.EnableBackgroundProcessing(true);
    const auto until = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    EXPECT_TRUE(until([&] { return FilesWith(output, ".pbd").size() == 1 && !Found(debug, "counter").empty(); }));
    EXPECT_EQ(FilesWith(output, ".pbi"), (std::vector<std::string>{"Obj/a.pbi", "Obj/b.pbi"}));
    const std::vector<std::string> browsed = LinesOf(output / "Obj" / "a.pbi");
    ASSERT_GE(browsed.size(), 4u);
    EXPECT_EQ(browsed[0], "This is an internal working file generated by the Source Browser.");
    EXPECT_EQ(fs::path(platform::ToPosixPath(browsed[2])).filename(), "a.c");
    const std::vector<std::string> merged = LinesOf(output / "Obj" / "app.pbd");
    ASSERT_EQ(merged.size(), 4u) << "header, time and the two browse files";
    EXPECT_EQ(fs::path(platform::ToPosixPath(merged[2])).filename(), "a.pbi");
    EXPECT_EQ(fs::path(platform::ToPosixPath(merged[3])).filename(), "b.pbi");

    // A changed header: the make compiles a.c again, the refresh browses it again, b.c neither.
    const auto written = [&](const fs::path& name) { return fs::last_write_time(output / name); };
    const auto aObject = written("Obj/a.r18"), bObject = written("Obj/b.r18");
    const auto aBrowse = written("Obj/a.pbi"), bBrowse = written("Obj/b.pbi");
    folder.Write("p/shapes.h", "struct point { int x; int y; };\nint added;\n");
    fs::last_write_time(folder.Path("p/shapes.h"), std::max(aObject, aBrowse) + std::chrono::seconds(2));
    debug.Make(&settings);
    ASSERT_EQ(ends.Wait(), 0);
    WaitForBuildRequests();
    EXPECT_NE(written("Obj/a.r18"), aObject);
    EXPECT_EQ(written("Obj/b.r18"), bObject);
    EXPECT_TRUE(until([&] { return !Found(debug, "added").empty(); }));
    EXPECT_EQ(Found(debug, "y"), std::vector<std::string>{"shapes.h"});
    EXPECT_NE(written("Obj/a.pbi"), aBrowse);
    EXPECT_EQ(written("Obj/b.pbi"), bBrowse);
    debug.EnableBackgroundProcessing(false);
}

}  // namespace
