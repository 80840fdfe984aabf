#pragma once
#include <atomic>
#include <cstdint>

#include "debugger/plugins/covermap/CpNotifyDispatcher.h"
#include "ide/framework/gui/IfDynamicCmd.h"

// Whether an application is loaded in the session (the coverage window's first load waits
// for it). Set from whichever thread tells of the load.
bool CpIsApplicationLoaded();

// The coverage plug-in's command target: its commands are routed only while an application is
// loaded in the debug session.
class CpSessionCmdTarget : public IfGlobalCmdTarget {
public:
    // Follows the session: a loaded application opens the routing, the session's end closes it.
    // Made with the plug-in's GUI part.
    class CpSessionListener : public CpNotifyDispatcher::Handler {
    public:
        void OnNotify(int code) override;
    };
    static bool IsRouting();

protected:
    bool OnCmdMsg(std::uint32_t id) final;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const final;
    virtual bool OnSessionCmdMsg(std::uint32_t id) = 0;
    virtual bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const = 0;
};

// Opens the coverage window (command 36097) and attaches the model to the driver when an
// application has been loaded; closes the window when it goes.
class CpPluginCmdHandler : public CpSessionCmdTarget, public CpNotifyDispatcher::Handler {
public:
    enum Command : std::uint32_t { kOpenWindow = 36097 };
    ~CpPluginCmdHandler() override;
    void OnNotify(int code) override;

protected:
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;

private:
    std::atomic<bool> attached_{false};
};
