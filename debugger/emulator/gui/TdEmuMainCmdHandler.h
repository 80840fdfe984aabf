#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "debugger/emulator/gui/EmuDlgSupport.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

class EmulatorFeatures;
class EmulatorLink;

// What the emulator menu needs of the driver object of the session.
class TdEmuTarget {
public:
    virtual ~TdEmuTarget() = default;
    virtual EmulatorLink& Link() = 0;
    virtual EmulatorFeatures& Features() = 0;
    virtual bool IsRunning() const = 0;
    // The trace window's view: 0 the last trace run, 1 the pod's trace buffer.
    virtual void SetTraceView(int view) = 0;
    virtual int TraceView() const = 0;
    // Pod work from the GUI thread, under the driver's access lock.
    virtual void WithPod(const std::function<void()>& work) = 0;
    virtual std::uint8_t ResetVariant() const = 0;
};

// The emulator's own menu ("&Emulator" in the IDE's main menu): the set-up dialogs, the special
// runs (RAM break, LED, trace, timer, live watch), the trace views and the breakpoint usage,
// each enabled by what the pod offers and whether the target runs. It learns from the kernel's
// notification that a program is loaded, from which on the runs are offered.
class TdEmuMainCmdHandler : public IfGlobalCmdTarget, public DkNotifySubscriber {
public:
    enum Command : std::uint32_t {
        kClockSetup = 40002,
        kTimerSetup = 40003,
        kTimerGo = 40004,
        kTraceSetup = 40005,
        kTraceGo = 40006,
        kShowHistory = 40007,
        kShowTrace = 40008,
        kRamBreakSetup = 40009,
        kRamBreakGo = 40010,
        kLedSetup = 40011,
        kLedGo = 40012,
        kEepromWrite = 40013,
        kEepromRead = 40014,
        kProgramDevice = 40015,
        kBreakpointUsage = 40016,
        kLiveWatchGo = 40017,
        kTraceWindow = 37407,
    };
    // Run modes the Go commands select before the kernel runs the target.
    enum RunMode : std::int16_t { kModeRamBreak = 1, kModeLed = 2, kModeTrace = 4, kModeTimer = 5, kModeLiveWatch = 6 };

    // `current` answers the driver object of the session, or null; `go` asks the kernel to run.
    TdEmuMainCmdHandler(std::function<TdEmuTarget*()> current, std::function<void()> go);
    ~TdEmuMainCmdHandler() override;

    bool IsCommandEnabled(std::uint32_t id) const;
    // Show History and Show Trace are checked while their view is the trace window's.
    bool IsCommandChecked(std::uint32_t id) const;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;
    bool OnUpdateCheck(std::uint32_t id, bool& checked) const override;
    void OnNotify(std::uint32_t code) override;
    bool SessionStarted() const { return session_.load(std::memory_order_acquire); }
    const IfMenuPartImpl& MenuPart() const { return *menu_; }
    bool Execute(std::uint32_t id) { return OnCmdMsg(id); }

    // Each dialog before it runs, for tests that answer it themselves (null: shown modally).
    std::function<int(QDialog&)> runDialog;

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(std::uint32_t id) override;

private:
    void RunDialog(QDialog& dialog);
    void Go(TdEmuTarget& target, RunMode mode);

    std::function<TdEmuTarget*()> current_;
    std::function<void()> go_;
    std::unique_ptr<IfMenuPartImpl> menu_;
    std::atomic<bool> session_{false};
};

// The string table of the emulator's commands: status-bar texts and tool tips.
ResHandle TdEmuResources();
