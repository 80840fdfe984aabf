// The debugger's benchmark programs (run.sh):
//   debugger_bench steps FOLDER SOURCE N benchide offscreen on a project of FOLDER/SOURCE: Debug,
//                                        then N Step Over commands, each until the editor shows
//                                        the new statement; prints "RESULT seconds steps"
//   debugger_bench kernelsteps PROGRAM KERNEL CORE DRIVER N
//                                        the same steps through the kernel alone, from main
//   debugger_bench condbreak PROGRAM KERNEL CORE DRIVER MACROS DONE
//                                        the program loaded with the macro file, whose set-up
//                                        sets a conditional breakpoint, runs from its start to the
//                                        breakpoint at DONE (hexadecimal); prints "RESULT seconds"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "ide/app/IaApplication.h"
#include "ide/app/IaMainFrame.h"
#include "ide/app/IaProductInfo.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Steps sends Debug and Step Over through the main frame. Go is not sent: that it is enabled
// serves as the sign that the session has stopped and takes commands again.
constexpr std::uint32_t kCmdDebug = 33038, kCmdGo = 34308, kCmdStepOver = 34392;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The installation this program was built into: the tool chain's descriptors are found there.
class Installation : public IfArgVarExpander {
public:
    // Only a text that is exactly the variable is replaced; "$ZT_DIR$/common" returns false and
    // stays as it was.
    bool Expand(std::string& text) override {
        if (text != "$ZT_DIR$") return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};

Installation gInstallation;

// The IDE's questions answered with their default buttons, printed on standard error.
class Prompts : public platform::Reporter {
public:
    // Steps installs this reporter while the IDE runs, so that a question is answered at once and
    // no dialog holds up an unattended run.
    Answer Ask(const Prompt& prompt) override {
        std::fprintf(stderr, "debugger bench: %s\n", prompt.text.c_str());
        return platform::DefaultAnswer(prompt);
    }
};

// Writes a copy of the platform versions with the installation's path filled in and returns the
// copy's path. The process id in the name keeps parallel runs apart; the caller removes the file.
std::string PlatformFile() {
    std::ifstream in(std::string(ZT_DIST_DIR) + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each search starts again from the front, so the loop ends only if the inserted path does not
    // contain the variable itself; 8 is the length of "$ZT_DIR$".
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;) text.replace(at, 8, ZT_DIST_DIR);
    const fs::path file =
        fs::temp_directory_path() / ("PlatformVersions.debugger." + std::to_string(::getpid()) + ".xml");
    // The temporary stream is closed at the end of this statement, before the caller can hand the
    // path to a reader.
    std::ofstream(file) << text;
    return file.string();
}

// Runs the IDE's events and idle time until the condition holds, for at most a minute. The loop
// sleeps until the next event, so that a step's end is seen as soon as the IDE shows it; a slow
// timer only bounds the wait (a fast one would start an idle period of the IDE at every tick).
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    // No slot is connected: the tick every 100 ms merely wakes the wait for events below, so that
    // the deadline is looked at even when the IDE is quiet.
    QTimer bound;
    bound.start(100);
    // The condition is tested ahead of the deadline and of any event, so one that already holds
    // returns true without running the event loop.
    while (!condition()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A command that no target answers for counts as disabled, the same as one that is answered with
// false.
bool Enabled(std::uint32_t command) {
    bool enabled = false;
    return IfGlobalCmdTarget::DispatchUpdateCmd(command, enabled) && enabled;
}

// Where the editor's view of the file shows the current statement: its selection, as line and
// column of both ends (from 1); all 0 when no view shows the file.
struct Shown {
    int fromLine = 0, fromColumn = 0, toLine = 0, toColumn = 0;
    bool operator==(const Shown&) const = default;
};

// Walks the editor's views and returns the selection of the first whose file name matches. A
// missing editor, no matching view and a failed query all give zeros, so callers test toLine > 0
// before they compare.
Shown ShownIn(const std::string& fileName) {
    IfUnknown* component = IfComponentRegistry::Lookup("scribepad");
    auto* editor = component ? static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID())) : nullptr;
    if (!editor) return {};
    IfUnknown* unknown = nullptr;
    // The first call starts the walk, and later ones pass the current view to get the one after
    // it. The step stands in the loop header so that the continue statements below still move on.
    for (uint16_t status = editor->GetView(0, nullptr, &unknown); status == EdStatus::kOk && unknown;
         status = editor->GetView(4, unknown, &unknown)) {
        auto* view = static_cast<IEditorView*>(unknown->QueryInterface(IfEditorViewCLSID()));
        char name[512] = {};
        if (!view || view->GetFileName(name, sizeof name) != EdStatus::kOk) continue;
        // Only the end of the name is compared, because SOURCE is relative to FOLDER while the
        // view may name the file by a longer path.
        if (!std::string(name).ends_with(fileName)) continue;
        EdIfPos start, end;
        bool selected = false;
        if (view->GetSelection(&start, &end, &selected) != EdStatus::kOk) return {};
        return {static_cast<int>(start.line), static_cast<int>(start.column), static_cast<int>(end.line),
                static_cast<int>(end.column)};
    }
    return {};
}

