// Source control with the fake provider, installed into a small installation of its own and
// registered in a fresh registry: discovery (a library outside the installation is never
// loaded, an incomplete registration is skipped), binding a project in the order of calls the
// interface fixes, the status of its files, check-out, check-in with a comment, undo check-out,
// the dialogs and the options. The screenshot scc goes to build/screens/.
#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgSccDialogs.h"
#include "ide/projectmanager/gui/PgSccManager.h"
#include "ide/projectmanager/gui/PgSccProject.h"
#include "ide/projectmanager/gui/PgSccProvider.h"
#include "ide/projectmanager/gui/test/PgBuildFixture.h"
#include "platform/RegistryStore.h"

namespace {

using namespace pgtest;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

// The fake provider's own entries, from the library the manager loaded.
struct Fake {
    explicit Fake(const std::string& path) : handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~Fake()
    {
        if (handle)
            ::dlclose(handle);
    }
    template <typename F>
    F* Get(const char* name) const
    {
        return reinterpret_cast<F*>(::dlsym(handle, name));
    }
    std::string Calls() const { return Get<const char*()>("FakeSccCalls")(); }
    std::string Comments() const { return Get<const char*()>("FakeSccComments")(); }
    void Control(const std::string& file) const { Get<void(const char*)>("FakeSccControl")(file.c_str()); }
    void SetCaps(int32_t caps) const { Get<void(int32_t)>("FakeSccSetCaps")(caps); }
    void SetAdvanced(int32_t on) const { Get<void(int32_t)>("FakeSccSetAdvanced")(on); }
    void Reset() const { Get<void()>("FakeSccReset")(); }
    void* handle;
};

bool Mapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(path) != std::string::npos;
}

// Runs `step` on the next modal dialog of type T.
template <typename T>
void WhenOpens(std::function<void(T&)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget()))
            step(*dialog);
        else
            WhenOpens<T>(step);
    });
}

class Scc : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", folder_.Path("config").c_str(), 1);
        fs::create_directories(folder_.Path("inst/common/bin"));
        library_ = folder_.Path("inst/common/bin/fakescc.so");
        fs::copy_file(FAKE_SCC_PROVIDER, library_);
        fs::copy_file(FAKE_SCC_PROVIDER, folder_.Path("elsewhere.so"));
        TheInstallation().root = folder_.Path("inst");
        platform::RegistryStore registry(folder_.Path("config/zentrio"));
        registry.SetValue(PgSccManager::kRoot, "ProviderRegKey", "SOFTWARE\\Fake");
        Register(registry, "Fake Provider", "SOFTWARE\\Fake", Stored(library_));
        Register(registry, "Planted", "SOFTWARE\\Planted", Stored(folder_.Path("elsewhere.so")));
        registry.SetValue(PgSccManager::kInstalled, "Incomplete", "SOFTWARE\\Incomplete");

        project_.SetFilePath(Stored(folder_.Path("proj/app.ztp")));
        for (const char* name : {"proj/main.c", "proj/util.c", "outside.c"})
            project_.InsertMemberFile(project_.RootNode(), Stored(folder_.Path(name)));
    }
    void TearDown() override
    {
        PgSccManager::Destroy();
        TheInstallation().root.clear();
        ::unsetenv("XDG_CONFIG_HOME");
    }
    static void Register(platform::RegistryStore& registry, const char* name, const char* key, const std::string& path)
    {
        registry.SetValue(PgSccManager::kInstalled, name, key);
        registry.SetValue(key, "SCCServerName", name);
        registry.SetValue(key, "SCCServerPath", path);
    }
    // A new binding in the order the interface fixes.
    std::unique_ptr<PgSccProject> Bind(PgSccProvider& provider)
    {
        std::unique_ptr<PgSccConnection> connection = provider.OpenConnection();
        if (!connection)
            return nullptr;
        std::unique_ptr<PgSccProject> binding = PgSccConnection::GetProjectPath(connection, project_);
        if (!binding) {
            PgSccConnection::Close(std::move(connection));
            return nullptr;
        }
        if (!binding->Open())
            return nullptr;
        binding->RefreshStatus();
        return binding;
    }
    std::string File(const char* name) const { return Stored(folder_.Path(std::string("proj/") + name)); }

    e2e::Folder folder_{"pgscc"};
    std::string library_;
    PmProject project_;
    BuildLog log_;
    Prompts prompts_;
};

