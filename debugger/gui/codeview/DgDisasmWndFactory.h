#pragma once
#include <list>
#include <string>

#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// Makes the one Disassembly window, docked at the right, and keeps its mixed mode and coverage
// display in the layouts.
class DgDisasmWndFactory : public IfPersistentDockWndFactory {
public:
    static constexpr const char* kName = "Disassembly";
    DgDisasmWndFactory();
    ~DgDisasmWndFactory() override;
    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
};

// Opens the Disassembly window during a session.
class DgDisasmCmdHandler : public DgSessionCmdTarget {
protected:
    ResHandle ModuleInstance() const override;
    bool OnSessionCmdMsg(std::uint32_t id) override;
};

// Carries the code-coverage collection state from one session to the next: restored when an
// application is loaded, stored and switched off when the session ends.
class CovermapState : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override;
};
