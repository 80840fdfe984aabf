// benchide with the build's modules, offscreen, debugging a program on the pod simulator through
// podlink (NORVIK_COM1 names the simulator's pseudo-terminal): the Emulator menu enables its
// items by the pod's kind and the run state, Clock Setup refuses a wrong period with its text and
// programs the pod at once, and a trigger breakpoint made in the Breakpoints window appears there
// and in the pod's trigger table. The screenshot emulator-menu goes to build/screens/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/emulator/test/PodLine.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCmdDebug = 33038, kCmdGo = 34308, kCmdStop = 34309, kCmdBreakpoints = 37406;
// The ids run without a gap from kClockSetup to kLiveWatchGo, and EnabledEmulatorItems relies on
// that when it walks the range.
constexpr uint32_t kClockSetup = 40002, kTimerSetup = 40003, kTimerGo = 40004, kTraceSetup = 40005, kTraceGo = 40006,
                   kShowHistory = 40007, kShowTrace = 40008, kRamBreakSetup = 40009, kRamBreakGo = 40010,
                   kLedSetup = 40011, kLedGo = 40012, kEepromWrite = 40013, kEepromRead = 40014, kProgramDevice = 40015,
                   kBreakpointUsage = 40016, kLiveWatchGo = 40017;

// Holds the one QApplication of the process, made before the first test and destroyed after the
// last. The settings are redirected to a temporary folder before it is created, so a run neither
// reads nor changes the user's own.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X characters, so this has to be a writable
        // array and not a string literal.
        static char config[] = "/tmp/emuideXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        IfPersistentStorage& options = IfPersistentStorage::GetGlobalOptionStorage();
        options.SetPathName((std::string(config) + "/benchide.ini").c_str());
        // Stored after SetPathName, so that the value belongs to the private ini file.
        options.Store("ProjectManager", "MakeBeforeDebug", 2ul);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals of SetUp. The offscreen platform lets the test run without a display.
        static int argc = 3;
        static char name[] = "podlink_ide_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        // The application goes before its folder, so that nothing it does on the way out meets a
        // missing directory.
        app_.reset();
        fs::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it from a
// global's initializer puts it in place before the tests are run.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Resolves $ZT_DIR$ to the build's distribution folder. Any other text is left as it is and
// answered with false.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override {
        if (text != "$ZT_DIR$") return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};
Installation gInstallation;

const std::string kBin = std::string(ZT_DIST_DIR) + "/common/bin";

// Writes a copy of the platform file with each $ZT_DIR$ replaced by the real folder and returns
// its path. The search starts from the beginning after each replacement, so it ends only because
// the folder's path does not contain the variable itself. The process id in the name keeps
// parallel runs apart.
std::string PlatformFile() {
    std::ifstream in(std::string(ZT_DIST_DIR) + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;) text.replace(at, 8, ZT_DIST_DIR);
    const fs::path file =
        fs::path(ZT_TEST_BINARY_DIR) / ("PlatformVersions.emu." + std::to_string(::getpid()) + ".xml");
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file) << text;
    return file.string();
}

// Polls a condition for up to 60 seconds. Each round runs an event loop for 20 ms instead of
// sleeping, because the timers, repaints and dialogs being waited for need this thread to deliver
// their events. The condition is tried once more after the deadline.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        if (condition()) return true;
    }
    return condition();
}

// The IDE's boxes, answered with their default buttons and recorded.
class Prompts : public platform::Reporter {
public:
    // The flag is needed beside previous_, because a null previous reporter is a possible value
    // that has to be restored as well.
    ~Prompts() override {
        if (installed_) IfInstallReporter(previous_);
    }
    void Install() {
        previous_ = IfInstallReporter(this);
        installed_ = true;
    }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return platform::DefaultAnswer(prompt);
    }
    std::vector<std::string> texts;

private:
    platform::Reporter* previous_ = nullptr;
    bool installed_ = false;
};

// False both when no target handles the command and when its handler disables it. The dispatch has
// to stand on the left of &&, since it is what fills in enabled.
bool Enabled(uint32_t command) {
    bool enabled = false;
    return IfGlobalCmdTarget::DispatchUpdateCmd(command, enabled) && enabled;
}

