// benchide with the build's modules, offscreen, on a workspace with an assembler project: Make
// from the Project menu runs the tool kit while the IDE stays live, the assembler's error lands
// in the Build log, and a double click on it opens the editor at its line; Compile of the active
// editor's file; Clean. The screenshot pm-build goes to build/screens/ for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaEditorPane.h"
#include "ide/app/IaMDIClientArea.h"
#include "ide/app/IaMainFrame.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/test/PgIdeFixture.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new pgide::QtEnvironment);
pgide::Installation gInstallation;
using pgide::kBin;
using pgide::PlatformFile;

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

// The caret of the editor's newest view, "line:column".
std::string Caret()
{
    IfUnknown* component = IfComponentRegistry::Lookup("scribepad");
    auto* editor = component ? static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID())) : nullptr;
    IfUnknown* newest = nullptr;
    if (!editor || editor->GetView(0, nullptr, &newest) != EdStatus::kOk || !newest)
        return "no view";
    auto* view = static_cast<IEditorView*>(newest->QueryInterface(IfEditorViewCLSID()));
    EdIfPos start, end;
    bool nonEmpty = false;
    if (!view || view->GetSelection(&start, &end, &nonEmpty) != EdStatus::kOk)
        return "no selection";
    return std::to_string(end.line) + ":" + std::to_string(end.column);
}

// The visible Build log's list, or null.
QTreeView* BuildLog(QWidget& frame)
{
    for (QTreeView* view : frame.findChildren<QTreeView*>("LogList"))
        if (view->isVisible() && view->model() && view->model()->columnCount() == 4)
            return view;
    return nullptr;
}

std::vector<std::string> Texts(QTreeView* list)
{
    std::vector<std::string> texts;
    for (int r = 0; list && r < list->model()->rowCount(); ++r)
        texts.push_back(list->model()->index(r, 1).data().toString().toStdString());
    return texts;
}

// Runs the IDE's events until the Build log shows a line holding `text`. A `command` is given
// again now and then meanwhile: it is refused (a beep) until the build before it has ended.
bool WaitForLine(IaMainFrame& frame, const std::string& text, int count = 1, uint32_t command = 0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int pass = 1; std::chrono::steady_clock::now() < end; ++pass) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (command && pass % 10 == 0)
            frame.RouteCommand(command);
        int found = 0;
        for (const std::string& line : Texts(BuildLog(frame)))
            if (line.find(text) != std::string::npos)
                ++found;
        if (found >= count)
            return true;
    }
    return false;
}

