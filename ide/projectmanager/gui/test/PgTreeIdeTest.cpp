// benchide in this process, offscreen, with the modules of the build: a workspace of the
// examples/ project and a second project opened from the command line shows in the workspace
// window; what the user expanded, the chosen configuration and the window come back when the IDE
// starts again on the same workspace (the desktop file in settings/). The window is reached as
// any widget is: the module is loaded by the IDE, not linked here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/test/PgIdeFixture.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new pgide::QtEnvironment);
using pgide::kBin;
using pgide::PlatformFile;

struct Started {
    explicit Started(std::vector<std::string> arguments)
    {
        IaApplication::SetShow([this](const std::string& text, uint32_t) {
            shown.push_back(text);
            return 1;
        });
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        ok = app.InitInstance(static_cast<int>(argv.size()), argv.data(), {kBin, PlatformFile()});
        if (IaSplashWnd* splash = IaSplashWnd::Current())
            splash->Dismiss();
    }
    ~Started()
    {
        if (ok)
            app.ExitInstance();
        IaApplication::SetShow({});
    }
    std::vector<std::string> shown;
    IaApplication app;
    bool ok = false;
};

std::string Stored(const fs::path& path) { return platform::ToStoredPath(path.string()); }

std::vector<std::string> Labels(QTreeView& tree)
{
    std::vector<std::string> labels;
    for (int row = 0; row < tree.model()->rowCount(); ++row)
        labels.push_back(tree.model()->index(row, 0).data().toString().toStdString());
    return labels;
}

int RowOf(QTreeView& tree, const std::string& label)
{
    const std::vector<std::string> labels = Labels(tree);
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == label)
            return static_cast<int>(i);
    return -1;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TEST(PgTreeIde, WorkspaceWindowShowsBothProjectsAndComesBackAfterRestart)
{
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("pm-tree-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const fs::path examples = fs::canonical(fs::path(ZT_SOURCE_DIR) / "examples");
    const std::string workspace = Stored(folder / "demo.ztw");
    {
        // The examples project: the assembler and C examples in two groups; a second project.
        PmInit();
        // Before the IDE runs, the projects are written here: the installation as its programs know it.
        pgide::Installation installation;
        PmWorkspace file;
        for (const char* name : {"examples", "second"}) {
            fs::create_directories(folder / name);
            auto* project = new PmProject;
            project->SetFilePath(Stored(folder / name / (std::string(name) + ".ztp")));
            project->AddConfig("Debug", "SAM8", 0, nullptr);
            project->AddConfig("Release", "SAM8", 1, nullptr);
            const PmNode root = project->RootNode();
            ASSERT_TRUE(project->InsertMemberGroup(root, "asm"));
            ASSERT_TRUE(project->InsertMemberGroup(root, "c"));
            std::vector<PmNode> groups;
            root.Children(&groups);
            ASSERT_EQ(groups.size(), 2u);
            ASSERT_TRUE(project->InsertMemberFile(groups[0], Stored(examples / "blink" / "blink.msa")));
            ASSERT_TRUE(project->InsertMemberFile(groups[0], Stored(examples / "hello" / "hello.msa")));
            ASSERT_TRUE(project->InsertMemberFile(groups[1], Stored(examples / "fib" / "fib.c")));
            ASSERT_TRUE(project->Save([](const std::string& text, int) {
                ADD_FAILURE() << text;
                return 5;
            }));
            file.InsertProjectBefore(project, nullptr);
        }
        ASSERT_TRUE(file.SaveAs(workspace));
    }
    {
        Started ide({"benchide", workspace});
        ASSERT_TRUE(ide.ok);
        EXPECT_TRUE(ide.shown.empty()) << ide.shown.front();
        IaMainFrame& frame = *ide.app.MainFrame();
        frame.resize(1000, 700);
        ASSERT_TRUE(frame.RouteCommand(33793));  // show the workspace window
        Settle();
        auto* tree = frame.findChild<QTreeView*>("PgProjTreeCtrl");
        ASSERT_NE(tree, nullptr);
        auto* box = frame.findChild<QComboBox*>("Configurations");
        auto* tabs = frame.findChild<QTabBar*>("ProjectTabs");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(tabs, nullptr);
        // Two projects: with no desktop file yet, the first project's first configuration is
        // active and the overview (its tab first) shows both.
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(1).toStdString(), "examples");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(box->currentText().toStdString(), "examples - Debug");
        ASSERT_EQ(box->count(), 4);
        EXPECT_EQ(box->itemText(1).toStdString(), "examples - Release");
        EXPECT_EQ(box->itemText(2).toStdString(), "second - Debug");
        const std::vector<std::string> rows = Labels(*tree);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], "demo");
        EXPECT_NE(RowOf(*tree, "examples - Debug"), -1);
        EXPECT_NE(RowOf(*tree, "second - Debug"), -1);

        // Release of the examples project chosen, its project and its asm group opened.
        box->setCurrentIndex(1);
        emit box->activated(1);
        Settle();
        const int project = RowOf(*tree, "examples - Release");
        ASSERT_NE(project, -1);
        tree->setFocus();
        tree->setCurrentIndex(tree->model()->index(project, 0));
        QTest::keyClick(tree, Qt::Key_Right);
        Settle();
        const int group = RowOf(*tree, "asm");
        ASSERT_NE(group, -1);
        tree->setCurrentIndex(tree->model()->index(group, 0));
        QTest::keyClick(tree, Qt::Key_Right);
        Settle();
        EXPECT_NE(RowOf(*tree, "blink.msa"), -1);
        EXPECT_NE(RowOf(*tree, "hello.msa"), -1);
        EXPECT_EQ(RowOf(*tree, "fib.c"), -1) << "the c group stays closed";
        const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
        fs::create_directories(screens);
        tree->window()->grab().save(QString::fromStdString((screens / "pm-tree-ide.png").string()));
        EXPECT_TRUE(frame.close());
    }
    EXPECT_TRUE(fs::exists(folder / "settings" / "demo.wsdt"));
    {
        // The framework keeps the command line of the process: the second start has the same.
        Started ide({});
        ASSERT_TRUE(ide.ok) << ::testing::PrintToString(ide.shown);
        IaMainFrame& frame = *ide.app.MainFrame();
        Settle();
        auto* tree = frame.findChild<QTreeView*>("PgProjTreeCtrl");
        ASSERT_NE(tree, nullptr) << "the window is part of the saved layout";
        auto* box = frame.findChild<QComboBox*>("Configurations");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText().toStdString(), "examples - Release");
        EXPECT_NE(RowOf(*tree, "blink.msa"), -1);
        EXPECT_EQ(RowOf(*tree, "fib.c"), -1);
        EXPECT_TRUE(frame.close());
    }
    fs::remove_all(folder);
}

}  // namespace
