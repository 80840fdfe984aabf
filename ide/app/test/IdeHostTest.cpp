// benchide in its own process, offscreen, with a fresh settings folder: start-up with the
// modules of the build, editor panes over real editor windows, commands, cycling, the layout
// and the window placement. Screenshots for review go to build/screens/.
//
// The framework keeps the command line once per process, so each test that runs the start-up
// needs a process of its own: CTest runs every test alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfInstallation.h"
#include "common/shellkit/IfLogClient.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "common/winutil/YuCmdComboBox.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaEditorPane.h"
#include "ide/app/IaKeyBindingsPage.h"
#include "ide/app/IaMDIClientArea.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"
#include "ide/app/IaResources.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char config[] = "/tmp/ideconfigXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        // The framework opened the settings when it was loaded, before this ran: point them
        // to the fresh folder.
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        // The project manager's start-up screen would wait for a user.
        IfPersistentStorage::GetGlobalOptionStorage().Store("ProjectManager", "ShowStartupScreen", 0ul);
        static int argc = 3;
        static char name[] = "benchide_host_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        app_.reset();
        fs::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

const std::string kBin = std::string(ZT_DIST_DIR) + "/common/bin";
// The installation's platform description, its $ZT_DIR$ being the build's installation tree
// (the test program does not live in it).
std::string PlatformFile()
{
    std::ifstream in(std::string(ZT_DIST_DIR) + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;)
        text.replace(at, 8, ZT_DIST_DIR);
    // One file per process: CTest runs the tests of this program side by side.
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / ("PlatformVersions." + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << text;
    return file.string();
}

// The application with its message boxes recorded.
struct Started {
    explicit Started(std::vector<std::string> arguments, std::string platform = PlatformFile())
    {
        IaApplication::SetShow([this](const std::string& text, uint32_t) {
            shown.push_back(text);
            return 1;
        });
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        ok = app.InitInstance(static_cast<int>(argv.size()), argv.data(), {kBin, platform});
        // The splash window would take the tests' first key or click.
        if (IaSplashWnd* splash = IaSplashWnd::Current()) {
            splashShown = true;
            splash->Dismiss();
        }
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
    bool splashShown = false;
};

std::string Example(const char* name) { return fs::canonical(fs::path(ZT_SOURCE_DIR) / "examples" / name).string(); }

TEST(IaCommandLine, FormsOfTheCommandLine)
{
    using S = IaApplication::Start;
    const std::vector<std::pair<std::vector<std::string>, S>> cases = {
        {{"ide"}, S::Normal},
        {{"ide", "a.c"}, S::Document},
        {{"ide", "w.ztw"}, S::Document},
        {{"ide", "--SELFTEST"}, S::Document},
        {{"ide", "--SELFTEST", "x"}, S::SelfTest},
        {{"ide", "--SELFTEST", "x", "y"}, S::Refused},
        {{"ide", "--DBG"}, S::Refused},
        {{"ide", "--DBG", "1"}, S::Refused},
        {{"ide", "--DBG", "1", "2", "3"}, S::Refused},
        {{"ide", "--DBG", "1", "2", "3", "4"}, S::Debug},
        {{"ide", "--DBG", "1", "2", "3", "4", "5"}, S::Debug},
        {{"ide", "a", "b", "c", "d", "e"}, S::Refused},
        {{"ide", "a", "b"}, S::Refused},
    };
    for (const auto& [line, start] : cases)
        EXPECT_EQ(IaApplication::Classify(line), start) << line.size() << " " << line.back();
}

TEST(IaStart, RefusedCommandLineShowsItAndStopsStartUp)
{
    Started ide({"benchide", "--DBG"});
    EXPECT_FALSE(ide.ok);
    ASSERT_EQ(ide.shown.size(), 1u);
    EXPECT_EQ(ide.shown[0].rfind("Invalid command line:\nbenchide --DBG\n", 0), 0u) << ide.shown[0];
    EXPECT_EQ(IfGuiModuleCount(), 0);
    EXPECT_EQ(ide.app.MainFrame(), nullptr);
}

TEST(IaStart, WrongComponentVersionStopsStartUpBeforeTheModules)
{
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / "WrongPlatform.xml";
    std::ofstream(file) << "<platform><component><path>" << kBin << "/libshellkitgui.so</path><version>9.9.9</version>"
                        << "<optional>no</optional></component></platform>";
    Started ide({"benchide"}, file.string());
    EXPECT_FALSE(ide.ok);
    ASSERT_EQ(ide.shown.size(), 1u);
    EXPECT_EQ(ide.shown[0].rfind("The component " + kBin + "/libshellkitgui.so does not have", 0), 0u) << ide.shown[0];
    EXPECT_EQ(IfGuiModuleCount(), 0);
}

TEST(IaStart, ModulesPanesCommandsCyclingAndLayout)
{
    Started ide({"benchide"});
    ASSERT_TRUE(ide.ok);
    EXPECT_TRUE(IaApplication::SplashWanted());
    EXPECT_TRUE(ide.splashShown);
    // Every module loads: nothing is reported.
    EXPECT_TRUE(ide.shown.empty()) << ide.shown.front();
    ASSERT_EQ(ide.app.LoadedModules().size(), 4u);
    EXPECT_EQ(IfGuiModuleCount(), 4);
    IaMainFrame& frame = *ide.app.MainFrame();
    frame.resize(1000, 700);
    IaMDIClientArea& area = frame.ClientArea();
    Screenshot(frame, "ide-start.png");

    // Two example sources in the first pane, then split: the second pane takes a dragged tab.
    const std::string fib = Example("fib/fib.c"), blink = Example("blink/blink.msa");
    ASSERT_NE(IfDocManager::Instance().OpenDocumentFile(fib), nullptr);
    ASSERT_NE(IfDocManager::Instance().OpenDocumentFile(blink), nullptr);
    ASSERT_EQ(area.Panes().size(), 1u);
    IaEditorPane& first = *area.Panes()[0];
    ASSERT_EQ(first.TabCount(), 2);
    EXPECT_EQ(first.CurrentIndex(), 1);
    EXPECT_EQ(IaEditorPane::PathOf(first.TabWindow(0), first.TabFactory(0)), fib);
    // Opening a file again shows its tab instead of a second one.
    EXPECT_EQ(IfDocManager::Instance().OpenDocumentFile(fib), first.TabWindow(0));
    EXPECT_EQ(first.TabCount(), 2);
    EXPECT_EQ(first.CurrentIndex(), 0);

    EXPECT_TRUE(frame.IsCommandEnabled(IaRes::kCmdSplitSideBySide));
    EXPECT_TRUE(frame.RouteCommand(IaRes::kCmdSplitStacked));
    ASSERT_EQ(area.Panes().size(), 2u);
    EXPECT_EQ(area.SplitMode(), IaPaneLayout::Stacked);
    EXPECT_FALSE(frame.IsCommandEnabled(IaRes::kCmdSplitSideBySide));
    EXPECT_TRUE(frame.IsCommandEnabled(IaRes::kCmdSplitStacked));
    IaEditorPane& second = *area.Panes()[1];
    QApplication::processEvents();
    EXPECT_EQ(first.geometry().bottom() + 1, second.geometry().top());
    EXPECT_NE(first.findChild<QWidget*>("EditorSplitter"), nullptr);

    first.StartTabDrag(0, {});
    ASSERT_EQ(IaEditorPane::DragPane(), &first);
    const QPoint over = first.mapFromGlobal(second.mapToGlobal(second.rect().center()));
    QTest::mouseRelease(&first, Qt::LeftButton, {}, over);
    EXPECT_EQ(IaEditorPane::DragPane(), nullptr);
    ASSERT_EQ(first.TabCount(), 1);
    ASSERT_EQ(second.TabCount(), 1);
    EXPECT_EQ(IaEditorPane::PathOf(second.TabWindow(0), second.TabFactory(0)), fib);
    EXPECT_EQ(area.ActivePane(), &second);
    Screenshot(frame, "ide-panes.png");

    // Commands reach the editor view of the active pane: select all and copy give the file.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(frame.RouteCommand(57642));
    EXPECT_TRUE(frame.RouteCommand(57634));
    EXPECT_NE(QApplication::clipboard()->text().toStdString().find("fib"), std::string::npos);

    // Ctrl+Tab steps through the windows most recently activated first; releasing Ctrl ends it.
    QWidget* fibWindow = second.TabWindow(0);
    QWidget* blinkWindow = first.TabWindow(0);
    ASSERT_EQ(area.Activations().front(), fibWindow);
    fibWindow->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(area.ActivePane(), &first);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    EXPECT_EQ(area.Activations().front(), blinkWindow);

    // The layout saved with the desktop comes back into a fresh editor area.
    PxXmlTree saved;
    saved.CreateRoot("Editor");
    frame.SaveEditorLayout(saved.Root());
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / "editor-layout.xml";
    ASSERT_TRUE(saved.SaveAs(file.string()));
    EXPECT_TRUE(frame.RouteCommand(IaRes::kCmdClosePane));
    QApplication::processEvents();
    ASSERT_EQ(area.Panes().size(), 1u);
    EXPECT_EQ(area.SplitMode(), IaPaneLayout::Single);
    EXPECT_TRUE(frame.IsCommandEnabled(IaRes::kCmdSplitSideBySide));
    EXPECT_TRUE(frame.RouteCommand(IaRes::kCmdCloseAllTabs));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.Panes()[0]->TabCount(), 0);

    PxXmlTree loaded;
    ASSERT_TRUE(loaded.Load(file.string()));
    frame.RestoreEditorLayout(loaded.Root(), 0);
    ASSERT_EQ(area.Panes().size(), 2u);
    EXPECT_EQ(area.SplitMode(), IaPaneLayout::Stacked);
    ASSERT_EQ(area.Panes()[0]->TabCount(), 1);
    ASSERT_EQ(area.Panes()[1]->TabCount(), 1);
    EXPECT_EQ(IaEditorPane::PathOf(area.Panes()[0]->TabWindow(0), "scribepad"), blink);
    EXPECT_EQ(IaEditorPane::PathOf(area.Panes()[1]->TabWindow(0), "scribepad"), fib);
    EXPECT_EQ(area.ActivePane(), area.Panes()[0]);

    ide.app.ExitInstance();
    ide.ok = false;
    EXPECT_EQ(IfGuiModuleCount(), 0);
}

// The caret of the editor's newest view, "line:column" counted from 1.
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

// A build on a worker thread logs errors with source references; Next message opens the
// editor on each at its line and column, through the editor dispatch.
TEST(IaStart, BuildMessagesOpenTheEditorAtLineAndColumn)
{
    Started ide({"benchide"});
    ASSERT_TRUE(ide.ok);
    IaMainFrame& frame = *ide.app.MainFrame();
    frame.resize(1000, 700);
    const std::string fib = Example("fib/fib.c");
    const char mark = '\x01';
    const std::string reference =
        std::string(1, mark) + "<SRCREF line=6 file=\"" + fib + "\"" + mark + ">fib.c line 6" + mark + "</SRCREF" + mark + ">";
    std::thread build([&] {
        IfLogClient log("Build", "engine");
        log.StartSession();
        log.Log(3, {fib, 7, 5}, "Error[Pe020]: identifier is undefined in " + reference);
        log.Log(2, {fib, 14, 11}, "Warning[Pe177]: variable was declared but never referenced");
    });
    build.join();
    QApplication::processEvents();
    EXPECT_TRUE(frame.RouteCommand(36626));  // Next message
    IaMDIClientArea& area = frame.ClientArea();
    ASSERT_NE(area.ActiveWindow(), nullptr);
    EXPECT_EQ(IaEditorPane::PathOf(area.ActiveWindow(), "scribepad"), fib);
    EXPECT_EQ(Caret(), "7:5");
    EXPECT_TRUE(frame.RouteCommand(36626));
    EXPECT_EQ(Caret(), "14:11");
    EXPECT_TRUE(frame.RouteCommand(36627));  // Previous message
    EXPECT_EQ(Caret(), "7:5");
    Screenshot(frame, "ide-logs.png");
}

// The main toolbar's command combo box is the editor's find box: the editor module finds the
// box the program made, Enter searches the active editor and keeps the text once in the list,
// Escape gives the focus back to the editor; 33041 hides and shows the toolbar.
TEST(IaMainFrame, ToolbarCommandComboBoxIsTheEditorsFindBox)
{
    Started ide({"benchide"});
    ASSERT_TRUE(ide.ok);
    IaMainFrame& frame = *ide.app.MainFrame();
    frame.resize(1000, 700);
    QToolBar* bar = frame.MainToolBar();
    ASSERT_NE(bar, nullptr);
    YuCmdComboBox* box = frame.CommandComboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "33040");
    EXPECT_EQ(box->width(), 175);
    ASSERT_GT(bar->actions().size(), IaRes::kCmdComboButton);
    EXPECT_EQ(bar->widgetForAction(bar->actions()[IaRes::kCmdComboButton]), box);
    // The image indexes the project manager swaps its debug button with.
    int debugImage = -1, restartImage = -1;
    ASSERT_TRUE(IfHostConstLookup::Instance().GetValue(static_cast<IfHostConstLookup::Key>(0), &debugImage));
    ASSERT_TRUE(IfHostConstLookup::Instance().GetValue(static_cast<IfHostConstLookup::Key>(1), &restartImage));
    const QVariantList images = bar->property("images").toList();
    ASSERT_EQ(restartImage, images.size() - 1);
    ASSERT_GE(debugImage, 0);
    EXPECT_FALSE(images[debugImage].value<QIcon>().isNull());

    const std::string fib = Example("fib/fib.c");
    ASSERT_NE(IfDocManager::Instance().OpenDocumentFile(fib), nullptr);
    QWidget* window = frame.ClientArea().ActiveWindow();
    ASSERT_NE(window, nullptr);
    box->setFocus();
    QTest::keyClicks(box, "while (n > 0)");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Caret(), "15:18");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->History(), std::vector<std::string>{"while (n > 0)"});
    box->setEditText("short");
    EXPECT_TRUE(frame.RouteCommand(57640));  // Find Next takes the box's text too
    EXPECT_EQ(box->History(), (std::vector<std::string>{"short", "while (n > 0)"}));
    box->setFocus();
    ASSERT_EQ(frame.focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_NE(frame.focusWidget(), nullptr);
    EXPECT_TRUE(window->isAncestorOf(frame.focusWidget())) << frame.focusWidget()->metaObject()->className();
    Screenshot(frame, "ide-toolbar.png");

    EXPECT_TRUE(frame.IsCommandEnabled(IaRes::kCmdToggleToolBar));
    EXPECT_TRUE(frame.IsCommandChecked(IaRes::kCmdToggleToolBar));
    EXPECT_TRUE(frame.RouteCommand(IaRes::kCmdToggleToolBar));
    EXPECT_FALSE(frame.IsCommandChecked(IaRes::kCmdToggleToolBar));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(frame.RouteCommand(IaRes::kCmdToggleToolBar));
    EXPECT_TRUE(frame.IsCommandChecked(IaRes::kCmdToggleToolBar));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(frame.CommandComboBox(), box);
}

