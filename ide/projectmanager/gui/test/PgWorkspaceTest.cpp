// The project manager's options, persistent values, expanded rows, remembered configurations
// and the workspace controller over real engine projects of the SAM8 tool chain, offscreen with
// a fresh settings folder; the controller's questions are answered by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "common/shellkit/IfStorage.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/gui/PgCurrentConfigs.h"
#include "ide/projectmanager/gui/PgExpandedNodes.h"
#include "ide/projectmanager/gui/PgOptionsPage.h"
#include "ide/projectmanager/gui/PgPackage.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Process-wide fixture: googletest runs SetUp once before the first test and TearDown once after
// the last, so the settings file, the application object and the initialised engine are shared by
// the tests and whatever a test leaves in them is seen by the next.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the six X, so it needs a writable array and
        // not a string literal.
        static char config[] = "/tmp/pgconfigXXXXXX";
        ::mkdtemp(config);
        folder_ = config;
        // The settings path is set before the application, the texts and the engine are brought
        // up, so that what starts below already works with the file in the temporary folder.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((folder_ + "/benchide.ini").c_str());
        // QApplication takes argc by reference and keeps using argv, so both have to live as long
        // as the application; static storage gives them that. The offscreen platform needs no
        // display.
        static int argc = 3;
        static char name[] = "planview_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
        PmInit();
    }
    void TearDown() override
    {
        // The order matters: the workspace goes while the QApplication still exists, and the
        // settings folder is removed last, when neither can use it any more.
        PgWorkspace::Destroy();
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};
// Registering from a static initialiser puts the environment in place before the tests run.
// googletest takes ownership of the object, so nothing here deletes it; the variable exists only
// to have an initialiser.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The installation, as a program of the installation knows it.
class Installation : public IfArgVarExpander {
public:
    // Answers only when the whole text is the one variable; for anything else it returns false and
    // leaves the text untouched.
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};
Installation gInstallation;

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

// A SAM8 project with the configurations Debug and Release, saved at the POSIX path.
void MakeProject(const std::string& posix)
{
    // Every project lies in a folder of its own, which has to exist before Save can write into it.
    fs::create_directories(fs::path(posix).parent_path());
    PmProject project;
    project.SetFilePath(Stored(posix));
    // Debug goes in first, and tests below depend on it: a newly added project comes up on Debug,
    // and a lookup with an unknown configuration name ends there too.
    project.AddConfig("Debug", "SAM8", 0, nullptr);
    project.AddConfig("Release", "SAM8", 1, nullptr);
    // The ASSERT macros return from the function they stand in, which is why this helper has to
    // return void.
    ASSERT_TRUE(project.Save(nullptr));
}

// Counts the workspace's notifications and records the questions, answering each with `answer`.
struct Observer : GeEvent<PgWorkspaceEvent>::Handler {
    // The prompt reads `answer` at the moment a question comes, so a test can change the reply
    // between two steps. The second argument of the question is ignored.
    Observer()
    {
        PgWorkspace::SetPrompt([this](const std::string& text, uint32_t) {
            asked.push_back(text);
            return answer;
        });
    }
    // The prompt's lambda holds this object's address, so it is taken out before the object goes.
    ~Observer() override { PgWorkspace::SetPrompt({}); }
    void HandleEvent(const PgWorkspaceEvent&) override { ++events; }
    int events = 0;
    int answer = 7;  // No
    std::vector<std::string> asked;
};

// Keeps the order in which GetProjectList delivers the projects, so a comparison with the result
// checks the sorting as well as the contents.
std::vector<std::string> Names(const PgWorkspace& workspace)
{
    std::list<std::pair<std::string, PmProject*>> projects;
    workspace.GetProjectList(projects);
    std::vector<std::string> names;
    for (const auto& [name, project] : projects)
        names.push_back(name);
    return names;
}

