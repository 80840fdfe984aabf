/*
 * Ties an ORTI description to the debugger. OnLoadFinished runs Load, which finds, reads and
 * checks the project's file, and then fills the window entries and the task list that the menus,
 * windows and task queries draw on. A breakpoint at main sets ready_, which stepping and the list
 * of task objects wait for. Kernel notifications keep running_ and ready_ current, while GUI
 * notifications build and drop the windows. A stepper is made in RunStepper, marked in
 * OnRunStarted, retired in OnRunStopped and deleted by DeleteEndedSteppers, with stepperLock_
 * guarding the handover between threads.
 */
#include "debugger/plugins/rtosview/OrtiPlugin.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <QApplication>

#include "common/resources/ResFormat.h"
#include "common/resources/ResModuleRecord.h"
#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/plugins/framework/DpBreakStepper.h"
#include "debugger/plugins/rtosview/OrtiDialogs.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "debugger/plugins/rtosview/OrtiWindows.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfMenuPartImpl.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/framework/gui/IfToolBar.h"

namespace {

constexpr std::uint32_t kOverviewCommand = 54800;
// First number for the per-type windows, counted up by one per type in OnLoadFinished. The Command
// values begin at 55810, which leaves 1009 numbers (54801 to 55809) in between.
constexpr std::uint32_t kTaskCommand = 54801;
constexpr std::uint32_t kToolbarResource = 27152;

OrtiPlugin* instance = nullptr;

// The prompts and tool tips of the task steps.
constexpr ResStringEntry kTexts[] = {
    {OrtiPlugin::kStepOver, "Step the running task over the statement\nTask Step Over"},
    {OrtiPlugin::kInstructionStepOver, "Step the running task over the instruction\nTask Instruction Step Over"},
    {OrtiPlugin::kNextStatement, "Run the running task to its next statement\nTask Next Statement"},
    {OrtiPlugin::kStepInto, "Step the running task into the statement\nTask Step Into"},
    {OrtiPlugin::kStepOut, "Run the running task out of its function\nTask Step Out"},
    {OrtiPlugin::kInstructionStepInto, "Step the running task into the instruction\nTask Instruction Step Into"},
    {OrtiPlugin::kToggleToolbar, "Show or hide the task stepping toolbar\nTask Stepping Toolbar"},
};

// A function-local static, because the module record keeps pointers to this table after
// StartGuiModule has returned.
const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

ResModuleRecord& Record() {
    static ResModuleRecord record;
    return record;
}

// The RTOS menu: the running task's steps and the switch of their toolbar.
IfMenu RtosMenu() {
    using C = OrtiPlugin;
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Popup(
        "&RTOS",
        {IfMenuItem::Command("Task Step &Over", C::kStepOver), IfMenuItem::Command("Task Step &Into", C::kStepInto),
         IfMenuItem::Command("Task Step Ou&t", C::kStepOut),
         IfMenuItem::Command("Task &Next Statement", C::kNextStatement), IfMenuItem::Separator(),
         IfMenuItem::Command("Task Instruction Step O&ver", C::kInstructionStepOver),
         IfMenuItem::Command("Task Instruction Step Int&o", C::kInstructionStepInto), IfMenuItem::Separator(),
         IfMenuItem::Command("Task Stepping &Toolbar", C::kToggleToolbar)}));
    return menu;
}

}  // namespace

// The debugger's settings file of the project, empty when there is none.
std::string OrtiPlugin::SettingsFile() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable())
        if (const char* text = kernel->GetSessionText(); text && *text) return text;
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug")) return storage->GetPathName();
    return std::string();
}

OrtiPlugin::OrtiPlugin() { instance = this; }

// The check keeps a plug-in constructed later reachable through Instance() when an earlier one is
// destroyed.
OrtiPlugin::~OrtiPlugin() {
    if (instance == this) instance = nullptr;
}

OrtiPlugin* OrtiPlugin::Instance() { return instance; }

void OrtiPlugin::GetIdentity(DkClientIdentity& identity) {
    identity.name = "Probix RTOS awareness (ORTI)";
    identity.version = "-";
}

