#pragma once
#include <cstdint>

#include "debugger/plugins/profiling/PrNotifyDispatcher.h"
#include "ide/framework/gui/IfDynamicCmd.h"

// Whether a debug session with a loaded application is open (the Profiling window's first
// initialisation waits for it).
bool PrIsSessionOpen();

// The profiling plug-in's command target: its commands are routed only while a session runs.
class PrSessionCmdTarget : public IfGlobalCmdTarget {
public:
    // Follows the session: a loaded application opens the routing, the session's end closes
    // it. Made with the plug-in's GUI part.
    class PrSessionListener : public PrNotifyDispatcher::Handler {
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

// Opens the Profiling window (command 36352); switches profiling on at a session's start when
// the project's last session ended with it on, stores the choice and switches it off at the
// session's end, and clears the data at a target reset. Closes the window when it goes.
class PrPluginCmdHandler : public PrSessionCmdTarget, public PrNotifyDispatcher::Handler {
public:
    enum Command : std::uint32_t { kOpenWindow = 36352 };
    ~PrPluginCmdHandler() override;
    void OnNotify(int code) override;

protected:
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;

private:
    bool session_ = false;
};