// Only the library inside the installation is loaded; the planted one and the incomplete
// registration are skipped with a warning each.
TEST_F(Scc, UsesOnlyProvidersOfTheInstallation)
{
    PgSccManager* manager = PgSccManager::Create(nullptr);
    ASSERT_EQ(manager->Providers().size(), 1u);
    EXPECT_EQ(manager->Providers()[0]->Name(), "Fake Provider");
    EXPECT_EQ(manager->FindProvider("Fake Provider"), manager->Providers()[0].get());
    EXPECT_EQ(manager->FindProvider("fake provider"), nullptr);
    EXPECT_EQ(manager->ChooseProvider(), manager->Providers()[0].get());
    EXPECT_TRUE(Mapped(library_));
    EXPECT_FALSE(Mapped(folder_.Path("elsewhere.so")));
    const std::string text = log_.Text();
    EXPECT_NE(text.find("SCC: The source control provider Planted is not used: the library"), std::string::npos)
        << text;
    EXPECT_NE(text.find("SCC: The source control provider Incomplete is not used"), std::string::npos) << text;
    EXPECT_TRUE(prompts_.asked.empty());
}

// The shipped IDE has no provider: choosing one tells so.
TEST_F(Scc, WithoutProvidersChoosingTellsSo)
{
    ::setenv("XDG_CONFIG_HOME", folder_.Path("empty").c_str(), 1);
    PgSccManager* manager = PgSccManager::Create(nullptr);
    EXPECT_TRUE(manager->Providers().empty());
    EXPECT_EQ(manager->ChooseProvider(), nullptr);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0], "No source control provider is installed or chosen.");
}

// Binding, the files' status, check-out, check-in with a comment and undo check-out; members
// outside the project's folder are never asked about.
TEST_F(Scc, BindsAProjectAndChecksFilesOutAndIn)
{
    PgSccManager* manager = PgSccManager::Create(nullptr);
    Fake fake(library_);
    ASSERT_NE(fake.handle, nullptr);
    fake.Control(File("main.c"));
    std::unique_ptr<PgSccProject> binding = Bind(*manager->Providers()[0]);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->ProjectName(), "$/firmware");
    EXPECT_EQ(binding->AuxProjectPath(), "server:1");
    EXPECT_EQ(binding->UserName(), "fakeuser");
    EXPECT_EQ(binding->LocalPath(), Stored(folder_.Path("proj")) + "\\");
    EXPECT_EQ(fake.Calls(), "Initialize\nGetProjPath\nOpenProject $/firmware " + Stored(folder_.Path("proj")) +
                                " 2\nQueryInfo\nDiff 32\n");
    EXPECT_NE(log_.Text().find("SCC: project opened"), std::string::npos);
    EXPECT_EQ(binding->Status(File("main.c")), 0);
    EXPECT_EQ(binding->Status(File("MAIN.C")), 0);  // letter case ignored
    EXPECT_EQ(binding->Status(File("util.c")), kPgSccNotControlled);
    EXPECT_EQ(binding->Status(Stored(folder_.Path("outside.c"))), kPgSccNotControlled);

    WhenOpens<PgSccCheckoutDlg>([](PgSccCheckoutDlg& dialog) {
        EXPECT_TRUE(dialog.CommentBox()->isEnabled());
        dialog.CommentBox()->setPlainText("fixing the timer");
        dialog.accept();
    });
    binding->CheckOut({File("main.c")});
    EXPECT_EQ(binding->Status(File("main.c")), 1);

    WhenOpens<PgSccCheckinDlg>([](PgSccCheckinDlg& dialog) {
        EXPECT_FALSE(dialog.Advanced()->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.KeepBox()->isChecked());  // from the keep flag given
        dialog.KeepBox()->setChecked(false);
        dialog.CommentBox()->setPlainText("timer fixed");
        dialog.resize(420, 300);
        dialog.show();
        QApplication::processEvents();
        const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
        fs::create_directories(dir);
        dialog.grab().save(QString::fromStdString((dir / "scc.png").string()));
        dialog.accept();
    });
    binding->CheckIn({File("main.c")}, true);
    EXPECT_EQ(binding->Status(File("main.c")), 0);
    EXPECT_EQ(fake.Comments(), "out: fixing the timer\nin: timer fixed\n");

    WhenOpens<PgSccCheckoutDlg>([](PgSccCheckoutDlg& dialog) { dialog.accept(); });
    binding->CheckOut({File("main.c")});
    EXPECT_EQ(binding->Status(File("main.c")), 1);
    binding->UndoCheckOut({File("main.c")});
    EXPECT_EQ(binding->Status(File("main.c")), 0);
    binding->Close();
    binding.reset();
    EXPECT_NE(fake.Calls().find("CloseProject\nUninitialize\n"), std::string::npos) << fake.Calls();
}

