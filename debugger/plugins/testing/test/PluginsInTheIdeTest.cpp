// benchide with the build's modules, offscreen, debugging the test RTOS (tests/rtos, built by
// quillc) in the simulator with the coverage, profiling, stack and RTOS-awareness plug-ins in
// the session: the installation offers them for the configuration, the project's debugger
// settings load them, and the project manager hands them to the debugger. Each plug-in's window opens
// in the debug layout, profiling is switched on from its window, Go runs the program to its
// end, and the windows show what the run did. The screenshot plugins-session goes to
// build/screens/ for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/plugins/testing/HelpTopicRecorder.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCmdGo = 34308, kCmdStop = 34309;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char config[] = "/tmp/pgideXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        static int argc = 3;
        static char name[] = "plugins_ide_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        fs::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The installation for the project engine: the test program does not live in it.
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

std::string PlatformFile() {
    std::ifstream in(std::string(ZT_DIST_DIR) + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;) text.replace(at, 8, ZT_DIST_DIR);
    const fs::path file = fs::path(ZT_TEST_BINARY_DIR) / ("PlatformVersions." + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << text;
    return file.string();
}

// Runs the IDE's event loop until the condition holds, for at most a minute.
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

// The IDE's questions and messages, answered with their default buttons.
class Prompts : public platform::Reporter {
public:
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

bool Enabled(uint32_t command) {
    bool enabled = false;
    return IfGlobalCmdTarget::DispatchUpdateCmd(command, enabled) && enabled;
}

// The texts of a list's rows, as its model shows them.
std::vector<std::vector<std::string>> Rows(QTreeView& list) {
    std::vector<std::vector<std::string>> rows;
    QAbstractItemModel* model = list.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.push_back(model->index(r, c).data().toString().toStdString());
        rows.push_back(row);
    }
    return rows;
}

// The buttons of the frame's toolbar of that key (the module's name and the toolbar's number);
// -1 without such a toolbar.
int ToolBarButtons(QWidget& frame, const char* key) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* bar = frame.findChild<QToolBar*>(key);
    return bar ? static_cast<int>(bar->actions().size()) : -1;
}

std::string Calls(QTreeWidget& list, const std::string& function) {
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0).toStdString() == function) return list.topLevelItem(i)->text(1).toStdString();
    return "(no row)";
}

