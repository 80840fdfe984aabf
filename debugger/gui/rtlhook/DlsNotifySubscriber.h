#pragma once
#include <cstdint>
#include <memory>

#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfDynamicCmd.h"

class DlsInputKeeper;
class IfRegisterGlobalOptionPage;
class DlsTermIOHandler;
class DlsTermIOInputProviderImpl;
class DlsTermIOLog;
class DlsTermIOMfcView;
class DlsTermIOSettings;

// What rtlhook keeps of the target's terminal while an application is loaded: the Terminal I/O
// handler (the host of the target hooks), the typed input, the input provider, the settings and
// the log. Each is null while it does not exist.
struct DlsTerminal {
    std::unique_ptr<DlsTermIOHandler> handler;
    std::unique_ptr<DlsInputKeeper> keeper;
    std::unique_ptr<DlsTermIOInputProviderImpl> provider;
    std::unique_ptr<DlsTermIOSettings> settings;
    // The Terminal I/O options page, registered for as long as the settings live.
    std::unique_ptr<IfRegisterGlobalOptionPage> optionPage;
    std::unique_ptr<DlsTermIOLog> log;
    // The open Terminal I/O window, or null.
    DlsTermIOMfcView* view = nullptr;
};
DlsTerminal& DlsGetTerminal();
// Closes the Terminal I/O window (the frame that holds it) when one is open.
void DlsCloseTerminalWindow();
// Closes the input file, so that the next read opens the one the settings name now.
void DlsCloseInputFile();
// Ends the terminal: the handler (and with it the target support), the log, the provider and
// the settings, in that order; the window first, as it shows the handler.
void DlsEndTerminal();

// The base of rtlhook's command handlers: commands reach them only while a program is loaded
// in the session.
class DlSessionCmdTarget : public IfGlobalCmdTarget {
public:
    static void SetActive(bool active);
    static bool IsActive();

protected:
    bool OnCmdMsg(std::uint32_t id) final;
    virtual bool OnSessionCmdMsg(std::uint32_t id) = 0;
};

// Drives the terminal from the kernel's notifications: a reset resets the handler and chooses
// the target's convention anew; a load about to start ends the terminal, a finished load makes
// it (where missing) and chooses the convention; the session's end disables the commands.
class DlsNotifySubscriber : public DkNotifySubscriber {
public:
    DlsNotifySubscriber();
    ~DlsNotifySubscriber() override;
    void OnNotify(std::uint32_t code) override;
};