// The ids come out in ascending order. The expected lists in the test are compared with ==, so
// they must be written in that order too.
std::vector<uint32_t> EnabledEmulatorItems() {
    std::vector<uint32_t> on;
    for (uint32_t id = kClockSetup; id <= kLiveWatchGo; ++id)
        if (Enabled(id)) on.push_back(id);
    return on;
}

// Returns null while no debugger component is registered. The pointer comes from QueryInterface,
// and the caller gives it back with Release, as the test does at its end.
IDebugger* Debugger() {
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    return component ? static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID)) : nullptr;
}

// The option returned still belongs to the settings, so it must not be deleted or kept longer than
// they live.
COHOption* FindOption(COHSettings& settings, const std::string& name) {
    for (const auto& option : settings.SettingsI().Options())
        if (option->GetDescriptor()->GetName() == name) return option.get();
    return nullptr;
}

// A project of the loop program whose Debug configuration debugs with the emulator driver.
void MakeProject(const fs::path& folder, const std::string& project, const std::string& workspace) {
    // An ASSERT in this function leaves only the function, not the test, so the caller checks
    // HasFatalFailure after it.
    const fs::path source = folder / "loop.msa";
    fs::copy_file(fs::path(ZT_SOURCE_DIR) / "debugger/emulator/test/fixtures/loop.msa", source);
    PmInit();
    PmProject app;
    app.SetFilePath(project);
    app.AddConfig("Debug", "SAM8", 0, nullptr);
    ASSERT_TRUE(app.InsertMemberFile(app.RootNode(), platform::ToStoredPath(source.string())));
    std::vector<PmConfiguration*> configurations;
    app.GetConfigs(&configurations);
    ASSERT_EQ(configurations.size(), 1u);
    PmiConfiguration& imp = *configurations[0]->Imp();
    // The settings may be missing or of another kind. Both cases end up as a null classic pointer,
    // which the assertion below catches.
    PmiSettings* settings = imp.FindToolSettings(imp.FindDebugger(L"Probix"));
    const PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
    ASSERT_NE(classic, nullptr);
    auto* driver = dynamic_cast<COHDynListOption*>(FindOption(*classic->COHSettings(), "DynDriver"));
    ASSERT_NE(driver, nullptr);
    // Selects the emulator driver. It has to be set before Save, because the workspace gets its
    // project by loading the saved file.
    driver->ValueRef().value = "PODLINK";
    ASSERT_TRUE(app.Save(nullptr));
    PmWorkspace file;
    // The project in app is a local that ends with this function, so the workspace is given an
    // object of its own on the heap.
    auto* loaded = new PmProject;
    ASSERT_EQ(loaded->Load(project, false, nullptr), PmProject::LoadOk);
    file.InsertProjectBefore(loaded, nullptr);
    ASSERT_TRUE(file.SaveAs(workspace));
}

// Runs `act` once the event loop runs again (inside a modal dialog or menu `act` waits for).
void Soon(std::function<void()> act) { QTimer::singleShot(50, qApp, std::move(act)); }

// The modal dialog with the object name, once it is shown.
QWidget* ModalDialog(const char* name) {
    // Has to run from a Soon callback, while the dialog's own event loop is active. WaitFor then
    // spins a nested loop inside it. If no such dialog shows up within its 60 seconds, the result
    // is null.
    QWidget* found = nullptr;
    WaitFor([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name) found = modal;
        return found != nullptr;
    });
    return found;
}

// The ampersand that marks the shortcut key is removed before comparing, so "&OK" matches as well
// as "OK". Null when the dialog has no such button.
QAbstractButton* OkButton(QWidget& dialog) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text().remove('&') == "OK") return button;
    return nullptr;
}

