/*
 * Tests PmWorkspace::CreateProjectFromTemplate on real files in a test folder. SetUp lays out a
 * template folder, and Create runs one copy with a reporter that records every prompt and gives a
 * fixed answer. The tests then check the return value, the recorded prompts and the files on disk.
 * The successful copy is also built with benchbuild, to show that the renamed project file still
 * works.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/engine/workspace/test/WorkspaceTestSupport.h"

namespace {

using wstest::Stored;

// Answers only a text that is exactly $ZT_DIR$, with the folder of the distribution. Being a
// global, it exists before the first test starts.
wstest::Installation gInstallation;

class ProjectTemplate : public testing::Test {
protected:
    // Files named templproj.* are the ones a copy must rename. main.s18 and inc/defs.inc must keep
    // their names, and .hidden must be left out. main.s18 is made read-only at the end, once its
    // text is written.
    void SetUp() override
    {
        wstest::MakeProject(folder_.Path("templ/templproj.ztp"),
                            "  <file>\n    <name>$PROJ_DIR$\\main.s18</name>\n  </file>\n");
        folder_.Write("templ/templproj.ztd", "<?xml version=\"1.0\"?>\n<project></project>\n");
        folder_.Write("templ/templproj.dbgdt", "desktop");
        folder_.Write("templ/main.s18", "        NAME main\n        PUBLIC main\n        RSEG CODE\nmain:   RET\n        END\n");
        folder_.Write("templ/inc/defs.inc", "; definitions\n");
        folder_.Write("templ/.hidden", "not copied");
        ::chmod(folder_.Path("templ/main.s18").c_str(), 0444);
    }
    // Each call installs a new reporter, so the prompt counts in the tests start at zero. The
    // previous reporter is put back before returning, while reporter_ keeps the prompts for the
    // checks.
    bool Create(const std::string& project, platform::Reporter::Answer answer = platform::Reporter::Answer::Ok)
    {
        reporter_ = std::make_unique<wstest::AnsweringReporter>(answer);
        platform::Reporter* previous = PmInstallReporter(reporter_.get());
        PmWorkspace workspace;
        bool created = workspace.CreateProjectFromTemplate(Stored(folder_.Path("templ")), Stored(folder_.Path(project)));
        PmInstallReporter(previous);
        return created;
    }

    e2e::Folder folder_{"template"};
    std::unique_ptr<wstest::AnsweringReporter> reporter_;
};

TEST_F(ProjectTemplate, CopiesAndRenamesIntoANewFolderThatBenchbuildBuilds)
{
    // The extension asked for is not kept: app.xyz gives the name app, and templproj.ztp arrives
    // as app.ztp.
    ASSERT_TRUE(Create("p/app.xyz"));
    EXPECT_TRUE(reporter_->prompts.empty());
    for (const char* name : {"p/app.ztp", "p/app.ztd", "p/app.dbgdt", "p/main.s18", "p/inc/defs.inc"})
        EXPECT_TRUE(folder_.Exists(name)) << name;
    EXPECT_FALSE(folder_.Exists("p/.hidden"));
    EXPECT_FALSE(folder_.Exists("p/templproj.ztp"));
    struct stat status {};
    ASSERT_EQ(::stat(folder_.Path("p/main.s18").c_str(), &status), 0);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u);  // the copy of a read-only file can be edited
    EXPECT_EQ(folder_.Read("p/app.dbgdt"), "desktop");

    e2e::RunResult run = e2e::Run({.argv = {e2e::DistDir() + "/common/bin/benchbuild", folder_.Path("p/app.ztp"),
                                            "-build", "Debug"}});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(folder_.Exists("p/Debug/Exe/app.d18"));
}

// Every file that would be overwritten is asked about, the project file first — the renamed
// debugger settings file too; a declined question copies nothing.
TEST_F(ProjectTemplate, AsksBeforeOverwriting)
{
    folder_.Write("p/main.s18", "mine");
    folder_.Write("p/app.ztd", "my settings");
    folder_.Write("p/app.ztp", "my project");
    EXPECT_FALSE(Create("p/app.ztp", platform::Reporter::Answer::Cancel));
    ASSERT_EQ(reporter_->prompts.size(), 1u);
    const std::string& text = reporter_->prompts[0];
    const size_t project = text.find(Stored(folder_.Path("p/app.ztp")));
    ASSERT_NE(project, std::string::npos) << text;
    EXPECT_LT(project, text.find(Stored(folder_.Path("p/app.ztd"))));
    // Each file stands on a line of its own, indented by two spaces.
    EXPECT_NE(text.find("  " + Stored(folder_.Path("p/main.s18")) + "\n"), std::string::npos);
    EXPECT_EQ(folder_.Read("p/main.s18"), "mine");
    EXPECT_EQ(folder_.Read("p/app.ztd"), "my settings");

    EXPECT_TRUE(Create("p/app.ztp", platform::Reporter::Answer::Ok));
    EXPECT_NE(folder_.Read("p/main.s18"), "mine");
}

TEST_F(ProjectTemplate, FailuresAnswerFalse)
{
    EXPECT_FALSE(Create("no/such/p/app.ztp"));  // the folder is made one level deep
    ASSERT_EQ(reporter_->prompts.size(), 1u);
    EXPECT_NE(reporter_->prompts[0].find("Could not create the project folder"), std::string::npos);

    // A file that cannot be copied (its target is a folder) fails the copy; the rest is copied.
    std::filesystem::create_directories(folder_.Path("p/main.s18"));
    // The target exists as a folder, and the failure message is the second of the two prompts.
    EXPECT_FALSE(Create("p/app.ztp"));
    ASSERT_EQ(reporter_->prompts.size(), 2u);
    EXPECT_EQ(reporter_->prompts.back(), "Could not copy the project template");
    EXPECT_TRUE(folder_.Exists("p/app.ztp"));
    EXPECT_TRUE(folder_.Exists("p/inc/defs.inc"));

    // A subfolder that cannot be made stops the copy at once.
    std::filesystem::remove_all(folder_.Path("q"));
    // The template has a subfolder inc, and a plain file of that name now blocks it in the target.
    folder_.Write("q/inc", "a file where the folder goes");
    EXPECT_FALSE(Create("q/app.ztp"));
    EXPECT_EQ(reporter_->prompts.back(), "Could not copy the project template");
}

}  // namespace