TEST(PgProjMgrOptions, OutOfRangeValuesDefaultsAndTheStoredKeys)
{
    // Nothing has been stored yet, so the first Load finds no key and the options must show their
    // defaults.
    e2e::Folder folder("pgoptions");
    IfPersistentStorage storage("PgOptionsTest", folder.Path("options.ini").c_str());
    PgProjMgrOptions defaults;
    defaults.Load(storage);
    EXPECT_EQ(defaults.stopBuildOn, 2);
    EXPECT_EQ(defaults.editorSave, 2);
    EXPECT_TRUE(defaults.reloadLastWorkspace && defaults.playSoundAfterBuild && defaults.browseInfo);
    // 7 is no valid choice and must read as NeverStop, while 1 is valid and reads as Ask. For the
    // flags any number but 0 is on, so 5 gives true and 0 gives false.
    storage.Store("ProjectManager", "StopBuildOn", 7ul);
    storage.Store("ProjectManager", "EditorSave", 1ul);
    storage.Store("ProjectManager", "PlaySoundAfterBuild", 5ul);
    storage.Store("ProjectManager", "BrowseInfo", 0ul);
    PgProjMgrOptions read;
    read.Load(storage);
    EXPECT_EQ(read.stopBuildOn, PgProjMgrOptions::NeverStop);
    EXPECT_EQ(read.editorSave, PgProjMgrOptions::Ask);
    EXPECT_TRUE(read.playSoundAfterBuild);
    EXPECT_FALSE(read.browseInfo);
    read.makeBeforeDebug = 0;
    read.Store(storage);
    // The test itself stored four of these seven keys. SaveWorkspaceBeforeBuild, MakeBeforeDebug
    // and ReloadLastWorkspace can only be there because the options wrote them.
    unsigned long value = 9;
    for (const char* key : {"StopBuildOn", "EditorSave", "SaveWorkspaceBeforeBuild", "MakeBeforeDebug",
                            "ReloadLastWorkspace", "PlaySoundAfterBuild", "BrowseInfo"})
        EXPECT_TRUE(storage.Load("ProjectManager", key, value)) << key;
    // Loaded once more, because the loop leaves `value` with the number of its last key,
    // BrowseInfo.
    ASSERT_TRUE(storage.Load("ProjectManager", "MakeBeforeDebug", value));
    EXPECT_EQ(value, 0u);
}

// The page shows the options, its list indexes are the values, and OK takes them; the reload
// box goes to the module's persistent value, not to the options.
TEST(PgOptionsPage, ShowsAndTakesTheOptions)
{
    // The options are changed before the page is built, so the page has to pick up values that
    // differ from the defaults: index 1 in the list and an unchecked sound box.
    PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    options.stopBuildOn = 1;
    options.playSoundAfterBuild = false;
    PgOptionsPage page;
    // The controls are found by object name, which is a decimal number and not a descriptive word;
    // a changed number makes findChild return null and the ASSERT below stops the test.
    auto* stop = page.findChild<QComboBox*>("2843");
    auto* debug = page.findChild<QComboBox*>("2846");
    auto* reload = page.findChild<QCheckBox*>("2845");
    auto* sound = page.findChild<QCheckBox*>("2847");
    ASSERT_TRUE(stop && debug && reload && sound);
    EXPECT_EQ(stop->currentIndex(), 1);
    EXPECT_FALSE(sound->isChecked());
    // Remembered so that the check after OnOK holds whichever value the shared options had when
    // the test began.
    const bool reloadBefore = options.reloadLastWorkspace;
    stop->setCurrentIndex(0);
    debug->setCurrentIndex(1);
    sound->setChecked(true);
    reload->setChecked(true);
    // Until this call the changes are in the widgets only. Index 0 of the stop list then arrives
    // as StopOnWarnings and index 1 of the debug list as Ask.
    page.OnOK();
    EXPECT_EQ(options.stopBuildOn, PgProjMgrOptions::StopOnWarnings);
    EXPECT_EQ(options.makeBeforeDebug, PgProjMgrOptions::Ask);
    EXPECT_TRUE(options.playSoundAfterBuild);
    EXPECT_EQ(PgReloadLastWorkspaceValue().value, 1u);
    EXPECT_EQ(options.reloadLastWorkspace, reloadBefore);
    // The value belongs to the module and outlives the test, so it is put back to 0 here.
    PgReloadLastWorkspaceValue().value = 0;
}

