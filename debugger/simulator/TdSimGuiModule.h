#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "debugger/kit/DkNotify.h"
#include "debugger/simulator/gui/TduIrqServices.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

class TdSimulator;

// The simulator's commands in the debugger's menu bar ("&Simulator"): the interrupt setup, the
// Forced Interrupt and Interrupt Log windows, the memory access setup and the breakpoint usage.
// It exists while the GUI module is started and talks to the library's driver object directly.
class TdSimMainCmdHandler : public IfGlobalCmdTarget, public DkNotifySubscriber {
public:
    static constexpr std::uint32_t kInterruptSetup = 40002;
    static constexpr std::uint32_t kMemoryAccessSetup = 40003;
    static constexpr std::uint32_t kInterruptLog = 40004;
    static constexpr std::uint32_t kForcedInterrupt = 40005;
    static constexpr std::uint32_t kBreakpointUsage = 40006;
    static constexpr std::uint32_t kTrace = 37407;
    static constexpr std::uint32_t kFunctionTrace = 37416;
    static constexpr unsigned kMenuId = 4001;

    TdSimMainCmdHandler();
    ~TdSimMainCmdHandler() override;

    bool IsCommandEnabled(std::uint32_t id) const;
    bool IsCommandChecked(std::uint32_t id) const;
    bool Execute(std::uint32_t id) { return OnCmdMsg(id); }
    void OnNotify(std::uint32_t code) override;
    bool ApplicationLoaded() const { return applicationLoaded_.load(std::memory_order_acquire); }
    const IfMenuPartImpl& MenuPart() const { return *menu_; }

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(std::uint32_t id) override;

private:
    std::unique_ptr<IfMenuPartImpl> menu_;
    std::atomic<bool> applicationLoaded_{false};
};

// The library's driver object while a session has one, else null.
TdSimulator* TdCurrentSimulator();
// The interrupt services of the library's driver object; none without one.
bool TdSimIrqServices(TduIrqServices& out);
// The command handler while the GUI module is started, else null.
TdSimMainCmdHandler* TdSimCommandHandler();
