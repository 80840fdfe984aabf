// The framework's test host: a main frame with two fake GUI modules loaded through the
// framework, driven offscreen. Screenshots for review go to build/screens/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/CQuickList.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfDockContext.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfMenuMerger.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfTabKeyHook.h"
#include "platform/DynamicLibrary.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

// Holds the one QApplication that the tests share: created before the first test runs and
// destroyed after the last.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Offscreen whatever the environment says: the tests never need a display.
        static int argc = 3;
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static char name[] = "hosttest", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// Registered while static objects are initialised, before the tests start; GoogleTest owns and
// deletes the environment, and the variable exists only for the sake of the call.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The folder is created when needed but not emptied, so files from an earlier run can still be
// there; tests that rely on unset values delete their section first.
fs::path Scratch()
{
    fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "host-scratch";
    fs::create_directories(dir);
    return dir;
}

void Screenshot(QWidget& widget, const char* name)
{
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    // processEvents alone does not carry out deleteLater requests outside a running loop, so
    // widgets already closed could still be in the picture.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

// A main frame that is also its own editor area. It counts the calls of window cycling and keeps
// one file name as the editor's part of a desktop.
class HostFrame : public IfMDIFrameWnd, public IfEditorPaneInterface {
public:
    void EndWindowCycle() override { ++ends; }
    void BeginWindowCycle() override { ++begins; }
    void StepWindowCycle(bool backwards) override { backwards ? ++backSteps : ++steps; }
    int begins = 0, steps = 0, backSteps = 0, ends = 0;

    QWidget* FindDocument(const std::string&) override { return nullptr; }
    void ShowDocument(QWidget*, bool) override {}
    // Reads back the value that SaveEditorLayout writes. It goes into a separate field that starts
    // empty, so finding "main.c" there proves that the text travelled through the desktop.
    void RestoreEditorLayout(const PxXmlNode& node, int debugLayout) override
    {
        node.GetValue("OpenFile", restoredFile);
    }
    void SaveEditorLayout(const PxXmlNode& node) override { node.SetValue("OpenFile", openFile); }
    std::string openFile = "main.c", restoredFile;
};

std::string ModulePath(const char* name) { return std::string(FAKE_MODULE_DIR) + "/" + name + ".so"; }

// A loaded fake module and a second handle on it for its test entries.
struct Module {
    // Loads the module through the framework, which starts it, and then opens the library again
    // for its test entries. A failed load is not reported here; the handle is null and the test
    // has to check it.
    explicit Module(const char* name)
    {
        handle = IfLoadGuiModule(ModulePath(name).c_str());
        std::string error;
        probe = platform::DynamicLibrary::Load(ModulePath(name), error);
    }
    // The body runs before the members are destroyed, so the framework shuts the module down while
    // `probe` still keeps the library in memory.
    ~Module() { IfFreeGuiModule(handle); }
    // F is the plain function type, such as int() or void(bool). Callers use the result at once,
    // so the name must be one the fake module exports.
    template <typename F>
    F* Entry(const char* name)
    {
        std::string error;
        return probe->EntryAs<F>(name, error);
    }
    IfGuiModuleHandle handle;
    std::unique_ptr<platform::DynamicLibrary> probe;
};

// The host's accelerator manager: it keeps the tables the modules install.
struct AccelManager : IfAccelManager {
    bool InstallAccelPart(IfAccelPartImpl& part) override
    {
        // Keeps a copy of the table. A part without a table is still accepted, so the number of
        // tables can be smaller than the number of parts.
        if (auto table = part.Load())
            tables.push_back(*table);
        return true;
    }
    bool UninstallAccelPart(IfAccelPartImpl&) override { return true; }
    // In order of installation: the editor module is loaded first, so its table is at index 0.
    std::vector<IfAccelTable> tables;
};

// The host as the IDE program sets it up: application, menu model, frame, modules, a desktop.
struct Host {
    Host()
        : app("hosttest"),
          merger(IfMenu{{IfMenuItem::Popup("Project", {IfMenuItem::EntryPoint("ProjectStart")}),
                         IfMenuItem::Popup("Debug", {IfMenuItem::EntryPoint("DebugStart")})}}),
          frame(std::make_unique<HostFrame>())
    {
        // The menus and the frame have to be in place before the modules load, as their parts show
        // up in both. The accelerator manager is a member constructed earlier still, because the
        // modules hand over their key tables when they start.
        frame->SetMenuManager(&merger);
        frame->resize(1000, 760);
        frame->show();
        editor = std::make_unique<Module>("gui_fake_editor");
        debug = std::make_unique<Module>("gui_fake_debug");
    }
    // Takes the host down from the inside out: desktops, windows, modules, frame. The views belong
    // to code in the modules, so no window may outlive the library that made it.
    ~Host()
    {
        if (IfDesktop::Instance().GetState() != IfDesktop::NoDesktop) {
            IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
            // Closes desktops stacked on the first one, which is itself left on the stack.
            while (IfDesktop::Instance().Depth() > 1)
                IfDesktop::Instance().CloseDesktop();
        }
        // Walks a copy, because closing a window changes the desktop's own list.
        for (IfDockingWnd* w : std::vector<IfDockingWnd*>(IfDesktop::Instance().Windows()))
            w->CloseAll(true);
        // Closed windows are deleted later through the event queue; this makes it happen while the
        // modules are still loaded.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Modules go after their windows and before the frame, in reverse load order.
        debug.reset();
        editor.reset();
        frame.reset();
    }
    // Restores the windows first, then enters the workspace state, and lets Qt lay everything out
    // so that sizes and visibility can be checked. The tree behind the node must outlive the host,
    // whose destructor still closes this desktop.
    void Open(const PxXmlNode& desktop)
    {
        IfDesktop::Instance().RestoreDesktop(desktop);
        IfDesktop::Instance().SetState(IfDesktop::Workspace);
        QApplication::processEvents();
    }
    // The first window that has a tab of the factory, selected or not; null when there is none.
    // Tabs move between windows, so tests ask again after each drop.
    IfDockingWnd* WindowOf(const std::string& factory)
    {
        for (IfDockingWnd* w : IfDesktop::Instance().Windows())
            if (w->FindFactoryTab(factory) >= 0)
                return w;
        return nullptr;
    }

    // Members are constructed in this order, and the constructor and destructor depend on it:
    // application and managers come before the frame, the frame before the modules.
    IfApplication app;
    AccelManager accelerators;
    IfMenuMerger merger;
    std::unique_ptr<HostFrame> frame;
    std::unique_ptr<Module> editor, debug;
};

// Checks that the parts of two modules appear side by side in the shared menu and frame, and that
// hiding one module's parts leaves the other's alone.
TEST(Host, ModulePartsShownAndHidden)
{
    Host host;
    ASSERT_NE(host.editor->handle, nullptr);
    ASSERT_NE(host.debug->handle, nullptr);
    // Each module handed its key table to the host's manager at start.
    ASSERT_EQ(host.accelerators.tables.size(), 2u);
    EXPECT_EQ(host.accelerators.tables[0].at(0).command, 0xD610u);
    host.editor->Entry<void(bool)>("FakeShowParts")(true);
    host.debug->Entry<void(bool)>("FakeShowParts")(true);
    // Menus carry the name of their entry in the menu model as object name, which is how the tests
    // find them.
    QMenu* project = host.frame->menuBar()->findChild<QMenu*>("Project");
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->actions().size(), 2);
    EXPECT_EQ(project->actions()[0]->text(), "Fake &Build");  // no key bound: the key text goes
    EXPECT_EQ(project->actions()[0]->toolTip(), "Fake build");
    // The object name is the toolbar's key: the module's file name followed by the toolbar's
    // index, here 1.
    EXPECT_NE(host.frame->findChild<QToolBar*>("gui_fake_editor1"), nullptr);
    EXPECT_NE(host.frame->findChild<QToolBar*>("gui_fake_debug1"), nullptr);
    Screenshot(*host.frame, "host-parts.png");

    host.editor->Entry<void(bool)>("FakeShowParts")(false);
    // Hidden toolbars and menus can wait in the queue for deletion, and findChild would still find
    // them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looked up again rather than reused, since the menu may have been rebuilt when the module's
    // items went.
    project = host.frame->menuBar()->findChild<QMenu*>("Project");
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->actions().isEmpty());
    EXPECT_EQ(host.frame->findChild<QToolBar*>("gui_fake_editor1"), nullptr);
    EXPECT_NE(host.frame->findChild<QToolBar*>("gui_fake_debug1"), nullptr);
}