// Each block ends the life of one value, and it is the end of that life which writes to the
// storage; the next block then reads what the previous one left.
TEST(PgPersistentValue, MissingKeyKeepsItsDefaultAndWritesItBack)
{
    e2e::Folder folder("pgvalue");
    IfPersistentStorage storage("PgValueTest", folder.Path("values.ini").c_str());
    {
        PgPersistentValue value(storage, "ProjectManager", "ReloadLastWorkspace", 0);
        EXPECT_EQ(value.value, 0u);
    }
    {
        // The default is a different one on purpose: had the first value not been written back,
        // this one would read 5 and not 0.
        PgPersistentValue value(storage, "ProjectManager", "ReloadLastWorkspace", 5);
        EXPECT_EQ(value.value, 0u) << "the default written back at the first one's end";
        value.value = 1;
    }
    {
        PgPersistentValue value(storage, "ProjectManager", "ReloadLastWorkspace", 0);
        EXPECT_EQ(value.value, 1u);
        // With noWriteBack set the 3 is dropped at the end of the block, so the storage keeps the
        // 1 of the block before.
        value.value = 3;
        value.noWriteBack = true;
    }
    PgPersistentValue value(storage, "ProjectManager", "ReloadLastWorkspace", 0);
    EXPECT_EQ(value.value, 1u);
}

TEST(PgExpandedNodes, SaveKeepsOpenProjectsAndExpandedAncestorsOnly)
{
    std::vector<std::string> projects = {"proj", "other"};
    // The lambda captures `projects` by reference, so assigning a new list further down changes
    // what both sets take for the open projects.
    PgExpandedNodes nodes([&] { return projects; });
    // Eight keys: the workspace row, two open projects of which only proj is expanded itself, a
    // project that is not open, and rows below them. A key survives Save only if its project is
    // open and each row above it is in the set too.
    for (const char* key : {"<ws>", "proj", "proj/a", "proj/a/b", "proj/x/y", "gone", "gone/src", "other/q"})
        nodes.Insert(key);
    PxXmlTree tree("Layout");
    nodes.Save(tree.Root());
    PgExpandedNodes read([&] { return projects; });
    read.Load(tree.Root());
    EXPECT_EQ(read.Keys(), (std::set<std::string>{"<ws>", "proj", "proj/a", "proj/a/b"}))
        << "a removed project's keys go; proj/x/y has no expanded proj/x; other/q has no expanded other";
    EXPECT_EQ(nodes.Keys().size(), 8u) << "saving changes nothing in the set";

    // With a single project the workspace row is not saved; saving again replaces the set.
    projects = {"proj"};
    // The tree still holds the four keys of the first Save. Reading three back shows that Save
    // replaces them and does not add to them, and that Load replaces what `read` held.
    nodes.Save(tree.Root());
    read.Load(tree.Root());
    EXPECT_EQ(read.Keys(), (std::set<std::string>{"proj", "proj/a", "proj/a/b"}));
    // A tree in which nothing was saved empties the set; the three keys from before must not stay.
    PxXmlTree empty("Layout");
    read.Load(empty.Root());
    EXPECT_TRUE(read.Keys().empty());
}

// Gives each test three saved projects in a fresh folder and an empty workspace. The projects are
// only on disk at first; a test adds those it needs.
class PgWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Beta has a capital so that sorting by name without regard to case can be told from
        // sorting by character code.
        for (const char* name : {"alpha", "gamma", "Beta"})
            MakeProject(Path(std::string(name) + "/" + name + ".ztp"));
        // The workspace is one shared instance, so this also clears away what the previous test
        // left open.
        ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // Fetched anew at each use, so the tests hold no reference across closing and opening a
    // workspace.
    PgWorkspace& Workspace() const { return *PgWorkspace::Instance(); }

    e2e::Folder folder_{"pgworkspace"};
};

