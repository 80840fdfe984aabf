// The create-project dialog, the start-up screen and the example projects dialog, offscreen over
// the installation's tool chain, its shipped template and its examples: a project made from the
// template builds with benchbuild, an example copied to a folder of the user's opens as a
// workspace, and an earlier copy or a description naming folders outside the example is not
// copied over. Screenshots create-project, startup and examples go to build/screens/.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/projectmanager/gui/PgCreateProjectDialog.h"
#include "ide/projectmanager/gui/PgRecentWorkspaces.h"
#include "ide/projectmanager/gui/PgStartupSampleProjectsDlg.h"
#include "ide/projectmanager/gui/PgStartupScreenDlg.h"
#include "ide/projectmanager/gui/test/PgBuildFixture.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    widget.resize(520, 380);
    widget.show();
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

std::vector<std::string> Labels(QTreeWidgetItem* item)
{
    std::vector<std::string> labels;
    for (int i = 0; i < item->childCount(); ++i)
        labels.push_back(item->child(i)->text(0).toStdString());
    return labels;
}

std::vector<std::string> TopLabels(QTreeWidget* tree) { return Labels(tree->invisibleRootItem()); }

std::string RowText(const PgCreateProjectDialog::RowData& row, int depth = 0)
{
    std::string text = std::string(depth * 2, ' ') + row.displayName + "\n";
    if (const auto* group = const_cast<PgCreateProjectDialog::RowData&>(row).AsGroup())
        for (const auto& child : group->children)
            text += RowText(*child, depth + 1);
    return text;
}

void WriteTemplate(const e2e::Folder& folder, const std::string& name, const char* root, const char* extra = "")
{
    folder.Write(name, std::string("<") + root + "><displayname>" + fs::path(name).stem().string() +
                           "</displayname><description>line one\nline two</description>" + extra + "</" + root + ">");
}

// Template files and groups: groups nest below their folders in name order, a group without
// folder is empty, files that do not describe a template or group stay out, a template's
// description gets carriage returns and its base is its path without the extension.
TEST(PgCreateProject, ScansTemplatesAndGroups)
{
    e2e::Folder folder("pgtempl");
    WriteTemplate(folder, "b.projtempl", "template");
    WriteTemplate(folder, "a.projtempl", "templategroup");
    WriteTemplate(folder, "a/inner.projtempl", "templategroup");
    WriteTemplate(folder, "a/inner/deep.projtempl", "template");
    WriteTemplate(folder, "a/first.projtempl", "template");
    WriteTemplate(folder, "empty.projtempl", "templategroup");
    WriteTemplate(folder, ".hidden.projtempl", "template");
    WriteTemplate(folder, "other.projtempl", "project");
    folder.Write("nodisplay.projtempl", "<template><description>x</description></template>");
    folder.Write("broken.projtempl", "<template>");
    WriteTemplate(folder, "c.txt", "template");

    PgCreateProjectDialog::Rows rows;
    EXPECT_TRUE(PgCreateProjectDialog::ScanDirectory(Stored(folder.Dir()), "projtempl", true, rows));
    std::string text;
    for (const auto& row : rows)
        text += RowText(*row);
    EXPECT_EQ(text, "a\n  first\n  inner\n    deep\nb\nempty\n");
    PgCreateProjectDialog::ProjTemplateData* b = rows[1]->AsTemplate();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->description, "line one\r\nline two");
    EXPECT_EQ(b->templateBase, Stored(folder.Dir()) + "\\b");
    EXPECT_EQ(rows[0]->description, "line one\nline two");  // a group's stays as it is

    PgCreateProjectDialog::Rows missing;
    EXPECT_TRUE(PgCreateProjectDialog::ScanDirectory(Stored(folder.Path("none")), "projtempl", true, missing));
    EXPECT_TRUE(missing.empty());
}

