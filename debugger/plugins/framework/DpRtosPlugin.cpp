/*
 * Answers the kernel's task questions and finds symbols by name for plug-ins that supply the task
 * list themselves. A step becomes a kernel algorithm built from the task's context, which the
 * concrete plug-in's RunStepper then runs. The look-ups build on FindFunctionOrLabel but fail
 * differently: it gives an invalid symbol, ResolveSymbol and GetSymbolLocation throw, and
 * SetDetectionBreakpoint returns null.
 */
#include "debugger/plugins/framework/DpRtosPlugin.h"

#include <cstdio>

namespace {

// Tells once that the program reached the breakpoint's place, and lets it run on.
class DetectionBreakpoint : public DkBreakpoint {
public:
    explicit DetectionBreakpoint(std::atomic<bool>& flag) : flag_(flag) {}
    int Execute() override {
        flag_ = true;
        return 0;
    }

private:
    // Held by reference, so the flag must outlive the breakpoint.
    std::atomic<bool>& flag_;
};

}  // namespace

void DpRtosPlugin::Task::MakeStopContext() const {
    const DkContext context = GetContext();
    if (context.GetHandle()) context.SetStopContext();
}

bool DpRtosPlugin::Task::IsStopContext() const { return GetContext() == DkContext::GetStopContext(); }

void DpRtosPlugin::Step(std::uint32_t kind, Task& task) {
    RunStepper(DkStepAlgorithm::Create(kind, task.GetContext().GetHandle(), true), task);
}

// Answers 0 on success and 0xffff without a task list; ids is then left empty, since it is cleared
// before the question is asked.
std::uint16_t DpRtosPlugin::GetTasks(std::vector<std::uint32_t>& ids) {
    std::vector<Task*> tasks;
    ids.clear();
    if (!GetTasks(tasks)) return 0xffff;
    for (const Task* task : tasks) ids.push_back(static_cast<std::uint32_t>(task->GetId()));
    return 0;
}

void DpRtosPlugin::GetTaskName(std::string& name, std::uint32_t task) {
    // Room for the eight digits a 32-bit number can need and the terminator; task 255 becomes
    // "ff".
    char text[16];
    std::snprintf(text, sizeof text, "%x", task);
    name = text;
}

DkSymbol DpRtosPlugin::FindFunctionOrLabel(const std::string& name) {
    const DkContext global = DkContext::GetGlobalContext();
    DkFunctionSymbol function(name, global);
    if (function.GetHandle()) return DkSymbol(function.GetHandle());
    DkAsmLabelSymbol label(name, global);
    return DkSymbol(label.GetHandle());
}

DkSymbol DpRtosPlugin::ResolveSymbol(const std::string& name) {
    DkSymbol symbol = FindFunctionOrLabel(name);
    if (symbol.GetHandle()) return symbol;
    std::vector<DkSymbol> all;
    if (DkSymbol::FindByName(name, all) != 1) throw Exception();
    return all.front();
}

DcLocation DpRtosPlugin::GetSymbolLocation(const std::string& name) {
    DcLocation location;
    if (!ResolveSymbol(name).GetLocationIn(location, DkContext::GetGlobalContext())) throw Exception();
    return location;
}

std::unique_ptr<DkBreakpoint> DpRtosPlugin::SetDetectionBreakpoint(const std::string& name, std::atomic<bool>& flag) {
    const DkSymbol symbol = FindFunctionOrLabel(name);
    DcLocation location;
    if (!symbol.GetHandle() || !symbol.GetLocationIn(location, DkContext::GetGlobalContext())) return nullptr;
    auto breakpoint = std::make_unique<DetectionBreakpoint>(flag);
    // Location and kind must be in place before Set; a nonzero answer from one of the three skips
    // the rest and destroys the breakpoint.
    if (breakpoint->SetLocation(location) != 0 || breakpoint->SetKind(kDkBreakpointCode) != 0 || breakpoint->Set() != 0)
        return nullptr;
    return breakpoint;
}