TEST(Host, CommandReachesItsModuleThroughItsDynamicId)
{
    PxXmlTree desktop("Desktop");  // outlives the host, which closes it
    Host host;
    host.debug->Entry<void(bool)>("FakeShowParts")(true);
    QMenu* debugMenu = host.frame->menuBar()->findChild<QMenu*>("Debug");
    ASSERT_NE(debugMenu, nullptr);
    // value(0) gives null for an empty menu, where an index would be out of range.
    QAction* go = debugMenu->actions().value(0);
    ASSERT_NE(go, nullptr);
    // The menu item carries the dynamic id, not the number 0xD610 that the module uses itself.
    const uint32_t id = go->data().toUInt();
    EXPECT_TRUE(IfIsDynamicCommandID(id));
    // Compared as a difference, because the module's counter may already have moved before the
    // click.
    const int before = host.debug->Entry<int()>("FakeModuleCommands")();
    go->trigger();
    EXPECT_EQ(host.debug->Entry<int()>("FakeModuleCommands")(), before + 1);
    EXPECT_EQ(host.debug->Entry<unsigned()>("FakeLastCommand")(), 0xD610u);  // the module's own numbering
    // The editor, which owns no such id, never saw it.
    EXPECT_EQ(host.editor->Entry<int()>("FakeModuleCommands")(), 0);

    // With the module's window focused, the command reaches its view first.
    host.Open(desktop.Root());
    QWidget* view = IfDesktop::Instance().GetWindow("FakeMemory");
    ASSERT_NE(view, nullptr);
    // Routing starts from the focused widget, so focus decides whether the view or the module is
    // asked first.
    view->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(host.frame->RouteCommand(id));
    EXPECT_EQ(host.debug->Entry<int()>("FakeViewCommands")(), 1);
}

// The side, row and index of a factory's window.
bool Where(HostFrame& frame, IfDockingWnd* w, IfDockSide& side, int& row, int& index) { return w && frame.FindBar(w, side, row, index); }

TEST(Host, DockingOnEachSideTabbingAndFloating)
{
    PxXmlTree desktop("Desktop");  // outlives the host, which closes it
    Host host;
    host.Open(desktop.Root());
    // The static section holds the preferred positions, so they have to be written before the
    // windows are created.
    PxXmlNode statics = IfDesktop::Instance().GetCurrentStaticSection();
    const std::pair<const char*, IfPreferedPos> placed[] = {
        {"FakeBuild", IfPosBottom}, {"FakeFind", IfPosLeft}, {"FakeMemory", IfPosRight}, {"FakeWatch", IfPosTop}};
    for (const auto& [factory, position] : placed)
        IfWritePreferedPosition(statics, factory, position, {}, {});
    for (const auto& [factory, position] : placed)
        IfDesktop::Instance().CreateWnd(factory, true);
    // The layout has to run before a view counts as visible and has its final place.
    QApplication::processEvents();
    // Entry i belongs to placed[i]; the two lists must be kept in the same order.
    const IfDockSide expected[] = {IfDockSide::Bottom, IfDockSide::Left, IfDockSide::Right, IfDockSide::Top};
    for (size_t i = 0; i < 4; ++i) {
        IfDockSide side;
        int row, index;
        ASSERT_TRUE(Where(*host.frame, host.WindowOf(placed[i].first), side, row, index)) << placed[i].first;
        EXPECT_EQ(side, expected[i]) << placed[i].first;
        EXPECT_TRUE(host.WindowOf(placed[i].first)->GetView()->isVisible()) << placed[i].first;
    }
    // A single-instance factory's second request selects its tab instead of a new window.
    const size_t windows = IfDesktop::Instance().Windows().size();
    IfDesktop::Instance().CreateWnd("FakeBuild", true);
    EXPECT_EQ(IfDesktop::Instance().Windows().size(), windows);
    Screenshot(*host.frame, "host-docked.png");

    // Drop the Watch window onto the centre of the Build window: its tab joins Build's.
    IfDockingWnd* build = host.WindowOf("FakeBuild");
    IfDockingWnd* watch = host.WindowOf("FakeWatch");
    const QPoint centre = build->mapToGlobal(build->rect().center());
    // Index -1 drags the whole window rather than one tab. EndDrag makes the drop directly,
    // without the mouse loop, and returns the kind it decided on.
    EXPECT_EQ(IfDockContext::EndDrag(*watch, -1, centre, false), IfDropIntoTabs);
    // The emptied Watch window is deleted here, so `watch` must not be used from this point on.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.WindowOf("FakeWatch"), build);
    EXPECT_EQ(build->TabCount(), 2);
    EXPECT_EQ(build->SelectedFactory(), "FakeWatch");
    // The tab strip shows while the window has two tabs and is hidden again below, when one is
    // left.
    EXPECT_TRUE(build->Tabs().isVisible());

    // Drag the Build tab out with Ctrl held: a new floating window with that tab alone.
    EXPECT_EQ(IfDockContext::EndDrag(*build, 0, QPoint(300, 300), true), IfDropFloat);
    IfDockingWnd* floating = host.WindowOf("FakeBuild");
    // The tab has to leave for a window of its own; the old window stays with the Watch tab.
    ASSERT_NE(floating, build);
    EXPECT_EQ(floating->GetPlace(), IfDockingWnd::Place::Floating);
    EXPECT_EQ(floating->TabCount(), 1);
    EXPECT_EQ(build->TabCount(), 1);
    EXPECT_FALSE(build->Tabs().isVisible());
    Screenshot(*host.frame, "host-tabbed.png");
    Screenshot(*floating->window(), "host-floating.png");

    // A tab dropped back into the centre of its own window changes nothing.
    EXPECT_EQ(IfDockContext::EndDrag(*build, 0, build->mapToGlobal(build->rect().center()), false), IfDropOwnCentre);
    EXPECT_EQ(build->TabCount(), 1);
}

// Synthesized input for the modal drag: each step runs inside the drag's loop, after the one
// before it.
void Mouse(QWidget* to, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = {})
{
    // Qt reports the buttons as they are after the event, so none is held on a release; during a
    // press or a move the left button counts as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The local position is worked out from the screen position when the event is sent, so it
    // stays right even after the window has moved.
    QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global), button, held, modifiers);
    QApplication::sendEvent(to, &event);
}

// Runs the steps one at a time from the event loop. Queue them before the call that blocks, since
// nothing after that call runs until its loop has ended.
void Steps(std::vector<std::function<void()>> steps, size_t at = 0)
{
    // Ends the chain, and also covers an empty list.
    if (at >= steps.size())
        return;
    // The timer fires after this call has returned, so the lambda must hold its own copies of the
    // list and the index.
    QTimer::singleShot(0, [steps, at] {
        steps[at]();
        // The next step is queued only after this one has returned, which gives the loop time to
        // handle what the step caused.
        Steps(steps, at + 1);
    });
}

