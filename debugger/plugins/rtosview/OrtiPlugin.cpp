#include "debugger/plugins/rtosview/OrtiPlugin.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/rtosview/OrtiDialogs.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiReader.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "debugger/plugins/rtosview/OrtiWindows.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

constexpr std::uint32_t kOverviewCommand = 54800;
constexpr std::uint32_t kTaskCommand = 54801;
constexpr std::uint32_t kOptionsCommand = 55817;

OrtiPlugin* instance = nullptr;

// Fires once when the program reaches main, and lets it run on.
class DetectionBreakpoint : public DkBreakpoint {
public:
    explicit DetectionBreakpoint(std::atomic<bool>& ready) : ready_(ready) {}
    int Execute() override {
        ready_ = true;
        return 0;
    }

private:
    std::atomic<bool>& ready_;
};

}  // namespace

// The debugger's settings file of the project, empty when there is none.
std::string OrtiPlugin::SettingsFile() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable())
        if (const char* text = kernel->GetSessionText(); text && *text) return text;
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug")) return storage->GetPathName();
    return std::string();
}

OrtiPlugin::OrtiPlugin() { instance = this; }

OrtiPlugin::~OrtiPlugin() {
    if (instance == this) instance = nullptr;
}

OrtiPlugin* OrtiPlugin::Instance() { return instance; }

void OrtiPlugin::GetIdentity(DkClientIdentity& identity) {
    identity.name = "Probix RTOS awareness (ORTI)";
    identity.version = "-";
}

void OrtiPlugin::Exit() {
    detection_.reset();
    active_ = false;
    OrtiSetCurrentModel(nullptr);
}

bool OrtiPlugin::Load() {
    OrtiSettings& settings = OrtiCurrentSettings();
    // The project's settings file holds the ORTI file's name: the text the host started the
    // session with, or else the file of the session's "Debug" storage.
    const std::string file = SettingsFile();
    if (!file.empty()) OrtiReadSettings(file, settings);
    if (!settings.fileName.empty() && !std::ifstream(settings.fileName)) {
        OrtiWarn(ResFormatStr(ResFormat(kOrtiFileUnreadable) % settings.fileName % std::strerror(errno)));
        settings.fileName.clear();
    }
    if (settings.fileName.empty()) {
        OrtiWarn(kOrtiNoFile);
        return false;
    }
    if (!OrtiParseFile(settings.fileName) || !OrtiCheckModel()) return false;
    tasksAvailable_ = OrtiTaskSupportReported();
    OrtiServiceTraceSupportReported();
    if (DkUle::FromText("main", false).GetLocations(true).empty()) {
        OrtiWarn(kOrtiRefused);
        return false;
    }
    return true;
}

void OrtiPlugin::OnLoadFinished() {
    active_ = false;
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
    std::uint32_t command = kTaskCommand;
    if (tasksAvailable_) {
        const OrtiTypeDecl* task = model.implementation.Find("TASK");
        entries_.push_back(
            {"TASK", task && !task->description.empty() ? task->description : "TASK", "ORTI-TASK", command++});
    }
    for (const auto& [name, type] : model.implementation.types) {
        if (tasksAvailable_ && name == "TASK") continue;
        entries_.push_back({name, type->description.empty() ? name : type->description, "ORTI-" + name, command++});
    }
    if (tasksAvailable_)
        for (size_t i = 0; const OrtiObject* object = model.NthObject("TASK", i); ++i)
            tasks_.push_back({static_cast<std::uint32_t>(i + 1), object->name});
    SetDetectionBreakpoint();
    active_ = true;
}

void OrtiPlugin::SetDetectionBreakpoint() {
    const std::vector<DcLocation> at = DkUle::FromText("main", false).GetLocations(true);
    if (at.empty()) return;
    auto breakpoint = std::make_unique<DetectionBreakpoint>(ready_);
    // A code breakpoint (kind 1) whose action lets the run go on.
    if (breakpoint->SetLocation(at.front()) == 0 && breakpoint->SetKind(1) == 0 && breakpoint->Set() == 0)
        detection_ = std::move(breakpoint);
}

void OrtiPlugin::OnRunStarted() {
    if (active_) running_ = true;
}

void OrtiPlugin::OnRunStopped() {
    if (!active_) return;
    OrtiMarkRunningTaskStale();
    running_ = false;
}