TEST(PgBuildInTheIde, MakeLogsTheAssemblersErrorAndItsLineOpensTheEditor)
{
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("pm-build-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    const std::string bad = (folder / "bad.s18").string(), helper = (folder / "helper.s18").string();
    std::ofstream(bad)
        << "        NAME    bad\n        RSEG    CODE\n        LD      R15,#UNDEFINED_NAME\n        END\n";
    std::ofstream(helper) << "        NAME    helper\n        RSEG    CODE\nhelper: RET\n        END\n";
    const std::string project = platform::ToStoredPath((folder / "app.ztp").string());
    const std::string workspace = platform::ToStoredPath((folder / "demo.ztw").string());
    {
        PmInit();
        PmProject app;
        app.SetFilePath(project);
        app.AddConfig("Debug", "SAM8", 0, nullptr);
        app.AddConfig("Release", "SAM8", 1, nullptr);
        for (const std::string& file : {bad, helper})
            ASSERT_TRUE(app.InsertMemberFile(app.RootNode(), platform::ToStoredPath(file)));
        ASSERT_TRUE(app.Save(nullptr));
        PmWorkspace file;
        auto* loaded = new PmProject;
        ASSERT_EQ(loaded->Load(project, false, nullptr), PmProject::LoadOk);
        file.InsertProjectBefore(loaded, nullptr);
        ASSERT_TRUE(file.SaveAs(workspace));
        PxXmlTree desktop;
        desktop.CreateRoot("Workspace")
            .GetChild("ConfigDictionary")
            .GetChild("CurrentConfigs")
            .AddValue("Project", "app/Release");
        ASSERT_TRUE(desktop.SaveAs((folder / "settings" / "demo.wsdt").string()));
    }
    IaApplication::SetShow([](const std::string&, uint32_t) { return 1; });
    IaApplication app;
    std::vector<std::string> arguments{"benchide", workspace};
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    ASSERT_TRUE(app.InitInstance(int(argv.size()), argv.data(), {kBin, PlatformFile()}));
    IaMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 750);
    frame.show();

    // Idle, with an active configuration: builds, project changes, the start-up screen and the
    // configurations dialog are offered; Stop Build is not.
    const std::vector<uint32_t> whileIdle{33036, 33808, 33824, 33882, 33809, 33810, 33048, 33813};
    for (uint32_t id : whileIdle)
        EXPECT_TRUE(frame.IsCommandEnabled(id)) << id;
    EXPECT_FALSE(frame.IsCommandEnabled(33037));

    EXPECT_TRUE(frame.RouteCommand(33036));  // Make
    // While it builds, only Stop Build of these is offered, and a second Make is refused.
    EXPECT_TRUE(frame.IsCommandEnabled(33037));
    for (uint32_t id : whileIdle)
        EXPECT_FALSE(frame.IsCommandEnabled(id)) << id;
    ASSERT_TRUE(WaitForLine(frame, "Total number of errors")) << ::testing::PrintToString(Texts(BuildLog(frame)));
    QTreeView* list = BuildLog(frame);
    ASSERT_NE(list, nullptr);
    int error = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 2).data().toString().endsWith("bad.s18") && error < 0)
            error = r;
    ASSERT_GE(error, 0) << ::testing::PrintToString(Texts(list));
    EXPECT_EQ(list->model()->index(error, 3).data().toInt(), 3);
    EXPECT_FALSE(fs::exists(folder / "Release" / "Exe" / "app.a18")) << "the error stops the link";
    EXPECT_TRUE(fs::exists(folder / "Release" / "Obj" / "helper.r18"));
    Screenshot(frame, "pm-build.png");

    list->scrollTo(list->model()->index(error, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(error, 1)).center());
    IaMDIClientArea& area = frame.ClientArea();
    ASSERT_NE(area.ActiveWindow(), nullptr);
    EXPECT_EQ(fs::path(platform::ToPosixPath(IaEditorPane::PathOf(area.ActiveWindow(), "scribepad"))), fs::path(bad));
    EXPECT_EQ(Caret().substr(0, 2), "3:");

    // Compile of the active editor's file assembles it alone (its session's log names no other
    // file); Clean deletes the outputs.
    EXPECT_TRUE(frame.RouteCommand(33035));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> compiled;
    for (int pass = 1; std::chrono::steady_clock::now() < end; ++pass) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        compiled = Texts(BuildLog(frame));
        const bool others = std::find(compiled.begin(), compiled.end(), "helper.s18") != compiled.end();
        // Still the make's log: the compile was refused while the make was ending.
        if (others && pass % 10 == 0)
            frame.RouteCommand(33035);
        if (!others && std::find(compiled.begin(), compiled.end(), "Total number of errors: 1") != compiled.end())
            break;
    }
    EXPECT_EQ(std::find(compiled.begin(), compiled.end(), "helper.s18"), compiled.end())
        << ::testing::PrintToString(compiled);
    EXPECT_NE(std::find(compiled.begin(), compiled.end(), "bad.s18"), compiled.end())
        << ::testing::PrintToString(compiled);
    EXPECT_TRUE(frame.RouteCommand(33808));
    ASSERT_TRUE(WaitForLine(frame, "file(s) deleted", 1, 33808)) << ::testing::PrintToString(Texts(BuildLog(frame)));
    EXPECT_FALSE(fs::exists(folder / "Release" / "Obj" / "helper.r18"));
    EXPECT_TRUE(fs::exists(bad));

    // Configurations, once the clean has ended: the one chosen at OK becomes the active one.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !frame.IsCommandEnabled(33813) && std::chrono::steady_clock::now() < end;)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The dialog (id 1293) runs modally: a timer answers it from inside its loop.
    std::vector<std::string> offered;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* list = modal && modal->objectName() == "1293" ? modal->findChild<QListWidget*>("2833") : nullptr;
        if (!list) {
            QTimer::singleShot(20, answer);
            return;
        }
        for (int r = 0; r < list->count(); ++r)
            offered.push_back(list->item(r)->text().toStdString());
        if (const auto debug = list->findItems("Debug", Qt::MatchExactly); !debug.isEmpty())
            list->setCurrentItem(debug.front());
        static_cast<QDialog*>(modal)->accept();
    };
    QTimer::singleShot(0, answer);
    EXPECT_TRUE(frame.RouteCommand(33813));
    EXPECT_EQ(offered, (std::vector<std::string>{"Debug", "Release"}));
    auto* chosen = frame.findChild<QComboBox*>("Configurations");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->currentText().toStdString(), "Debug");

    // The IDE may end while the clean is still finishing: its thread ends before the workspace
    // and its configurations go.
    app.ExitInstance();
    IaApplication::SetShow({});
    fs::remove_all(folder);
}

}  // namespace
