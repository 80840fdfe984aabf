// benchide with the build's modules, offscreen, on a project of examples/hello/hello.msa: Debug
// makes the program and starts the real kernel, processor descriptor and simulator; the debug
// layout replaces the workspace's; Go runs the program, whose greeting shows in Terminal I/O; the
// program rebuilt on disk is offered for reload and loaded again; ending the session gives the
// workspace its layout back and unloads every library of the session. A kernel that is missing,
// or a driver of another major version, shows the start error and leaves nothing loaded. Break
// halts a program running an endless loop, and the editor shows where; the memory image and log
// file dialogs open over a session, and the module's own warnings reach the IDE's prompts. Break ends a console read that waits for Terminal I/O input.
// An interrupt ordered in the Interrupt Setup dialog fires, its routine prints in Terminal I/O,
// the Interrupt Log lists it and the Forced Interrupt window triggers one more. The screenshots
// debug-session, debug-break, debug-break-read and debug-interrupts go to build/screens/.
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

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/e2e/ToolRun.h"
#include "tests/tavrowriter/TavroDebugBreakModule.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCmdDebug = 33038, kCmdGo = 34308, kCmdStop = 34309, kCmdTerminalIO = 34393, kCmdMemory = 34305,
                   kCmdSymbolicMemory = 34492, kCmdWatch = 34306, kCmdLocals = 34394, kCmdStatics = 34499,
                   kCmdAuto = 34463, kCmdLiveWatch = 34482, kCmdLogFile = 34386, kCmdMemoryRestore = 34502,
                   kCmdMemorySave = 34503, kCmdControlBar = 33042;

// The text of the Terminal I/O window's output, empty while there is none.
QString TerminalOutput(QWidget& frame) {
    QPlainTextEdit* output = frame.findChild<QPlainTextEdit*>("52224");
    return output ? output->toPlainText() : QString();
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char config[] = "/tmp/dgideXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        IfPersistentStorage& options = IfPersistentStorage::GetGlobalOptionStorage();
        options.SetPathName((std::string(config) + "/benchide.ini").c_str());
        // Debug makes the program first, without asking.
        options.Store("ProjectManager", "MakeBeforeDebug", 2ul);
        static int argc = 3;
        static char name[] = "scopeview_ide_test", option[] = "-platform", platform[] = "offscreen";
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

void Screenshot(QWidget& widget, const char* name) {
    const fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    QApplication::processEvents();
    widget.grab().save(QString::fromStdString((dir / name).string()));
}

// Runs the IDE's event loop until the condition holds, for at most a minute.
// The loop waits for events as the IDE's does, so that the framework's idle time comes.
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

// The IDE's questions and messages in place of its message boxes, answered with their default
// buttons; installed once the IDE has installed its own.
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

// The session's libraries this process has mapped, by file name.
std::vector<std::string> MappedSessionLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);)
        for (const char* name : {"/kernel.so", "/coredesc.so", "/mimicdrv.so"})
            if (line.size() > std::strlen(name) && line.ends_with(name) &&
                std::find(found.begin(), found.end(), name + 1) == found.end())
                found.push_back(name + 1);
    std::sort(found.begin(), found.end());
    return found;
}

bool Enabled(uint32_t command) {
    bool enabled = false;
    return IfGlobalCmdTarget::DispatchUpdateCmd(command, enabled) && enabled;
}

// A program that never ends by itself: it counts in a register for ever.
constexpr const char* kSpin = "        NAME    spin\n"
                              "        PUBLIC  main\n"
                              "        RSEG    CODE\n"
                              "main:   CLR     R8\n"
                              "loop:   INC     R8\n"
                              "        JR      loop\n"
                              "        END\n";

