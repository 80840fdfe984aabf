/*
 * Serves the commands that open the Terminal I/O window and its log dialog. The constructor sets
 * up a window factory and a menu entry; a command then asks the desktop for the window by the name
 * "TerminalIO", and the factory calls MakeView. MakeView builds the view from the shared
 * DlsTerminal and records it there, so the rest of the module can reach it. With no terminal the
 * window request yields nothing and the log command does nothing.
 */
#include "debugger/gui/rtlhook/DlsMainCmdHandler.h"

#include <QApplication>
#include <QPushButton>

#include "common/resources/ResStringTable.h"
#include "debugger/gui/rtlhook/DlsTermIOLog.h"
#include "debugger/gui/rtlhook/DlsTermIOLogDlg.h"
#include "debugger/gui/rtlhook/DlsTermIOOptionsPage.h"
#include "debugger/gui/terminal/DlsTermIOInputProvider.h"
#include "debugger/gui/terminal/DlsTermIOMfcView.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/plugins/libsupport/DlsTermIOHandler.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

// The entry 55296 has the same number as kMenuTerminalIO, the command of the menu item.
constexpr ResStringEntry kTexts[] = {
    {28674, "Probix Terminal I/O & library support module"},
    {55296, "Create and/or bring the terminal window to the front\nTerminal Window"},
    {55299, "Clear Terminal I/O window"},
};

const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

// The window's factory lives with the library: the desktop may ask it before a program is loaded,
// and then it makes nothing.
std::unique_ptr<DpWindowFactory<DlsTermIOMfcView>>& Factory() {
    // The framework's registry of factories is made first, so that it is destroyed after it.
    IfPersistentWndFactory::Find(std::string());
    static std::unique_ptr<DpWindowFactory<DlsTermIOMfcView>> factory;
    return factory;
}

QWidget* MakeView() {
    DlsTerminal& t = DlsGetTerminal();
    // The view takes references to these three, so none may be null; without them no window is
    // made.
    if (!t.handler || !t.settings || !t.keeper) return nullptr;
    // One window at a time: the provider serves one input field.
    DlsCloseTerminalWindow();
    auto* view = new DlsTermIOMfcView(*t.handler, *t.settings, *t.keeper);
    view->SetProvider(t.provider.get());
    t.view = view;
    if (auto* mode = view->findChild<QPushButton*>("52237"))
        QObject::connect(mode, &QPushButton::clicked, view, [view] {
            // Looked up at the click and not captured, so the dialog works on the settings that
            // exist then.
            if (DlsTermIOSettings* settings = DlsGetTerminal().settings.get()) {
                DlsTermIOInputDlg dialog(*settings, DlsCloseInputFile, view);
                dialog.exec();
            }
        });
    // Clears the shared pointer however the window goes away. The captured pointer is only
    // compared, never followed, and the comparison keeps an old view's end from clearing the
    // pointer to a newer one.
    QObject::connect(view, &QObject::destroyed, [view] {
        if (DlsGetTerminal().view == view) DlsGetTerminal().view = nullptr;
    });
    return view;
}

IfMenu TermIOMenu() {
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("&Terminal I/O", DlsMainCmdHandler::kMenuTerminalIO));
    return menu;
}

}  // namespace

DlsMainCmdHandler::DlsMainCmdHandler() {
    // The factory is static and outlives this object, so a second handler finds it and makes no
    // other.
    if (!Factory())
        Factory() = std::make_unique<DpWindowFactory<DlsTermIOMfcView>>(1, MakeView, DpWindowFactoryNoCommand, true,
                                                                        "TerminalIO", DlsTermIOMfcView::kTitle,
                                                                        IfPosBottom, nullptr, &Texts());
    menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_VIEW_DBG_PLUGINS", std::make_unique<IfMenu>(TermIOMenu()));
    menu_->Show();
}

// Defined here because the header only declares IfMenuPartImpl, and unique_ptr needs the whole
// type to delete it.
DlsMainCmdHandler::~DlsMainCmdHandler() = default;

ResHandle DlsMainCmdHandler::ModuleInstance() const { return &Texts(); }

bool DlsMainCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    switch (id) {
    // The menu's entry opens the window as the debugger's own Terminal I/O command does.
    case kMenuTerminalIO:
    case kTerminalIO: IfDesktop::Instance().CreateWnd("TerminalIO", true); return true;
    case kLogFile: {
        DlsTerminal& t = DlsGetTerminal();
        // No log exists before a program is loaded or while the next one loads. The command still
        // counts as handled.
        if (!t.log) return true;
        DlsTermIOLogDlg dialog(*t.log, QApplication::activeWindow());
        dialog.exec();
        return true;
    }
    default: return false;
    }
}

bool DlsMainCmdHandler::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    // False leaves the enabled flag of a foreign command untouched.
    if (id != kTerminalIO && id != kMenuTerminalIO && id != kLogFile) return false;
    enabled = IsActive();
    return true;
}