IDebugger* Debugger() {
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    return component ? static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID)) : nullptr;
}

// Builds loop.ztp with the one source file and loop.ztw around it in FOLDER. The workspace's path
// goes back to the caller, which passes it to the IDE as its argument.
bool MakeWorkspace(const fs::path& folder, const std::string& source, std::string& workspace) {
    fs::create_directories(folder / "settings");
    const std::string project = platform::ToStoredPath((folder / "loop.ztp").string());
    workspace = platform::ToStoredPath((folder / "loop.ztw").string());
    PmInit();
    PmProject app;
    app.SetFilePath(project);
    app.AddConfig("Debug", "SAM8", 0, nullptr);
    if (!app.InsertMemberFile(app.RootNode(), platform::ToStoredPath((folder / source).string()))) return false;
    if (!app.Save(nullptr)) return false;
    PmWorkspace file;
    // The workspace receives a project read back from disk, not the local one above, so the save
    // has to come first.
    auto* loaded = new PmProject;
    if (loaded->Load(project, false, nullptr) != PmProject::LoadOk) return false;
    file.InsertProjectBefore(loaded, nullptr);
    return file.SaveAs(workspace);
}

// Returns 2 for wrong arguments, 1 when the IDE or a step fails and 0 after a RESULT line; main
// passes this on as the exit code.
int Steps(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1) return 2;
    const fs::path folder = fs::absolute(argv[0]);
    const std::string source = argv[1];
    const int steps = std::atoi(argv[2]);
    // The configuration folder is set in the environment before Qt and the IDE start, so that
    // settings looked up there come from the benchmark's folder and not from the user's.
    const fs::path config = folder / "config";
    fs::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not temporaries.
    static int qtArgc = 3;
    static char name[] = "debugger_bench", option[] = "-platform", platform[] = "offscreen";
    static char* qtArgv[] = {name, option, platform, nullptr};
    QApplication qt(qtArgc, qtArgv);
    IfPersistentStorage& options = IfPersistentStorage::GetGlobalOptionStorage();
    options.SetPathName((config / "benchide.ini").c_str());
    // Debug makes the program first, without asking.
    options.Store("ProjectManager", "MakeBeforeDebug", 2ul);
    std::string workspace;
    if (!MakeWorkspace(folder, source, workspace)) {
        std::fprintf(stderr, "debugger bench: the project could not be made\n");
        return 1;
    }
    // Installed before InitInstance, so that messages during start-up are printed too and answered
    // with 1.
    IaApplication::SetShow([](const std::string& text, uint32_t) {
        std::fprintf(stderr, "debugger bench: %s\n", text.c_str());
        return 1;
    });
    const std::string platformFile = PlatformFile();
    // Stays 1 unless the full number of steps was timed.
    int result = 1;
    {
        // The inner block destroys the IDE before the platform file it was given is removed.
        IaApplication app;
        char program[] = "benchide";
        char* args[] = {program, workspace.data(), nullptr};
        if (!app.InitInstance(2, args, {std::string(ZT_DIST_DIR) + "/common/bin", platformFile})) {
            // This early return passes by the removal at the end, so the file is deleted here as
            // well.
            fs::remove(platformFile);
            return 1;
        }
        // Declared after the application and uninstalled below before the block ends, so the
        // installed reporter never outlives its object.
        Prompts prompts;
        platform::Reporter* previous = IfInstallReporter(&prompts);
        if (IaSplashWnd* splash = IaSplashWnd::Current()) splash->Dismiss();
        IfIdleDriver idle;
        IaMainFrame& frame = *app.MainFrame();
        frame.resize(1100, 750);
        frame.show();
        IDebugger* debugger = Debugger();
        // The session runs to main and shows its line; every step then shows the next one.
        if (debugger && frame.RouteCommand(kCmdDebug) &&
            WaitFor([] { return IfDesktop::Instance().GetState() == IfDesktop::DebugSession && Enabled(kCmdGo); }) &&
            WaitFor([&] { return ShownIn(source).toLine > 0; })) {
            // The statement shown at main is the baseline; the clock starts only after it is on
            // view, which leaves the make and the start of the session out of the figure.
            Shown shown = ShownIn(source);
            int done = 0;
            const auto start = Clock::now();
            for (; done < steps; ++done) {
                if (!frame.RouteCommand(kCmdStepOver)) break;
                const bool moved = WaitFor([&] {
                    const Shown now = ShownIn(source);
                    return now.toLine > 0 && !(now == shown) && Enabled(kCmdStepOver);
                });
                if (!moved) break;
                shown = ShownIn(source);
            }
            const double seconds = Seconds(start);
            // A break above leaves done below steps, as the index of the failed step; the message
            // adds 1 to count from one.
            if (done == steps) {
                std::printf("RESULT %.6f %d\n", seconds, done);
                result = 0;
            } else {
                const Shown now = ShownIn(source);
                std::fprintf(stderr, "debugger bench: step %d did not show a new line (%d.%d-%d.%d, step %s)\n",
                             done + 1, now.fromLine, now.fromColumn, now.toLine, now.toColumn,
                             Enabled(kCmdStepOver) ? "offered" : "not offered");
            }
            debugger->EndSession();
        } else {
            std::fprintf(stderr, "debugger bench: the session did not reach main\n");
        }
        frame.close();
        IfInstallReporter(previous);
        app.ExitInstance();
    }
    fs::remove(platformFile);
    return result;
}

