/*
 * Runs the debug session as a state machine. StartSession goes from kNone to kStarted by loading
 * the kernel, processor and driver; LoadApplication goes through kLoading to kLoaded, or back to
 * kStarted when the load fails; EndSession returns to kNone. Driver errors and a changed
 * application file both lead to EndSessionOnlyAndRestart, but only the file change also loads the
 * application again. settingsPath_ ties the steps together: the storages, the kernel's session
 * file and the repeat script derive from it, and an empty path means that the session runs without
 * them.
 */
#include "debugger/gui/module/DgDebuggerModuleImpl.h"

#include <sys/stat.h>

#include <QTimer>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/flashloader/DkFlashLoaderManager.h"
#include "debugger/gui/inspect/DgExprWindows.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/gui/session/DgContextHandler.h"
#include "debugger/gui/session/DgLogHandler.h"
#include "debugger/gui/session/DgRepeatScript.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkUle.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfMenuPartImpl.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"

namespace {

using Reporter = platform::Reporter;

// Set at the end of the constructor and cleared by the destructor; it does not own the session.
DgDebuggerModuleImpl* gInstance = nullptr;

constexpr int kStopSeconds = 10;

Reporter::Answer Show(const std::string& text, Reporter::Icon icon, Reporter::Buttons buttons = Reporter::Buttons::Ok) {
    Reporter::Prompt prompt;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = buttons;
    return IfShowPrompt(prompt);
}

void ShowError(const std::string& text) { Show(text, Reporter::Icon::Error); }

// The start error names the library and the reason its status word gives.
void ReportStartError(std::uint16_t status, const std::string& path) {
    // Stays in force for a status word that has no case of its own below.
    unsigned reason = DgRes::kStrStartReasonOther;
    switch (status) {
    case 0xfff6: reason = DgRes::kStrStartReasonCannotLoad; break;
    case 0xfff5: reason = DgRes::kStrStartReasonNoEntry; break;
    case 0xfff4: reason = DgRes::kStrStartReasonRefused; break;
    case 0xfff3: reason = DgRes::kStrStartReasonVersion; break;
    default: break;
    }
    ShowError(ResFormatStr(ResFormat(DgRes::kStrStartError) % path % ResString(reason)));
}

bool Expand(std::string& text) {
    std::string failed;
    return IfExpandSingleArgVars(text, false, failed);
}

// A link to a regular file counts as a file, since stat follows links; a folder or a missing path
// does not.
bool IsFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A processor descriptor or driver named without a folder is the tool kit's when it is there.
std::string ToolkitLibrary(const std::string& name) {
    std::string candidate = "$TOOLKIT_DIR$\\bin\\" + name;
    // The test uses the mapped library name, but the unmapped one is returned, because
    // WriteRepeatScript does its own mapping. When the expansion fails or no such file exists, the
    // caller gets the name as it was given.
    if (Expand(candidate) && IsFile(platform::MapLibraryName(candidate))) return candidate;
    return name;
}

// The kernel is the installation's: it lives beside this module in the common programs' folder.
std::string KernelPath(const std::string& name) { return platform::OwnModuleFolder() + "/" + name; }

std::string Stored(const std::string& path) { return platform::ToStoredPath(path); }

IfMenu DebugMenu() {
    using namespace DgRes;
    IfMenu menu;
    menu.items.push_back(
        IfMenuItem::Popup("&Debug", {IfMenuItem::Command("&Go\tF5", kCmdGo),
                                     IfMenuItem::Command("&Break", kCmdStop),
                                     IfMenuItem::Command("&Reset", kCmdReset),
                                     IfMenuItem::Separator(),
                                     IfMenuItem::Command("Step &Over\tF10", kCmdStepOver),
                                     IfMenuItem::Command("Step &Into\tF11", kCmdStepInto),
                                     IfMenuItem::Command("Step O&ut\tShift+F11", kCmdStepOut),
                                     IfMenuItem::Separator(),
                                     IfMenuItem::Command("R&estart", kCmdRestart),
                                     IfMenuItem::Command("Re&fresh", kCmdRefresh),
                                     IfMenuItem::Separator(),
                                     IfMenuItem::Command("&Macros...", kCmdMacros),
                                     IfMenuItem::Command("&Log File...", kCmdLogFile),
                                     IfMenuItem::Command("Memory Sa&ve...", kCmdMemorySave),
                                     IfMenuItem::Command("Memory Res&tore...", kCmdMemoryRestore),
                                     IfMenuItem::Separator(),
                                     IfMenuItem::Command("&Watch", DgExprWindows::kCmdWatch),
                                     IfMenuItem::Command("&Locals", DgExprWindows::kCmdLocals),
                                     IfMenuItem::Command("&Statics", DgExprWindows::kCmdStatics),
                                     IfMenuItem::Command("&Auto", DgExprWindows::kCmdAuto),
                                     IfMenuItem::Command("Li&ve Watch", DgExprWindows::kCmdLiveWatch)}));
    return menu;
}

}  // namespace