// A program that asks the library for a character through the debug break and writes it back,
// for ever.
constexpr const char* kAsk = "        NAME    ask\n"
                             "        PUBLIC  main\n"
                             "        EXTERN  __read, __write\n"
                             "        RSEG    TINY_Z:IDATA\n"
                             "buffer: DS      2\n"
                             "        RSEG    CODE\n"
                             "main:   CLR     R14\n"
                             "        CLR     R15\n"
                             "        LD      R12,#HIGH(buffer)\n"
                             "        LD      R13,#LOW(buffer)\n"
                             "        CLR     R10\n"
                             "        LD      R11,#1\n"
                             "        CALL    __read\n"
                             "        LD      R10,R14\n"
                             "        LD      R11,R15\n"
                             "        LD      R12,#HIGH(buffer)\n"
                             "        LD      R13,#LOW(buffer)\n"
                             "        CLR     R14\n"
                             "        LD      R15,#1\n"
                             "        CALL    __write\n"
                             "        JR      main\n"
                             "        END\n";

// A program that waits in a loop with the first interrupt source enabled; its routine prints a
// star.
constexpr const char* kTick = "        NAME    tick\n"
                              "        PUBLIC  main\n"
                              "        EXTERN  putchar\n"
                              "IMR     EQU     0DDH\n"
                              "        COMMON  INTVEC\n"
                              "        DW      isr\n"
                              "        RSEG    CODE\n"
                              "main:   LD      IMR,#1\n"
                              "        EI\n"
                              "loop:   INC     R8\n"
                              "        JR      loop\n"
                              "isr:    PUSH    R14\n"
                              "        PUSH    R15\n"
                              "        CLR     R14\n"
                              "        LD      R15,#2AH\n"
                              "        CALL    putchar\n"
                              "        POP     R15\n"
                              "        POP     R14\n"
                              "        IRET\n"
                              "        END\n";

// Assembles and links a program of the folder with the tool kit's start-up code and library; with
// `debugBreak`, the C declarations of the library's debug break go before the library.
std::string BuildProgram(const fs::path& folder, const std::string& name, const char* source, bool debugBreak) {
    std::ofstream(folder / (name + ".msa")) << source;
    const std::string kit = std::string(ZT_DIST_DIR) + "/sam8/";
    auto r = e2e::Run(
        {.argv = {e2e::ToolPath("quilla"), name + ".msa", "-r"}, .dir = folder.string(), .unset = {"ZEDOZE8"}});
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<std::string> link = {e2e::ToolPath("joinex"), name + ".r18"};
    if (debugBreak) {
        const std::vector<std::uint8_t> declarations = tavrotest::DebugBreakDeclarations();
        std::ofstream(folder / "dbgbreak.r18", std::ios::binary)
            .write(reinterpret_cast<const char*>(declarations.data()), std::streamsize(declarations.size()));
        link.insert(link.end(), {"dbgbreak.r18", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20", "-D_CSTACK_SIZE=0"});
    }
    link.insert(link.end(), {"clsam8ss.r18", "-I" + kit + "lib/", "-f", kit + "config/lnksam8.xcl", "-s",
                             "__program_start", "-rt", "-o", name + ".d18"});
    r = e2e::Run({.argv = link, .dir = folder.string(), .unset = {"ZEDOZE8"}});
    EXPECT_EQ(r.code, 0) << r.out;
    return (folder / (name + ".d18")).string();
}

// The line (from 1) of the caret in the editor's view of the file, 0 when no view shows it.
int CaretLineIn(const std::string& fileName) {
    IfUnknown* component = IfComponentRegistry::Lookup("scribepad");
    auto* editor = component ? static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID())) : nullptr;
    if (!editor) return 0;
    IfUnknown* unknown = nullptr;
    for (uint16_t status = editor->GetView(0, nullptr, &unknown); status == EdStatus::kOk && unknown;
         status = editor->GetView(4, unknown, &unknown)) {
        auto* view = static_cast<IEditorView*>(unknown->QueryInterface(IfEditorViewCLSID()));
        char name[512] = {};
        if (!view || view->GetFileName(name, sizeof name) != EdStatus::kOk) continue;
        if (!std::string(name).ends_with(fileName)) continue;
        EdIfPos start, end;
        bool selected = false;
        return view->GetSelection(&start, &end, &selected) == EdStatus::kOk ? end.line : 0;
    }
    return 0;
}

