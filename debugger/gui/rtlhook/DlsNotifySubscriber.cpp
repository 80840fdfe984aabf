/*
 * Owns the module's one DlsTerminal and moves it through its life as kernel notifications arrive.
 * A load that starts takes down the window, provider, log and handler; a finished load builds what
 * is missing, picks the target support and lets commands through. The parts refer to one another,
 * so they are made handler and settings first, and ended with the window first and the handler
 * last. Other code reaches them through DlsGetTerminal and must allow for null.
 */
#include "debugger/gui/rtlhook/DlsNotifySubscriber.h"

#include <QApplication>
#include <QLineEdit>
#include <atomic>

#include "debugger/gui/rtlhook/DlsTermIOLog.h"
#include "debugger/gui/rtlhook/DlsTermIOOptionsPage.h"
#include "debugger/gui/terminal/DlsTermIOInputProvider.h"
#include "debugger/gui/terminal/DlsTermIOMfcView.h"
#include "debugger/kit/DkRecords.h"
#include "debugger/plugins/libsupport/DlsDebugFuncsGui.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/libsupport/DlsKernelRequestReader.h"
#include "debugger/plugins/libsupport/DlsTarget.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// One flag for all command targets, atomic so that it can be set and read on different threads.
std::atomic<bool> sessionCommands{false};

constexpr unsigned kExclamation = 0x30;

// The target's convention, chosen anew: the library functions of the debug-break protocol read
// the console through the handler.
void ChooseTarget(DlsTermIOHandler& handler) {
    // The old target is shut down while the handler still has it, before SetTarget brings in the
    // new one.
    handler.ShutdownTarget();
    handler.SetTarget(std::unique_ptr<DlsTarget>(DlsChooseTarget(
        handler, std::make_unique<DlsKernelRequestReader>(), [](DlsGeneric& host) -> std::unique_ptr<DlsDebugFuncs> {
            // The cast holds only as long as the host passed in is the DlsTermIOHandler given to
            // DlsChooseTarget.
            return std::make_unique<DlsDebugFuncsGui>(static_cast<DlsTermIOHandler&>(host), DlsKernelTarget(),
                                                      DlsTargetIntBytes());
        })));
}

// Each call looks the view up afresh, since the window can close and open again during the
// provider's life. With no window, prompt and showFileInput do nothing and takeFirstCharacter
// gives an empty string.
DlsTermIOInputProviderImpl::Window WindowCalls() {
    DlsTermIOInputProviderImpl::Window window;
    window.exists = [] { return DlsGetTerminal().view != nullptr; };
    window.open = [] { IfDesktop::Instance().CreateWnd("TerminalIO", true); };
    window.prompt = [](bool needed) {
        if (DlsTermIOMfcView* view = DlsGetTerminal().view) view->Prompt(needed);
    };
    window.takeFirstCharacter = [] {
        DlsTermIOMfcView* view = DlsGetTerminal().view;
        return view ? view->TakeFirstCharacter() : std::string();
    };
    window.showFileInput = [](const std::string& bytes) {
        if (DlsTermIOMfcView* view = DlsGetTerminal().view) view->Input()->setText(QString::fromStdString(bytes));
    };
    window.message = [](const std::string& text) { IfMessageBox(text.c_str(), kExclamation); };
    return window;
}

// Can run again after each load: parts that exist are kept, but the target is chosen every time,
// as the new program may need another one.
void MakeTerminal() {
    DlsTerminal& t = DlsGetTerminal();
    if (!t.handler) t.handler = std::make_unique<DlsTermIOHandler>();
    ChooseTarget(*t.handler);
    if (!t.settings) {
        t.settings = std::make_unique<DlsTermIOSettings>(IfDesktop::Instance().GetCurrentStaticSection());
        t.optionPage = std::make_unique<IfRegisterGlobalOptionPage>("Debugger::Terminal I/O", []() -> QWidget* {
            DlsTermIOSettings* settings = DlsGetTerminal().settings.get();
            return settings ? new DlsTermIOOptionsPage(*settings, true, DlsCloseInputFile) : nullptr;
        });
    }
    if (!t.keeper) t.keeper = std::make_unique<DlsInputKeeper>();
    if (!t.provider) {
        // The provider and the log hold references to the handler and settings, which must
        // therefore exist by now.
        t.provider = std::make_unique<DlsTermIOInputProviderImpl>(*t.handler, *t.settings, *t.keeper, WindowCalls());
        t.handler->SetProvider(t.provider.get());
    }
    if (!t.log) t.log = std::make_unique<DlsTermIOLog>(*t.handler, *t.settings);
}

}  // namespace

DlsTerminal& DlsGetTerminal() {
    static DlsTerminal terminal;
    return terminal;
}

void DlsCloseTerminalWindow() {
    DlsTermIOMfcView* view = DlsGetTerminal().view;
    if (!view) return;
    QWidget* frame = view;
    // The walk goes on to the top, so the outermost dockable frame is deleted, and with it the
    // view as its descendant. Without such a frame the view itself is deleted.
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (dynamic_cast<IfDockableFrame*>(up)) frame = up;
    // Cleared before the delete, so that nothing reached during destruction finds a half-destroyed
    // view.
    DlsGetTerminal().view = nullptr;
    delete frame;
}

void DlsCloseInputFile() {
    if (DlsGetTerminal().provider) DlsGetTerminal().provider->CloseInputFile();
}

void DlsEndTerminal() {
    DlsTerminal& t = DlsGetTerminal();
    // The window shows the handler's buffers: it goes first.
    DlsCloseTerminalWindow();
    // The handler must let go of the provider before the provider is destroyed. The settings and
    // the keeper are not reset here; MakeTerminal finds them and uses them again.
    if (t.handler) t.handler->SetProvider(nullptr);
    t.provider.reset();
    t.log.reset();
    t.handler.reset();
}

void DlSessionCmdTarget::SetActive(bool active) { sessionCommands = active; }
bool DlSessionCmdTarget::IsActive() { return sessionCommands; }
// While the flag is off the derived class is not asked, and the command counts as not handled.
bool DlSessionCmdTarget::OnCmdMsg(std::uint32_t id) { return sessionCommands && OnSessionCmdMsg(id); }

// Subscribing in this body, after the base is built, lets a notification reach the OnNotify below;
// a virtual call from the base's constructor would not.
DlsNotifySubscriber::DlsNotifySubscriber() : DkNotifySubscriber(kDkSubscribeLater) { Subscribe(); }

DlsNotifySubscriber::~DlsNotifySubscriber() { Unsubscribe(); }

void DlsNotifySubscriber::OnNotify(std::uint32_t code) {
    DlsTerminal& t = DlsGetTerminal();
    switch (code) {
    case kDkNotifyReset:
        if (t.handler) {
            // The target is replaced first, so Reset runs on a handler that already has the new
            // one.
            ChooseTarget(*t.handler);
            t.handler->Reset();
        }
        DlsClearExitCode();
        break;
    // The command flag stays as it was, so a command may still come during a load; the null checks
    // in the command handler cover that.
    case kDkNotifyLoadStarting: DlsEndTerminal(); break;
    case kDkNotifyLoaded:
    case kDkNotifyLoadedFlagged:
        MakeTerminal();
        DlSessionCmdTarget::SetActive(true);
        break;
    // Only the commands stop; the terminal's parts remain until the next load starts.
    case kDkNotifySessionEnding: DlSessionCmdTarget::SetActive(false); break;
    default: break;
    }
}