std::vector<std::string> ListTexts(QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

// Follows one session from start to end: make a project, start the IDE on it, debug, compare the
// enabled menu items while stopped and while running, then change the clock and add a breakpoint
// and look for both in the pod. The steps build on each other, so the places that later steps need
// use ASSERT and the others EXPECT.
TEST(PodSessionInTheIde, TheEmulatorMenuItsDialogsAndTriggerBreakpointsOnThePodSimulator) {
    // Comes first so that NORVIK_COM1 is set before the IDE looks for the port, and goes last,
    // after the application.
    emutest::PodLine pod(true);
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("emu-session-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    const std::string project = platform::ToStoredPath((folder / "app.ztp").string());
    const std::string workspace = platform::ToStoredPath((folder / "demo.ztw").string());
    MakeProject(folder, project, workspace);
    if (HasFatalFailure()) return;

    Prompts prompts;
    std::vector<std::string>& shown = prompts.texts;
    // The callback holds a reference to the list inside prompts, so it has to be cleared before
    // prompts goes out of scope; the end of the test does that.
    IaApplication::SetShow([&shown](const std::string& text, uint32_t) {
        shown.push_back(text);
        return 1;
    });
    IaApplication app;
    std::vector<std::string> arguments{"benchide", workspace};
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, so that vector must stay unchanged while
    // argv is in use.
    for (std::string& a : arguments) argv.push_back(a.data());
    ASSERT_TRUE(app.InitInstance(int(argv.size()), argv.data(), {kBin, PlatformFile()}));
    prompts.Install();
    IfIdleDriver idle;
    IaMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 750);
    frame.show();
    IfDesktop& desktop = IfDesktop::Instance();
    IDebugger* debugger = Debugger();
    ASSERT_NE(debugger, nullptr);
    EXPECT_TRUE(EnabledEmulatorItems().empty()) << "no emulator before the session";

    EXPECT_TRUE(frame.RouteCommand(kCmdDebug));
    // The command returns before the session is ready, so the test waits for both the state and an
    // enabled Go.
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }))
        << "state " << desktop.GetState() << ", shown " << ::testing::PrintToString(shown);

    // A VADE II+ whose probes found RAM-break and trace memory and the PROM programmer: all but
    // the REVIvez's items, with the program loaded and stopped.
    const std::vector<uint32_t> stopped = {kClockSetup,  kTimerSetup,    kTimerGo,        kTraceSetup, kTraceGo,
                                           kShowHistory, kShowTrace,     kRamBreakSetup,  kRamBreakGo, kLedSetup,
                                           kLedGo,       kProgramDevice, kBreakpointUsage};
    // Compared as a whole list, so an item enabled too many fails the test just like a missing
    // one. Of the 16 ids, the two EEPROM commands and Live Watch are absent, which leaves 13.
    EXPECT_TRUE(WaitFor([&] { return EnabledEmulatorItems() == stopped; }))
        << ::testing::PrintToString(EnabledEmulatorItems());

    // The menu as the user opens it, in the screenshot.
    QMenu* menu = nullptr;
    std::vector<std::string> titles;
    for (QMenu* candidate : frame.findChildren<QMenu*>()) {
        titles.push_back(candidate->title().toStdString());
        if (candidate->title() == "&Emulator") menu = candidate;
    }
    ASSERT_NE(menu, nullptr) << "the Emulator menu in the main menu: " << ::testing::PrintToString(titles);
    // popup returns at once, unlike exec, so the test can go on while the menu is open. The states
    // of its actions are read after it has become visible.
    menu->popup(frame.mapToGlobal(QPoint(200, 30)));
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    std::vector<std::string> disabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->isEnabled()) disabled.push_back(action->text().toStdString());
    // The two EEPROM commands are not enabled either, yet they do not appear here, so the menu
    // holds no disabled entry for them.
    EXPECT_EQ(disabled, (std::vector<std::string>{"&Live Watch Reset and Go"}));
    // The trace window shows the pod's trace buffer at first: Show History is checked.
    std::vector<std::string> checkedItems;
    for (QAction* action : menu->actions())
        if (action->isChecked()) checkedItems.push_back(action->text().toStdString());
    EXPECT_EQ(checkedItems, (std::vector<std::string>{"Show History"}));
    {
        // An open menu is a window of its own and missing from the frame's picture, so it is
        // grabbed separately and painted at its place. The painter must end before the pixmap is
        // saved.
        QPixmap shot = frame.grab();
        QPainter painter(&shot);
        painter.drawPixmap(frame.mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
        fs::create_directories(dir);
        shot.save(QString::fromStdString((dir / "emulator-menu.png").string()));
    }
    menu->hide();

    // While the program runs (once the driver runs it): no Go, no trace view change, no
    // breakpoint usage.
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    const std::vector<uint32_t> running = {kClockSetup,    kTimerSetup, kTraceSetup,
                                           kRamBreakSetup, kLedSetup,   kProgramDevice};
    EXPECT_TRUE(WaitFor([&] { return Enabled(kCmdStop) && EnabledEmulatorItems() == running; }))
        << ::testing::PrintToString(EnabledEmulatorItems());
    EXPECT_TRUE(frame.RouteCommand(kCmdStop));
    EXPECT_TRUE(WaitFor([&] { return Enabled(kCmdGo) && EnabledEmulatorItems() == stopped; }))
        << ::testing::PrintToString(EnabledEmulatorItems());

    // Clock Setup: a period below 2 is refused with its text; 25 programs the pod's clock
    // divider (0xFFFF - 24) at once.
    std::string refused;
    bool closed = false;
    // Scheduled before the command is routed, because RouteCommand does not return until the modal
    // dialog is closed. The same dialog must survive the first OK, since the second period is
    // typed into it.
    Soon([&] {
        QWidget* dialog = ModalDialog("410");
        if (!dialog) return;
        auto* period = dialog->findChild<QLineEdit*>("PeriodTime");
        period->setText("1");
        OkButton(*dialog)->click();
        refused = prompts.texts.empty() ? std::string() : prompts.texts.back();
        period->setText("25");
        OkButton(*dialog)->click();
        closed = !dialog->isVisible();
    });
    EXPECT_TRUE(frame.RouteCommand(kClockSetup));
    EXPECT_EQ(refused, "Please enter a value between 2 and 1000.");
    EXPECT_TRUE(closed);
    // 0xFFFF - 24 is 0xFFE7: the low byte E7 goes to 0x000A and the high byte FF to 0x000B.
    EXPECT_EQ(pod.Pod().Control(0x000A), 0xE7);
    EXPECT_EQ(pod.Pod().Control(0x000B), 0xFF);

    // A TriggerStart breakpoint made in the Breakpoints window's dialog.
    EXPECT_TRUE(frame.RouteCommand(kCmdBreakpoints));
    QListWidget* breakpoints = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        breakpoints = frame.findChild<QListWidget*>("Breakpoints");
        return breakpoints && breakpoints->isVisible();
    }));
    bool made = false;
    // Also scheduled ahead, since the context menu holds up sendEvent below until it closes. Each
    // way out therefore closes what is open; otherwise the test would hang instead of failing on
    // made.
    Soon([&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QMenu* fresh = popup ? popup->findChild<QMenu*>("New Breakpoint") : nullptr;
        QAction* start = nullptr;
        if (fresh)
            for (QAction* action : fresh->actions())
                if (action->text() == "TriggerStart...") start = action;
        if (!start) {
            if (popup) popup->close();
            return;
        }
        // The dialog's handler is queued before the action is triggered, because trigger blocks in
        // the modal dialog.
        Soon([&] {
            QWidget* dialog = ModalDialog("DbuBpDialog");
            if (!dialog) return;
            auto* location = dialog->findChild<QLineEdit*>("14000");
            auto* type = dialog->findChild<QLineEdit*>("14011");
            // The comma with void() lets this line close the dialog and still return nothing, as
            // the lambda's other return does.
            if (!location || !type || type->text() != "TriggerStart") return dialog->close(), void();
            // Types the name key by key as a user would, so the field sends its editing signals,
            // which setText would not do in full.
            QTest::keyClicks(location, "main");
            dialog->findChild<QAbstractButton*>("1")->click();
            made = !dialog->isVisible();
        });
        popup->close();
        start->trigger();
    });
    QContextMenuEvent context(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(breakpoints, &context);
    EXPECT_TRUE(made) << ::testing::PrintToString(prompts.texts);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> rows = ListTexts(*breakpoints);
        return std::any_of(rows.begin(), rows.end(),
                           [](const std::string& row) { return row.find("TriggerStart") != std::string::npos; });
    })) << ::testing::PrintToString(ListTexts(*breakpoints));
    // Has to be an ASSERT, because the next line dereferences begin(), which is not allowed on an
    // empty table.
    ASSERT_TRUE(WaitFor([&] { return !pod.Pod().TriggerPoints().empty(); }));
    EXPECT_EQ(pod.Pod().TriggerPoints().begin()->second, 1) << "a start point";

    debugger->EndSession();
    EXPECT_EQ(desktop.GetState(), IfDesktop::Workspace);
    EXPECT_TRUE(EnabledEmulatorItems().empty());
    // The reference is given back while the application still stands, before ExitInstance takes it
    // down.
    debugger->Release();
    app.ExitInstance();
    IaApplication::SetShow({});
    fs::remove_all(folder);
}

}  // namespace