TEST(PluginsInTheIde, EachPluginsWindowShowsTheRunOfTheTestRtos) {
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("plugins-ide-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    const fs::path rtos = fs::path(ZT_SOURCE_DIR) / "tests" / "rtos";
    fs::copy_file(rtos / "roundrobin.c", folder / "app.c");
    fs::copy_file(rtos / "roundrobin.ort", folder / "app.ort");
    // The program, built as the plug-in tests build theirs.
    const std::string kit = e2e::DistDir() + "/sam8/";
    auto r = e2e::Run({.argv = {e2e::ToolPath("quillc"), "-r", "app.c"}, .dir = folder.string(), .unset = {"ZEDOZE8"}});
    ASSERT_EQ(r.code, 0) << r.out;
    r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "app.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                           kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40", "-D_CSTACK_SIZE=0",
                           "-s", "__program_start", "-rt", "-o", "app.d18"},
                  .dir = folder.string(),
                  .unset = {"ZEDOZE8"}});
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string program = (folder / "app.d18").string();
    // The project's debugger settings name its ORTI file.
    std::ofstream(folder / "settings" / "app.dni")
        << "[ORTI-PLUGIN]\nORTIFileName=" << (folder / "app.ort").string() << "\n";

    const std::string project = platform::ToStoredPath((folder / "app.ztp").string());
    const std::string workspace = platform::ToStoredPath((folder / "demo.ztw").string());
    {
        PmInit();
        PmProject app;
        app.SetFilePath(project);
        PmConfiguration* debug = app.AddConfig("Debug", "SAM8", 0, nullptr);
        ASSERT_NE(debug, nullptr);
        // The installation offers its plug-ins for the configuration, none loaded by default;
        // the user ticks all four on the debugger's plug-ins page, which stores them so.
        std::vector<std::string> offered;
        for (const PmConfiguration::Plugin& plugin : debug->GetDebuggerPlugins()) {
            offered.push_back(plugin.name + " " + plugin.dllFile.substr(plugin.dllFile.find_last_of("\\/") + 1));
            EXPECT_FALSE(plugin.loadState) << plugin.name;
            EXPECT_TRUE(debug->SetDebuggerPluginLoadState(plugin.dllFile, true)) << plugin.dllFile;
        }
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (std::vector<std::string>{"Code Coverage covermap.dll", "Profiling profiling.dll",
                                                     "RTOS Awareness (ORTI) rtosview.dll", "Stack stack.dll"}));
        ASSERT_TRUE(app.InsertMemberFile(app.RootNode(), platform::ToStoredPath((folder / "app.c").string())));
        ASSERT_TRUE(app.Save(nullptr));
        PmWorkspace file;
        auto* loaded = new PmProject;
        ASSERT_EQ(loaded->Load(project, false, nullptr), PmProject::LoadOk);
        file.InsertProjectBefore(loaded, nullptr);
        ASSERT_TRUE(file.SaveAs(workspace));
    }
    Prompts prompts;
    std::vector<std::string>& shown = prompts.texts;
    IaApplication::SetShow([&shown](const std::string& text, uint32_t) {
        shown.push_back(text);
        return 1;
    });
    IaApplication app;
    std::vector<std::string> arguments{"benchide", workspace};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    ASSERT_TRUE(app.InitInstance(int(argv.size()), argv.data(), {kBin, PlatformFile()}));
    prompts.Install();
    IfIdleDriver idle;
    IaMainFrame& frame = *app.MainFrame();
    frame.resize(1200, 800);
    frame.show();
    IfDesktop& desktop = IfDesktop::Instance();

    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    ASSERT_NE(component, nullptr);
    auto* debugger = static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID));
    ASSERT_NE(debugger, nullptr);
    // The project manager set the debugger up for the configuration when the workspace opened,
    // with the plug-ins the project's debugger settings load.
    ASSERT_TRUE(debugger->Debug(program.c_str())) << ::testing::PrintToString(shown);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }))
        << ::testing::PrintToString(shown);

    // Each plug-in's window, opened through the desktop as its menu command opens it.
    for (const char* name : {"CovermapPlugin", "Profiling", "STACK2", "ORTI-TASK"}) {
        desktop.CreateWnd(name, true);
        ASSERT_NE(desktop.GetWindow(name), nullptr) << name << ::testing::PrintToString(shown);
    }
    // The RTOS plug-in's six task steps have their toolbar in the main frame (and a separator).
    EXPECT_EQ(ToolBarButtons(frame, "rtosview1"), 7);
    // Its switch in the RTOS menu hides it and shows it again.
    constexpr uint32_t kToggleTaskToolbar = 55816;
    EXPECT_TRUE(Enabled(kToggleTaskToolbar));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(kToggleTaskToolbar));
    EXPECT_EQ(ToolBarButtons(frame, "rtosview1"), -1);
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(kToggleTaskToolbar));
    EXPECT_EQ(ToolBarButtons(frame, "rtosview1"), 7);
    QWidget* profiling = desktop.GetWindow("Profiling");
    auto* toggle = profiling->findChild<QToolButton*>("9987");
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return toggle->isEnabled(); }));
    toggle->click();
    ASSERT_TRUE(toggle->isChecked()) << ::testing::PrintToString(shown);
    auto* refresh = profiling->findChild<QToolButton*>("9986");
    ASSERT_NE(refresh, nullptr);
    refresh->click();  // automatic refresh at every stop

    // Coverage collected from the start.
    auto* collect = desktop.GetWindow("CovermapPlugin")->findChild<QToolButton*>("36102");
    ASSERT_NE(collect, nullptr);
    ASSERT_TRUE(WaitFor([&] { return collect->isEnabled(); }));
    if (!collect->isChecked()) collect->click();

    // Go: the program runs to its end, where the library stops it.
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo) && !Enabled(kCmdStop); }))
        << ::testing::PrintToString(shown) << " go " << Enabled(kCmdGo) << " stop " << Enabled(kCmdStop);

    // The desktop may have made the windows anew meanwhile: they are asked for again.
    ASSERT_NE(desktop.GetWindow("Profiling"), nullptr);
    auto* calls = desktop.GetWindow("Profiling")->findChild<QTreeWidget*>("Profiling");
    ASSERT_NE(calls, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Calls(*calls, "schedule") == "6"; })) << Calls(*calls, "schedule");
    EXPECT_EQ(Calls(*calls, "blink_step"), "3");
    EXPECT_EQ(Calls(*calls, "print_step"), "3");

    auto* tasks = desktop.GetWindow("ORTI-TASK")->findChild<QTreeView*>("ORTI-TASK");
    ASSERT_NE(tasks, nullptr);
    // After the run both tasks are ready and have run three times; no task runs.
    EXPECT_TRUE(WaitFor([&] {
        const auto rows = Rows(*tasks);
        return rows.size() == 3 && rows[0][1] == "blink" && rows[0].size() > 4 && rows[0][3] == "0x0003";
    })) << ::testing::PrintToString(Rows(*tasks));

    auto* coverage = desktop.GetWindow("CovermapPlugin")->findChild<QTreeWidget*>("CovermapTree");
    ASSERT_NE(coverage, nullptr);
    ASSERT_EQ(coverage->topLevelItemCount(), 1);
    // Reload shows what ran: the whole program but the library's functions without statements.
    desktop.GetWindow("CovermapPlugin")->findChild<QToolButton*>("36098")->click();
    const std::string root = coverage->topLevelItem(0)->text(0).toStdString();
    EXPECT_EQ(root.rfind("app ", 0), 0u) << root;
    EXPECT_NE(root, "app 0.00%");

    auto* stacks = desktop.GetWindow("STACK2")->findChild<QComboBox*>("51229");
    ASSERT_NE(stacks, nullptr);
    EXPECT_EQ(stacks->count(), 1);

    // F1 in each plug-in window opens its help topic (the overview as its menu opens it).
    desktop.CreateWnd("ORTI-OVERVIEW", true);
    ASSERT_NE(desktop.GetWindow("ORTI-OVERVIEW"), nullptr);
    HelpTopicRecorder help;
    // (A new window may have the desktop make the others anew: each is asked for again.)
    const std::pair<const char*, const char*> helped[] = {
        {"CovermapPlugin", "CovermapTree"}, {"Profiling", "Profiling"},         {"STACK2", "STACK2"},
        {"ORTI-TASK", "ORTI-TASK"},         {"ORTI-OVERVIEW", "ORTI-OVERVIEW"},
    };
    for (const auto& [name, view] : helped) {
        QWidget* window = desktop.GetWindow(name);
        ASSERT_NE(window, nullptr) << name;
        QWidget* list = window->objectName() == view ? window : window->findChild<QWidget*>(view);
        ASSERT_NE(list, nullptr) << name;
        QTest::keyClick(list, Qt::Key_F1);
    }
    EXPECT_EQ(help.topics, (std::vector<std::string>{"DG_WND_COVERMAP", "DG_WND_PROFILING", "STACK_PLUGIN_WINDOW",
                                                     "HelpTag_Orti_Plugin_TaskInspectionWindow",
                                                     "HelpTag_Orti_Plugin_OverviewWindow"}));

    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    QApplication::processEvents();
    frame.grab().save(QString::fromStdString((screens / "plugins-session.png").string()));

    debugger->EndSession();
    EXPECT_FALSE(debugger->IsSessionActive());
    EXPECT_EQ(ToolBarButtons(frame, "rtosview1"), -1);
    EXPECT_EQ(desktop.GetState(), IfDesktop::Workspace);
    debugger->Release();
    app.ExitInstance();
    IaApplication::SetShow({});
    fs::remove_all(folder);
}

}  // namespace