// Presses on the window's caption and moves past the drag threshold: the drag's loop runs
// until a step ends it.
void StartCaptionDrag(IfDockingWnd& window)
{
    // Below the sizing edge, inside the caption strip.
    const QPoint caption = window.mapToGlobal(QPoint(window.width() / 2, 9));
    Mouse(&window, QEvent::MouseButtonPress, caption, Qt::LeftButton);
    // Ten pixels each way exceed the drag threshold. Sending this event starts the drag's own
    // loop, so the call returns only when a queued step has dropped or cancelled.
    Mouse(&window, QEvent::MouseMove, caption + QPoint(10, 10), Qt::NoButton);
}

// Plays complete drags through the modal loop: cancelled by Esc, cancelled by the right button,
// floated with Ctrl, and dropped into tabs. It ends with the states of the caption's close button.
TEST(Host, ModalDragCancelsFloatsFlipsAndTabs)
{
    PxXmlTree desktop("Desktop");
    Host host;
    host.Open(desktop.Root());
    PxXmlNode statics = IfDesktop::Instance().GetCurrentStaticSection();
    IfWritePreferedPosition(statics, "FakeBuild", IfPosBottom, {}, {});
    IfWritePreferedPosition(statics, "FakeWatch", IfPosLeft, {}, {});
    IfDesktop::Instance().CreateWnd("FakeBuild", true);
    IfDesktop::Instance().CreateWnd("FakeWatch", true);
    QApplication::processEvents();
    IfDockingWnd* build = host.WindowOf("FakeBuild");
    IfDockingWnd* watch = host.WindowOf("FakeWatch");
    // The drop target must be a window other than the dragged one, or the decision would be about
    // a drop onto itself.
    ASSERT_TRUE(build && watch && build != watch);
    const QPoint onBuild = build->mapToGlobal(build->rect().center());
    auto* bar = host.frame->findChild<QStatusBar*>("MessageBar");
    ASSERT_NE(bar, nullptr);

    // Over the Build window's centre: a drop into its tabs, the 40 x 20 mark at the pointer and
    // the hint in the message bar; Esc cancels and nothing moves.
    IfDockContext::Feedback seen;
    std::string hint;
    // The first step moves to the target; the second looks at the result, after the drag has dealt
    // with the move.
    Steps({[&] { Mouse(watch, QEvent::MouseMove, onBuild, Qt::NoButton); },
           [&] {
               ASSERT_NE(IfDockContext::Current(), nullptr);
               // Copied, because the current feedback is gone as soon as the drag ends.
               seen = *IfDockContext::Current();
               hint = bar->currentMessage().toStdString();
               // The feedback is a window of its own: its rectangle is drawn into the frame's
               // picture for review.
               QPixmap picture = host.frame->grab();
               {
                   // The inner block ends the painter before the picture is saved.
                   QPainter paint(&picture);
                   paint.setPen(QPen(Qt::black, 2));
                   // The feedback rectangle is in screen coordinates and the picture in those of
                   // the frame, so its corner is converted.
                   paint.drawRect(QRect(host.frame->mapFromGlobal(seen.rect.topLeft()), seen.rect.size()));
               }
               const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
               fs::create_directories(dir);
               picture.save(QString::fromStdString((dir / "shell-drag.png").string()));
               QTest::keyClick(watch, Qt::Key_Escape);
           }});
    // Returns once Esc has ended the loop; the values recorded by the steps can be checked after
    // that.
    StartCaptionDrag(*watch);
    EXPECT_EQ(IfDockContext::Current(), nullptr);
    EXPECT_EQ(seen.kind, IfDropIntoTabs);
    // The mark is centred on the pointer: half of 40 x 20 is taken off, so its corner lies 20 to
    // the left and 10 above.
    EXPECT_EQ(seen.rect, QRect(onBuild - QPoint(20, 10), QSize(40, 20)));
    EXPECT_FALSE(seen.floating);
    EXPECT_EQ(hint, "Drop on a window to add a tab, beside it to dock; hold Ctrl to float");
    // The drag must take its hint out of the message bar when it ends.
    EXPECT_NE(bar->currentMessage().toStdString(), hint);
    EXPECT_EQ(host.WindowOf("FakeWatch"), watch);
    EXPECT_EQ(watch->GetPlace(), IfDockingWnd::Place::Left);

    // The right button cancels too.
    Steps({[&] { Mouse(watch, QEvent::MouseButtonPress, onBuild, Qt::RightButton); }});
    StartCaptionDrag(*watch);
    EXPECT_EQ(watch->GetPlace(), IfDockingWnd::Place::Left);

    // Ctrl held over the Build window floats; Shift turns the floating rectangle.
    const QSize size = watch->FloatRect().isValid() ? watch->FloatRect().size() : watch->sizeHint();
    IfDockContext::Feedback flipped;
    Steps({[&] { Mouse(watch, QEvent::MouseMove, onBuild, Qt::NoButton, Qt::ControlModifier); },
           [&] {
               seen = *IfDockContext::Current();
               // Shift arrives as a key press with Ctrl still held, so the drag keeps floating
               // while its rectangle turns.
               QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
               QApplication::sendEvent(watch, &shift);
           },
           [&] {
               // The feedback is read again before the release, as the turned rectangle exists
               // only during the drag.
               flipped = *IfDockContext::Current();
               Mouse(watch, QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::ControlModifier);
           }});
    StartCaptionDrag(*watch);
    EXPECT_EQ(seen.kind, IfDropFloat);
    EXPECT_TRUE(seen.floating);
    EXPECT_EQ(seen.rect.size(), size);
    // Turning swaps width and height: a rectangle of 300 x 200 would become 200 x 300.
    EXPECT_EQ(flipped.rect.size(), size.transposed());
    QApplication::processEvents();
    EXPECT_EQ(watch->GetPlace(), IfDockingWnd::Place::Floating);

    // Dropped on the centre of the Build window: its tab joins Build's.
    Steps({[&] { Mouse(watch, QEvent::MouseButtonRelease, onBuild, Qt::LeftButton); }});
    StartCaptionDrag(*watch);
    // Carries out the deletion of the emptied window before its tab is looked for in Build's.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.WindowOf("FakeWatch"), build);
    EXPECT_EQ(build->TabCount(), 2);

    // The caption strip: a gradient from the caption colour, the close button raised under the
    // pointer, pushed while held, and the window closed when the click ends on it.
    const IfDockingWnd::CaptionColours colours = build->CaptionColoursNow();
    EXPECT_NE(colours.caption, colours.gradient);
    const QPoint close = build->mapFromGlobal(build->mapToGlobal(QPoint(10, 8)));
    // The second argument says whether the button is held; with false, a pointer over the close
    // button raises it.
    build->UpdateCloseState(close, false);
    EXPECT_EQ(build->CloseButtonState(), IfDockingWnd::CloseRaised);
    build->UpdateCloseState(QPoint(100, 100), false);
    EXPECT_EQ(build->CloseButtonState(), IfDockingWnd::CloseNormal);
    Mouse(build, QEvent::MouseButtonPress, build->mapToGlobal(close), Qt::LeftButton);
    EXPECT_EQ(build->CloseButtonState(), IfDockingWnd::ClosePushed);
    EXPECT_EQ(build->TabCount(), 2) << "nothing closes before the button is released";
    // The click counts only when the release is on the button as well; the press before it did no
    // more than push it in.
    Mouse(build, QEvent::MouseButtonRelease, build->mapToGlobal(close), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // `build` may be deleted by now, so the window is looked for by its factory instead.
    EXPECT_EQ(host.WindowOf("FakeBuild"), nullptr);
}

// Rows of each side as (selected factory, sizes), and the floating windows, of a saved desktop.
std::string Arrangement(const PxXmlNode& desktop, int width, int height)
{
    // Maps each saved window name to the factory of its selected tab. The text then names
    // factories, which mean the same in two runs whatever the saved windows are called.
    std::map<std::string, std::string> factoryOf;
    for (PxXmlNode w = desktop.FirstChild("Windows").FirstChild(); w; w = w.NextSibling()) {
        // Stays 0, the first tab, when the window has no stored selection.
        int selected = 0;
        w.GetValue("SelectedTab", selected);
        PxXmlNode tab = w.FirstChild("Tabs").FirstChild("Tab");
        // Steps over as many siblings as the index says: for 1 it moves once and ends on the
        // second tab.
        for (int i = 0; tab && i < selected; ++i)
            tab = tab.NextSibling("Tab");
        std::string factory;
        tab.GetValue("Factory", factory);
        factoryOf[w.Name()] = factory;
    }
    // Accepts any name, so neither filter drops a bar from the result.
    auto all = [](const std::string&) { return true; };
    const IfLayoutPositions layout = IfReadLayoutPositions(desktop, width, height, all, all);
    std::string text;
    for (const IfLayoutSide& side : layout.sides) {
        text += "side" + std::to_string(static_cast<int>(side.side)) + ":";
        // A row is written as its bars in brackets, each with its docked sizes across and then
        // upright, so a changed order, row or size changes the text.
        for (const IfLayoutRow& row : side.rows) {
            text += "[";
            for (const IfLayoutBar& bar : row.bars)
                text += (bar.toolbar ? bar.toolbarKey : factoryOf[bar.name]) + " " + std::to_string(bar.sizes.horzCX) + "x" +
                        std::to_string(bar.sizes.horzCY) + "/" + std::to_string(bar.sizes.vertCX) + "x" + std::to_string(bar.sizes.vertCY) + ";";
            text += "]";
        }
    }
    for (const IfLayoutFloat& f : layout.floats)
        text += "float:" + factoryOf[f.name] + " " + std::to_string(f.floatWidth) + "x" + std::to_string(f.floatHeight);
    return text;
}

// Saves an arranged desktop to a file, takes the host down, and builds a second host from that
// file. The arrangement is compared as text, once from each saved tree.
TEST(Host, DesktopSavedAndRestoredAfterRestart)
{
    const std::string file = (Scratch() / "desktop.xml").string();
    std::string before;
    {
        // Declared before the host so that it is destroyed after it; the host still closes the
        // desktop on its way out.
        PxXmlTree desktop("Desktop");
        Host host;
        host.editor->Entry<void(bool)>("FakeShowParts")(true);
        host.Open(desktop.Root());
        PxXmlNode statics = IfDesktop::Instance().GetCurrentStaticSection();
        IfWritePreferedPosition(statics, "FakeBuild", IfPosBottom, {}, {});
        IfWritePreferedPosition(statics, "FakeFind", IfPosBottom, {}, {});
        IfWritePreferedPosition(statics, "FakeMemory", IfPosLeft, {}, {});
        // The last pair is the size wanted for the floating window.
        IfWritePreferedPosition(statics, "FakeRegisters", IfPosFloating, {}, {200, 150});
        for (const char* factory : {"FakeBuild", "FakeMemory", "FakeRegisters"})
            IfDesktop::Instance().CreateWnd(factory, true);
        // Find goes beside Build, in Build's row.
        IfDesktop::Instance().CreateWnd("FakeFind", true);
        IfDockingWnd* find = host.WindowOf("FakeFind");
        // Row 0, index 1: the place after Build in the bottom side's first row.
        host.frame->DockBar(find, IfDockSide::Bottom, 0, 1);
        // A width of its own, recognisable in the saved text below.
        find->Sizes().horzCX = 300;
        host.WindowOf("FakeMemory")->Sizes().vertCX = 250;
        // The docking window's view is a frame, and the label from the module is inside it. The
        // changed text is content that only the view itself can save and bring back.
        static_cast<QLabel*>(static_cast<IfDockableFrame*>(host.WindowOf("FakeMemory")->GetView())->View())->setText("edited");
        QApplication::processEvents();
        // Save writes the windows into the tree in memory; the file comes from SaveAs further
        // down.
        ASSERT_TRUE(IfDesktop::Instance().Save());
        const QSize client = host.frame->ClientSize();
        before = Arrangement(desktop.Root(), client.width(), client.height());
        ASSERT_TRUE(desktop.SaveAs(file));
    }
    // Makes sure that the text really holds the arranged row, since two empty texts would also
    // compare equal.
    EXPECT_NE(before.find("FakeFind 300x"), std::string::npos) << before;
    {
        PxXmlTree tree;
        Host host;
        // The toolbar is part of the arrangement, so the module's parts are shown here as in the
        // first run.
        host.editor->Entry<void(bool)>("FakeShowParts")(true);
        PxXmlNode desktop = IfLoadDesktopFile(file, tree);
        host.Open(desktop);
        IfDockSide side;
        int row, index;
        ASSERT_TRUE(Where(*host.frame, host.WindowOf("FakeFind"), side, row, index));
        EXPECT_EQ(side, IfDockSide::Bottom);
        EXPECT_EQ(index, 1);
        ASSERT_NE(host.WindowOf("FakeRegisters"), nullptr);
        EXPECT_EQ(host.WindowOf("FakeRegisters")->GetPlace(), IfDockingWnd::Place::Floating);
        // The view's content came back through content storage.
        auto* memory = static_cast<IfDockableFrame*>(host.WindowOf("FakeMemory")->GetView());
        EXPECT_EQ(static_cast<QLabel*>(memory->View())->text(), "edited");
        // Saving the restored desktop and describing it again closes the circle: nothing may have
        // shifted between reading and writing.
        ASSERT_TRUE(IfDesktop::Instance().Save());
        const QSize client = host.frame->ClientSize();
        EXPECT_EQ(Arrangement(desktop, client.width(), client.height()), before);
        // The editor area got its part of the desktop back.
        EXPECT_EQ(host.frame->restoredFile, "main.c");
        Screenshot(*host.frame, "host-restored.png");
    }
    // A damaged file opens the default layout.
    std::ofstream(file) << "<Desktop><Windows><Wnd0><Tabs>";
    PxXmlTree tree;
    Host host;
    // The file breaks off inside its elements, yet loading must still give a node that can be
    // opened, with no windows in it.
    host.Open(IfLoadDesktopFile(file, tree));
    EXPECT_TRUE(IfDesktop::Instance().Windows().empty());
}

// Runs `step` on the active modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> step)
{
    // Must be called before the dialog is opened, because opening it blocks; the timer then fires
    // inside the dialog's own loop.
    QTimer::singleShot(0, [step] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Without a dialog yet, the function queues itself again, so the step waits through as
        // many turns of the loop as it takes.
        if (!dialog) {
            WhenModal(step);
            return;
        }
        step(dialog);
    });
}