// Watches the loaded application file: a rebuilt program is offered for a reload.
class DgDebuggerModuleImpl::ApplicationMonitor : public IfFileMonitor {
public:
    ApplicationMonitor(DgDebuggerModuleImpl& owner, const std::string& path)
        : IfFileMonitor(platform::ToPosixPath(path)), owner_(owner) {}
    void FileChanged() override { owner_.ApplicationChanged(*this); }
    // True from the moment the question is asked. It stays true after a Yes, so that no second
    // question appears before the reload deletes this monitor.
    bool questionPending = false;

private:
    DgDebuggerModuleImpl& owner_;
};

DgDebuggerModuleImpl* DgDebuggerModuleImpl::Instance() { return gInstance; }

DgDebuggerModuleImpl::DgDebuggerModuleImpl() {
    mainMenu_ =
        std::make_unique<IfMenuPartImpl>(DgRes::EnglishTexts(), "IP_MAIN", std::make_unique<IfMenu>(DebugMenu()));
    DgLogHandler::Instance().StartLogSession();
    // The session's own timer, so that nothing of the module is left in Qt's hands when the module
    // is unloaded.
    reloadTimer_ = std::make_unique<QTimer>();
    // Starting a running timer begins its interval again, so requests that come close together end
    // in one reload.
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(100);
    QObject::connect(reloadTimer_.get(), &QTimer::timeout, [this] { Reload(); });
    gInstance = this;
}

DgDebuggerModuleImpl::~DgDebuggerModuleImpl() {
    // Ended while gInstance is still set, so that code called during the shutdown can reach the
    // session through Instance. Without the test EndSession would still save and switch the
    // desktop when there is no session.
    if (state_ != State::kNone) EndSession();
    gInstance = nullptr;
}

// Derives both storage files from the project. With the directory "C:\work" and the name
// "app.v2.prj", the paths become "C:\work\settings\app.v2.dni" and "C:\work\settings\app.v2.fmt".
// It returns false, with settingsPath_ untouched, when a variable does not expand or the name is
// empty.
bool DgDebuggerModuleImpl::MakeStorages() {
    std::string directory = "$PROJ_DIR$", name = "$PROJ_FNAME$";
    if (!Expand(directory) || !Expand(name) || name.empty()) return false;
    // A backslash is added only when the directory lacks one. The result of creating the folder is
    // not looked at, so a folder that already exists is no obstacle.
    const std::string settings = directory + (directory.empty() || directory.back() == '\\' ? "" : "\\") + "settings";
    ::mkdir(platform::ToPosixPath(settings).c_str(), 0777);
    // Only the last extension is cut off; a name without a dot stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    const std::string base = settings + "\\" + name;
    settingsPath_ = base + ".dni";
    if (!debugStorage_)
        debugStorage_ = std::make_unique<IfPersistentStorage>("Debug", platform::ToPosixPath(settingsPath_).c_str());
    if (!formatStorage_)
        formatStorage_ = std::make_unique<IfPersistentStorage>("Format", platform::ToPosixPath(base + ".fmt").c_str());
    return true;
}

void DgDebuggerModuleImpl::DropStorages() {
    debugStorage_.reset();
    formatStorage_.reset();
}

void DgDebuggerModuleImpl::FreeGuiModules() {
    while (!guiModules_.empty()) {
        IfFreeGuiModule(guiModules_.back());
        guiModules_.pop_back();
    }
}

// Takes the kernel down again for a start that fails after DkInit. EndSession makes the same two
// calls itself, because it has to hide the menu and stop the dispatch between them.
void DgDebuggerModuleImpl::UnloadKit() {
    DkExit();
    DkUnloadKernel();
}