TEST_F(PgWorkspaceTest, ProjectsGoInNameOrderOnceEach)
{
    Observer observer;
    // Added in the order alpha, gamma, Beta, so the list cannot be right by accident. By character
    // code Beta would come first, as B is 66 and a is 97; the expected order puts it between the
    // two.
    ASSERT_NE(Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp"))), nullptr);
    ASSERT_NE(Workspace().AddProjectAndActivate(Stored(Path("gamma/gamma.ztp"))), nullptr);
    ASSERT_NE(Workspace().AddProjectAndActivate(Stored(Path("Beta/Beta.ztp"))), nullptr);
    EXPECT_EQ(Names(Workspace()), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    // One event for each project added, although the call both adds and activates.
    EXPECT_EQ(observer.events, 3);
    // The same file in another letter case is refused with 18485.
    std::string upper = Stored(Path("gamma/gamma.ztp"));
    // toupper is defined only for values of unsigned char and EOF, so a plain char, which may be
    // negative, is converted first.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Workspace().AddExistingProject(upper), nullptr);
    ASSERT_EQ(observer.asked.size(), 1u);
    EXPECT_EQ(observer.asked[0], "The project is already in the workspace.");
    EXPECT_EQ(Names(Workspace()).size(), 3u);
    // A file that cannot be loaded gives 18438 with the path (after what the engine said).
    EXPECT_EQ(Workspace().AddExistingProject(Stored(Path("none.ztp"))), nullptr);
    // At least two, since the engine may put its own message before the workspace's; only the last
    // one is compared.
    ASSERT_GE(observer.asked.size(), 2u);
    EXPECT_EQ(observer.asked.back(), "The project " + Stored(Path("none.ztp")) + " could not be loaded.");
    EXPECT_EQ(Names(Workspace()).size(), 3u);
}

TEST_F(PgWorkspaceTest, ActiveConfigurationNamesAndVariables)
{
    PmProject* alpha = Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    PmProject* gamma = Workspace().AddProjectAndActivate(Stored(Path("gamma/gamma.ztp")));
    ASSERT_TRUE(alpha && gamma);
    PmConfiguration* active = Workspace().ActiveConfiguration();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Project(), gamma) << "the project added last is active, on its first configuration";
    EXPECT_EQ(active->Name(), "Debug");
    std::vector<std::string> names;
    Workspace().GetConfigurationNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Debug", "Release"}));

    Observer observer;
    // Choosing what is already active succeeds but must not notify, so observers are not made to
    // refresh for nothing.
    EXPECT_TRUE(Workspace().SetActiveConfiguration(active));
    EXPECT_EQ(observer.events, 0) << "the active configuration again: no event";
    PmConfiguration* release = PgWorkspace::FindConfiguration(alpha, "Release");
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(Workspace().SetActiveConfiguration(release));
    EXPECT_EQ(observer.events, 1);
    EXPECT_EQ(Workspace().ActiveConfiguration(), release);
    // Each project keeps its own chosen configuration: activating alpha's Release leaves gamma on
    // Debug although gamma is no longer the active project.
    EXPECT_EQ(Workspace().ProjectConfiguration(gamma)->Name(), "Debug") << "gamma keeps its choice";
    // An unknown name gives the project's first configuration and not null, so a caller cannot use
    // the result to learn whether the name exists.
    EXPECT_EQ(PgWorkspace::FindConfiguration(alpha, "NoSuch")->Name(), "Debug");

    // With the overview selected the names cover the configurations of both projects and carry the
    // project's name in front. The switch raises an event of its own, which takes the count from 1
    // to 2.
    Workspace().SetOverviewSelected(true);
    Workspace().GetConfigurationNames(names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"alpha - Debug", "alpha - Release", "gamma - Debug", "gamma - Release"}));
    EXPECT_EQ(observer.events, 2);

    std::string variable = "$WS_DIR$";
    // Another expander in the chain may answer for this variable, so the check is only that the
    // answer does not point into the test's folder: this workspace was never saved and has no
    // directory.
    EXPECT_FALSE(IfArgVarExpander::ExpandWithChain(variable) && variable.find(Path("")) != std::string::npos);
    variable = "$PROJ_DIR$";
    // alpha's Release is active, so the variable gives alpha's folder, although gamma was added
    // last.
    ASSERT_TRUE(Workspace().Expand(variable));
    EXPECT_EQ(platform::ToPosixPath(variable), Path("alpha"));
    variable = "$WS_DIR$";
    EXPECT_FALSE(Workspace().Expand(variable));

    // Without an active configuration there is no active project either, and the variable that
    // worked above is refused.
    Workspace().ClearActiveConfiguration();
    EXPECT_EQ(Workspace().ActiveConfiguration(), nullptr);
    variable = "$PROJ_DIR$";
    EXPECT_FALSE(Workspace().Expand(variable));
}