void OrtiPlugin::OnNotify(std::uint32_t code) {
    if (!active_ || code != kDkNotifyReset) return;
    ready_ = false;
    detection_.reset();
    SetDetectionBreakpoint();
}

int OrtiPlugin::StartGuiModule() {
    guiStarted_ = true;
    if (active_) MakeWindows();
    return 1;
}

int OrtiPlugin::ShutDownGuiModule() {
    DropWindows();
    guiStarted_ = false;
    return 1;
}

void OrtiPlugin::OnNotifyGui(std::uint32_t code) {
    if (!guiStarted_) return;
    if (code == kDkNotifyLoadStarting)
        DropWindows();
    else if (code == kDkNotifyLoaded)
        active_ ? MakeWindows() : DropWindows();
}

void OrtiPlugin::MakeWindows() {
    DropWindows();
    factories_ = std::make_unique<OrtiWindowFactories>(entries_);
    auto menu = std::make_unique<IfMenu>();
    std::vector<IfMenuItem> items;
    for (const WindowEntry& entry : entries_) items.push_back(IfMenuItem::Command(entry.caption, entry.command));
    items.push_back(IfMenuItem::Separator());
    items.push_back(IfMenuItem::Command("ORTI &Options...", kOptionsCommand));
    menu->items.push_back(IfMenuItem::Popup("ORTI", std::move(items)));
    menu_ = std::make_unique<IfMenuPartImpl>(nullptr, "IP_VIEW_DBG_PLUGINS", std::move(menu));
    menu_->Show();
}

void OrtiPlugin::DropWindows() {
    menu_.reset();
    if (factories_)
        for (const WindowEntry& entry : entries_) IfDesktop::Instance().CloseWindowsFromFactory(entry.key, true);
    factories_.reset();
}

bool OrtiPlugin::OnCmdMsg(std::uint32_t id) {
    if (id == kOptionsCommand) {
        OrtiDlgOptions dialog(OrtiCurrentSettings());
        // The switches are the project's: written back to its settings file at once.
        if (dialog.exec() == QDialog::Accepted && !SettingsFile().empty())
            OrtiWriteSettings(SettingsFile(), OrtiCurrentSettings());
        return true;
    }
    for (const WindowEntry& entry : entries_)
        if (entry.command == id && factories_) {
            IfDesktop::Instance().CreateWnd(entry.key, true);
            return true;
        }
    return false;
}

bool OrtiPlugin::GetTaskList(std::vector<Task>& tasks) const {
    if (!active_ || !ready_) return false;
    tasks = tasks_;
    return true;
}

std::vector<std::string> OrtiPlugin::GetRowTexts(const Task& task, const std::string& radix) const {
    std::vector<std::string> texts{task.name};
    const OrtiModel* model = OrtiCurrentModel();
    if (!model) return texts;
    const OrtiObject* object = model->NthObject("TASK", task.id - 1);
    const OrtiTypeDecl* type = model->implementation.Find("TASK");
    if (!object || !type) return texts;
    const int base = OrtiRadixFromName(radix);
    for (const auto& [name, declaration] : type->attributes)
        texts.push_back(OrtiEvaluateAttribute(*object, *declaration, base));
    return texts;
}

bool OrtiPlugin::IsRunningTask(const std::string& name) const {
    const std::string running = OrtiRunningTaskName();
    return !running.empty() && running == name;
}

std::uint16_t OrtiPlugin::GetTasks(std::vector<std::uint32_t>& tasks) {
    if (!active_) return 0xffff;
    tasks.clear();
    for (const Task& task : tasks_) tasks.push_back(task.id);
    return 0;
}

void OrtiPlugin::GetTaskName(std::string& name, std::uint32_t id) {
    for (const Task& task : tasks_)
        if (task.id == id) {
            name = task.name;
            return;
        }
    name = kOrtiNotAvailable;
}

std::uint32_t OrtiPlugin::GetCurrentTask() {
    const std::string running = OrtiRunningTaskName();
    if (running.empty()) return 0xffffffffu;
    for (const Task& task : tasks_)
        if (task.name == running) return task.id;
    return 0xffffffffu;
}

bool OrtiPlugin::TestTask(std::uint32_t task) { return GetCurrentTask() == task; }