// Works only from kNone. Each failing step releases what was loaded before it and leaves state_ at
// kNone, so the start can be tried again.
bool DgDebuggerModuleImpl::StartSession(const std::string& kernel, const std::string& processor,
                                        const std::string& driver, const std::vector<std::string>& arguments,
                                        bool restart) {
    if (state_ != State::kNone) return false;
    // The result of MakeStorages is not used. When it fails, this empty path is what tells the
    // later steps that there is no settings file.
    settingsPath_.clear();
    MakeStorages();

    const std::string kernelPath = KernelPath(kernel);
    if (const std::uint16_t status = DkInit(kernelPath.c_str()); status != 0) {
        ReportStartError(status, kernelPath);
        DropStorages();
        return false;
    }
    const std::string processorPath = ToolkitLibrary(processor);
    if (const std::uint16_t status = DkLoadProcessor(processorPath.c_str()); status != 0) {
        ReportStartError(status, processorPath);
        DropStorages();
        UnloadKit();
        return false;
    }
    // The GUI half is optional: a null handle is no error and is not kept for FreeGuiModules.
    if (IfGuiModuleHandle module = IfLoadGuiModule(processorPath.c_str())) guiModules_.push_back(module);
    const std::string driverPath = ToolkitLibrary(driver);
    if (const std::uint16_t status = DkLoadDriver(driverPath.c_str()); status != 0) {
        ReportStartError(status, driverPath);
        FreeGuiModules();
        DropStorages();
        UnloadKit();
        return false;
    }
    if (IfGuiModuleHandle module = IfLoadGuiModule(driverPath.c_str())) guiModules_.push_back(module);

    arguments_.Parse(arguments);
    // Flash loaders program a target the debugger starts itself, never one it attaches to.
    const bool refused = arguments_.Attach() && !arguments_.FlashLoaders().empty();
    std::vector<const char*> backend;
    for (const std::string& argument : arguments_.Backend()) backend.push_back(argument.c_str());
    // Kept in a variable so that the pointer handed to DkStartSession stays valid during the call.
    const std::string sessionText = platform::ToPosixPath(settingsPath_);
    if (refused || DkStartSession(std::int32_t(backend.size()), backend.data(),
                                  settingsPath_.empty() ? nullptr : sessionText.c_str()) != 0) {
        FreeGuiModules();
        DropStorages();
        UnloadKit();
        return false;
    }
    dkit::DkZone::LoadZones();
    DgStartNotifyDispatch();
    // A plug-in that does not load is reported and passed over; the session goes on without it.
    for (const std::string& plugin : arguments_.Plugins()) {
        if (const std::uint16_t status = DkLoadPlugin(plugin.c_str()); status != 0) {
            ReportStartError(status, plugin);
            continue;
        }
        if (IfGuiModuleHandle module = IfLoadGuiModule(plugin.c_str())) guiModules_.push_back(module);
    }
    // Restart passes these same members in by reference, so they already hold the right values.
    if (!restart) {
        savedKernel_ = kernel;
        savedProcessor_ = processor;
        savedDriver_ = driver;
        savedArguments_ = arguments;
    }
    // Set before the broadcast, so that a receiver asking for the state finds the session started.
    state_ = State::kStarted;
    DkKernelTable()->Broadcast(kDkNotifySessionStarted);
    WriteRepeatScript(processorPath, driverPath);
    return true;
}

// Runs at the end of a start and records the library paths that this start really used, after the
// tool kit lookup. A script that cannot be written costs a warning in the log, not the session.
void DgDebuggerModuleImpl::WriteRepeatScript(const std::string& processorPath, const std::string& driverPath) {
    if (settingsPath_.empty()) return;
    DgRepeatSession session;
    session.installDir = "$ZT_DIR$";
    session.toolkitDir = "$TOOLKIT_DIR$";
    Expand(session.installDir);
    Expand(session.toolkitDir);
    session.installDir = platform::ToPosixPath(session.installDir);
    session.toolkitDir = platform::ToPosixPath(session.toolkitDir);
    session.processor = platform::MapLibraryName(processorPath);
    session.driver = platform::MapLibraryName(driverPath);
    for (const std::string& macro : arguments_.SetupMacros())
        if (!macro.empty()) session.setupMacros.push_back(macro);
    session.backend = arguments_.Backend();
    session.plugins = arguments_.Plugins();
    const std::string path = platform::ToPosixPath(settingsPath_);
    std::string reason;
    if (!DgWriteRepeatScript(path, session, reason))
        DkLogWarning(ResFormatStr(ResFormat(DgRes::kStrScriptFailed) % DgRepeatScriptPath(path)).c_str());
}