// A provider that takes no comments and has no advanced options checks out without a dialog;
// its check-in dialog shows the fixed text in a disabled box, which reaches the provider. A
// provider that is not reentrant serves one connection.
TEST_F(Scc, ProvidersWithoutCommentsOrReentrancy)
{
    PgSccManager* manager = PgSccManager::Create(nullptr);
    Fake fake(library_);
    fake.SetCaps(0);
    std::unique_ptr<PgSccProject> binding = Bind(*manager->Providers()[0]);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(manager->Providers()[0]->OpenConnection(), nullptr);
    binding->CheckOut({File("main.c")});  // no dialog: it would block the test
    WhenOpens<PgSccCheckinDlg>([](PgSccCheckinDlg& dialog) {
        EXPECT_FALSE(dialog.CommentBox()->isEnabled());
        dialog.accept();
    });
    binding->CheckIn({File("main.c")}, false);
    EXPECT_EQ(fake.Comments(), "out: \nin: (The source control provider takes no comment.)\n");
}

TEST(PgSccResults, AreNamedAsTheInterfacePublishes)
{
    char buffer[32];
    EXPECT_STREQ(PgScc::ResultName(0, buffer), "SCC_OK");
    EXPECT_STREQ(PgScc::ResultName(6, buffer), "SCC_I_FILEDIFFERS");
    EXPECT_STREQ(PgScc::ResultName(-29, buffer), "SCC_E_CONNECTIONFAILURE");
    EXPECT_STREQ(PgScc::ResultName(42, buffer), "UNKNOWN = 42");
}

// "EditorSave" stored as 7 reads as 2 and is written back as 2; the page changes only what
// was changed on it.
TEST_F(Scc, OptionsReadWriteAndThePage)
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.Store("SourceCodeControl", "EditorSave", 7ul);
    PgSccManager* manager = PgSccManager::Create(nullptr);
    EXPECT_EQ(manager->Options().editorSave, 2);
    {
        PgSccOptionsPage page;
        EXPECT_EQ(page.EditorSave()->currentIndex(), 2);
        EXPECT_FALSE(page.Keep()->isChecked());
        page.Keep()->setChecked(true);
        page.OnOK();
    }
    EXPECT_TRUE(manager->Options().keepFilesCheckedOut);
    EXPECT_FALSE(manager->Options().warnIfClosingWithFilesCheckedOut);
    PgSccManager::Destroy();
    unsigned long value = 0;
    ASSERT_TRUE(storage.Load("SourceCodeControl", "EditorSave", value));
    EXPECT_EQ(value, 2ul);
    ASSERT_TRUE(storage.Load("SourceCodeControl", "KeepFilesCheckedOut", value));
    EXPECT_EQ(value, 1ul);
}

