#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkStepAlgorithm.h"
#include "debugger/plugins/framework/DpRtosPlugin.h"

// One task-specific step: the kernel's step algorithm says where the step may end, the stepper
// plants breakpoints there and lets the target run; a breakpoint reached while another task
// runs lets it run on, one reached in the stepped task hands the location back to the
// algorithm, which ends the step or asks for the next run.
// Executor answers: 0 run on, 1 stop, 6 one instruction step into.
class DpBreakStepper {
public:
    DpBreakStepper(DkStepAlgorithm algorithm, DpRtosPlugin::Task& task, DpRtosPlugin& plugin)
        : algorithm_(std::move(algorithm)), task_(task), plugin_(plugin) {}
    virtual ~DpBreakStepper() = default;
    DpBreakStepper(const DpBreakStepper&) = delete;
    DpBreakStepper& operator=(const DpBreakStepper&) = delete;

    // Decides and starts the run or the instruction step; the decision when it is neither.
    virtual int Step();
    virtual void SetBreakpoints(const std::vector<DcLocation>& locations, DpRtosPlugin::Task& task) = 0;
    virtual void ClearBreakpoints() = 0;
    virtual int Go(DpRtosPlugin::Task& task) = 0;
    virtual int InstructionStep(DpRtosPlugin::Task& task) = 0;
    virtual DpRtosPlugin& GetPlugin() { return plugin_; }
    // 0 after planting the breakpoints of a run, 6 for one instruction, 1 when the step ends.
    virtual int Decide();

    // The run reached the algorithm's location of that index, in the stepped task.
    int OnBreakHit(std::uint32_t index);
    // The instruction step the algorithm asked for is done.
    int Resume();

protected:
    DpRtosPlugin::Task& GetTask() const { return task_; }

private:
    DkStepAlgorithm algorithm_;
    DpRtosPlugin::Task& task_;
    DpRtosPlugin& plugin_;
};

// The stepper over the kernel's own code breakpoints, kept between the runs of a step.
class DpSystemBreakStepper : public DpBreakStepper {
public:
    // A breakpoint of the step: where the algorithm's location of `index` lies, for one task.
    class Breakpoint : public DkBreakpoint {
    public:
        Breakpoint(DpSystemBreakStepper& stepper, std::uint32_t task, std::uint32_t index)
            : stepper_(stepper), task_(task), index_(index) {}
        void Assign(std::uint32_t task, std::uint32_t index) {
            task_ = task;
            index_ = index;
        }
        // Reached while the target ran.
        int Execute() override;
        // The instruction step this breakpoint is the executor of has ended.
        int Check() override;

    private:
        DpSystemBreakStepper& stepper_;
        std::uint32_t task_;
        std::uint32_t index_;
    };

    using DpBreakStepper::DpBreakStepper;
    ~DpSystemBreakStepper() override;

    void SetBreakpoints(const std::vector<DcLocation>& locations, DpRtosPlugin::Task& task) override;
    void ClearBreakpoints() override;
    int Go(DpRtosPlugin::Task& task) override;
    int InstructionStep(DpRtosPlugin::Task& task) override;
    // The breakpoints in the order of the last location list; those beyond it stay unset.
    const std::vector<std::unique_ptr<Breakpoint>>& Breakpoints() const { return breakpoints_; }

private:
    std::vector<std::unique_ptr<Breakpoint>> breakpoints_;
};