void OrtiPlugin::Exit() {
    {
        std::lock_guard lock(stepperLock_);
        stepper_.reset();
        runningStepper_ = nullptr;
    }
    // Called after the block above has released stepperLock_: it takes the same mutex, which is
    // not recursive.
    DeleteEndedSteppers();
    detection_.reset();
    SetActive(false);
    OrtiSetCurrentModel(nullptr);
}

bool OrtiPlugin::Load() {
    // A reference to the shared settings, so what is read or chosen here is also what the options
    // dialog shows and OnCmdMsg writes back.
    OrtiSettings& settings = OrtiCurrentSettings();
    // The project's settings file holds the ORTI file's name: the text the host started the
    // session with, or else the file of the session's "Debug" storage.
    const std::string file = SettingsFile();
    if (!file.empty()) OrtiReadSettings(file, settings);
    // With askFile set the stored name is not probed, since the dialog is about to replace it.
    if (!settings.fileName.empty() && !settings.askFile && !std::ifstream(settings.fileName)) {
        const std::string text =
            ResFormatStr(ResFormat(kOrtiFileUnreadable) % settings.fileName % std::strerror(errno));
        // A box in the debugger's windows; the log in a batch run.
        if (guiStarted_ && IfIsGuiThread())
            IfShowPrompt({.text = text, .caption = kOrtiDialogCaption, .icon = platform::Reporter::Icon::Warning});
        else
            OrtiWarn(text);
        // An empty name makes the condition below ask for another file, just as if none had been
        // stored.
        settings.fileName.clear();
    }
    // The choice is the project's: kept in its settings file for the next load.
    if ((settings.fileName.empty() || settings.askFile) && AskForFile(settings.fileName) &&
        !settings.fileName.empty() && !file.empty())
        OrtiWriteSettings(file, settings);
    // Still empty when the dialog was cancelled or could not be shown for a missing name. With
    // askFile set but no dialog possible, AskForFile leaves the stored name alone and the load
    // goes on with it.
    if (settings.fileName.empty()) {
        OrtiWarn(kOrtiNoFile);
        return false;
    }
    // The order matters: the parse installs the current model that the check and the two feature
    // queries below work on.
    if (!OrtiParseFile(settings.fileName) || !OrtiCheckModel()) return false;
    tasksAvailable_ = OrtiTaskSupportReported();
    // Called for its warning alone; the load goes on whatever it answers.
    OrtiServiceTraceSupportReported();
    // The detection breakpoint is set on main, so a program in which the symbol can't be resolved
    // is refused here, before any entries or tasks are made.
    try {
        ResolveSymbol("main");
    } catch (const Exception&) {
        OrtiWarn(kOrtiRefused);
        return false;
    }
    return true;
}

bool OrtiPlugin::AskForFile(std::string& path) const {
    // Only the debugger's windows ask; a batch run never waits for a user.
    if (!guiStarted_ || !IfIsGuiThread()) return false;
    IfFileDialog dialog(true, "ort", "*.ort", 0, kOrtiFileFilter, QApplication::activeWindow());
    dialog.setWindowTitle(kOrtiFileDialogTitle);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    // Cancelling also returns true but empties the path, so the caller can tell a cancelled dialog
    // from one that could not be shown.
    path = dialog.DoModal() == QDialog::Accepted ? dialog.Selection().front().toStdString() : std::string();
    return true;
}

void OrtiPlugin::OnLoadFinished() {
    // Goes inactive before the lists are cleared, so that both GetTasks overloads refuse while the
    // old tasks are destroyed and the new ones built. Task pointers handed out earlier end with
    // tasks_.clear().
    SetActive(false);
    ready_ = false;
    detection_.reset();
    tasks_.clear();
    entries_.clear();
    if (!Load()) {
        OrtiWarn(kOrtiInactive);
        OrtiSetCurrentModel(nullptr);
        return;
    }
    const OrtiModel& model = *OrtiCurrentModel();
    entries_.push_back({"OVERVIEW", kOrtiOverview, "ORTI-OVERVIEW", kOverviewCommand});
    // The task window takes the first number, then the other types follow in name order. With task
    // support and the types ALARM, OS and TASK, the overview is 54800, TASK 54801, ALARM 54802 and
    // OS 54803.
    std::uint32_t command = kTaskCommand;
    if (tasksAvailable_) {
        const OrtiTypeDecl* task = model.implementation.Find("TASK");
        entries_.push_back(
            {"TASK", task && !task->description.empty() ? task->description : "TASK", "ORTI-TASK", command++});
    }
    for (const auto& [name, type] : model.implementation.types) {
        // TASK already has its entry. Without task support it is listed here like any other type.
        if (tasksAvailable_ && name == "TASK") continue;
        entries_.push_back({name, type->description.empty() ? name : type->description, "ORTI-" + name, command++});
    }
    // Ids start at 1, so the object at index 0 gets id 1; Task::GetRowTexts relies on this when it
    // looks up id_ - 1. NthObject ends the loop by returning null past the last TASK object.
    if (tasksAvailable_)
        for (size_t i = 0; const OrtiObject* object = model.NthObject("TASK", i); ++i)
            tasks_.push_back(
                std::make_unique<Task>(static_cast<std::uint32_t>(i + 1), object->name, DkContext(), *this));
    SetDetectionBreakpoint();
    SetActive(true);
}

