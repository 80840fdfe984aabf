/*
 * Tests batch definitions first on their own and then through a real build. The first test checks
 * lookup, duplicate names, removal and the modified flag without any project. The second saves a
 * batch that mixes configurations of two projects, loads it into a fresh workspace and builds it
 * in one request. It then builds the same configurations with benchbuild and compares the output
 * files byte for byte.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/engine/workspace/test/WorkspaceTestSupport.h"

namespace {

using wstest::Stored;

wstest::Installation gInstallation;

TEST(BatchManager, DefinitionsByName)
{
    PmWorkspace workspace;
    PmBatchManager& manager = *workspace.GetBatchManager();
    // An unknown name yields a handle that can still be asked for its name, so callers test
    // IsValid.
    PmBatch missing = manager.GetBatch("none");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.Name(), "invalidBatch");

    PmBatch first = manager.NewBatch("twice");
    EXPECT_TRUE(workspace.IsModified());
    // The returned handle is dropped, yet the manager keeps its own, hence the count of 2 below.
    manager.NewBatch("twice");
    std::vector<PmBatch> batches;
    EXPECT_EQ(manager.GetBatches(&batches), 2);
    // Cleared so that the checks below see only what the later calls do to the flag.
    workspace.ForceModified(false);
    PmBatch held = manager.GetBatch("twice");
    // Only the first "twice" goes; the second remains and makes the count 1.
    EXPECT_TRUE(manager.RemoveBatch("twice"));
    EXPECT_FALSE(workspace.IsModified());
    EXPECT_EQ(manager.GetBatches(&batches), 1);
    EXPECT_EQ(held.Name(), "twice");  // a copy outlives its removal
    EXPECT_TRUE(held.IsValid());
    EXPECT_FALSE(manager.RemoveBatch("none"));

    // The removed batch still has its workspace pointer, so setting its members marks the
    // workspace modified.
    held.SetConfigs({});
    EXPECT_TRUE(workspace.IsModified());
    // The null put in beforehand shows that GetConfigs empties the vector even when it finds
    // nothing.
    std::vector<PmConfiguration*> configurations{nullptr};
    EXPECT_EQ(held.GetConfigs(&configurations), 0);
    EXPECT_TRUE(configurations.empty());
}

// Collects the end of build requests.
class Finished : public PmBuildEventSubscriber {
public:
    void OnBuildEvent(PmBuildEvent& event) override
    {
        // The lock lets the event be delivered on another thread than the one in Wait.
        std::lock_guard lock(mutex_);
        kinds_.push_back(event.Kind());
        done_.notify_all();
    }
    int Wait()
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked before sleeping, so an event that came before Wait is not
        // missed. After two minutes without one the result is -1.
        done_.wait_for(lock, std::chrono::minutes(2), [&] { return !kinds_.empty(); });
        return kinds_.empty() ? -1 : kinds_.front();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<int> kinds_;
};

// Debug of one project and Release of another in one request, as the batch names them: the
// outputs are those of two benchbuild runs.
TEST(BatchBuild, RunsTheNamedConfigurationsInOneRequest)
{
    e2e::Folder folder("batch");
    const std::string source = "        NAME main\n        PUBLIC main\n        RSEG CODE\nmain:   NOP\n        RET\n        END\n";
    const std::string member = "  <file>\n    <name>$PROJ_DIR$\\main.s18</name>\n  </file>\n";
    // Both projects build the same source, so they differ only in folder, project name and chosen
    // configuration.
    folder.Write("a/main.s18", source);
    folder.Write("b/main.s18", source);
    wstest::MakeProject(folder.Path("a/alpha.ztp"), member);
    wstest::MakeProject(folder.Path("b/beta.ztp"), member);
    const std::string debugOutput = "a/Debug/Exe/alpha.d18";
    const std::string releaseOutput = "b/Release/Exe/beta.a18";  // the Release configuration writes Intel hex
    {
        PmWorkspace workspace;
        for (const char* name : {"a/alpha.ztp", "b/beta.ztp"}) {
            // Allocated raw because InsertProjectBefore takes ownership.
            auto* project = new PmProject;
            ASSERT_EQ(project->Load(Stored(folder.Path(name)), false, nullptr), PmProject::LoadOk);
            // With every entry loaded, a null `before` appends, so alpha stays ahead of beta; the
            // indices checked after loading rely on that order.
            workspace.InsertProjectBefore(project, nullptr);
        }
        // Gives the workspace its path, which the plain Save further down writes to.
        ASSERT_TRUE(workspace.SaveAs(Stored(folder.Path("w.ztw"))));
        std::list<PmWorkspace::ProjectHolder> holders;
        workspace.GetProjects(holders);
        std::vector<PmConfiguration*> chosen;
        for (const auto& holder : holders) {
            std::vector<PmConfiguration*> all;
            holder.project->GetConfigs(&all);
            for (PmConfiguration* configuration : all) {
                // Comparing the two tests for equality picks one configuration per project: alpha
                // with Debug is true == true, beta with Release false == false, and alpha with
                // Release is true == false and left out.
                if ((holder.project->Name() == "alpha") == (configuration->Name() == "Debug"))
                    chosen.push_back(configuration);
            }
        }
        PmBatch batch = workspace.GetBatchManager()->NewBatch("mixed");
        batch.SetConfigs(chosen);
        ASSERT_TRUE(workspace.Save());
    }
    // The first workspace is destroyed by now, so the batch can only come from the saved file.
    PmWorkspace workspace;
    ASSERT_TRUE(workspace.Load(Stored(folder.Path("w.ztw")), nullptr));
    std::vector<PmConfiguration*> configurations;
    // An assertion rather than an expectation, since the next lines index both elements.
    ASSERT_EQ(workspace.GetBatchManager()->GetBatch("mixed").GetConfigs(&configurations), 2);
    EXPECT_EQ(configurations[0]->Name(), "Debug");
    EXPECT_EQ(configurations[1]->Name(), "Release");
    // Has to exist before the build starts, or the end of the request could pass unseen.
    Finished finished;
    PmSimpleGeneralSettingsProvider settings;
    settings.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Never);
    ASSERT_TRUE(PmBuildAll(configurations, &settings));
    EXPECT_EQ(finished.Wait(), 0);
    WaitForBuildRequests();
    // Kept in memory because the output folders are deleted before the second build.
    const std::string debugBytes = folder.Read(debugOutput);
    const std::string releaseBytes = folder.Read(releaseOutput);
    ASSERT_FALSE(debugBytes.empty());
    ASSERT_FALSE(releaseBytes.empty());
    // The configurations that the batch does not name must leave no output folder behind.
    EXPECT_FALSE(folder.Exists("a/Release"));
    EXPECT_FALSE(folder.Exists("b/Debug"));

    // Without this, files left from the batch build would be compared with themselves even if
    // benchbuild wrote nothing.
    std::filesystem::remove_all(folder.Path("a/Debug"));
    std::filesystem::remove_all(folder.Path("b/Release"));
    const std::string benchbuild = e2e::DistDir() + "/common/bin/benchbuild";
    // One benchbuild process per project, with the configuration that the batch named for it.
    for (auto [project, configuration] : {std::pair{"a/alpha.ztp", "Debug"}, std::pair{"b/beta.ztp", "Release"}}) {
        e2e::RunResult run = e2e::Run({.argv = {benchbuild, folder.Path(project), "-build", configuration}});
        ASSERT_EQ(run.code, 0) << run.out;
    }
    // Equality of all bytes means the outputs must not depend on when or by which of the two ways
    // they were built.
    EXPECT_EQ(folder.Read(debugOutput), debugBytes);
    EXPECT_EQ(folder.Read(releaseOutput), releaseBytes);
}

}  // namespace