// Covers two ways a box answers by itself: the countdown that presses the default button, and an
// earlier answer stored with the check box.
TEST(Host, CountdownMessageBoxPressesItsDefaultButton)
{
    XMSGBOXPARAMS params;
    params.countdown = 1;
    WhenModal([](QWidget* box) {
        // A box's buttons have their command id, written in decimal, as object name.
        auto* yes = box->findChild<QPushButton*>(QString::number(IF_IDNO));
        ASSERT_NE(yes, nullptr);
        // The remaining count is shown on the default button, and that is the button the countdown
        // will press.
        EXPECT_TRUE(yes->text().endsWith(" = 1")) << yes->text().toStdString();
    });
    const int answer = IfMessageBox(nullptr, "Stop the target?", "Debugger", 4 | 0x100, &params, nullptr);
    // The extra bit lets the caller tell an answer given by the countdown from one given by the
    // user.
    EXPECT_EQ(static_cast<uint32_t>(answer), IF_IDNO | kIfCountdownBit);

    // Escape on a Yes/No box does nothing; the check box with Yes stores the answer.
    IfDontAskMgr::Category category("HostQuestion", IF_IDYES);
    WhenModal([](QWidget* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible());
        box->findChild<QCheckBox*>(QString::number(IF_IDCHECKBOX))->setChecked(true);
        box->findChild<QPushButton*>(QString::number(IF_IDYES))->click();
    });
    EXPECT_EQ(IfMessageBox(nullptr, "Save?", "", 4 | IF_MB_DONOTASKAGAIN, nullptr, &category), IF_IDYES);
    EXPECT_FALSE(category.ShouldAsk());
    // No step is queued for this call: the stored answer has to come back without a box.
    EXPECT_EQ(IfMessageBox(nullptr, "Save?", "", 4 | IF_MB_DONOTASKAGAIN, nullptr, &category), IF_IDYES);  // no box
    // Forgets the stored answer, so that the question is asked again the next time.
    IfDontAskMgr::ResetAll();
}

