/*
 * Prepares the process and the on-disk data that the tree tests work on. A global environment
 * starts one offscreen Qt application and the engine before the first test and takes them down
 * after the last. Around each test, TreeFixture installs a prompt handler and a new empty
 * workspace. A test then calls AddProjects, which writes a project to disk through MakeProject,
 * opens it from its file and activates it. The blocks taken there stay in blocks_ until TearDown
 * returns them.
 */
#include "ide/projectmanager/gui/test/PgTreeFixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QApplication>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTreeItem.h"
#include "ide/projectmanager/gui/PgWsMfcView.h"
#include "platform/Paths.h"

namespace pgtest {

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the name has to be a writable array and
        // not a string literal.
        static char config[] = "/tmp/pgtreeconfigXXXXXX";
        ::mkdtemp(config);
        folder_ = config;
        // Set before the application and the framework start, so that settings go to the fresh
        // folder.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((folder_ + "/benchide.ini").c_str());
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlive this function.
        static int argc = 3;
        static char name[] = "planview_tree_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
        PgRes::RegisterMenus(DbuGetResourceInstance());
        PmInit();
    }
    void TearDown() override
    {
        PgWorkspace::Destroy();
        // As the module's unload does: before the engine's subscriber lists go at exit.
        PgBuilder::Destroy();
        PgWsFactory::Destroy();
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};
// googletest takes ownership of the environment. The variable exists so that the registration runs
// during static initialization.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The installation, as a program of the installation knows it.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        // Matches the whole text, so a longer string that merely contains the variable is left
        // unchanged.
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};
Installation gInstallation;

// Looks at direct children and returns the first match, or a default-constructed node when the
// name is absent.
PmNode Child(const PmNode& parent, const std::string& name)
{
    std::vector<PmNode> children;
    parent.Children(&children);
    for (const PmNode& child : children)
        if (child.Name() == name)
            return child;
    return {};
}

}  // namespace

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

std::string Codes(const std::string& lines)
{
    std::string digits;
    // Adds each code to '0' to make it printable: the codes 3 and 6 become "36". This reads as
    // digits for codes 0 to 9.
    for (char code : lines)
        digits += char('0' + code);
    return digits;
}

std::vector<std::string> Rows(const PgProjTree& tree)
{
    std::vector<std::string> labels;
    for (int row = 0; row < tree.RowCount(); ++row) {
        PgTreeRow record;
        tree.FillRow(row, record);
        labels.push_back(record.label);
    }
    return labels;
}

void TreeFixture::SetUp()
{
    // A question nobody expected fails the test instead of waiting for an answer.
    PgWorkspace::SetPrompt([](const std::string& text, uint32_t) {
        ADD_FAILURE() << "asked: " << text;
        return 7;
    });
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
}

void TreeFixture::TearDown()
{
    // The blocks hold plain project pointers, so they are released before the workspace is
    // replaced.
    for (auto& [project, block] : blocks_)
        project->UnblockBackgroundProcessing(block);
    blocks_.clear();
    // A test may leave modified projects behind, so a question asked while they are replaced is
    // answered quietly here and does not fail the test.
    PgWorkspace::SetPrompt([](const std::string&, uint32_t) { return 7; });
    PgWorkspace::NewEmptyWorkspace();
    PgWorkspace::SetPrompt({});
}

void TreeFixture::MakeProject(const std::string& name)
{
    const std::string folder = Path(name);
    fs::create_directories(folder + "/lib");
    fs::create_directories(folder + "/src");
    for (const char* file : {"lib/util.msa", "main.msa", "src/a.msa", "src/b.msa", "src/c.msa"})
        folder_.Write(name + "/" + file, "        RSEG CODE\n        NOP\n        END\n");
    PmProject project;
    project.SetFilePath(Stored(folder + "/" + name + ".ztp"));
    project.AddConfig("Debug", "SAM8", 0, nullptr);
    project.AddConfig("Release", "SAM8", 1, nullptr);
    const PmNode root = project.RootNode();
    // The groups come first because Child looks them up by name when their files are inserted.
    ASSERT_TRUE(project.InsertMemberGroup(root, "lib"));
    ASSERT_TRUE(project.InsertMemberGroup(root, "src"));
    ASSERT_TRUE(project.InsertMemberFile(root, Stored(folder + "/main.msa")));
    ASSERT_TRUE(project.InsertMemberFile(Child(root, "lib"), Stored(folder + "/lib/util.msa")));
    for (const char* file : {"a.msa", "b.msa", "c.msa"})
        ASSERT_TRUE(project.InsertMemberFile(Child(root, "src"), Stored(folder + "/src/" + file)));
    ASSERT_TRUE(project.Save(nullptr));
}

void TreeFixture::AddProjects(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        MakeProject(name);
        PmProject* project = Workspace().AddExistingProject(Stored(Path(name + "/" + name + ".ztp")));
        ASSERT_NE(project, nullptr) << name;
        blocks_.emplace_back(project, project->BlockBackgroundProcessing());
        // Runs for each name in turn, so {"alpha", "beta"} leaves beta's Debug configuration
        // active.
        ASSERT_TRUE(Workspace().SetActiveConfiguration(PgWorkspace::FindConfiguration(project, "Debug"))) << name;
    }
}

}  // namespace pgtest