class CreateProject : public testing::Test {
protected:
    void SetUp() override
    {
        prompts_.answer = 7;  // the previous test's workspace is not saved
        ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
        prompts_.asked.clear();
        prompts_.answer = 1;
        PgCreateProjectDialog::SetFileChooser([this] { return chosen_; });
        // The engine's own questions (a template over existing files) come here too.
        previous_ = PmInstallReporter(&prompts_);
    }
    void TearDown() override
    {
        PmInstallReporter(previous_);
        PgCreateProjectDialog::SetFileChooser({});
    }
    static void Select(PgCreateProjectDialog& dialog, const std::string& label)
    {
        const auto found =
            dialog.Tree()->findItems(QString::fromStdString(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << label;
        dialog.Tree()->setCurrentItem(found.front());
    }
    PmWorkspace& Engine() { return PgWorkspace::Instance()->Workspace(); }
    std::vector<std::string> Names()
    {
        std::list<PmWorkspace::ProjectHolder> holders;
        Engine().GetProjects(holders);
        std::vector<std::string> names;
        for (const auto& holder : holders)
            names.push_back(holder.project ? holder.project->Name() : "?");
        return names;
    }

    e2e::Folder folder_{"pgcreate"};
    std::string chosen_;
    Prompts prompts_;
    platform::Reporter* previous_ = nullptr;
};

// The dialog over the installation: the SAM8 tool chain, the empty project and the shipped
// template with its description; OK follows the selection.
TEST_F(CreateProject, OffersTheEmptyProjectAndTheShippedTemplate)
{
    PgCreateProjectDialog dialog(Engine(), nullptr);
    ASSERT_EQ(dialog.ToolChains()->count(), 1);
    EXPECT_EQ(dialog.ToolChains()->itemText(0).toStdString().empty(), false);
    EXPECT_EQ(TopLabels(dialog.Tree()), (std::vector<std::string>{"Empty project", "Assembler program"}));
    EXPECT_EQ(dialog.Tree()->currentItem(), dialog.Tree()->topLevelItem(0));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    Select(dialog, "Assembler program");
    const std::string description = dialog.Description()->toPlainText().toStdString();
    EXPECT_NE(description.find("start-up code"), std::string::npos) << description;
    Screenshot(dialog, "create-project.png");
    dialog.Tree()->setCurrentItem(nullptr);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.Description()->toPlainText().isEmpty());
}

// Empty projects go in name order, letter case ignored; an existing file is asked about and a
// refusal keeps the dialog open.
TEST_F(CreateProject, EmptyProjectsAreInsertedInNameOrderAndAskBeforeReplacing)
{
    for (const char* name : {"Beta", "alpha", "delta", "Gamma"}) {
        chosen_ = Stored(folder_.Path(std::string(name) + ".ztp"));
        PgCreateProjectDialog dialog(Engine(), nullptr);
        Select(dialog, "Empty project");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        PmProject* project = dialog.CreatedProject();
        ASSERT_NE(project, nullptr);
        std::vector<PmConfiguration*> configurations;
        project->GetConfigs(&configurations);
        ASSERT_EQ(configurations.size(), 2u);
        EXPECT_EQ(configurations[0]->Name(), "Debug");
        EXPECT_EQ(configurations[1]->Name(), "Release");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Beta", "delta", "Gamma"}));
    EXPECT_TRUE(prompts_.asked.empty());

    folder_.Write("taken.ztp", "mine");
    chosen_ = Stored(folder_.Path("taken.ztp"));
    prompts_.answer = 2;  // Cancel
    PgCreateProjectDialog dialog(Engine(), nullptr);
    dialog.accept();
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_NE(prompts_.asked[0].find(chosen_), std::string::npos) << prompts_.asked[0];
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CreatedProject(), nullptr);
    EXPECT_EQ(folder_.Read("taken.ztp"), "mine");

    chosen_.clear();  // the file dialog cancelled
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// The shipped template: the project is copied, added and active, its file to open is the
// template's main.s18, and benchbuild builds it. Over an existing project only the engine asks.
TEST_F(CreateProject, TheShippedTemplateGivesAProjectThatBuilds)
{
    chosen_ = Stored(folder_.Path("app/first.ztp"));
    PgCreateProjectDialog dialog(Engine(), nullptr);
    Select(dialog, "Assembler program");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    PmProject* project = dialog.CreatedProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Name(), "first");
    EXPECT_EQ(PgWorkspace::Instance()->ActiveConfiguration()->Project(), project);
    const PgCreateProjectDialog::ProjTemplateData* chosen = dialog.TopRows()[1]->AsTemplate();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(PgCreateProjectDialog::TemplateFiles(chosen->templateFile),
              std::vector<std::string>{Stored(folder_.Path("app/main.s18"))});
    EXPECT_TRUE(prompts_.asked.empty());

    e2e::RunResult run = e2e::Run(
        {.argv = {e2e::DistDir() + "/common/bin/benchbuild", folder_.Path("app/first.ztp"), "-build", "Debug"}});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(folder_.Exists("app/Debug/Exe/first.d18")) << run.out;

    // The same file again: the engine's question is the only one, and Cancel keeps the dialog.
    prompts_.answer = 2;
    PgCreateProjectDialog again(Engine(), nullptr);
    Select(again, "Assembler program");
    again.accept();
    EXPECT_EQ(prompts_.asked.size(), 1u);
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.CreatedProject(), nullptr);
}