TEST(IaMainFrame, PlacementComesBackAfterRestart)
{
    {
        IaMainFrame frame;
        frame.setGeometry(40, 30, 600, 400);
        frame.show();
        frame.close();
    }
    IaMainFrame again;
    bool maximized = true;
    ASSERT_TRUE(again.RestorePlacement(maximized));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(again.geometry(), QRect(40, 30, 600, 400));

    // Stored off every screen and minimised: moved into view, shown normally.
    {
        IfPerOStream out(IfPersistentStorage::GetGlobalOptionStorage(), "MainWindow", "WindowPlacement");
        out << tagRECT{9000, 9000, 9500, 9300} << 2u;
    }
    IaMainFrame moved;
    ASSERT_TRUE(moved.RestorePlacement(maximized));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(moved.geometry().size(), QSize(500, 300));
    EXPECT_LT(moved.geometry().left(), 9000);
}

}  // namespace

// Find in Files from its menu command over examples/: the dialog searches, closes when the
// search ends, the hits show in the Find in Files window and a double click opens one.
TEST(IaStart, FindInFilesOpensItsHits)
{
    Started ide({"benchide"});
    ASSERT_TRUE(ide.ok);
    IaMainFrame& frame = *ide.app.MainFrame();
    frame.resize(1000, 700);
    const std::string examples = fs::canonical(fs::path(ZT_SOURCE_DIR) / "examples").string();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "4866" && w->isVisible())
                dialog = w;
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->findChild<QComboBox*>("11277")->setEditText("putchar");
        dialog->findChild<QRadioButton*>("11287")->click();
        dialog->findChild<QComboBox*>("11280")->setEditText(QString::fromStdString(examples));
        Screenshot(*dialog, "ide-find-dialog.png");
        dialog->findChild<QPushButton*>("1")->click();
    });
    EXPECT_TRUE(frame.RouteCommand(33025));  // returns when the finished search closed the dialog
    EXPECT_TRUE(shown);
    QTest::qWait(50);
    QApplication::processEvents();
    QTreeView* list = nullptr;
    for (QTreeView* view : frame.findChildren<QTreeView*>("LogList"))
        if (view->isVisible())
            list = view;
    ASSERT_NE(list, nullptr);
    int declaration = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data().toString().endsWith("fib.c") && list->model()->index(r, 1).data().toInt() == 3)
            declaration = r;
    ASSERT_GE(declaration, 0);
    Screenshot(frame, "ide-find.png");
    list->scrollTo(list->model()->index(declaration, 2));
    const QRect row = list->visualRect(list->model()->index(declaration, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    IaMDIClientArea& area = frame.ClientArea();
    ASSERT_NE(area.ActiveWindow(), nullptr);
    EXPECT_EQ(IaEditorPane::PathOf(area.ActiveWindow(), "scribepad"), Example("fib/fib.c"));
    EXPECT_EQ(Caret(), "3:5");
}

namespace {

// Runs `step` once the next modal dialog is up.
void WhenModal(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step = std::move(step)] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            step(dialog);
        else
            WhenModal(step);
    });
}