// A help viewer that records what it was asked to show, over one help file.
struct RecordingHelp : IfContextHelpFileDB, IfHelpViewer {
    int GetHelpFiles(const std::string&, std::list<std::string>& files) override
    {
        files = {"ide.chm"};
        return 1;
    }
    void GetAllHelpFiles(std::list<std::string>& files) override { files = {"ide.chm"}; }
    bool ShowTopic(const std::string& file, const std::string& topic) override
    {
        (*asked).push_back("topic " + file + " " + topic);
        return true;
    }
    bool ShowKeyword(const std::string& file, const std::string& keyword) override
    {
        (*asked).push_back("keyword " + file + " [" + keyword + "]");
        return true;
    }
    // The list belongs to the test, because the launcher takes the viewer over; it must be set
    // before anything is shown.
    std::vector<std::string>* asked = nullptr;
};

TEST(Host, MessageBoxHelpAsksTheLauncherForItsContext)
{
    std::vector<std::string> asked;
    auto viewer = std::make_unique<RecordingHelp>();
    viewer->asked = &asked;
    RecordingHelp files;
    files.asked = &asked;
    IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    XMSGBOXPARAMS params;
    params.helpContext = 4711;
    WhenModal([](QWidget* box) {
        // Help must not end the box. The box is therefore closed with OK, which also supplies the
        // answer.
        box->findChild<QPushButton*>(QString::number(IF_IDHELP))->click();
        EXPECT_TRUE(box->isVisible()) << "Help keeps the box open";
        box->findChild<QPushButton*>(QString::number(IF_IDOK))->click();
    });
    EXPECT_EQ(IfMessageBox(nullptr, "Flash erase failed.", "Debugger", IF_MB_HELP, &params, nullptr), IF_IDOK);
    WhenModal([](QWidget* box) {
        box->findChild<QPushButton*>(QString::number(IF_IDHELP))->click();
        box->findChild<QPushButton*>(QString::number(IF_IDOK))->click();
    });
    EXPECT_EQ(IfMessageBox(nullptr, "No context.", "", IF_MB_HELP, nullptr, nullptr), IF_IDOK);
    // A help context becomes the topic of that number; without one, the help file is opened with
    // an empty keyword.
    EXPECT_EQ(asked, (std::vector<std::string>{"topic ide.chm 4711", "keyword ide.chm []"}));
    // Lets go of the viewer, which still points to the list on this stack.
    IfHelpLauncher::Uninitialize();
}

TEST(Host, FileDialogRemembersItsFolderWithoutChangingTheWorkingDirectory)
{
    const fs::path dir = Scratch() / "sources";
    fs::create_directories(dir);
    std::ofstream(dir / "main.c") << "int main(void) { return 0; }\n";
    IfPersistentStorage global("Global", (Scratch() / "benchide.ini").string().c_str());
    // A folder remembered by an earlier run would otherwise be found in the scratch file.
    global.DeleteSection("RecentBrowseDir");
    char cwdBefore[4096];
    // File dialogs can change the process's working directory; the same path must be found after
    // two of them.
    ASSERT_NE(getcwd(cwdBefore, sizeof cwdBefore), nullptr);
    {
        IfFileDialog dialog("HostSources", true, "", (dir / "main.c").string().c_str(), 0, "C Files|*.c;*.h|", nullptr);
        // Accepted untouched, so the selection is the file the dialog was given to start with.
        WhenModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        ASSERT_EQ(dialog.Selection().size(), 1);
        EXPECT_EQ(fs::path(dialog.Selection()[0].toStdString()), dir / "main.c");
    }
    IfFileDialog second("HostSources", true, "", "", 0, "C Files|*.c;*.h|", nullptr);
    WhenModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_EQ(second.DoModal(), QDialog::Rejected);
    // The second dialog is given no path, so its folder can only come from what the first one
    // stored for the category.
    EXPECT_EQ(fs::path(second.InitialFolder()), dir);
    char cwdAfter[4096];
    ASSERT_NE(getcwd(cwdAfter, sizeof cwdAfter), nullptr);
    EXPECT_STREQ(cwdAfter, cwdBefore);
    // A dialog of another category remembers nothing of this one.
    IfFileDialog other("HostOther", true, "", "", 0, "", nullptr);
    WhenModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    other.DoModal();
    EXPECT_TRUE(other.InitialFolder().empty());
}

TEST(Host, OptionsSheetShowsTheModulesPagesInATree)
{
    Host host;
    IfPersistentStorage global("Global", (Scratch() / "options.ini").string().c_str());
    // Clears the page remembered by an earlier run, so the sheet starts from the name passed in.
    global.DeleteSection("GlobalOptionsSection");
    IfShowGlobalOptionsDialog("Debugger", [](TreePropSheet::CTreePropSheet& sheet) {
        QTreeWidget* tree = sheet.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 2);  // Editor (with Fonts) and Debugger
        EXPECT_EQ(sheet.LastSelectedTitle(), "Debugger");
        // Page titles are paths with "::" between the levels: Fonts is a child of Editor, which
        // explains why three pages make only two top-level items.
        sheet.SelectPath("Editor::Fonts");
        EXPECT_EQ(sheet.ActivePage()->Title(), "Editor::Fonts");
        sheet.resize(520, 360);
        sheet.show();
        Screenshot(sheet, "options-sheet.png");
        // Queued rather than called, so that the sheet is closed by its own event loop after this
        // function has returned.
        QTimer::singleShot(0, &sheet, &QDialog::accept);
    });
    std::string stored;
    // The page that was active on closing is stored by its full path, not the page that was asked
    // for.
    global.Load("GlobalOptionsSection", "GlobalOptionsPageKey", stored);
    EXPECT_EQ(stored, "Editor::Fonts");
    // Opened without a page name: on the page it closed on.
    IfShowGlobalOptionsDialog(nullptr, [](TreePropSheet::CTreePropSheet& sheet) {
        EXPECT_EQ(sheet.ActivePage()->Title(), "Editor::Fonts");
        QTimer::singleShot(0, &sheet, &QDialog::reject);
    });
}

