#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DkTaskProvider.h"
#include "debugger/plugins/framework/DpProbixPlugin.h"

class DkBreakpoint;
class IfMenuPartImpl;
class OrtiWindowFactories;

// The RTOS-awareness plug-in of rtosview: at every application load it reads the project's
// ORTI file, checks it and, when it is usable, lists the operating system's tasks for the
// kernel and offers one window per object type (the task list, a list per other type, the
// overview of the whole file). The tasks' values are known only once the program has reached
// main (the operating system's tables are set up by then): a breakpoint at main that does not
// stop tells it, anew after every reset.
class OrtiPlugin : public DpProbixPlugin, public DkTaskProvider {
public:
    struct Task {
        std::uint32_t id;  // 1 for the first TASK object, in the object table's order
        std::string name;
    };
    // One window per entry of the ORTI menu.
    struct WindowEntry {
        std::string typeKey;  // "OVERVIEW", "TASK" or a type name
        std::string caption;
        std::string key;  // "ORTI-" + type key
        std::uint32_t command;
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

    // The task provider.
    std::uint16_t GetTasks(std::vector<std::uint32_t>& tasks) override;
    void GetTaskName(std::string& name, std::uint32_t task) override;
    std::uint32_t GetCurrentTask() override;
    bool TestTask(std::uint32_t task) override;

    bool IsActive() const { return active_; }
    bool IsReady() const { return ready_; }
    bool TasksAvailable() const { return tasksAvailable_; }
    // The tasks, false unless the program has reached main.
    bool GetTaskList(std::vector<Task>& tasks) const;
    // The texts of a task's row: its name, then every TASK attribute in name order.
    std::vector<std::string> GetRowTexts(const Task& task, const std::string& radix) const;
    bool IsRunningTask(const std::string& name) const;
    const std::vector<WindowEntry>& Entries() const { return entries_; }

protected:
    bool OnCmdMsg(std::uint32_t id) override;

private:
    static std::string SettingsFile();
    bool Load();
    void SetDetectionBreakpoint();
    void MakeWindows();
    void DropWindows();

    std::atomic<bool> active_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> running_{false};
    bool tasksAvailable_ = false;
    bool guiStarted_ = false;
    std::vector<Task> tasks_;
    std::vector<WindowEntry> entries_;
    std::unique_ptr<DkBreakpoint> detection_;
    std::unique_ptr<OrtiWindowFactories> factories_;
    std::unique_ptr<IfMenuPartImpl> menu_;
};