// Hands over ready_ itself, so callers clear it before they set a new breakpoint.
void OrtiPlugin::SetDetectionBreakpoint() { detection_ = DpRtosPlugin::SetDetectionBreakpoint("main", ready_); }

void OrtiPlugin::OnRunStarted() {
    if (!IsActive()) return;
    running_ = true;
    std::lock_guard lock(stepperLock_);
    // Remembers which stepper belongs to this run. It is null for a run that no step started, and
    // OnRunStopped then retires nothing.
    runningStepper_ = stepper_.get();
}

void OrtiPlugin::OnRunStopped() {
    if (!IsActive()) return;
    // The running task may have changed during the run, so the remembered name is dropped before
    // the stopped state is announced through running_.
    OrtiMarkRunningTaskStale();
    running_ = false;
    // The stepper of the run that stopped ends; one the GUI made for the next run (the target
    // counts as stopped before this notification) stays. Its breakpoints go now; the object
    // goes on the GUI thread, which made it and may still hold a copy of its algorithm.
    std::lock_guard lock(stepperLock_);
    if (stepper_ && stepper_.get() == runningStepper_) {
        stepper_->ClearBreakpoints();
        ended_.push_back(std::move(stepper_));
    }
    runningStepper_ = nullptr;
}

void OrtiPlugin::DeleteEndedSteppers() {
    // The swap empties the shared list under the lock, and the steppers are destroyed when this
    // local goes out of scope, after the lock is released. Their destructors therefore don't hold
    // up the kernel's thread in OnRunStopped.
    std::vector<std::unique_ptr<DpSystemBreakStepper>> ended;
    {
        std::lock_guard lock(stepperLock_);
        ended.swap(ended_);
    }
}

void OrtiPlugin::OnNotify(std::uint32_t code) {
    if (!IsActive() || code != kDkNotifyReset) return;
    // After a reset the program has to reach main again, so the tasks count as unknown until the
    // new breakpoint is hit. The old breakpoint is dropped before its successor is made.
    ready_ = false;
    detection_.reset();
    SetDetectionBreakpoint();
}

int OrtiPlugin::StartGuiModule() {
    guiStarted_ = true;
    // The library's own resources, so that its toolbar is known by this library's name.
    DbuCheckFrameworkVersion(&Texts());
    Record() = ResModuleRecord{&Texts(), &Texts()};
    DbuInitResourceModule(Record());
    IfGuiResources::AddToolBar(
        DbuGetResourceInstance(), IfResourceKey(kToolbarResource),
        {{kStepInto, kStepOver, kNextStatement, kStepOut, 0, kInstructionStepInto, kInstructionStepOver}});
    // Covers a load that finished before the GUI started; later loads build their windows through
    // OnNotifyGui.
    if (IsActive()) MakeWindows();
    return 1;
}

// Undoes StartGuiModule in reverse: windows, menus and toolbar go before the resources they were
// made with.
int OrtiPlugin::ShutDownGuiModule() {
    DropWindows();
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DbuExitResourceModule(Record());
    guiStarted_ = false;
    return 1;
}

void OrtiPlugin::OnNotifyGui(std::uint32_t code) {
    // Comes before the guiStarted_ test, so ended steppers are deleted even when the GUI module
    // was not started.
    if (code == kDkNotifyStopped) DeleteEndedSteppers();
    if (!guiStarted_) return;
    if (code == kDkNotifyLoadStarting)
        DropWindows();
    else if (code == kDkNotifyLoaded)
        IsActive() ? MakeWindows() : DropWindows();
}

