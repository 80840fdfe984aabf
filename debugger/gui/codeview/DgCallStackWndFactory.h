#pragma once
#include <list>
#include <string>

#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// Makes the one Call Stack window, docked at the left beside the stack plug-in's window, and
// keeps its argument display and scroll state in the layouts.
class DgCallStackWndFactory : public IfPersistentDockWndFactory {
public:
    static constexpr const char* kName = "CallStack";
    DgCallStackWndFactory();
    ~DgCallStackWndFactory() override;
    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
};

// Opens the Call Stack window during a session.
class DgCallStackCmdHandler : public DgSessionCmdTarget {
protected:
    ResHandle ModuleInstance() const override;
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;
};