TEST(Host, TabAndListControls)
{
    QWidget parent;
    parent.resize(300, 200);
    // Records what the control reports; a move is kept as its old and its new index.
    struct Owner : IfTabCtrlOwner {
        void StartTabDrag(int tab, const QPoint&) override { dragged = tab; }
        void TabMoved(int from, int to) override { moves.push_back({from, to}); }
        int dragged = -1;
        std::vector<std::pair<int, int>> moves;
    } owner;
    IfTabControl tabs(&owner, &parent, 1, "HostDocuments", IfTabControl::Above, 1);
    tabs.setGeometry(0, 0, 300, 22);
    // Twelve tabs are more than 300 pixels can show, so some are hidden.
    for (int i = 0; i < 12; ++i)
        tabs.InsertItem(-1, "document" + std::to_string(i) + ".c", "", false);
    parent.show();
    ASSERT_GT(tabs.Strip().HiddenCount(), 0);
    // The hidden tabs have the lowest indexes, so this is the last of them.
    const int hidden = tabs.Strip().HiddenCount() - 1;
    tabs.SetCurSel(hidden);
    ASSERT_FALSE(owner.moves.empty());
    // Selecting a hidden tab brings it into view by moving it to the end, index 11 of twelve, and
    // the owner is told so that it can keep its own order in step.
    EXPECT_EQ(owner.moves.back(), std::make_pair(hidden, 11));
    EXPECT_EQ(tabs.GetCurSel(), 11);
    const IfRect last = tabs.Strip().At(11).rect;
    // Clicks the middle of the tab's own rectangle, as its position depends on the width of the
    // labels.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint((last.left + last.right) / 2, 10));
    EXPECT_EQ(tabs.GetCurSel(), 11);

    CQuickList list(&parent);
    list.SetColumns({"Address", "Value"});
    list.SetItemCount(3);
    int asked = 0;
    // The list holds no texts itself but asks for a cell when it needs one, so this has to be set
    // before the list is shown.
    list.fillCell = [&](CQuickList::CListItemData& cell) {
        ++asked;
        cell.text = cell.subItem == 0 ? "0x" + std::to_string(cell.item) : "value";
        cell.editable = cell.subItem == 1;
        if (cell.item == 2) {
            cell.progressMax = 10;
            // More than the maximum on purpose: 15 of 10 would be 150 of 100 pixels, and the width
            // is held at 100.
            cell.progressValue = 15;
        }
    };
    list.resize(280, 120);
    list.show();
    QApplication::processEvents();
    EXPECT_GT(asked, 0);
    EXPECT_EQ(list.GetItemData(2, 1).DoneWidth(100), 100);
    // The search starts at row 1 and comes round to row 0, whose text is "0x0"; letter case is
    // ignored.
    EXPECT_EQ(list.KeyFind(1, "0X0"), 0);
    // With -2 no column is searched, so even a text that exists is not found.
    list.SetKeyfindColumn(-2);
    EXPECT_EQ(list.KeyFind(0, "0x"), -1);
    // The parent can refuse an edit; no edit field is created then.
    list.beginEdit = [](int, int, std::string&) { return false; };
    EXPECT_EQ(list.EditSubItem(0, 1), nullptr);
    list.beginEdit = nullptr;
    EXPECT_EQ(list.EditSubItem(0, 0), nullptr);  // not editable
    std::string ended;
    // A null text means that the edit was cancelled, which differs from an empty text entered by
    // the user.
    list.endEdit = [&](int, int, const std::string* text) { ended = text ? *text : "<cancelled>"; };
    // The third argument is typed after the cell's present text: "value" and "7" make "value7".
    QLineEdit* edit = list.EditSubItem(1, 1, "7");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "value7");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ended, "value7");
    // Left on the first column keeps it; the parent may refuse a column.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(list.GetNavigationColumn(), 0);
    // The parent refuses the new column through `allow`, so Right leaves the navigation column at
    // 0.
    list.navigationChanging = [](int, int&, bool& allow) { allow = false; };
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(list.GetNavigationColumn(), 0);
    Screenshot(parent, "tab-and-list.png");
}

TEST(Host, QuickListImagesHotRowAndTooltips)
{
    QWidget parent;
    parent.resize(320, 160);
    CQuickList list(&parent);
    list.SetColumns({"Symbol", "Value"});
    list.SetItemCount(4);
    QPixmap red(12, 12), blue(12, 12);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const CQuickList::CImageList images = {red, blue};
    list.SetImageList(&images);
    // Longer than the limit of 79 characters checked below.
    const std::string longTip(120, 't');
    list.fillCell = [&](CQuickList::CListItemData& cell) {
        cell.text = cell.subItem == 0 ? "sym" + std::to_string(cell.item) : std::to_string(cell.item * 7);
        if (cell.subItem == 0)
            cell.imageIndex = cell.item % 2;
        // Three cases: row 1 has a text that must be cut, row 2 has none, and the others name
        // their own row.
        cell.tooltip = cell.item == 1 ? longTip : cell.item == 2 ? "" : "value of sym" + std::to_string(cell.item);
        cell.hotTextColour = 0x0000FF;  // red, as 0xBBGGRR
    };
    list.resize(320, 160);
    parent.show();
    list.setFocus();
    list.selectRow(0);
    QApplication::processEvents();
    // Cells carry the address of the list's image set, so the very same object is expected.
    EXPECT_EQ(list.GetItemData(0, 0).imageList, &images);

    // The row under the pointer is hot: its cells say so and take the hot text colour; moving
    // never selects.
    const QPoint overRow2 = list.visualRect(list.model()->index(2, 1)).center();
    // A move with no button held, sent to the viewport because the rows have their rectangles in
    // its coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(overRow2), QPointF(list.viewport()->mapToGlobal(overRow2)),
                     Qt::NoButton, {}, {});
    QApplication::sendEvent(list.viewport(), &move);
    EXPECT_EQ(list.HotItem(), 2);
    EXPECT_TRUE(list.GetItemData(2, 0).hot);
    EXPECT_FALSE(list.GetItemData(1, 0).hot);
    EXPECT_EQ(list.currentIndex().row(), 0);
    const QPalette& pal = list.palette();
    // The same cell data gives different colours depending on the flags: first the list's focus,
    // then whether the cell is in the navigation column. Without selection the hot text colour
    // applies.
    const auto hot = CQuickList::ResolveColours(list.GetItemData(2, 1), true, false, true, pal);
    EXPECT_EQ(hot.text, QColor(Qt::red));
    // On a selected row the selection colours win over the cell's own hot text colour.
    const auto selected = CQuickList::ResolveColours(list.GetItemData(0, 1), true, false, true, pal);
    EXPECT_EQ(selected.back, pal.color(QPalette::Highlight));
    EXPECT_EQ(selected.text, pal.color(QPalette::HighlightedText));
    const auto navigation = CQuickList::ResolveColours(list.GetItemData(0, 0), true, true, true, pal);
    EXPECT_EQ(navigation.back, pal.color(QPalette::Link));
    // Without focus a selected cell falls back to the button colour, so it looks different from
    // one in the active list.
    const auto unfocused = CQuickList::ResolveColours(list.GetItemData(0, 1), false, false, true, pal);
    EXPECT_EQ(unfocused.back, pal.color(QPalette::Button));
    CQuickList::CListItemData bare;
    // This value asks for no background at all, which is not the same as a background in the
    // default colour.
    bare.backColour = CQuickList::kNoPaint;
    EXPECT_FALSE(CQuickList::ResolveColours(bare, true, false, true, pal).paintBack);

    // A selected cell's image is blended half with the selection colour.
    const QImage blended = CQuickList::BlendedImage(blue, QColor(Qt::white), CQuickList::kBlend50).toImage();
    const QColor middle = blended.pixelColor(6, 6);
    // Half blue and half white is about (127, 127, 255): red has risen from 0 while blue stays
    // high. The bounds leave room for rounding.
    EXPECT_GT(middle.red(), 100);
    EXPECT_GT(middle.blue(), 200);

    // Each cell its own tooltip, cut to 79 characters; an empty one shows nothing.
    const QPoint overRow1 = list.visualRect(list.model()->index(1, 0)).center();
    EXPECT_EQ(list.TooltipAt(overRow1), longTip.substr(0, 79));
    // A different column of another row, to show that the text comes from the cell under the
    // point.
    EXPECT_EQ(list.TooltipAt(list.visualRect(list.model()->index(3, 1)).center()), "value of sym3");
    EXPECT_EQ(list.TooltipAt(overRow2), "");
    Screenshot(parent, "quicklist.png");
}