// Needs a started session with nothing loaded, so a second load must go through EndSession first.
// On failure the desktop may be left switched off; Debug and Reload bring the workspace back when
// they get false.
bool DgDebuggerModuleImpl::LoadApplication(const std::string& application) {
    if (state_ != State::kStarted) return false;
    // The kernel and the flash loaders open the files as they are given.
    const std::string path = platform::ToPosixPath(application);
    IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
    if (!logListener_) logListener_ = std::make_unique<DgLogListener>(DgLogHandler::Instance(), debugStorage_.get());

    if (!arguments_.FlashLoaders().empty()) {
        DkFlashLoaderManager manager(
            [](const char* text) {
                // The manager's callback may bring no text; the general flash loader message then
                // stands in.
                ShowError(text ? text : ResString(DgRes::kStrFlashLoaderError));
                return 0;
            },
            false);
        for (const FlashLoaderDescription& request : arguments_.FlashLoaders())
            if (!manager.AddLoader(request)) {
                ShowError(ResString(DgRes::kStrFlashLoaderError));
                return false;
            }
        if (!(arguments_.MergexImage() ? manager.ConvertImage(path) : manager.UseImageFile(path))) return false;
        // The returns above leave the state at kStarted and need no repair. From here on a failure
        // goes through LoadFailed, which sets it back.
        state_ = State::kLoading;
        // The status is signed here, while LoadFailed compares 16-bit patterns: -2 is passed on as
        // 65534, which is 0xfffe.
        if (const std::int16_t status = manager.Run(); status != 0) {
            LoadFailed(std::uint16_t(status), application);
            return false;
        }
    }
    for (const std::string& macro : arguments_.SetupMacros())
        if (!macro.empty()) DkKernelTable()->AddMacroFile(platform::ToPosixPath(macro).c_str(), 1, nullptr, 0);
    // Needed for a load without flash loaders; with them the state is kLoading already.
    state_ = State::kLoading;
    DkKernelTable()->DriverCommand("norvik_application_download", 0, nullptr);
    // From here until the load succeeds IsApplicationLoaded is true while ApplicationLoadedFlag is
    // false, which tells a load in progress from a finished one.
    applicationLoaded_ = false;
    // Attached to a running target: no reset after loading, and the reader flag.
    const std::uint8_t normal[4] = {1, 1, 0, 0}, attach[4] = {0, 1, 0, 1};
    const std::uint16_t status = DkLoadApplication(path.c_str(), arguments_.Attach() ? attach : normal);
    if (status != 0) {
        LoadFailed(status, application);
        return false;
    }
    // The program reads its arguments through __argc and __argv; a program without them runs on.
    if (arguments_.HasProgramArguments()) DkSetProgramArguments(arguments_.ProgramArguments(), path, {});
    applicationLoaded_ = true;
    state_ = State::kLoaded;
    // Kept as the caller gave it, because Reload sends it through LoadApplication, where it is
    // converted again.
    lastApplication_ = application;
    if (arguments_.Attach())
        DkGo();
    else
        RunTo();
    // The menu and the context handler come after the last failing return, because EndSession
    // undoes them only when the state was kLoaded.
    mainMenu_->Show();
    DgContextHandler::Create();
    monitor_ = std::make_unique<ApplicationMonitor>(*this, path);
    return true;
}

// Returns to kStarted, so that another load may follow, and lets the low 16 bits choose the
// reaction. 0xfffe and 0xfffc become debug events 13 and 18, for which HandleEvent restarts the
// session; 0xfffd passes without a message; other values show the load error with the path.
void DgDebuggerModuleImpl::LoadFailed(std::uint32_t status, const std::string& path) {
    state_ = State::kStarted;
    switch (status & 0xffff) {
    case 0xfffe: DgPostDebugEvent(13); break;
    case 0xfffc: DgPostDebugEvent(18); break;
    case 0xfffd: break;
    default: ShowError(ResFormatStr(ResFormat(DgRes::kStrLoadFailed) % path)); break;
    }
}