TEST_F(PgWorkspaceTest, SavedWorkspaceOpensWithItsProjectsAndRememberedConfigurations)
{
    Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    PmProject* beta = Workspace().AddProjectAndActivate(Stored(Path("Beta/Beta.ztp")));
    ASSERT_NE(beta, nullptr);
    // Release is not the configuration a project starts with, so finding it again after the reload
    // proves that the choice was stored.
    ASSERT_TRUE(Workspace().SetActiveConfiguration(PgWorkspace::FindConfiguration(beta, "Release")));
    // The active configuration's project publishes its debug desktop.
    PxXmlNode storage = IfStorage::GetStorage("Project");
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage.Name(), "Project");
    const std::string file = Stored(Path("ws/two.ztw"));
    // Only the workspace's own folder is made here; the settings folder below it is left for
    // SaveAs to create.
    fs::create_directories(Path("ws"));
    ASSERT_TRUE(Workspace().SaveAs(file));
    EXPECT_FALSE(Workspace().IsAnythingModified());
    EXPECT_TRUE(fs::is_regular_file(Path("ws/settings/two.wsdt"))) << "the settings folder made at the first save";

    Observer observer;
    ASSERT_TRUE(PgWorkspace::CloseWorkspace());
    EXPECT_TRUE(observer.asked.empty()) << "nothing modified, nothing asked";
    EXPECT_TRUE(Names(Workspace()).empty());
    EXPECT_FALSE(IfStorage::GetStorage("Project")) << "no configuration active, no debug desktop";
    // By the time the workspace is closed, the debug desktop of the project that was active is in
    // a file in that project's own settings folder.
    EXPECT_TRUE(fs::is_regular_file(Path("Beta/settings/Beta.dbgdt")));

    // The last saved workspace opens again, with the configuration it had.
    PgWorkspace::ReloadLastWorkspace();
    EXPECT_EQ(Names(Workspace()), (std::vector<std::string>{"alpha", "Beta"}));
    PmConfiguration* active = Workspace().ActiveConfiguration();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Project()->Name(), "Beta");
    EXPECT_EQ(active->Name(), "Release");
    // The active configuration and the project's own remembered choice are restored to the same
    // object.
    EXPECT_EQ(Workspace().ProjectConfiguration(Workspace().ActiveConfiguration()->Project()), active);

    // A workspace that cannot be read: 18449, and an empty workspace stays.
    EXPECT_FALSE(PgWorkspace::OpenWorkspaceFile(Stored(Path("ws/none.ztw"))));
    ASSERT_FALSE(observer.asked.empty());
    EXPECT_EQ(observer.asked.back(), "The workspace " + Stored(Path("ws/none.ztw")) + " could not be opened.");
    EXPECT_TRUE(Names(Workspace()).empty());
}

// A project file rewritten outside the IDE: the question, then the project loaded again with the
// same configuration active and the workspace as modified as it was; the IDE's own save asks
// nothing; a declined reload keeps the project.
TEST_F(PgWorkspaceTest, ProjectChangedOnDiskIsReloadedWithItsConfiguration)
{
    PmProject* alpha = Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    PmProject* beta = Workspace().AddProjectAndActivate(Stored(Path("Beta/Beta.ztp")));
    ASSERT_TRUE(alpha && beta);
    // The workspace is saved before the configuration is chosen. The check two lines down shows
    // that choosing one does not mark it as modified, which gives the reload below an unmodified
    // state to preserve.
    ASSERT_TRUE(Workspace().SaveAs(Stored(Path("ws.ztw"))));
    ASSERT_TRUE(Workspace().SetActiveConfiguration(PgWorkspace::FindConfiguration(beta, "Release")));
    ASSERT_FALSE(Workspace().IsModified());
    Observer observer;
    observer.answer = 6;  // Yes
    // Idle work is run by hand, as no event loop is turning; this is where changed files are
    // noticed.
    IfIdleChore::IdleTime(0);
    EXPECT_TRUE(observer.asked.empty()) << "nothing changed yet";

    // The added newline changes the file but leaves it loadable. The temporary stream is closed at
    // the end of the statement, so the write is complete before the idle call looks at the file.
    std::ofstream(Path("Beta/Beta.ztp"), std::ios::app) << "\n";
    IfIdleChore::IdleTime(0);
    ASSERT_EQ(observer.asked.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves its remaining words open.
    EXPECT_EQ(observer.asked[0].rfind("The project Beta (" + Stored(Path("Beta/Beta.ztp")) + ") was changed", 0), 0u)
        << observer.asked[0];
    // Asked for again, because `alpha` and `beta` date from before the reload; from here on the
    // test reaches the project through the active configuration.
    PmConfiguration* active = Workspace().ActiveConfiguration();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Project()->Name(), "Beta");
    EXPECT_EQ(active->Name(), "Release");
    EXPECT_EQ(Names(Workspace()), (std::vector<std::string>{"alpha", "Beta"}));
    EXPECT_FALSE(Workspace().IsModified());

    // The IDE's own write of the project is not a change from outside.
    PmProject* reloaded = active->Project();
    ASSERT_TRUE(reloaded->Save(PgWorkspace::Message));
    // Has to follow the save: it makes the monitor take the file just written as the known state,
    // so the next idle call finds no difference.
    EXPECT_TRUE(Workspace().RefreshFileMonitor(reloaded));
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(observer.asked.size(), 1u);

    observer.answer = 7;  // No
    std::ofstream(Path("Beta/Beta.ztp"), std::ios::app) << "\n";
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(observer.asked.size(), 2u);
    EXPECT_EQ(Workspace().ActiveConfiguration()->Project(), reloaded) << "declined: the project stays as loaded";
    // The file still differs from the loaded project here, but declining has settled this change,
    // so the count stays at 2.
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(observer.asked.size(), 2u) << "not asked again until the file changes again";
}

