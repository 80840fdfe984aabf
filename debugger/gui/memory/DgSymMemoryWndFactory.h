#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

class DgSymMemoryMfcView;

// The Symbolic Memory window's factory under the persistent name "SymbolicMemory": one window,
// placed beside the Call Stack and Stack windows when the desktop has no placement of its own;
// the desktop keeps its column widths, zone, scroll position, selection and row width.
class DgSymMemoryWndFactory : public IfPersistentDockWndFactory {
public:
    explicit DgSymMemoryWndFactory(ResHandle module);

    ResHandle GetResourceModule() const override { return module_; }
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;

    static DgSymMemoryMfcView* ViewOf(QWidget* frame);

private:
    ResHandle module_;
};

// Opens (or shows) the Symbolic Memory window (command 34492) while a session's commands are
// active.
class DgSymMemoryCmdHandler : public DgSessionCmdTarget {
public:
    static constexpr std::uint32_t kCmdSymbolicMemory = 34492;

protected:
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;
};