// With no location given the target stays where the load left it.
void DgDebuggerModuleImpl::RunTo() {
    const std::string text = arguments_.RunTo();
    if (text.empty()) return;
    // Text that gives no handle and text that matches no location both end in an empty list, and
    // so in the same warning.
    const DkUle location = DkUle::FromText(text, false);
    const std::vector<dkit::DcLocation> locations =
        location.GetHandle() ? location.GetLocations(true) : std::vector<dkit::DcLocation>();
    if (locations.empty()) {
        DkLogWarning(ResFormatStr(ResFormat(DgRes::kStrRunToFailed) % text).c_str());
        return;
    }
    // Where no breakpoint can be set the kernel single-steps to the location, which may take
    // long: the user decides.
    {
        // The question appears only when Set fails, and any answer but Ok leaves the target where
        // it is. The trial is removed and its block closed before the run begins. If the text
        // matched several locations, only the first is tried and used.
        DkBreakpoint trial(locations.front(), 1);
        if (trial.Set() != 0 && Show(ResFormatStr(ResFormat(DgRes::kStrSingleStepQuestion) % text),
                                     Reporter::Icon::Question, Reporter::Buttons::OkCancel) != Reporter::Answer::Ok)
            return;
        trial.Remove();
    }
    DkGoToLocations({locations.front()});
}

// Undoes the start and the load in an order in which each step still finds what it needs. Without
// a session it only saves the desktop and switches it off.
void DgDebuggerModuleImpl::EndSession() {
    IfDesktop::Instance().Save();
    // A session that is merely started keeps its desktop, so the workspace brought back after a
    // failed load stays on screen.
    if (state_ != State::kStarted) IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
    if (state_ == State::kNone) return;
    // A session that ends during kLoading does not count as loaded: its menu was not shown and its
    // context handler not created.
    const bool loaded = state_ == State::kLoaded;
    // Goes first, so that a file changing during the shutdown cannot raise the reload question.
    monitor_.reset();
    applicationLoaded_ = false;
    DkKernelTable()->DriverCommand("norvik_shutting_down", 0, nullptr);
    // An attached target is not stopped here. A stop that fails is shown, but does not hold up the
    // rest of the shutdown.
    if (loaded && !arguments_.Attach() && DkStopSynchronous(kStopSeconds) != 0)
        ShowError(ResString(DgRes::kStrStopFailed));
    if (loaded) DgContextHandler::Delete();
    // Both notices go out while the kernel and the GUI halves are still loaded, so receivers can
    // still use them.
    DkKernelTable()->Broadcast(kDkNotifySessionAboutToEnd);
    DkKernelTable()->Broadcast(kDkNotifySessionEnding);
    // The listener was given a plain pointer to debugStorage_, so it must go before DropStorages.
    logListener_.reset();
    FreeGuiModules();
    DkExit();
    if (loaded) mainMenu_->Hide();
    // The dispatch stays on across DkExit, so that notifications sent during the exit can still be
    // delivered.
    DgStopNotifyDispatch();
    DkUnloadKernel();
    state_ = State::kNone;
    DropStorages();
}

bool DgDebuggerModuleImpl::Restart() {
    StartSession(savedKernel_, savedProcessor_, savedDriver_, savedArguments_, true);
    return true;
}

bool DgDebuggerModuleImpl::EndSessionOnlyAndRestart() {
    // The command goes through the kernel's table, so it needs a session, and it must come before
    // EndSession sends its own shutdown command.
    if (state_ != State::kNone) DkKernelTable()->DriverCommand("norvik_end_session_only", 0, nullptr);
    EndSession();
    return Restart();
}

void DgDebuggerModuleImpl::ApplicationChanged(ApplicationMonitor& monitor) {
    if (monitor.questionPending) return;
    // Set before the prompt opens, so that a change reported while it is on screen does not ask
    // again. A No clears it, and the next change asks anew.
    monitor.questionPending = true;
    if (Show(ResString(DgRes::kStrFileChanged), Reporter::Icon::Question, Reporter::Buttons::YesNo) !=
        Reporter::Answer::Yes) {
        monitor.questionPending = false;
        return;
    }
    // Not from inside the monitor's own idle work: the reload deletes the monitor.
    reloadTimer_->start();
}

void DgDebuggerModuleImpl::Reload() {
    // A copy, so that LoadApplication is not handed a reference to the member it assigns.
    const std::string path = lastApplication_;
    EndSessionOnlyAndRestart();
    // If the restart failed, the state is kNone, LoadApplication returns false at once and the
    // workspace comes back.
    if (!LoadApplication(path)) IfDesktop::Instance().SetState(IfDesktop::Workspace);
}

// Events 13 and 18 both restart the session, 13 after showing an error. Neither loads the
// application again, so a successful restart ends in kStarted.
void DgDebuggerModuleImpl::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case 13:
        ShowError(ResString(DgRes::kStrDriverError));
        EndSessionOnlyAndRestart();
        break;
    case 18: EndSessionOnlyAndRestart(); break;
    case 14: DkReset(); break;
    default: break;
    }
}
