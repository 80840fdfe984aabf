#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debugger/kit/DpPlugin.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdleChore.h"

class DpWindowFactoryBase;

// A debugger plug-in with both parts: a kernel client told of loads, runs and the rest on the
// thread the kernel uses, and an IDE command target whose idle chore hands every notification
// to the GUI thread as well. The thread that builds the object is its GUI thread: there a
// notification goes to OnNotifyGui at once; from any other thread it is queued, the GUI
// thread's loop is woken, and the idle chore delivers it (a run of one code once).
class DpProbixPlugin : public DpIDEPlugin, public DpKernelPlugin, public IfGlobalCmdTarget, public IfIdleChore {
public:
    DpProbixPlugin();
    ~DpProbixPlugin() override;

    // Notification codes on the GUI thread.
    virtual void OnNotifyGui(std::uint32_t code) {}
    virtual void OnIdle() {}

    // The factories of the plug-in's windows, in insertion order; the plug-in owns none.
    void AddWindowFactory(DpWindowFactoryBase* factory) { factories_.push_back(factory); }
    void DeleteWindowFactories();
    size_t WindowFactoryCount() const { return factories_.size(); }

    // The idle chore: OnIdle, then one queued notification; true when more are queued.
    bool DoIdleWork() override;

protected:
    bool OnCmdMsg(std::uint32_t id) override { return false; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<DpWindowFactoryBase*> factories_;
};