std::string ActionText(IaMainFrame& frame, uint32_t id)
{
    QAction* action = frame.FindAction(id);
    return action ? action->text().toStdString() : "<none>";
}

// The key bindings page of the options dialog, with `edit` run on it before OK or Cancel.
void OnKeyBindingsPage(bool ok, const std::function<void(IaKeyBindingsPage&)>& edit)
{
    IfShowGlobalOptionsDialog("KeyBindings", [&](TreePropSheet::CTreePropSheet& sheet) {
        QTimer::singleShot(0, [&] {
            auto* page = dynamic_cast<IaKeyBindingsPage*>(sheet.ActivePage());
            ASSERT_NE(page, nullptr);
            edit(*page);
            ok ? sheet.accept() : sheet.reject();
        });
    });
}

void SelectCommand(IaKeyBindingsPage& page, const char* category, const char* name)
{
    auto* categories = page.findChild<QComboBox*>("256");
    categories->setCurrentIndex(categories->findText(category));
    auto* list = page.findChild<QTreeWidget*>("258");
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name;
    list->setCurrentItem(found[0]);
}

}  // namespace

TEST(IaKeys, ReboundKeysShowInTheMenusAndRunTheirCommands)
{
    Started ide({"benchide"});
    ASSERT_TRUE(ide.ok);
    IaMainFrame& frame = *ide.app.MainFrame();
    frame.resize(1000, 700);
    frame.activateWindow();
    EXPECT_EQ(ActionText(frame, IaRes::kCmdFileNew), "&New\tCtrl+N");
    EXPECT_EQ(ActionText(frame, IaRes::kCmdSplitStacked), "Split &Stacked");
    ASSERT_NE(IfDocManager::Instance().OpenDocumentFile(Example("fib/fib.c")), nullptr);
    ASSERT_NE(IfDocManager::Instance().OpenDocumentFile(Example("blink/blink.msa")), nullptr);

    // Ctrl+Alt+J to Split Stacked; Ctrl+N moved from New to Split Side by Side after the
    // collision question.
    std::string question;
    OnKeyBindingsPage(true, [&](IaKeyBindingsPage& page) {
        auto* capture = page.findChild<QLineEdit*>("265");
        auto* assign = page.findChild<QPushButton*>("264");
        SelectCommand(page, "Window", "Split Stacked");
        EXPECT_TRUE(assign->isEnabled());
        EXPECT_FALSE(page.findChild<QPushButton*>("263")->isEnabled()) << "no primary key to remove";
        QTest::keyClick(capture, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(capture->text().toStdString(), "Ctrl + Alt + J");
        assign->click();
        EXPECT_EQ(page.findChild<QTreeWidget*>("258")->currentItem()->text(1).toStdString(), "Ctrl+Alt+J");

        SelectCommand(page, "Window", "Split Side by Side");
        capture->clear();
        QTest::keyClick(capture, Qt::Key_N, Qt::ControlModifier);
        WhenModal([&](QWidget* dialog) {
            question = dialog->findChild<QLabel*>("290")->text().toStdString();
            Screenshot(*dialog, "ide-keys-collision.png");
            dialog->findChild<QRadioButton*>("289")->setChecked(true);
            static_cast<QDialog*>(dialog)->accept();
        });
        assign->click();
        SelectCommand(page, "File", "New");
        EXPECT_EQ(page.findChild<QTreeWidget*>("258")->currentItem()->text(1).toStdString(), "");
        Screenshot(*page.window(), "ide-keys.png");
    });
    EXPECT_NE(question.find("Ctrl+N"), std::string::npos) << question;
    EXPECT_NE(question.find("New"), std::string::npos) << question;
    EXPECT_EQ(ActionText(frame, IaRes::kCmdSplitStacked), "Split &Stacked\tCtrl+Alt+J");
    EXPECT_EQ(ActionText(frame, IaRes::kCmdSplitSideBySide), "Split Side by S&ide\tCtrl+N");
    EXPECT_EQ(ActionText(frame, IaRes::kCmdFileNew), "&New");
    std::string stored;
    IfPersistentStorage::GetGlobalOptionStorage().Load("Accelerators4", "nPrimary", stored);
    EXPECT_NE(stored, "");

    // The rebound key runs its command (keys reach the active window).
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    ASSERT_EQ(frame.ClientArea().Panes().size(), 1u);
    QTest::keyClick(&frame, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(frame.ClientArea().Panes().size(), 2u);
    EXPECT_EQ(frame.ClientArea().SplitMode(), IaPaneLayout::Stacked);

    // Reset then Cancel changes nothing; reset then OK brings the defaults back.
    OnKeyBindingsPage(false, [&](IaKeyBindingsPage& page) {
        page.findChild<QPushButton*>("259")->click();
        SelectCommand(page, "File", "New");
        EXPECT_EQ(page.findChild<QTreeWidget*>("258")->currentItem()->text(1).toStdString(), "Ctrl+N");
    });
    EXPECT_EQ(ActionText(frame, IaRes::kCmdFileNew), "&New");
    OnKeyBindingsPage(true, [&](IaKeyBindingsPage& page) { page.findChild<QPushButton*>("259")->click(); });
    EXPECT_EQ(ActionText(frame, IaRes::kCmdFileNew), "&New\tCtrl+N");
    EXPECT_EQ(ActionText(frame, IaRes::kCmdSplitStacked), "Split &Stacked");
}

namespace {

// The help files and viewer of the test: what the launcher was asked to show.
struct RecordingHelp : IfContextHelpFileDB, IfHelpViewer {
    int GetHelpFiles(const std::string&, std::list<std::string>& files) override
    {
        files = {"ide.chm"};
        return 1;
    }
    void GetAllHelpFiles(std::list<std::string>& files) override { files = {"ide.chm"}; }
    bool ShowTopic(const std::string&, const std::string& topic) override
    {
        asked->push_back(topic);
        return true;
    }
    std::vector<std::string>* asked = nullptr;
};

}  // namespace

TEST(IaMainFrame, HelpCommandsOpenTheMainWindowsTopics)
{
    Started ide({"benchide", Example("fib/fib.c")});
    ASSERT_TRUE(ide.ok);
    EXPECT_FALSE(ide.splashShown) << "started with a document: no splash";
    std::vector<std::string> asked;
    RecordingHelp files;
    files.asked = &asked;
    auto viewer = std::make_unique<RecordingHelp>();
    viewer->asked = &asked;
    IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    IaMainFrame& frame = *ide.app.MainFrame();
    EXPECT_TRUE(frame.RouteCommand(57670));
    EXPECT_TRUE(frame.RouteCommand(57667));
    EXPECT_EQ(asked, (std::vector<std::string>{"FRM_MAIN", "SHOW_DEFAULT_HELP_PAGE"}));
    EXPECT_FALSE(frame.IsCommandEnabled(59140));
    IfHelpLauncher::Instance().SetViewer(nullptr);
}

namespace {

// The installation for the project engine: the test program does not live in it.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};
Installation gInstallation;

}  // namespace

// A workspace named on the command line opens in the project manager: its menus are in the
// main menu and the active project's variables expand.
TEST(IaStart, AWorkspaceOnTheCommandLineOpensInTheProjectManager)
{
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("pm-start-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "fib");
    const std::string project = platform::ToStoredPath((folder / "fib" / "fib.ztp").string());
    const std::string workspace = platform::ToStoredPath((folder / "demo.ztw").string());
    {
        PmInit();
        PmProject fibProject;
        fibProject.SetFilePath(project);
        fibProject.AddConfig("Debug", "SAM8", 0, nullptr);
        ASSERT_TRUE(fibProject.InsertMemberFile(fibProject.RootNode(), Example("fib/fib.c")));
        ASSERT_TRUE(fibProject.Save(nullptr));
        PmWorkspace file;
        auto* loaded = new PmProject;
        ASSERT_EQ(loaded->Load(project, false, nullptr), PmProject::LoadOk);
        file.InsertProjectBefore(loaded, nullptr);
        ASSERT_TRUE(file.SaveAs(workspace));
        // The desktop beside it remembers the project's configuration.
        fs::create_directories(folder / "settings");
        PxXmlTree desktop;
        desktop.CreateRoot("Workspace")
            .GetChild("ConfigDictionary")
            .GetChild("CurrentConfigs")
            .AddValue("Project", "fib/Debug");
        ASSERT_TRUE(desktop.SaveAs((folder / "settings" / "demo.wsdt").string()));
    }
    Started ide({"benchide", workspace});
    ASSERT_TRUE(ide.ok);
    EXPECT_TRUE(ide.shown.empty()) << ide.shown.front();
    IaMainFrame& frame = *ide.app.MainFrame();
    EXPECT_EQ(ActionText(frame, 33043), "Open &Workspace...");
    EXPECT_EQ(ActionText(frame, 33810), "Add &Existing Project...");
    std::string directory = "$PROJ_DIR$", failed;
    ASSERT_TRUE(IfExpandSingleArgVars(directory, false, failed)) << failed;
    EXPECT_EQ(platform::ToPosixPath(directory), (folder / "fib").string());
    // Closing the IDE writes the workspace's desktop again, the window layout with it.
    fs::remove(folder / "settings" / "demo.wsdt");
    EXPECT_TRUE(frame.close());
    PxXmlTree written;
    ASSERT_TRUE(written.Load((folder / "settings" / "demo.wsdt").string()));
    EXPECT_TRUE(written.Root().FirstChild("Desktop"));
    std::vector<std::string> remembered;
    written.Root().GetChild("ConfigDictionary").GetChild("CurrentConfigs").GetMultiValue("Project", remembered);
    EXPECT_EQ(remembered, std::vector<std::string>{"fib/Debug"});
    ide.app.ExitInstance();
    ide.ok = false;
    fs::remove_all(folder);
}

// A recent workspace that no longer opens is taken out of the list by the project manager.
TEST(IaStart, AWorkspaceThatDoesNotOpenLeavesTheRecentList)
{
    const std::string missing = platform::ToStoredPath((fs::path(ZT_TEST_BINARY_DIR) / "gone" / "lost.ztw").string());
    {
        Started ide({"benchide"});
        ASSERT_TRUE(ide.ok);
        ide.app.MainFrame()->resize(1000, 700);
        std::string key;
        ASSERT_TRUE(IfGetCurrentInstallKey(key));
        const std::string section = "Recent Workspaces\\" + key;
        ASSERT_TRUE(ide.app.WriteProfileString(section, "File1", missing));
        ASSERT_TRUE(ide.app.WriteProfileString(section, "File2", "kept.ztw"));
        EXPECT_EQ(ide.app.GetProfileString(section, "File1", "none"), missing);
        bool told = false;
        WhenModal([&](QWidget* box) {
            told = true;
            box->close();
        });
        EXPECT_EQ(IfDocManager::Instance().OpenDocumentFile(missing), nullptr);
        EXPECT_TRUE(told) << "the workspace that does not open is reported";
        EXPECT_EQ(ide.app.GetProfileString(section, "File1", "none"), "");
        EXPECT_EQ(ide.app.GetProfileString(section, "File2", "none"), "kept.ztw");
    }
}