// The application's profile with the recent workspaces.
class Profile : public IfApplication {
public:
    Profile() : IfApplication("benchide") {}
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) const override
    {
        const auto found = values.find(section + "/" + entry);
        return found == values.end() ? fallback : found->second;
    }
    std::map<std::string, std::string> values;
};

struct CommandRecorder : IfGlobalCmdTarget {
    bool OnCmdMsg(uint32_t id) override
    {
        received.push_back(id);
        return true;
    }
    std::vector<uint32_t> received;
};

// The recent workspaces that exist, by name with the path as tool tip; OK opens the selected
// one, a double click the clicked one; without any, OK is disabled and the buttons post their
// commands once the screen has closed.
TEST(PgStartupScreen, ListsExistingWorkspacesAndPostsCommands)
{
    e2e::Folder folder("pgstartup");
    folder.Write("one.ztw", "<workspace/>");
    folder.Write("three.ztw", "<workspace/>");
    Profile profile;
    profile.values[RecentWorkspacesSection() + "/File1"] = Stored(folder.Path("one.ztw"));
    profile.values[RecentWorkspacesSection() + "/File2"] = Stored(folder.Path("gone.ztw"));
    profile.values[RecentWorkspacesSection() + "/File3"] = Stored(folder.Path("three.ztw"));
    {
        PgStartupScreenDlg screen;
        ASSERT_EQ(screen.List()->count(), 2);
        EXPECT_EQ(screen.List()->item(0)->text().toStdString(), "one");
        EXPECT_EQ(screen.List()->item(1)->text().toStdString(), "three");
        EXPECT_EQ(screen.List()->item(1)->toolTip().toStdString(), Stored(folder.Path("three.ztw")));
        EXPECT_TRUE(screen.OkButton()->isEnabled());
        Screenshot(screen, "startup.png");
        screen.OpenSelected();
        EXPECT_EQ(screen.ChosenPath(), Stored(folder.Path("one.ztw")));
        EXPECT_EQ(screen.result(), QDialog::Accepted);
    }
    {
        PgStartupScreenDlg screen;
        screen.OnDoubleClick(screen.List()->item(1));
        EXPECT_EQ(screen.ChosenPath(), Stored(folder.Path("three.ztw")));
    }
    profile.values.clear();
    CommandRecorder commands;
    for (auto [button, command] :
         {std::pair{PgStartupScreenDlg::kCreateProject, 33809u}, std::pair{PgStartupScreenDlg::kAddProject, 33810u},
          std::pair{PgStartupScreenDlg::kOpenWorkspace, 33043u}}) {
        PgStartupScreenDlg screen;
        EXPECT_EQ(screen.List()->count(), 0);
        EXPECT_FALSE(screen.OkButton()->isEnabled());
        screen.checkBoxFlag = 1;
        QTimer::singleShot(0, [&] { screen.ButtonOf(button)->click(); });
        EXPECT_EQ(screen.exec(), QDialog::Accepted);
        EXPECT_EQ(screen.checkBoxFlag, 1);
        EXPECT_TRUE(commands.received.empty());  // posted: handled after the screen closed
        QApplication::processEvents();
        EXPECT_EQ(commands.received, std::vector<uint32_t>{command});
        commands.received.clear();
        EXPECT_TRUE(screen.ChosenPath().empty());
    }
}

