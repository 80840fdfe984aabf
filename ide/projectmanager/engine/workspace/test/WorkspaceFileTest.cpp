/*
 * Tests how a workspace file is written, read back and kept consistent when something fails. The
 * first test checks path computation alone; the others work on real files in the fixture's folder.
 * They save or hand-write a .ztw file, load it into a PmWorkspace and compare projects,
 * source-control data and batches. A project that cannot be loaded stays in the list as a holder
 * with a path and a null project, and several checks depend on that.
 */
#include <gtest/gtest.h>

#include "common/shellkit/IfArgVars.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/engine/workspace/PmiWorkspace.h"
#include "ide/projectmanager/engine/workspace/test/WorkspaceTestSupport.h"
#include "platform/AtomicFile.h"

namespace {

using wstest::Stored;

wstest::Installation gInstallation;

TEST(WorkspaceFile, DirectoryAndCollapsedProjectPaths)
{
    // The root folder keeps its backslash, while a deeper folder is returned without one.
    EXPECT_EQ(PmiWorkspace::WorkspaceDirectoryOf(L"C:\\w.ztw"), L"C:\\");
    EXPECT_EQ(PmiWorkspace::WorkspaceDirectoryOf(L"C:\\a\\w.ztw"), L"C:\\a");
    EXPECT_EQ(PmiWorkspace::WorkspaceDirectoryOf(L"\\home\\me\\w.ztw"), L"\\home\\me");
    struct Case {
        const wchar_t* workspace;
        const wchar_t* project;
        const wchar_t* stored;
    };
    // The second case traced: the workspace folder is C:\w\ws, the project shares only C:\w with
    // it, so one step up gives $WS_DIR$\..\prj\p.ztp. Another drive leaves the path absolute. Case
    // is ignored when folders are compared, and a workspace in the root must not produce a doubled
    // backslash.
    const Case cases[] = {
        {L"C:\\w\\ws.ztw", L"C:\\w\\p.ztp", L"$WS_DIR$\\p.ztp"},
        {L"C:\\w\\ws\\ws.ztw", L"C:\\w\\prj\\p.ztp", L"$WS_DIR$\\..\\prj\\p.ztp"},
        {L"C:\\w\\ws.ztw", L"D:\\p\\p.ztp", L"D:\\p\\p.ztp"},
        {L"C:\\Work\\ws.ztw", L"c:\\work\\sub\\p.ztp", L"$WS_DIR$\\sub\\p.ztp"},
        {L"C:\\ws.ztw", L"C:\\p\\p.ztp", L"$WS_DIR$\\p\\p.ztp"},
        {L"\\home\\me\\ws\\ws.ztw", L"\\home\\me\\prj\\p.ztp", L"$WS_DIR$\\..\\prj\\p.ztp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PmiWorkspace::CollapseProjectPath(PmiWorkspace::WorkspaceDirectoryOf(c.workspace), c.project),
                  c.stored);
    }
}

class WorkspaceFiles : public testing::Test {
protected:
    // Gives a POSIX path; wrap it in Stored before handing it to the workspace or project classes.
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    e2e::Folder folder_{"workspace"};
};

// Three projects, one of them missing, with source-control bindings and batch definitions: the
// file read back and written again is the same file.
TEST_F(WorkspaceFiles, RoundTripWithAMissingProject)
{
    wstest::MakeProject(Path("ws/a.ztp"));
    wstest::MakeProject(Path("prj/b.ztp"));
    wstest::MakeProject(Path("ws/sub/c.ztp"));
    {
        // This workspace ends with the block, so the one loaded further down gets its contents
        // from the file alone.
        PmWorkspace workspace;
        EXPECT_EQ(workspace.DisplayName(), "Untitled");
        for (const char* name : {"ws/a.ztp", "prj/b.ztp", "ws/sub/c.ztp"}) {
            auto* project = new PmProject;
            ASSERT_EQ(project->Load(Stored(Path(name)), false, nullptr), PmProject::LoadOk);
            // With no entry lacking a project, a null second argument appends, which gives the
            // order a, b, c checked after loading.
            workspace.InsertProjectBefore(project, nullptr);
        }
        std::list<PmWorkspace::ProjectHolder> holders;
        workspace.GetProjects(holders);
        // Edits to a holder are handed back through SetSccInfo. The first holder has a provider
        // and must be written; the last has only a project name and must not be.
        holders.front().sccProvider = "Provider";
        holders.front().sccAuxPath = "aux";
        workspace.SetSccInfo(holders.front());
        holders.back().sccProject = "named but without provider";
        workspace.SetSccInfo(holders.back());
        PmBatch batch = workspace.GetBatchManager()->NewBatch("both");
        std::vector<PmConfiguration*> configurations;
        holders.front().project->GetConfigs(&configurations);
        // Debug and Release of the first project, hence the count of 2 after loading.
        batch.SetConfigs(configurations);
        workspace.GetBatchManager()->NewBatch("empty");
        EXPECT_TRUE(workspace.IsModified());
        ASSERT_TRUE(workspace.SaveAs(Stored(Path("ws/ws.ztw"))));
        EXPECT_FALSE(workspace.IsModified());
        EXPECT_EQ(workspace.DisplayName(), "ws");
        // Saving gave the workspace its folder, so the variable now expands to it.
        std::string directory = "$WS_DIR$";
        std::string failed;
        ASSERT_TRUE(IfExpandSingleArgVars(directory, false, failed));
        EXPECT_EQ(directory, Stored(Path("ws")));
    }
    const std::string written = folder_.Read("ws/ws.ztw");
    for (const char* text : {"<path>$WS_DIR$\\a.ztp</path>", "<path>$WS_DIR$\\..\\prj\\b.ztp</path>",
                             "<path>$WS_DIR$\\sub\\c.ztp</path>", "<provider>Provider</provider>",
                             "<projname />", "<configuration>Release</configuration>"})
        EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    EXPECT_EQ(written.find("named but without provider"), std::string::npos);

    // With the file gone, Load must still succeed and keep the third entry by its path.
    std::filesystem::remove(Path("ws/sub/c.ztp"));
    PmWorkspace workspace;
    ASSERT_TRUE(workspace.Load(Stored(Path("ws/ws.ztw")), nullptr));
    EXPECT_FALSE(workspace.IsModified());
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    ASSERT_EQ(holders.size(), 3u);
    auto it = holders.begin();
    EXPECT_NE(it->project, nullptr);
    EXPECT_EQ(it->sccProvider, "Provider");
    EXPECT_EQ((++it)->path, Stored(Path("prj/b.ztp")));
    EXPECT_NE(it->project, nullptr);
    EXPECT_EQ((++it)->project, nullptr);
    EXPECT_EQ(it->path, Stored(Path("ws/sub/c.ztp")));
    std::vector<PmConfiguration*> configurations;
    EXPECT_EQ(workspace.GetBatchManager()->GetBatch("both").GetConfigs(&configurations), 2);
    ASSERT_TRUE(workspace.SaveAs(Stored(Path("ws/again.ztw"))));
    // The new file lies in the same folder, so the $WS_DIR$ paths must come out the same. The
    // missing project's path has to survive as well, or the texts would differ.
    EXPECT_EQ(folder_.Read("ws/again.ztw"), written);
}

TEST_F(WorkspaceFiles, RelativePathsAndDroppedEntries)
{
    wstest::MakeProject(Path("ws/prj/b.ztp"));
    // Of the three project entries only the first can stay: the second has no path, and the third
    // uses an unknown variable. The batch without a name is dropped, and batch "one" loses the
    // member whose configuration is empty, which leaves only Debug.
    folder_.Write("ws/hand.ztw",
                  "<?xml version=\"1.0\"?>\n<workspace>\n"
                  "  <project><path>prj\\b.ztp</path></project>\n"
                  "  <project><other>no path</other></project>\n"
                  "  <project><path>$NO_SUCH_VARIABLE$\\x.ztp</path></project>\n"
                  "  <batchBuild><batchDefinition><member><project>b</project></member></batchDefinition>"
                  "<batchDefinition><name>one</name><member><project>b</project><configuration></configuration>"
                  "</member><member><project>b</project><configuration>Debug</configuration></member>"
                  "</batchDefinition></batchBuild>\n"
                  "</workspace>\n");
    PmWorkspace workspace;
    ASSERT_TRUE(workspace.Load(Stored(Path("ws/hand.ztw")), nullptr));
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    ASSERT_EQ(holders.size(), 1u);
    // Against the workspace's folder, not the working folder of the process.
    EXPECT_NE(holders.front().project, nullptr);
    EXPECT_EQ(holders.front().path, Stored(Path("ws/prj/b.ztp")));
    std::vector<PmBatch> batches;
    ASSERT_EQ(workspace.GetBatchManager()->GetBatches(&batches), 1);
    std::vector<PmConfiguration*> configurations;
    EXPECT_EQ(batches[0].GetConfigs(&configurations), 1);
    EXPECT_EQ(configurations.at(0)->Name(), "Debug");
}

TEST_F(WorkspaceFiles, FailuresKeepTheState)
{
    PmWorkspace workspace;
    // A failed load leaves the path empty, so the workspace does not take on the name of a file it
    // never read.
    EXPECT_FALSE(workspace.Load(Stored(Path("missing.ztw")), nullptr));
    EXPECT_EQ(workspace.Path(), "");
    ASSERT_TRUE(workspace.SaveAs(Stored(Path("w.ztw"))));
    EXPECT_NE(folder_.Read("w.ztw").find("batchBuild"), std::string::npos);
    workspace.ForceModified(true);
    // A failed save must keep both the old path and the modified mark; otherwise the unsaved
    // changes would look saved.
    EXPECT_FALSE(workspace.SaveAs(Stored(Path("no/such/folder/w.ztw"))));
    EXPECT_EQ(workspace.Path(), Stored(Path("w.ztw")));
    EXPECT_TRUE(workspace.IsModified());

    workspace.ForceModified(false);
    // A holder that matches no entry of the workspace: removing it or setting its source-control
    // data must not mark the workspace as modified.
    PmWorkspace::ProjectHolder nothing;
    nothing.path = "nowhere.ztp";
    workspace.Remove(nothing);
    workspace.SetSccInfo(nothing);
    EXPECT_FALSE(workspace.IsModified());
}

TEST_F(WorkspaceFiles, InsertBeforeAnEntryWithoutProject)
{
    wstest::MakeProject(Path("a.ztp"));
    wstest::MakeProject(Path("b.ztp"));
    folder_.Write("w.ztw", "<workspace><project><path>$WS_DIR$\\gone.ztp</path></project></workspace>");
    PmWorkspace workspace;
    ASSERT_TRUE(workspace.Load(Stored(Path("w.ztw")), nullptr));
    auto* a = new PmProject;
    ASSERT_EQ(a->Load(Stored(Path("a.ztp")), false, nullptr), PmProject::LoadOk);
    // Here null matches the entry without a project, so a goes before it instead of to the end.
    // The list grows from "-" to "a, -" and then, with b put before a, to "b, a, -".
    workspace.InsertProjectBefore(a, nullptr);
    auto* b = new PmProject;
    ASSERT_EQ(b->Load(Stored(Path("b.ztp")), false, nullptr), PmProject::LoadOk);
    workspace.InsertProjectBefore(b, a);
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    std::vector<std::string> order;
    for (const auto& holder : holders)
        order.push_back(holder.project ? holder.project->Name() : "-");
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "-"}));
    workspace.ForceModified(false);
    workspace.Remove(holders.front());
    EXPECT_TRUE(workspace.IsModified());
    // The list still holds three holders from the earlier call; a size of 2 shows that GetProjects
    // replaces the contents instead of adding to them.
    workspace.GetProjects(holders);
    EXPECT_EQ(holders.size(), 2u);
}

}  // namespace