// Returns 2 when the set-up fails, 1 when the program stops anywhere but at DONE, and 0 after the
// RESULT line.
int ConditionalBreak(int argc, char** argv) {
    if (argc != 6) return 2;
    const char *program = argv[0], *kernel = argv[1], *core = argv[2], *driver = argv[3], *macros = argv[4];
    // Base 16 takes the address with or without 0x: "1f40" and "0x1f40" both give 8000.
    const std::uint64_t done = std::stoull(argv[5], nullptr, 16);
    // These calls return 0 for success, so the chain stops at the first failure and a later step
    // does not run without the earlier ones.
    if (DkInit(kernel) || DkLoadProcessor(core) || DkLoadDriver(driver)) return 2;
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
    if (DkStartSession(5, args, nullptr) || DkSessionStarted()) return 2;
    char error[512] = {};
    // The macro file is added before the program is loaded, so that its set-up is in place when
    // the load happens.
    if (DkKernelTable()->AddMacroFile(macros, 0, error, sizeof error) != 0) {
        std::fprintf(stderr, "debugger bench: %s\n", error);
        return 2;
    }
    const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
    if (DkLoadApplication(program, options)) return 2;
    dkit::DkZone code;
    // An address counts only within a zone, so the breakpoint's location needs the id of the code
    // zone.
    if (!dkit::DkZone::Find("Code", code)) return 2;
    DkBreakRecord b;
    b.location = DkLocationRecord{code.GetId(), 0, done};
    std::uint32_t handle = 0;
    // The kernel gets a pointer to this object with the breakpoint; as a local of the function it
    // lives until after the kernel is unloaded.
    DkExecutor owner;  // stops the run at its breakpoint
    if (DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner, &handle))) return 2;
    const auto start = Clock::now();
    if (DkGo()) return 2;
    while (DkIsTargetExecuting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above polls with sleeps of 1 ms, so the figure can be late by about that much,
    // which matters only for very short runs.
    const double seconds = Seconds(start);
    DcLocation pc;
    // Read while the session still exists. The run may also end for another reason, so the address
    // is compared before a time is reported.
    const bool there = DkContext::GetStopContext().GetLocation(pc) == 0 && pc.GetAddress() == done;
    DkExit();
    DkUnloadKernel();
    if (!there) {
        std::fprintf(stderr, "debugger bench: the run did not stop at %llx\n", static_cast<unsigned long long>(done));
        return 1;
    }
    std::printf("RESULT %.6f\n", seconds);
    return 0;
}