// The file dialog that opens next chooses `file`.
void ChooseInNextFileDialog(const std::string& file)
{
    // Has to be called before the code that opens the dialog, because that code blocks until the
    // dialog closes and the timer fires inside its event loop. `file` is copied, as this function
    // has returned by then. If no file dialog is active yet the timer is set again, so the caller
    // must really open one.
    QTimer::singleShot(0, [file] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(QString::fromStdString(file));
            // accept is protected in QFileDialog but public in QDialog; calling it through the
            // base reaches the same virtual function.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            ChooseInNextFileDialog(file);
        }
    });
}

// Import into the active project: the chosen project's files join it; a project that holds
// files asks first (Cancel: no dialog, nothing changes); a file that is no project is refused.
TEST_F(PgWorkspaceTest, AnotherProjectsFilesAreImportedIntoTheActiveProject)
{
    {
        // The block ends the source project before the import, which reads the saved file and not
        // this object.
        PmProject source;
        ASSERT_EQ(source.Load(Stored(Path("gamma/gamma.ztp")), false, nullptr), PmProject::LoadOk);
        // timer.c is never written to disk; the test needs only its entry in the project.
        ASSERT_TRUE(source.InsertMemberFile(source.RootNode(), Stored(Path("gamma/timer.c"))));
        ASSERT_TRUE(source.Save(nullptr));
    }
    PmProject* alpha = Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    ASSERT_NE(alpha, nullptr);
    // Reads the members from the project at each call, so the same lambda shows the state before
    // and after an import.
    auto members = [alpha] {
        std::vector<std::string> files;
        alpha->GetMembers(&files);
        return files;
    };
    ASSERT_TRUE(members().empty());
    Observer observer;
    ChooseInNextFileDialog(Path("gamma/gamma.ztp"));
    Workspace().MergeProject();
    EXPECT_TRUE(observer.asked.empty()) << "an empty project asks nothing";
    ASSERT_EQ(members().size(), 1u);
    EXPECT_NE(members()[0].find("timer.c"), std::string::npos) << members()[0];
    EXPECT_EQ(observer.events, 1);

    const std::string question =
        "The active project already holds files. Do you want to add the files and groups of another project to it?";
    // No file is chosen in advance here: Cancel has to return before a dialog opens, and a dialog
    // that did open would hold the test up.
    observer.answer = 2;  // Cancel
    Workspace().MergeProject();
    EXPECT_EQ(observer.asked, std::vector<std::string>{question});
    EXPECT_EQ(observer.events, 1);

    observer.asked.clear();
    observer.answer = 1;  // OK
    // The file has to exist so that the dialog can accept it; its contents are what makes the
    // import fail.
    std::ofstream(Path("alpha/notes.txt")) << "no project\n";
    ChooseInNextFileDialog(Path("alpha/notes.txt"));
    Workspace().MergeProject();
    // The question comes first and the refusal last; the engine may report something of its own in
    // between, so only the two ends are compared.
    ASSERT_GE(observer.asked.size(), 2u);
    EXPECT_EQ(observer.asked.front(), question);
    EXPECT_EQ(observer.asked.back(), "The project file could not be imported into the active project.");
    EXPECT_EQ(members().size(), 1u);
}

