#pragma once
#include <cstdint>
#include <memory>

#include "debugger/gui/rtlhook/DlsNotifySubscriber.h"

class IfMenuPartImpl;
template <class T>
class DpWindowFactory;
class DlsTermIOMfcView;

// rtlhook's commands: open or raise the Terminal I/O window, and the Terminal I/O Log File
// dialog. It makes the window's factory and the module's menu while it lives.
class DlsMainCmdHandler : public DlSessionCmdTarget {
public:
    enum Command : std::uint32_t { kTerminalIO = 34393, kLogFile = 34395, kMenuTerminalIO = 55296 };

    DlsMainCmdHandler();
    ~DlsMainCmdHandler() override;

protected:
    ResHandle ModuleInstance() const override;
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;

private:
    std::unique_ptr<IfMenuPartImpl> menu_;
};
