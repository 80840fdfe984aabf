#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "debugger/kit/DkContext.h"
#include "debugger/plugins/framework/DpRtosPlugin.h"

class DkBreakpoint;
class DpSystemBreakStepper;
class IfMenuPartImpl;
class IfToolBar;
class OrtiWindowFactories;

// The RTOS-awareness plug-in of rtosview: at every application load it reads the project's
// ORTI file, checks it and, when it is usable, lists the operating system's tasks for the
// kernel and offers one window per object type (the task list, a list per other type, the
// overview of the whole file), and steps the running task while the others run on. The tasks'
// values are known only once the program has reached main (the operating system's tables are
// set up by then): a breakpoint at main that does not stop tells it, anew after every reset.
class OrtiPlugin : public DpRtosPlugin {
public:
    class Task : public DpRtosPlugin::Task {
    public:
        Task(std::uint32_t id, std::string name, DkContext context, const OrtiPlugin& plugin)
            : id_(id), name_(std::move(name)), context_(std::move(context)), plugin_(plugin) {}
        int GetId() const override { return static_cast<int>(id_); }
        std::string GetName() const override { return name_; }
        // The TASK object's name, then every TASK attribute in name order.
        void GetRowTexts(std::vector<std::string>& texts) const override;
        DkContext GetContext() const override { return context_; }

    private:
        std::uint32_t id_;  // 1 for the first TASK object, in the object table's order
        std::string name_;
        DkContext context_;
        const OrtiPlugin& plugin_;
    };
    // One window per entry of the ORTI menu.
    struct WindowEntry {
        std::string typeKey;  // "OVERVIEW", "TASK" or a type name
        std::string caption;
        std::string key;  // "ORTI-" + type key
        std::uint32_t command;
    };
    // The task-specific steps of the running task, and their toolbar.
    enum Command : std::uint32_t {
        kStepOver = 55810,
        kInstructionStepOver = 55811,
        kNextStatement = 55812,
        kStepInto = 55813,
        kStepOut = 55814,
        kInstructionStepInto = 55815,
        kToggleToolbar = 55816,
        kOptions = 55817,
    };

    OrtiPlugin();
    ~OrtiPlugin() override;
    static OrtiPlugin* Instance();

    // The kernel side.
    void GetIdentity(DkClientIdentity& identity) override;
    void OnLoadFinished() override;
    void OnRunStarted() override;
    void OnRunStopped() override;
    void OnNotify(std::uint32_t code) override;
    void Exit() override;
    // The GUI side.
    int StartGuiModule() override;
    int ShutDownGuiModule() override;
    void OnNotifyGui(std::uint32_t code) override;

    // The RTOS plug-in: the tasks once the program has reached main, and the step of one.
    bool GetTasks(std::vector<DpRtosPlugin::Task*>& tasks) override;
    using DpRtosPlugin::GetTasks;
    int RunStepper(const DkStepAlgorithm& algorithm, DpRtosPlugin::Task& task) override;

    // The task provider: every task from the load on (-1 while inactive).
    std::uint16_t GetTasks(std::vector<std::uint32_t>& tasks) override;
    void GetTaskName(std::string& name, std::uint32_t task) override;
    std::uint32_t GetCurrentTask() override;

    bool IsReady() const { return ready_; }
    bool TasksAvailable() const { return tasksAvailable_; }
    bool IsRunningTask(const std::string& name) const;
    const std::vector<WindowEntry>& Entries() const { return entries_; }

protected:
    bool OnCmdMsg(std::uint32_t id) override;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;

private:
    static std::string SettingsFile();
    bool Load();
    // The file dialog for the ORTI file: `path` the chosen file, empty when cancelled; false
    // when no dialog can be shown.
    bool AskForFile(std::string& path) const;
    void SetDetectionBreakpoint();
    void MakeWindows();
    void DropWindows();
    // The first task whose name is the running task's; null when none is.
    Task* RunningTask() const;
    bool CanStep() const;
    // On the GUI thread: the steppers whose runs have stopped.
    void DeleteEndedSteppers();

    std::atomic<bool> ready_{false};
    std::atomic<bool> running_{false};
    bool tasksAvailable_ = false;
    bool guiStarted_ = false;
    // Whether the toolbar is shown, for the library's life.
    bool toolbarShown_ = true;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<WindowEntry> entries_;
    std::unique_ptr<DkBreakpoint> detection_;
    // The step under way: made on the GUI thread, ended on the kernel's when the run that
    // it started stops, deleted on the GUI thread (the algorithm's handle counts its copies
    // without a lock).
    std::mutex stepperLock_;
    std::unique_ptr<DpSystemBreakStepper> stepper_;
    DpSystemBreakStepper* runningStepper_ = nullptr;
    std::vector<std::unique_ptr<DpSystemBreakStepper>> ended_;
    std::unique_ptr<OrtiWindowFactories> factories_;
    std::unique_ptr<IfMenuPartImpl> menu_;
    std::unique_ptr<IfMenuPartImpl> mainMenu_;
    std::unique_ptr<IfToolBar> toolbar_;
};