class Examples : public testing::Test {
protected:
    void SetUp() override
    {
        // The default location and the folder dialog's start are below the user's documents.
        ::setenv("HOME", folder_.Path("home").c_str(), 1);
        prompts_.answer = 7;
        ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
        prompts_.asked.clear();
        prompts_.answer = 1;
        PgStartupSampleProjectsDlg::SetFolderChooser([this](const std::string&) { return chosen_; });
    }
    void TearDown() override { PgStartupSampleProjectsDlg::SetFolderChooser({}); }
    static void Select(PgStartupSampleProjectsDlg& dialog, const std::string& label)
    {
        const auto found =
            dialog.Tree()->findItems(QString::fromStdString(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << label;
        dialog.Tree()->setCurrentItem(found.front());
    }

    e2e::Folder folder_{"pgexamples"};
    std::string chosen_;
    Prompts prompts_;
};

// The shipped examples at the tree's root (one tool chain); the chosen one is copied below the
// chosen folder, its workspace opens with its project, and a copy over that copy asks first:
// No leaves the user's edits, Yes copies again.
TEST_F(Examples, CopiesTheChosenExampleAndOpensItsWorkspace)
{
    PgStartupSampleProjectsDlg dialog;
    EXPECT_EQ(TopLabels(dialog.Tree()), (std::vector<std::string>{"Blink", "Fibonacci", "Hello"}));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    Screenshot(dialog, "examples.png");
    Select(dialog, "Hello");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    EXPECT_FALSE(dialog.CopyAndOpen());  // the folder dialog cancelled: nothing copied
    EXPECT_FALSE(folder_.Exists("mine"));

    chosen_ = folder_.Path("mine");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string copy = folder_.Path("mine/sam8/hello");
    EXPECT_EQ(dialog.ChosenWorkspace(), Stored(copy + "/hello.ztw"));
    EXPECT_TRUE(prompts_.asked.empty());
    ASSERT_TRUE(PgWorkspace::OpenWorkspaceFile(dialog.ChosenWorkspace()));
    std::list<std::pair<std::string, PmProject*>> projects;
    PgWorkspace::Instance()->GetProjectList(projects);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.front().second->FilePath(), Stored(copy + "/hello.ztp"));

    folder_.Write("mine/sam8/hello/hello.msa", "; my changes");
    prompts_.answer = 7;  // No
    PgStartupSampleProjectsDlg second;
    Select(second, "Hello");
    EXPECT_FALSE(second.CopyAndOpen());
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_NE(prompts_.asked[0].find(Stored(copy)), std::string::npos) << prompts_.asked[0];
    EXPECT_EQ(folder_.Read("mine/sam8/hello/hello.msa"), "; my changes");
    prompts_.answer = 6;  // Yes
    EXPECT_TRUE(second.CopyAndOpen());
    EXPECT_NE(folder_.Read("mine/sam8/hello/hello.msa"), "; my changes");
}

// Search path files: "dir" entries, and "relocate" entries only in version 2.0.
TEST_F(Examples, ReadsSearchPathFiles)
{
    folder_.Write("a.searchpath", "<searchpath version=\"2.0\"><dir>ex</dir>"
                                  "<relocate><dir>more</dir><dest>Extra\\Set</dest></relocate></searchpath>");
    folder_.Write("b.searchpath", "<searchpath version=\"1.0\"><dir>old</dir>"
                                  "<relocate><dir>more</dir><dest>x</dest></relocate></searchpath>");
    folder_.Write("c.searchpath", "<paths><dir>no</dir></paths>");
    std::vector<PgStartupSampleProjectsDlg::SearchEntry> entries;
    for (const char* name : {"a", "b", "c", "missing"})
        PgStartupSampleProjectsDlg::ReadSearchPathFile(Stored(folder_.Path(std::string(name) + ".searchpath")),
                                                       entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].directory, "ex");
    EXPECT_EQ(entries[1].directory, "more");
    EXPECT_EQ(entries[1].destination, "Extra\\Set");
    EXPECT_EQ(entries[2].directory, "old");
}