// Starts the session as ConditionalBreak does but without macros, runs to main untimed, then times
// the steps with no IDE involved, for comparison with Steps.
int KernelSteps(int argc, char** argv) {
    if (argc != 5 || std::atoi(argv[4]) < 1) return 2;
    const int steps = std::atoi(argv[4]);
    if (DkInit(argv[1]) || DkLoadProcessor(argv[2]) || DkLoadDriver(argv[3])) return 2;
    const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
    if (DkStartSession(5, args, nullptr) || DkSessionStarted()) return 2;
    const std::uint8_t options[4] = {1, 1, 0, 0};  // reset after loading, normal mode
    if (DkLoadApplication(argv[0], options)) return 2;
    const std::vector<DcLocation> main = DkUle::FromText("main", false).GetLocations(true);
    if (main.empty()) return 2;
    DkBreakRecord b;
    b.location = main.front().Record();
    std::uint32_t handle = 0;
    DkExecutor owner;  // stops the run at main
    if (DkStatus(DkKernelTable()->SetBreakpoint(&b, DkClientHandle(), &owner, &handle)) || DkGo()) return 2;
    while (DkIsTargetExecuting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Removed before the clock starts, so that the breakpoint plays no part in the timed steps.
    DkKernelTable()->RemoveBreakpoint(handle);
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
        // A step only starts the target, so each one is waited for before the next. The wait
        // yields instead of sleeping, since a sleep of 1 ms could outweigh the step itself.
        if (DkStepOver(0) != 0) return 1;
        while (DkIsTargetExecuting()) std::this_thread::yield();
    }
    const double seconds = Seconds(start);
    DkExit();
    DkUnloadKernel();
    std::printf("RESULT %.6f %d\n", seconds, steps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    struct Mode {
        const char* name;
        int (*run)(int, char**);
    };
    // A mode sees its own operands from argv[0] on, since the program's and the mode's names are
    // cut off, and checks their number itself.
    const Mode modes[] = {{"steps", Steps}, {"condbreak", ConditionalBreak}, {"kernelsteps", KernelSteps}};
    if (argc >= 2)
        for (const Mode& mode : modes)
            if (std::strcmp(argv[1], mode.name) == 0) return mode.run(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: debugger_bench steps FOLDER SOURCE N | kernelsteps PROGRAM KERNEL CORE DRIVER N |"
                         " condbreak PROGRAM KERNEL CORE DRIVER MACROS DONE\n");
    return 2;
}