void OrtiPlugin::MakeWindows() {
    // Makes the call repeatable: a second load replaces the menus and factories instead of adding
    // to them.
    DropWindows();
    // Built from entries_, the same list that gives the menu its commands and that OnCmdMsg
    // searches, so all three agree on keys and numbers.
    factories_ = std::make_unique<OrtiWindowFactories>(entries_);
    auto menu = std::make_unique<IfMenu>();
    std::vector<IfMenuItem> items;
    for (const WindowEntry& entry : entries_) items.push_back(IfMenuItem::Command(entry.caption, entry.command));
    items.push_back(IfMenuItem::Separator());
    items.push_back(IfMenuItem::Command("ORTI &Options...", kOptions));
    menu->items.push_back(IfMenuItem::Popup("ORTI", std::move(items)));
    menu_ = std::make_unique<IfMenuPartImpl>(nullptr, "IP_VIEW_DBG_PLUGINS", std::move(menu));
    menu_->Show();
    mainMenu_ = std::make_unique<IfMenuPartImpl>(nullptr, "IP_MAIN", std::make_unique<IfMenu>(RtosMenu()));
    mainMenu_->Show();
    toolbar_ = std::make_unique<IfToolBar>(kToolbarResource);
    // Restores the user's last choice, which outlives the toolbar object across loads.
    if (toolbarShown_) toolbar_->Show();
}

void OrtiPlugin::DropWindows() {
    toolbar_.reset();
    mainMenu_.reset();
    menu_.reset();
    // Windows are closed by their factory keys while the factories still exist; the factories go
    // last.
    if (factories_)
        for (const WindowEntry& entry : entries_) IfDesktop::Instance().CloseWindowsFromFactory(entry.key, true);
    factories_.reset();
}

// Matches by name, since the evaluation yields a task name and not an id. Null means that no name
// is known or that no TASK object bears it.
OrtiPlugin::Task* OrtiPlugin::RunningTask() const {
    const std::string running = OrtiRunningTaskName();
    if (running.empty()) return nullptr;
    for (const std::unique_ptr<Task>& task : tasks_)
        if (task->GetName() == running) return task.get();
    return nullptr;
}

bool OrtiPlugin::CanStep() const {
    // The task lookup stands last, so the running task's name is asked for only when the target is
    // stopped and past main.
    return IsActive() && ready_ && !running_ && !DkIsTargetExecuting() && tasksAvailable_ && RunningTask();
}

// The return value tells whether the command is handled here at all; `enabled` is set just for
// those.
bool OrtiPlugin::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case kStepOver:
    case kInstructionStepOver:
    case kNextStatement:
    case kStepInto:
    case kStepOut:
    case kInstructionStepInto: enabled = CanStep(); return true;
    case kToggleToolbar: enabled = true; return true;
    case kOptions: enabled = !DkIsTargetExecuting(); return true;
    default: return false;
    }
}

bool OrtiPlugin::OnCmdMsg(std::uint32_t id) {
    using Step = void (DpRtosPlugin::*)(DpRtosPlugin::Task&);
    static const std::pair<std::uint32_t, Step> steps[] = {
        {kStepInto, &DpRtosPlugin::StepInto},
        {kStepOver, &DpRtosPlugin::StepOver},
        {kNextStatement, &DpRtosPlugin::NextStatement},
        {kStepOut, &DpRtosPlugin::StepOut},
        {kInstructionStepInto, &DpRtosPlugin::InstructionStepInto},
        {kInstructionStepOver, &DpRtosPlugin::InstructionStepOver},
    };
    for (const auto& [command, step] : steps)
        if (command == id) {
            // Tests CanStep again, because the state may have changed since the command was last
            // enabled. A step that isn't possible is swallowed and still counts as handled.
            if (Task* task = CanStep() ? RunningTask() : nullptr) (this->*step)(*task);
            return true;
        }
    if (id == kToggleToolbar) {
        if (!toolbar_) return true;
        // Asks the toolbar for its real state instead of flipping the flag, so a toolbar hidden by
        // other means is shown again at the first click.
        toolbarShown_ = !toolbar_->Impl().IsShown();
        toolbarShown_ ? toolbar_->Show() : toolbar_->Hide();
        return true;
    }
    if (id == kOptions) {
        OrtiDlgOptions dialog(OrtiCurrentSettings());
        // The switches are the project's: written back to its settings file at once.
        if (dialog.exec() == QDialog::Accepted && !SettingsFile().empty())
            OrtiWriteSettings(SettingsFile(), OrtiCurrentSettings());
        return true;
    }
    // Window commands are looked up last and need the factories; between DropWindows and
    // MakeWindows they stay unhandled.
    for (const WindowEntry& entry : entries_)
        if (entry.command == id && factories_) {
            IfDesktop::Instance().CreateWnd(entry.key, true);
            return true;
        }
    return false;
}