// Tree levels: folders named by their StartupScreen.nodeinfo (not the prefix's levels), the
// example by its name, an example of the same label at the same place once.
TEST_F(Examples, InsertsExamplesBelowTheirFolders)
{
    folder_.Write("ex/group/StartupScreen.nodeinfo", "<node><name>My Group</name></node>");
    folder_.Write("ex/group/one/one.ztsample", "<sample><name>First</name></sample>");
    folder_.Write("ex/group/two/two.ztsample", "<sample><description>no name</description></sample>");
    folder_.Write("ex/top.ztsample", "<sample><name>Top</name></sample>");
    PgStartupSampleProjectsDlg dialog;
    const int shipped = dialog.ExampleCount();
    const std::string searched = Stored(folder_.Path("ex"));
    for (const char* relative : {"group\\one\\one.ztsample", "group\\two\\two.ztsample", "group\\one\\one.ztsample"})
        dialog.InsertExample(nullptr, searched + "\\" + relative, relative, "", "sam8");
    dialog.InsertExample(nullptr, searched + "\\top.ztsample", "top.ztsample", "", "sam8");
    // With a destination prefix, its levels are plain folders.
    dialog.InsertExample(nullptr, searched + "\\group\\one\\one.ztsample", "group\\one\\one.ztsample", "\\Extra\\",
                         "sam8");
    EXPECT_EQ(dialog.ExampleCount(), shipped + 4);
    QTreeWidget* tree = dialog.Tree();
    const auto group = tree->findItems("My Group", Qt::MatchExactly);
    ASSERT_EQ(group.size(), 1);
    EXPECT_EQ(Labels(group.front()), (std::vector<std::string>{"First", "two"}));
    EXPECT_EQ(group.front()->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_EQ(tree->findItems("Top", Qt::MatchExactly).size(), 1);
    const auto extra = tree->findItems("Extra", Qt::MatchExactly);
    ASSERT_EQ(extra.size(), 1);
    ASSERT_EQ(Labels(extra.front()), std::vector<std::string>{"My Group"});

    // The copy of an example lands at its folder path below the tool chain's folder.
    tree->setCurrentItem(extra.front()->child(0)->child(0));
    chosen_ = folder_.Path("dest");
    prompts_.answer = 1;
    EXPECT_TRUE(dialog.CopyAndOpen());
    EXPECT_TRUE(folder_.Exists("dest/sam8/Extra/group/one/one.ztsample"));
    // No workspace in the example: the message, and nothing to open.
    EXPECT_EQ(prompts_.asked.size(), 1u);
    EXPECT_TRUE(dialog.ChosenWorkspace().empty());
}

// A description whose further folders leave the example's folder copies nothing: neither the
// folder beside the example nor anything outside the destination.
TEST_F(Examples, RefusesFurtherFoldersOutsideTheExample)
{
    folder_.Write("ex/shared/lib.inc", "; shared");
    folder_.Write("ex/app/sub/part.inc", "; part");
    folder_.Write("ex/app/app.ztw", "<workspace/>");
    PgStartupSampleProjectsDlg dialog;
    const std::string searched = Stored(folder_.Path("ex"));
    for (const char* entry : {"..\\shared", "/etc", "sub\\..\\..\\shared"}) {
        folder_.Write("ex/app/app.ztsample", std::string("<sample><name>App</name><copyDir>sub</copyDir><copyDir>") +
                                                 entry + "</copyDir></sample>");
        if (dialog.Tree()->findItems("App", Qt::MatchExactly).empty())
            dialog.InsertExample(nullptr, searched + "\\app\\app.ztsample", "app\\app.ztsample", "", "sam8");
        Select(dialog, "App");
        chosen_ = folder_.Path("dest");
        prompts_.asked.clear();
        EXPECT_TRUE(dialog.CopyAndOpen()) << entry;
        EXPECT_EQ(prompts_.asked.size(), 1u) << entry;
        EXPECT_TRUE(dialog.ChosenWorkspace().empty()) << entry;
        EXPECT_FALSE(folder_.Exists("dest")) << entry;
    }
    folder_.Write("ex/app/app.ztsample", "<sample><name>App</name><copyDir>sub</copyDir></sample>");
    prompts_.asked.clear();
    EXPECT_TRUE(dialog.CopyAndOpen());
    EXPECT_TRUE(prompts_.asked.empty());
    EXPECT_TRUE(folder_.Exists("dest/sam8/app/sub/part.inc"));
    EXPECT_EQ(dialog.ChosenWorkspace(), Stored(folder_.Path("dest/sam8/app/app.ztw")));
}

}  // namespace
