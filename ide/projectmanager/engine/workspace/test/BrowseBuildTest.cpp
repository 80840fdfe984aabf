// The browse tools of the SAM8 tool chain in a real configuration, run by the background
// refresh (the IDE's; benchbuild never runs it): with browse information on, one browse file
// per C source in the object folder and the configuration's merged file; a changed header is
// parsed again only through the sources that include it; switched off, nothing is browsed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "ide/projectmanager/engine/browse/PmBrowseItem.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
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

}  // namespace
