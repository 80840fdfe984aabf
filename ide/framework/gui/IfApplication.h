#pragma once
#include <cstdint>
#include <string>

#include "ide/framework/gui/IfActivateAppEvent.h"
#include "ide/framework/gui/IfGuiExport.h"

// The base of the IDE program's application object: it knows whether the application is in
// the foreground, runs the idle chores and offers commands that no window handled to the
// modules' global command targets. It holds no Qt object: IfIdleDriver (IfGuiThread.h)
// calls OnIdle from the event loop.
class SHELLKITGUI_API IfApplication : public IfActivateAppEvent::Handler {
public:
    explicit IfApplication(std::string name);
    ~IfApplication() override;

    // The application object, or null when none exists.
    static IfApplication* Instance();
    const std::string& Name() const { return name_; }
    bool IsActiveApp() const { return active_; }

    // One idle call with the idle counter; true when anyone wants more idle time.
    bool OnIdle(long count);
    // Routes a command nobody in the windows handled: the global command targets, then the
    // application's own handling. The no-op command 0x8100 always counts as handled.
    bool OnCmdMsg(uint32_t id);

    // New documents for the host's New commands: of the template registered as "ZtSourceFile",
    // and of the one whose file-new name is "Workspace".
    void OnNewTextDocument();
    void OnNewWorkspace();

    void HandleEvent(const IfActivateAppEvent& event) override { active_ = event.Active(); }

    // A document was opened from this path: the host remembers it in its recent lists.
    virtual void AddToRecentFileList(const std::string& path) {}
    // The application's profile, where its recent lists live: the value of an entry, or
    // `fallback` when there is none; and a write, after which the host's lists follow the
    // profile (false when nothing could be written).
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& fallback) const
    {
        return fallback;
    }
    virtual bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
    {
        return false;
    }

protected:
    virtual bool OwnIdle(long count) { return false; }
    virtual bool OwnCmdMsg(uint32_t id) { return false; }

private:
    std::string name_;
    bool active_ = true;
};