TEST(Host, DockedEdgesSizeTheRow)
{
    PxXmlTree desktop("Desktop");
    Host host;
    host.Open(desktop.Root());
    PxXmlNode statics = IfDesktop::Instance().GetCurrentStaticSection();
    IfWritePreferedPosition(statics, "FakeBuild", IfPosBottom, {}, {});
    IfWritePreferedPosition(statics, "FakeFind", IfPosBottom, {}, {});
    IfDesktop::Instance().CreateWnd("FakeBuild", false);
    IfDesktop::Instance().CreateWnd("FakeFind", false);
    IfDockingWnd* build = host.WindowOf("FakeBuild");
    IfDockingWnd* find = host.WindowOf("FakeFind");
    // Puts both windows in one row, Build first, so that they share a thickness and an edge.
    host.frame->DockBar(find, IfDockSide::Bottom, 0, 1);
    QApplication::processEvents();
    const int thickness = build->Sizes().horzCY;
    // Drags on a window from a point by a distance; the window moves while the side is laid
    // out again, so the pointer is followed in screen coordinates.
    auto drag = [](QWidget* w, QPoint from, QPoint by) {
        // Fixed in screen coordinates before the press and converted again for each event, because
        // the window has moved in between.
        const QPoint target = w->mapToGlobal(from) + by;
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, w->mapFromGlobal(target));
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(target));
    };
    // The edge towards the editor area: the whole row grows.
    drag(build, QPoint(100, 2), QPoint(0, -40));
    EXPECT_EQ(build->Sizes().horzCY, thickness + 40);
    EXPECT_EQ(find->Sizes().horzCY, thickness + 40);
    QApplication::processEvents();
    EXPECT_EQ(build->height(), thickness + 40);
    // The edge between the two: one grows by what the other gives, never below its minimum.
    const int buildWidth = build->width(), findWidth = find->width();
    // The right edge of Build, two pixels in, is the border it shares with Find; what Build gains,
    // Find loses.
    drag(build, QPoint(build->width() - 2, 60), QPoint(50, 0));
    EXPECT_EQ(build->Sizes().horzCX, buildWidth + 50);
    EXPECT_EQ(find->Sizes().horzCX, findWidth - 50);
    // Much further than there is room for, so Find has to stop at its minimum width.
    drag(build, QPoint(build->width() - 2, 60), QPoint(5000, 0));
    EXPECT_EQ(find->Sizes().horzCX, kIfMinHorzCX);
}

TEST(Host, TabListOfACategoryAndTheSelectionDialog)
{
    IfPersistentStorage global("Global", (Scratch() / "tabs.ini").string().c_str());
    struct Owner : IfTabCtrlOwner {
        void StartTabDrag(int, const QPoint&) override {}
        void ActivateTab(const std::string& label, const std::string&) override { activated = label; }
        std::string activated;
    } owner;
    QWidget parent;
    // Both controls have the same category, which is what lets the list of one offer the tabs of
    // the other.
    IfTabControl first(&owner, &parent, 1, "HostList", IfTabControl::Above, 1);
    IfTabControl second(&owner, &parent, 2, "HostList", IfTabControl::Above, 1);
    first.setGeometry(0, 0, 400, 22);
    // Starting the numbers at 10 keeps them at two digits, so sorting by label gives the same
    // order as counting.
    for (int i = 0; i < 20; ++i)
        first.InsertItem(-1, "a" + std::to_string(10 + i), "", false);
    for (int i = 0; i < 15; ++i)
        second.InsertItem(-1, "b" + std::to_string(10 + i), "", false);
    parent.show();
    int entries = 0;
    // Queued first, because ShowTabList does not return while its menu is open.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QAction* more = nullptr;
        for (QAction* action : popup->actions())
            if (!action->isSeparator()) {
                ++entries;
                // Overwritten at each entry, so the last one remains: "More Windows...".
                more = action;
            }
        // The step for the dialog is queued before the entry is triggered, as the trigger blocks
        // until the dialog closes.
        WhenModal([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>("5376");
            ASSERT_NE(list, nullptr);
            // The tabs of both controls: 20 and 15.
            EXPECT_EQ(list->count(), 35);
            // Rows count from 0: the a labels take 0 to 19, b10 is 20 and b11 is 21.
            list->setCurrentRow(21);  // all tabs by label: a10..a29, then b10, b11
            static_cast<QDialog*>(dialog)->accept();
        });
        more->trigger();
        // Closes the menu so that ShowTabList can return.
        popup->close();
    });
    first.ShowTabList(QPoint(10, 10));
    EXPECT_EQ(entries, 31);  // the hidden tabs and the sorted ones up to 30, then "More Windows..."
    // The chosen tab belongs to the second control, though the list was opened on the first.
    EXPECT_EQ(owner.activated, "b11");
}

// Records the paths it is asked to open and makes no window. The list is held by reference, so it
// must outlive the templates.
struct TextTemplate : IfDocTemplate {
    TextTemplate(const char* strings, std::vector<std::string>& opened) : IfDocTemplate(strings), opened_(opened) {}
    QWidget* OpenDocumentFile(const std::string& path) override
    {
        opened_.push_back(path);
        return nullptr;
    }
    std::vector<std::string>& opened_;
};

struct SourceTemplate : IfMultiFilterDocTemplate {
    explicit SourceTemplate(std::vector<std::string>& opened) : IfMultiFilterDocTemplate("\n\nSource\n\n\nZtSourceFile"), opened_(opened) {}
    // Supplies two filters of its own instead of one built from the template's extension, which
    // the template string leaves empty.
    void AppendFileFilters(std::string& filter, std::string&) override { filter += "C Files|*.c;*.h|Assembler Files|*.s|"; }
    QWidget* OpenDocumentFile(const std::string& path) override
    {
        // An empty path stands for a new document; the marks tell this template's entries from
        // those of the others.
        opened_.push_back(path.empty() ? "<new source>" : "source " + path);
        return nullptr;
    }
    std::vector<std::string>& opened_;
};

// A template with one open document, shown in its window.
struct ShowingTemplate : TextTemplate {
    ShowingTemplate(std::string shown, QWidget* window, std::vector<std::string>& opened)
        : TextTemplate("\n\nShown\nShown\n.ztw\n", opened), shown_(std::move(shown)), window_(window)
    {
    }
    // Claims its own document as already open and hands out the window; any other path gets the
    // usual match by extension.
    Confidence MatchDocType(const std::string& path, QWidget*& open) override
    {
        if (SamePath(path, shown_)) {
            open = window_;
            return yesAlreadyOpen;
        }
        return IfDocTemplate::MatchDocType(path, open);
    }
    std::string shown_;
    QWidget* window_;
};

