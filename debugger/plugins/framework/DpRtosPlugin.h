#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkStepAlgorithm.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkTaskProvider.h"
#include "debugger/plugins/framework/DpProbixPlugin.h"

// The base of the RTOS-awareness plug-ins: a concrete plug-in knows the operating system's
// tasks and which one runs; the base answers the kernel's task questions from them and steps
// one task while the others run on, by the kernel's own step algorithms, with breakpoints
// that let the run go on when another task reaches them.
class DpRtosPlugin : public DpProbixPlugin, public DkTaskProvider {
public:
    // A task of the operating system, as the concrete plug-in describes it.
    class Task {
    public:
        virtual ~Task() = default;
        virtual int GetId() const = 0;
        virtual std::string GetName() const = 0;
        // `texts` holds the display radix name ("kBin", "kOct", "kDec", "kHex") in front and
        // is replaced by the task's row.
        virtual void GetRowTexts(std::vector<std::string>& texts) const = 0;
        // The context the task is evaluated and stepped in.
        virtual DkContext GetContext() const = 0;
        // Makes the task's context the kernel's stop context; nothing without a context.
        virtual void MakeStopContext() const;
        virtual bool IsStopContext() const;
    };

    // Thrown by the symbol look-ups.
    struct Exception {};

    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    // The tasks (the vector is emptied first); false when no task list can be given.
    virtual bool GetTasks(std::vector<Task*>& tasks) = 0;
    using DkTaskProvider::GetTasks;

    // The task-specific steps: the kernel's step of that kind in the task's context, run
    // by RunStepper.
    virtual void StepInto(Task& task) { Step(3, task); }
    virtual void StepOver(Task& task) { Step(4, task); }
    virtual void NextStatement(Task& task) { Step(5, task); }
    virtual void StepOut(Task& task) { Step(6, task); }
    virtual void InstructionStepInto(Task& task) { Step(7, task); }
    virtual void InstructionStepOver(Task& task) { Step(8, task); }
    // Runs a step of the algorithm for the task; answers the stepper's first decision.
    virtual int RunStepper(const DkStepAlgorithm& algorithm, Task& task) = 0;

    // The kernel's task questions, from GetTasks and the running task.
    std::uint16_t GetTasks(std::vector<std::uint32_t>& ids) override;
    // The identifier in lower-case hexadecimal.
    void GetTaskName(std::string& name, std::uint32_t task) override;
    bool TestTask(std::uint32_t task) override { return GetCurrentTask() == task; }

    // The function of that name in the global context, else the assembler label; an invalid
    // symbol when neither exists.
    static DkSymbol FindFunctionOrLabel(const std::string& name);
    // FindFunctionOrLabel's symbol, else the only symbol of that name; throws Exception when
    // there is none or more than one.
    static DkSymbol ResolveSymbol(const std::string& name);
    // Throws Exception when the symbol gives no location.
    static DcLocation GetSymbolLocation(const std::string& name);
    // A code breakpoint at the function or label that lets the run go on and sets `flag` when
    // reached; none when the name gives no location. The caller owns it (it is replaced at a
    // reset, so that one never reached cannot stay beside the next).
    static std::unique_ptr<DkBreakpoint> SetDetectionBreakpoint(const std::string& name, std::atomic<bool>& flag);

private:
    void Step(std::uint32_t kind, Task& task);

    std::atomic<bool> active_{false};
};