TEST(PgWorkspaceDesktop, PathsBesideTheFile)
{
    std::string folder, file;
    // Works from the text of the path, so C:\work need not exist. The desktop file takes the
    // workspace's base name: app.ztw becomes settings\app.wsdt.
    PgWorkspace::GetDesktopPaths("C:\\work\\app.ztw", folder, file);
    EXPECT_EQ(folder, "C:\\work\\settings");
    EXPECT_EQ(file, "C:\\work\\settings\\app.wsdt");
    EXPECT_EQ(PgWorkspace::RecentWorkspaceKey().rfind("Path", 0), 0u);
}

TEST_F(PgWorkspaceTest, ModifiedWorkspaceAsksBeforeItCloses)
{
    Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    // Saving first leaves the project added next as the only unsaved change, and gives the
    // workspace a path to which Yes can save.
    ASSERT_TRUE(Workspace().SaveAs(Stored(Path("one.ztw"))));
    Workspace().AddProjectAndActivate(Stored(Path("gamma/gamma.ztp")));
    ASSERT_TRUE(Workspace().IsModified());
    Observer observer;
    observer.answer = 2;  // Cancel
    // Cancel makes CloseWorkspace return false, and a caller must then stop whatever it wanted the
    // workspace closed for.
    EXPECT_FALSE(PgWorkspace::CloseWorkspace());
    EXPECT_EQ(Names(Workspace()).size(), 2u) << "the workspace stays as it was";
    ASSERT_EQ(observer.asked.size(), 1u);
    EXPECT_EQ(observer.asked[0], "Do you want to save the changes to the workspace?");
    observer.answer = 6;  // Yes
    EXPECT_TRUE(PgWorkspace::CloseWorkspace());
    // Opened again from disk, as only the file can show that gamma, added after SaveAs, was
    // written.
    ASSERT_TRUE(PgWorkspace::OpenWorkspaceFile(Stored(Path("one.ztw"))));
    EXPECT_EQ(Names(Workspace()), (std::vector<std::string>{"alpha", "gamma"})) << "saved on Yes";
}

// The document manager asks the workspace template first: the workspace open now is shown, not
// opened again, however its name is spelt; another workspace file is the template's own, also
// when its extension is in capitals.
TEST_F(PgWorkspaceTest, TheOpenWorkspaceIsTheTemplatesDocument)
{
    Workspace().AddProjectAndActivate(Stored(Path("alpha/alpha.ztp")));
    ASSERT_TRUE(Workspace().SaveAs(Stored(Path("one.ztw"))));
    PgWorkspaceDocTemplate workspaces;
    QWidget* open = nullptr;
    // The workspace was saved under its stored path but is asked for by the POSIX one, so the
    // match has to see past the form of the path as well as the letter case.
    EXPECT_EQ(workspaces.MatchDocType(Path("one.ztw"), open), IfDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(workspaces.MatchDocType(Path("ONE.ZTW"), open), IfDocTemplate::yesAlreadyOpen);
    // two.ztw does not exist; the answer rests on the name and extension, not on the file.
    EXPECT_EQ(workspaces.MatchDocType(Path("two.ztw"), open), IfDocTemplate::yesAttemptNative);
    EXPECT_EQ(workspaces.MatchDocType(Path("Two.ZTW"), open), IfDocTemplate::yesAttemptNative);
    // Even for the workspace already open no widget is handed back, so a caller has to go by the
    // returned value and not by the pointer.
    EXPECT_EQ(open, nullptr);
    // A project file is not the template's own type, yet it is not turned away: it ranks as a
    // foreign file that may be tried.
    EXPECT_EQ(workspaces.MatchDocType(Path("two.ztp"), open), IfDocTemplate::yesAttemptForeign);
}

}  // namespace