// Chooses a menu command by its caption, as a user does (the simulator's commands have ids of their
// module's own).
bool ChooseMenuCommand(QWidget& frame, const QString& caption) {
    for (QAction* action : frame.findChildren<QAction*>())
        if (action->text().section('\t', 0, 0) == caption) {
            action->trigger();
            return true;
        }
    return false;
}

IDebugger* Debugger() {
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    return component ? static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID)) : nullptr;
}

TEST(DgDebugSessionInTheIde, DebugRunsTheProgramInTheSimulatorUnderTheDebugLayout) {
    const fs::path folder = fs::path(ZT_TEST_BINARY_DIR) / ("dg-session-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    const fs::path source = folder / "hello.msa";
    fs::copy_file(fs::path(ZT_SOURCE_DIR) / "examples" / "hello" / "hello.msa", source);
    const std::string project = platform::ToStoredPath((folder / "app.ztp").string());
    const std::string workspace = platform::ToStoredPath((folder / "demo.ztw").string());
    {
        PmInit();
        PmProject app;
        app.SetFilePath(project);
        app.AddConfig("Debug", "SAM8", 0, nullptr);
        ASSERT_TRUE(app.InsertMemberFile(app.RootNode(), platform::ToStoredPath(source.string())));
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
    // As the IDE program runs its idle time.
    IfIdleDriver idle;
    IaMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 750);
    frame.show();
    IfDesktop& desktop = IfDesktop::Instance();
    ASSERT_EQ(desktop.GetState(), IfDesktop::Workspace);
    const int workspaceDepth = desktop.Depth();
    IDebugger* debugger = Debugger();
    ASSERT_NE(debugger, nullptr) << ::testing::PrintToString(shown);
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    EXPECT_TRUE(frame.RouteCommand(kCmdDebug));
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession; }))
        << "state " << desktop.GetState() << ", shown " << ::testing::PrintToString(shown);
    EXPECT_TRUE(debugger->IsSessionActive());
    EXPECT_EQ(desktop.Depth(), workspaceDepth + 1) << "the debug layout stands on the workspace's";
    EXPECT_EQ(MappedSessionLibraries(), (std::vector<std::string>{"coredesc.so", "kernel.so", "mimicdrv.so"}));
    EXPECT_TRUE(fs::exists(folder / "settings" / "app.probix.sh"));
    // The toolbar's debug button makes and restarts the session while it runs.
    frame.UpdateToolBars();
    ASSERT_NE(frame.MainToolBar(), nullptr);
    const auto debugButton = [&] {
        for (QAction* action : frame.MainToolBar()->actions())
            if (action->data().toUInt() == kCmdDebug || action->data().toUInt() == 33054) return action;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(debugButton(), nullptr);
    EXPECT_EQ(debugButton()->data().toUInt(), 33054u);
    frame.UpdateToolBars();
    EXPECT_TRUE(debugButton()->isEnabled());

    // Go: the program prints its greeting in the Terminal I/O window, then waits there for input,
    // stopped at the library's break, so Go is offered again.
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo); }));
    EXPECT_FALSE(Enabled(kCmdStop));
    EXPECT_TRUE(frame.RouteCommand(kCmdTerminalIO));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([&] { return TerminalOutput(frame).contains("Hi!"); })) << TerminalOutput(frame).toStdString();
    Screenshot(frame, "debug-session.png");
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo) && !Enabled(kCmdStop); }));

    // The data windows of the session: Memory opens one more window at every command, each
    // listing the kernel's zones; Symbolic Memory opens once.
    ASSERT_TRUE(Enabled(kCmdMemory));
    // Memory windows are tabs of one docking window, each its own.
    const auto memoryWindows = [&] {
        int tabs = 0;
        for (QWidget* widget : frame.findChildren<QWidget*>())
            if (auto* dock = dynamic_cast<IfDockingWnd*>(widget))
                for (int i = 0; i < dock->TabCount(); ++i) {
                    std::string factory;
                    dock->TabAt(i).GetValue("Factory", factory);
                    tabs += factory == "Memory";
                }
        return tabs;
    };
    const auto before = memoryWindows();
    EXPECT_TRUE(frame.RouteCommand(kCmdMemory));
    ASSERT_TRUE(WaitFor([&] { return memoryWindows() == before + 1; }));
    EXPECT_TRUE(frame.RouteCommand(kCmdMemory));
    ASSERT_TRUE(WaitFor([&] { return memoryWindows() == before + 2; }));
    // The shown one's zone list holds the kernel's zones.
    QWidget* memoryWindow = frame.findChild<QWidget*>("Memory");
    ASSERT_NE(memoryWindow, nullptr);
    auto* zones = memoryWindow->findChild<QComboBox*>("4153");
    ASSERT_NE(zones, nullptr);
    EXPECT_GT(zones->count(), 1);
    EXPECT_TRUE(frame.RouteCommand(kCmdSymbolicMemory));
    ASSERT_TRUE(WaitFor([&] { return frame.findChild<QWidget*>("SymbolicMemory") != nullptr; }));
    Screenshot(frame, "memory-windows-session.png");

    // The expression windows: Watch opens one more window at every command, Locals, Statics
    // and Auto one each; the simulator reads no memory while running, so Live Watch is not offered.
    const auto tabsOf = [&](const std::string& name) {
        int tabs = 0;
        for (QWidget* widget : frame.findChildren<QWidget*>())
            if (auto* dock = dynamic_cast<IfDockingWnd*>(widget))
                for (int i = 0; i < dock->TabCount(); ++i) {
                    std::string factory;
                    dock->TabAt(i).GetValue("Factory", factory);
                    tabs += factory == name;
                }
        return tabs;
    };
    // A docking window makes the view of its selected tab only: the window just opened.
    const auto shows = [](const char* name) {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == name) return true;
        return false;
    };
    const int watches = tabsOf("Watch");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(frame.RouteCommand(kCmdWatch));
        ASSERT_TRUE(WaitFor([&] { return tabsOf("Watch") == watches + i && shows("Watch"); }));
    }
    for (const char* name : {"Locals", "Statics", "Auto"}) {
        const uint32_t command = name[0] == 'L' ? kCmdLocals : name[0] == 'S' ? kCmdStatics : kCmdAuto;
        ASSERT_TRUE(Enabled(command)) << name;
        EXPECT_TRUE(frame.RouteCommand(command));
        EXPECT_TRUE(frame.RouteCommand(command));
        ASSERT_TRUE(WaitFor([&] { return tabsOf(name) == 1 && shows(name); })) << name << " " << tabsOf(name);
    }
    EXPECT_FALSE(Enabled(kCmdLiveWatch));
    Screenshot(frame, "expression-windows-session.png");

    // The program rebuilt on disk: the question, and after Yes the session starts again on it.
    const fs::path program = folder / "Debug" / "Exe" / "app.d18";
    const size_t asked = shown.size();
    fs::last_write_time(program, fs::last_write_time(program) + std::chrono::seconds(2));
    const auto reloadQuestion = [&] {
        return std::count_if(shown.begin() + asked, shown.end(),
                             [](const std::string& text) { return text.find("changed on disk") != std::string::npos; });
    };
    ASSERT_TRUE(WaitFor([&] { return reloadQuestion() == 1; })) << ::testing::PrintToString(shown);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }));
    EXPECT_EQ(reloadQuestion(), 1) << "asked once";
    EXPECT_EQ(desktop.Depth(), workspaceDepth + 1);
    EXPECT_EQ(MappedSessionLibraries(), (std::vector<std::string>{"coredesc.so", "kernel.so", "mimicdrv.so"}));

    debugger->EndSession();
    EXPECT_FALSE(debugger->IsSessionActive());
    frame.UpdateToolBars();
    EXPECT_EQ(debugButton()->data().toUInt(), uint32_t(kCmdDebug)) << "the button starts a session again";
    EXPECT_EQ(desktop.GetState(), IfDesktop::Workspace);
    EXPECT_EQ(desktop.Depth(), workspaceDepth);
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());
    EXPECT_FALSE(Enabled(kCmdGo));
    EXPECT_FALSE(Enabled(kCmdMemory));
    EXPECT_TRUE(fs::exists(folder / "settings" / "app.dni")) << "the session's settings file";

    // A kernel that is not there: the start error names it and its reason; nothing is loaded.
    shown.clear();
    const char* const none[] = {nullptr};
    ASSERT_TRUE(debugger->SetUp("nokernel.dll", "coredesc.dll", "mimicdrv.dll", 0, none, "app.d18", "SAM8"));
    EXPECT_FALSE(debugger->Debug((folder / "Debug" / "Exe" / "app.d18").c_str()));
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("nokernel.dll"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("could not be loaded"), std::string::npos) << shown[0];
    EXPECT_FALSE(debugger->IsSessionActive());
    EXPECT_EQ(desktop.GetState(), IfDesktop::Workspace);
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    // A driver of another major version: the start error gives that reason; nothing stays loaded.
    prompts.texts.clear();
    ASSERT_TRUE(debugger->SetUp("kernel.dll", "coredesc.dll", FAKE_DRIVER_OTHER_MAJOR, 0, none, "app.d18", "SAM8"));
    EXPECT_FALSE(debugger->Debug(program.c_str()));
    ASSERT_EQ(prompts.texts.size(), 1u) << ::testing::PrintToString(prompts.texts);
    EXPECT_NE(prompts.texts[0].find("fake_driver_3_0"), std::string::npos) << prompts.texts[0];
    EXPECT_NE(prompts.texts[0].find("version"), std::string::npos) << prompts.texts[0];
    EXPECT_FALSE(debugger->IsSessionActive());
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    // Break halts a running program: Go on the endless loop, Break offered while it runs, and the
    // stop shows the loop's line in the editor with Go offered again.
    prompts.texts.clear();
    const std::string spin = BuildProgram(folder, "spin", kSpin, false);
    const char* const spinArguments[] = {"--core", "sam8x", "-d", "sim"};
    ASSERT_TRUE(debugger->SetUp("kernel.dll", "coredesc.dll", "mimicdrv.dll", int(std::size(spinArguments)),
                                spinArguments, "spin.d18", "SAM8"));
    ASSERT_TRUE(debugger->Debug(spin.c_str())) << ::testing::PrintToString(prompts.texts);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdStop); })) << "running";
    EXPECT_FALSE(Enabled(kCmdGo));
    EXPECT_TRUE(frame.RouteCommand(kCmdStop));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo) && !Enabled(kCmdStop); })) << "stopped";
    ASSERT_TRUE(WaitFor([] { return CaretLineIn("spin.msa") == 5 || CaretLineIn("spin.msa") == 6; }))
        << "caret at " << CaretLineIn("spin.msa");
    Screenshot(frame, "debug-break.png");

    // The session's memory image and log file commands: each opens its dialog over the session,
    // the image dialogs with the zones the debugger's windows list.
    const auto dialogOf = [&](uint32_t command) {
        std::string name;
        int zones = -1;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            name = dialog->objectName().toStdString();
            if (auto* list = dialog->findChild<QComboBox*>("4127")) zones = list->count();
            dialog->close();
        });
        EXPECT_TRUE(frame.RouteCommand(command));
        return std::make_pair(name, zones);
    };
    for (uint32_t command : {kCmdMemorySave, kCmdMemoryRestore, kCmdLogFile}) EXPECT_TRUE(Enabled(command)) << command;
    const auto save = dialogOf(kCmdMemorySave), restore = dialogOf(kCmdMemoryRestore), logFile = dialogOf(kCmdLogFile);
    EXPECT_EQ(save.first, "1862");
    EXPECT_EQ(restore.first, "1868");
    EXPECT_GT(save.second, 1);
    EXPECT_EQ(restore.second, save.second);
    EXPECT_EQ(logFile.first, "1803");
    // A log file that cannot be opened: the module's warning reaches the IDE's prompts.
    prompts.texts.clear();
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        dialog->findChild<QCheckBox*>("4139")->setChecked(true);
        const fs::path unwritable = folder / "no-such-folder" / "debug.log";
        dialog->findChild<QLineEdit*>("4148")->setText(QString::fromStdString(unwritable.string()));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        if (dialog->isVisible()) dialog->close();
    });
    EXPECT_TRUE(frame.RouteCommand(kCmdLogFile));
    EXPECT_TRUE(std::any_of(prompts.texts.begin(), prompts.texts.end(), [](const std::string& text) {
        return text.ends_with("The log file cannot be opened.");
    })) << ::testing::PrintToString(prompts.texts);
    // The control-bar switch: disabled while the frame has no bar 59473; with one, it is checked
    // while the bar shows and hides or shows it.
    EXPECT_FALSE(Enabled(kCmdControlBar));
    auto* bar = new QToolBar(&frame);
    bar->setObjectName("59473");
    frame.addToolBar(bar);
    bar->show();
    EXPECT_TRUE(Enabled(kCmdControlBar));
    bool checked = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCheck(kCmdControlBar, checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(frame.RouteCommand(kCmdControlBar));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCheck(kCmdControlBar, checked));
    EXPECT_FALSE(checked);
    delete bar;
    debugger->EndSession();
    for (uint32_t command : {kCmdMemorySave, kCmdMemoryRestore, kCmdLogFile}) EXPECT_FALSE(Enabled(command)) << command;
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    // A session ended while its program runs: the libraries go, and the wake-ups their threads
    // left in the IDE's queue are handled after them without running their code.
    ASSERT_TRUE(debugger->SetUp("kernel.dll", "coredesc.dll", "mimicdrv.dll", int(std::size(spinArguments)),
                                spinArguments, "spin.d18", "SAM8"));
    ASSERT_TRUE(debugger->Debug(spin.c_str())) << ::testing::PrintToString(prompts.texts);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdStop); })) << "running";
    debugger->EndSession();
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());
    QApplication::processEvents();
    EXPECT_EQ(desktop.GetState(), IfDesktop::Workspace);

    // Break ends a console read that waits for input: the program asks the library for a
    // character through the debug break, Break stops it there, and a line typed afterwards
    // completes the read, so that Go goes on with the typed character.
    prompts.texts.clear();
    const std::string ask = BuildProgram(folder, "ask", kAsk, true);
    const char* const askArguments[] = {"/plugin", "rtlhook.dll", "--core", "sam8x", "-d", "sim"};
    ASSERT_TRUE(debugger->SetUp("kernel.dll", "coredesc.dll", "mimicdrv.dll", int(std::size(askArguments)),
                                askArguments, "ask.d18", "SAM8"));
    ASSERT_TRUE(debugger->Debug(ask.c_str())) << ::testing::PrintToString(prompts.texts);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdTerminalIO));
    QWidget* terminal = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (terminal = frame.findChild<QWidget*>("TerminalIO")) != nullptr; }));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([&] { return Enabled(kCmdStop) && terminal->windowTitle().contains("Input needed"); }))
        << terminal->windowTitle().toStdString();
    EXPECT_TRUE(frame.RouteCommand(kCmdStop));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo) && !Enabled(kCmdStop); })) << "the read gave up";
    auto* input = terminal->findChild<QLineEdit*>("52225");
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QTest::keyClicks(input, "k");
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([&] { return TerminalOutput(frame).contains("k"); })) << TerminalOutput(frame).toStdString();
    Screenshot(frame, "debug-break-read.png");
    // It asks for the next character again.
    ASSERT_TRUE(WaitFor([&] { return Enabled(kCmdStop) && terminal->windowTitle().contains("Input needed"); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdStop));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo); }));
    debugger->EndSession();
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    // The interrupt road: an order made in the Interrupt Setup dialog fires at its cycle and its
    // routine prints a star in Terminal I/O, the Interrupt Log lists it, and the Forced Interrupt
    // window triggers one more.
    prompts.texts.clear();
    const std::string tick = BuildProgram(folder, "tick", kTick, false);
    const std::string device = std::string(ZT_DIST_DIR) + "/sam8/config/iosam8x.ddf";
    const char* const tickArguments[] = {"/plugin", "rtlhook.dll", "--core", "sam8x",
                                         "-d",      "sim",         "-p",     device.c_str()};
    ASSERT_TRUE(debugger->SetUp("kernel.dll", "coredesc.dll", "mimicdrv.dll", int(std::size(tickArguments)),
                                tickArguments, "tick.d18", "SAM8"));
    ASSERT_TRUE(debugger->Debug(tick.c_str())) << ::testing::PrintToString(prompts.texts);
    ASSERT_TRUE(WaitFor([&] { return desktop.GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }));
    EXPECT_TRUE(frame.RouteCommand(kCmdTerminalIO));
    std::string ordered;
    QTimer::singleShot(0, [&] {
        QWidget* setup = QApplication::activeModalWidget();
        if (!setup || setup->objectName() != "IDD_IRQ_DIALOG") return;
        setup->findChild<QCheckBox*>("50176")->setChecked(true);
        QTimer::singleShot(0, [&] {
            QWidget* settings = QApplication::activeModalWidget();
            if (!settings || settings->objectName() != "IDD_IRQ_SETTINGS") return;
            settings->findChild<QComboBox*>("50186")->setCurrentText("INT0");
            settings->findChild<QLineEdit*>("50188")->setText("3000");
            settings->findChild<QPushButton*>("50197")->click();
        });
        setup->findChild<QPushButton*>("50181")->click();
        if (auto* list = setup->findChild<QTreeWidget*>("50180"); list && list->topLevelItemCount() == 1)
            ordered = list->topLevelItem(0)->text(0).toStdString();
        setup->findChild<QPushButton*>("50177")->click();
    });
    EXPECT_TRUE(ChooseMenuCommand(frame, "&Interrupt Setup..."));
    ASSERT_EQ(ordered, "INT0");
    EXPECT_TRUE(ChooseMenuCommand(frame, "Interrupt &Log"));
    EXPECT_TRUE(ChooseMenuCommand(frame, "&Forced Interrupt"));
    EXPECT_TRUE(frame.RouteCommand(kCmdGo));
    ASSERT_TRUE(WaitFor([&] { return TerminalOutput(frame).count('*') == 1; })) << TerminalOutput(frame).toStdString();
    const auto logged = [&] {
        std::vector<std::string> rows;
        auto* log = frame.findChild<QAbstractItemView*>("InterruptLog");
        for (int row = 0; log && row < log->model()->rowCount(); ++row) {
            std::string text;
            for (int column = 0; column < log->model()->columnCount(); ++column)
                text += log->model()->index(row, column).data().toString().toStdString() + "|";
            rows.push_back(text);
        }
        return rows;
    };
    ASSERT_TRUE(WaitFor([&] { return !logged().empty(); }));
    EXPECT_NE(logged().front().find("INT0"), std::string::npos) << ::testing::PrintToString(logged());
    // One more, forced from the window while the program runs.
    auto* forced = frame.findChild<QAbstractItemView*>("ForcedInterrupt");
    ASSERT_NE(forced, nullptr);
    ASSERT_TRUE(WaitFor([&] { return forced->model()->rowCount() > 0; }));
    for (int row = 0; row < forced->model()->rowCount(); ++row)
        if (forced->model()->index(row, 0).data().toString() == "INT0")
            forced->setCurrentIndex(forced->model()->index(row, 0));
    auto* trigger = frame.findChild<QPushButton*>("50199");
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(WaitFor([&] { return trigger->isEnabled(); }));
    trigger->click();
    ASSERT_TRUE(WaitFor([&] { return TerminalOutput(frame).count('*') == 2; })) << TerminalOutput(frame).toStdString();
    Screenshot(frame, "debug-interrupts.png");
    EXPECT_TRUE(frame.RouteCommand(kCmdStop));
    ASSERT_TRUE(WaitFor([] { return Enabled(kCmdGo); }));
    debugger->EndSession();
    EXPECT_TRUE(MappedSessionLibraries().empty()) << ::testing::PrintToString(MappedSessionLibraries());

    debugger->Release();
    app.ExitInstance();
    IaApplication::SetShow({});
    fs::remove_all(folder);
}

}  // namespace