// Follows documents through the templates: the filter texts, new documents, an open dialog with
// several files, and the choice of a template for a path.
TEST(Host, DocumentTemplatesAndTheOpenDialog)
{
    std::vector<std::string> opened;
    {
        // The templates belong to the package and leave the document manager when the block ends,
        // which the last check confirms.
        IfPackage package;
        package.AddDocTemplate(std::make_unique<SourceTemplate>(opened));
        package.AddDocTemplate(std::make_unique<TextTemplate>("Workspace\n\nWorkspace\nWorkspaces\n.ztw\nZtWorkspace", opened));
        package.AddDocTemplate(std::make_unique<TextTemplate>("\n\nProject\nProjects\n.prj;.pzt\nZtProject", opened));
        IfDocManager& docs = IfDocManager::Instance();
        // Filters come in the order the templates were added, and several extensions of one
        // template share one filter.
        EXPECT_EQ(docs.BuildFilter(nullptr, true),
                  "C Files|*.c;*.h|Assembler Files|*.s|Workspaces|*.ztw|Projects|*.prj;*.pzt|All Files (*.*)|*.*|");
        // With false, a single template's filter names one extension only: of .prj and .pzt it is
        // .pzt.
        EXPECT_EQ(docs.BuildFilter(docs.Templates()[2], false), "Project Files (*.pzt)|*.pzt|All Files (*.*)|*.*|");
        IfApplication app("hosttest");
        app.OnNewTextDocument();
        app.OnNewWorkspace();
        // A new text document goes to the source template and a new workspace to the workspace
        // template, both with an empty path.
        EXPECT_EQ(opened, (std::vector<std::string>{"<new source>", ""}));

        // An open dialog with three files chosen opens all three and leaves nothing to do.
        const fs::path dir = Scratch() / "docs";
        fs::create_directories(dir);
        for (const char* name : {"a.c", "b.c", "c.ztw"})
            std::ofstream(dir / name) << "x";
        opened.clear();
        WhenModal([dir](QWidget* d) {
            auto* dialog = static_cast<QFileDialog*>(d);
            dialog->setDirectory(QString::fromStdString(dir.string()));
            // Several names are given as one text, each in quotes.
            dialog->selectFile("\"a.c\" \"b.c\" \"c.ztw\"");
            static_cast<QDialog*>(d)->accept();
        });
        std::string name;
        // False tells the caller that no single name is left to open; the prompt has already
        // opened the three files itself.
        EXPECT_FALSE(docs.DoPromptFileName(name, "Open", true, nullptr));
        ASSERT_EQ(opened.size(), 3u);
        EXPECT_EQ(fs::path(opened[2]).filename(), "c.ztw");

        // A file opens through the first template that names its extension, letter case
        // ignored, else through the first template; one that a template has open is shown.
        QWidget shownWindow;
        package.AddDocTemplate(std::make_unique<ShowingTemplate>((dir / "c.ztw").string(), &shownWindow, opened));
        QWidget* ignored = nullptr;
        EXPECT_EQ(docs.Templates()[1]->MatchDocType("/w/Demo.ZTW", ignored), IfDocTemplate::yesAttemptNative);
        // A path without an extension is not refused but rated lower, so a better match elsewhere
        // can win.
        EXPECT_EQ(docs.Templates()[1]->MatchDocType("/w/Demo", ignored), IfDocTemplate::yesAttemptForeign);
        opened.clear();
        for (const char* name : {"Demo.ZTW", "App.Pzt", "notes", "notes.txt"})
            docs.OpenDocumentFile((dir / name).string());
        // The first two go to the workspace and project templates, which record the bare path. The
        // other two match no extension and fall to the source template, which adds its mark.
        const std::vector<std::string> paths{(dir / "Demo.ZTW").string(), (dir / "App.Pzt").string(),
                                             "source " + (dir / "notes").string(),
                                             "source " + (dir / "notes.txt").string()};
        EXPECT_EQ(opened, paths);
        EXPECT_EQ(docs.Templates()[0]->MatchDocType(paths[0], ignored), IfDocTemplate::yesAttemptForeign);
        opened.clear();
        // The workspace template comes earlier and matches the extension too, but an open document
        // wins over it. The window is returned and nothing is opened again.
        EXPECT_EQ(docs.OpenDocumentFile((dir / "c.ztw").string()), &shownWindow);
        EXPECT_EQ(docs.OpenDocumentFile((dir / "C.ZTW").string()), &shownWindow);
        EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
    }
    EXPECT_TRUE(IfDocManager::Instance().Templates().empty());
}

TEST(Host, WindowCyclingAndTheCloseQuestion)
{
    Host host;
    // Ctrl held down through three Tabs and a Shift+Tab, then released.
    auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(host.frame.get(), &event);
    };
    // The first Tab begins the cycle and also makes its first step, hence one begin and three
    // steps below.
    for (int i = 0; i < 3; ++i)
        send(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // Qt delivers Shift+Tab as a key of its own, Backtab.
    send(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // Letting go of Ctrl is what ends the cycle.
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(host.frame->begins, 1);
    EXPECT_EQ(host.frame->steps, 3);
    EXPECT_EQ(host.frame->backSteps, 1);
    EXPECT_EQ(host.frame->ends, 1);

    // Answers no until `allow` is set, and notes the type of each question it receives.
    struct Veto : IfCloseEvent::Handler {
        bool HandleEvent(const IfCloseEvent& e) override
        {
            types.push_back(e.Type());
            return allow;
        }
        bool allow = false;
        std::vector<int> types;
    } veto;
    EXPECT_FALSE(host.frame->close());
    // After a refusal the frame must not go on counting as closing.
    EXPECT_FALSE(IfMDIFrameWnd::Closing());
    // The refusal stops the sequence at the question, so no later close event is sent.
    EXPECT_EQ(veto.types, std::vector<int>{IfCloseEvent::QueryClose});
}

TEST(Host, BoxAskedFromAWorkerIsShownOnTheGuiThread)
{
    IfInstallMessageBoxReporter();
    // Written by the worker and read here, so it is atomic; 0 means that there is no answer yet,
    // as the button ids are not 0.
    std::atomic<int> answer{0};
    bool shownOnGuiThread = false;
    WhenModal([&](QWidget* box) {
        shownOnGuiThread = IfIsGuiThread();
        box->findChild<QPushButton*>(QString::number(IF_IDRETRY))->click();
    });
    std::thread worker([&] { answer = IfMessageBox(nullptr, "Target not responding", "Debugger", 5, nullptr, nullptr); });
    // The worker waits inside IfMessageBox for the GUI thread, so this thread must keep handling
    // events: joining at once would leave both waiting.
    while (answer == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(answer, IF_IDRETRY);
    EXPECT_TRUE(shownOnGuiThread);
}

TEST(Host, TabKeyOrderOfTheCallersChoosing)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* off = new QRadioButton("off", &window);
    // The control item finds its widget by this id under the parent, so the name must match the 42
    // given below.
    off->setObjectName("42");
    auto* third = new QLineEdit(&window);
    window.show();
    IfTabKeyHook hook;
    // The order is first, off, third, a separator, second. It differs from the order of creation,
    // so the result cannot come from Qt's own tab order.
    hook.Add({IfTabKeyHook::DlgItem::Window, first, nullptr, 0, &IfTabKeyHook::ConditionEnabled});
    hook.Add({IfTabKeyHook::DlgItem::Control, nullptr, &window, 42, &IfTabKeyHook::ConditionChecked});
    hook.Add({IfTabKeyHook::DlgItem::Window, third, nullptr, 0, &IfTabKeyHook::ConditionVisible});
    hook.Add(IfTabKeyHook::Separator);
    hook.Add({IfTabKeyHook::DlgItem::Window, second, nullptr, 0, &IfTabKeyHook::ConditionEnabled});
    EXPECT_EQ(hook.Target(first, false), third);  // the unchecked radio button is skipped
    off->setChecked(true);
    EXPECT_EQ(hook.Target(first, false), off);
    EXPECT_EQ(hook.Target(third, false), nullptr);  // a separator follows: the key goes on
    EXPECT_EQ(hook.Target(first, true), nullptr);    // Shift+Tab on the first item
    // Without a focused item the search lands on the end of the list, even though it lies behind a
    // separator.
    EXPECT_EQ(hook.Target(nullptr, false), second);  // no focus: the last item
    hook.Activate();
    QApplication::setActiveWindow(&window);
    // Keyboard focus works only in an active window, so the test waits for that before sending the
    // key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    // Checked with a real key press: creation order would have led from `first` to `second`.
    EXPECT_EQ(QApplication::focusWidget(), off);
    // Stops the hook while the widgets in its list still exist.
    hook.Deactivate();
}

}  // namespace