// Gives out plain pointers that tasks_ keeps owning. Unlike the overload that returns ids, it also
// waits for ready_, as the tasks' values are not known before main.
bool OrtiPlugin::GetTasks(std::vector<DpRtosPlugin::Task*>& tasks) {
    tasks.clear();
    if (!IsActive() || !ready_) return false;
    for (const std::unique_ptr<Task>& task : tasks_) tasks.push_back(task.get());
    return true;
}

int OrtiPlugin::RunStepper(const DkStepAlgorithm& algorithm, DpRtosPlugin::Task& task) {
    DeleteEndedSteppers();
    DpSystemBreakStepper* stepper = nullptr;
    {
        std::lock_guard lock(stepperLock_);
        // Replaces a stepper whose run did not start. The raw pointer is taken under the lock, but
        // Step runs outside it because OnRunStarted and OnRunStopped lock the same mutex.
        stepper_ = std::make_unique<DpSystemBreakStepper>(algorithm, task, *this);
        stepper = stepper_.get();
    }
    // The target is stopped: nothing but this thread uses the stepper until its run starts.
    return stepper->Step();
}

void OrtiPlugin::Task::GetRowTexts(std::vector<std::string>& texts) const {
    // `texts` works both ways: its first element, if any, names the radix on entry and must be
    // read before assign overwrites it with the task's name. Without a model, object or TASK type,
    // the row holds just the name.
    const std::string radix = texts.empty() ? std::string("kHex") : texts.front();
    texts.assign(1, name_);
    const OrtiModel* model = OrtiCurrentModel();
    if (!model) return;
    const OrtiObject* object = model->NthObject("TASK", id_ - 1);
    const OrtiTypeDecl* type = model->implementation.Find("TASK");
    if (!object || !type) return;
    const int base = OrtiRadixFromName(radix);
    for (const auto& [name, declaration] : type->attributes)
        texts.push_back(OrtiEvaluateAttribute(*object, *declaration, base));
}

bool OrtiPlugin::IsRunningTask(const std::string& name) const {
    // During a run a remembered name may be out of date, so it is evaluated afresh; while stopped
    // the remembered one will do.
    if (running_) OrtiMarkRunningTaskStale();
    const std::string running = OrtiRunningTaskName();
    return !running.empty() && running == name;
}

std::uint16_t OrtiPlugin::GetTasks(std::vector<std::uint32_t>& tasks) {
    // 0xffff is -1 in 16 bits. The caller's vector is left untouched in that case.
    if (!IsActive()) return 0xffff;
    tasks.clear();
    for (const std::unique_ptr<Task>& task : tasks_) tasks.push_back(task->GetId());
    return 0;
}

void OrtiPlugin::GetTaskName(std::string& name, std::uint32_t id) {
    for (const std::unique_ptr<Task>& task : tasks_)
        if (static_cast<std::uint32_t>(task->GetId()) == id) {
            name = task->GetName();
            return;
        }
    // An unknown id gets a text to show instead of an error.
    name = kOrtiNotAvailable;
}

std::uint32_t OrtiPlugin::GetCurrentTask() {
    // While the target runs (a step's breakpoint asks on the kernel's thread) the value is
    // read anew every time.
    if (running_) OrtiMarkRunningTaskStale();
    const Task* task = RunningTask();
    // All bits set means no task; real ids start at 1.
    return task ? static_cast<std::uint32_t>(task->GetId()) : 0xffffffffu;
}
