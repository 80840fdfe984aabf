#pragma once
#include <list>
#include <string>

#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// Makes Register windows (as many as are opened), docked at the right beside each other, and
// keeps each one's group, expanded registers and selection in the layouts.
class DgRegWndFactory : public IfPersistentDockWndFactory {
public:
    static constexpr const char* kName = "Register";
    DgRegWndFactory();
    ~DgRegWndFactory() override;
    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return false; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
};

// Opens one more Register window during a session.
class DgRegCmdHandler : public DgSessionCmdTarget {
protected:
    ResHandle ModuleInstance() const override;
    bool OnSessionCmdMsg(std::uint32_t id) override;
};