// The workspace window's commands: a project bound and stored in the workspace, the bound files'
// commands enabled only for controlled files, the binding made again when the workspace opens,
// and removed from source control.
TEST_F(Scc, CommandsBindProjectsAndTheWorkspaceRemembersThem)
{
    PgSccManager::Create(nullptr);
    Fake fake(library_);
    fake.Control(File("main.c"));
    prompts_.answer = 7;
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    prompts_.asked.clear();
    PmWorkspace& workspace = PgWorkspace::Instance()->Workspace();
    fs::create_directories(folder_.Path("proj"));
    // The project is a SAM8 project of the shipped installation; the provider stays loaded.
    TheInstallation().root.clear();
    auto owned = std::make_unique<PmProject>();
    PmProject* project = owned.get();
    project->SetFilePath(Stored(folder_.Path("proj/app.ztp")));
    project->AddConfig("Debug", "SAM8", 0, nullptr);
    for (const char* name : {"proj/main.c", "proj/util.c"})
        project->InsertMemberFile(project->RootNode(), Stored(folder_.Path(name)));
    ASSERT_TRUE(project->Save(nullptr));
    workspace.InsertProjectBefore(owned.release(), nullptr);

    using namespace PgSccCommands;
    bool enabled = false;
    ASSERT_TRUE(Update(kAddProject, project, {}, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(Update(kCheckOut, project, {File("main.c")}, enabled));
    EXPECT_FALSE(enabled);  // not bound yet
    PgSccCommands::Run(kAddProject, workspace, project, {});
    ASSERT_NE(project->SccProject(), nullptr);
    EXPECT_EQ(project->SccProject()->Status(File("main.c")), 0);
    Update(kCheckOut, project, {File("main.c")}, enabled);
    EXPECT_TRUE(enabled);
    Update(kCheckOut, project, {File("util.c")}, enabled);
    EXPECT_FALSE(enabled);  // not under source control
    Update(kDiff, project, {File("main.c"), File("util.c")}, enabled);
    EXPECT_TRUE(enabled);

    WhenOpens<PgSccCheckoutDlg>([](PgSccCheckoutDlg& dialog) { dialog.accept(); });
    PgSccCommands::Run(kCheckOut, workspace, project, {File("main.c"), File("util.c")});
    EXPECT_EQ(project->SccProject()->Status(File("main.c")), 1);
    EXPECT_EQ(fake.Get<int32_t(const char*)>("FakeSccIsCheckedOut")(File("util.c").c_str()), 0);
    ASSERT_TRUE(workspace.SaveAs(Stored(folder_.Path("proj/work.ztw"))));

    // Opened again: the provider's project comes back from the workspace file.
    const std::string calls = fake.Calls();
    prompts_.answer = 7;
    ASSERT_TRUE(PgWorkspace::OpenWorkspaceFile(Stored(folder_.Path("proj/work.ztw"))));
    std::list<std::pair<std::string, PmProject*>> projects;
    PgWorkspace::Instance()->GetProjectList(projects);
    ASSERT_EQ(projects.size(), 1u);
    PmProject* reopened = projects.front().second;
    ASSERT_NE(reopened->SccProject(), nullptr);
    EXPECT_EQ(reopened->SccProject()->ProjectName(), "$/firmware");
    EXPECT_EQ(reopened->SccProject()->Status(File("main.c")), 1);
    EXPECT_EQ(fake.Calls().substr(calls.size()).find("GetProjPath"), std::string::npos);

    // Removed after the question: Cancel keeps the binding, OK ends it.
    const std::string question = "Do you want to remove the project app from source control?";
    prompts_.asked.clear();
    prompts_.answer = 2;
    PgSccCommands::Run(kRemoveProject, PgWorkspace::Instance()->Workspace(), reopened, {});
    EXPECT_NE(reopened->SccProject(), nullptr);
    prompts_.answer = 1;
    PgSccCommands::Run(kRemoveProject, PgWorkspace::Instance()->Workspace(), reopened, {});
    EXPECT_EQ(prompts_.asked, (std::vector<std::string>{question, question}));
    EXPECT_EQ(reopened->SccProject(), nullptr);
    std::list<PmWorkspace::ProjectHolder> holders;
    PgWorkspace::Instance()->Workspace().GetProjects(holders);
    EXPECT_TRUE(holders.front().sccProvider.empty());
}

// The workspace window shows its source-control column while source control is active: in
// overview mode when any project is bound, otherwise when the active project is; the column
// comes and goes with the bindings and the active project, and the files show their status.
TEST_F(Scc, TheWorkspaceWindowShowsTheSourceControlColumnWhileAProjectIsBound)
{
    PgSccManager::Create(nullptr);
    Fake fake(library_);
    fake.Control(File("main.c"));
    prompts_.answer = 7;
    ASSERT_TRUE(PgWorkspace::NewEmptyWorkspace());
    PgWorkspace& controller = *PgWorkspace::Instance();
    PmWorkspace& workspace = controller.Workspace();
    TheInstallation().root.clear();
    PmProject* projects[2];
    const char* const names[] = {"proj/app.ztp", "other/tool.ztp"};
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(fs::path(folder_.Path(names[i])).parent_path());
        auto owned = std::make_unique<PmProject>();
        projects[i] = owned.get();
        projects[i]->SetFilePath(Stored(folder_.Path(names[i])));
        projects[i]->AddConfig("Debug", "SAM8", 0, nullptr);
        ASSERT_TRUE(projects[i]->Save(nullptr));
        workspace.InsertProjectBefore(owned.release(), nullptr);
    }
    for (const char* name : {"proj/main.c", "proj/util.c"})
        projects[0]->InsertMemberFile(projects[0]->RootNode(), Stored(folder_.Path(name)));
    std::vector<PmConfiguration*> configurations[2];
    for (int i = 0; i < 2; ++i)
        projects[i]->GetConfigs(&configurations[i]);
    ASSERT_TRUE(controller.SetActiveConfiguration(configurations[0][0]));

    PgProjTreeCtrl tree(nullptr);
    tree.resize(300, 300);
    tree.show();
    tree.InitialSetUp();
    auto columns = [&tree] {
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.Rows().columnCount(), tree.ColumnCountShown());
        return tree.ColumnCountShown();
    };
    auto status = [&tree](const std::string& label) {
        for (const PgTreeRow& row : tree.Rows().Rows())
            if (row.label == label)
                return row.sccStatus;
        return -1;
    };
    EXPECT_EQ(columns(), 3);
    EXPECT_EQ(status("main.c"), 128);

    PgSccCommands::Run(PgSccCommands::kAddProject, workspace, projects[0], {});
    ASSERT_NE(projects[0]->SccProject(), nullptr);
    EXPECT_EQ(columns(), 4);
    EXPECT_EQ(status("main.c"), 0);
    EXPECT_EQ(status("util.c"), kPgSccNotControlled);
    EXPECT_EQ(tree.header()->sectionSize(3), PgProjTreeCtrl::ColumnWidths()[3]);
    EXPECT_FALSE(tree.Rows().headerData(3, Qt::Horizontal, Qt::DecorationRole).isNull());
    tree.grab();  // the status icons drawn

    // The unbound project active: no column, unless the overview shows the bound one too.
    ASSERT_TRUE(controller.SetActiveConfiguration(configurations[1][0]));
    EXPECT_EQ(columns(), 3);
    controller.SetOverviewSelected(true);
    EXPECT_EQ(columns(), 4);
    controller.SetOverviewSelected(false);
    EXPECT_EQ(columns(), 3);
    ASSERT_TRUE(controller.SetActiveConfiguration(configurations[0][0]));
    EXPECT_EQ(columns(), 4);

    prompts_.answer = 1;  // OK to the question
    PgSccCommands::Run(PgSccCommands::kRemoveProject, workspace, projects[0], {});
    EXPECT_EQ(projects[0]->SccProject(), nullptr);
    EXPECT_EQ(columns(), 3);
    EXPECT_EQ(status("main.c"), 128);
}

}  // namespace
