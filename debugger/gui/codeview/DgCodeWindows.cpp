/*
 * Bundles the factories, open commands and View-menu entries of three debugger windows, and gives
 * the session layer callbacks into the views that are open. Constructing a DgCodeWindows builds
 * the bundle and then shows its menu; destroying it takes the bundle down in reverse order of
 * declaration. The callbacks keep no view pointer: each asks for the current instance when it
 * runs, so they may be installed before a window exists and outlast its closing.
 */
#include "debugger/gui/codeview/DgCodeWindows.h"

#include "debugger/gui/codeview/DgCallStackMfcView.h"
#include "debugger/gui/codeview/DgCallStackWndFactory.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgDisasmMfcView.h"
#include "debugger/gui/codeview/DgDisasmWndFactory.h"
#include "debugger/gui/codeview/DgRegSfrFilterPage.h"
#include "debugger/gui/codeview/DgRegWndFactory.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

IfMenu ViewMenu() {
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("&Disassembly", DgCodeWindows::kOpenDisassembly));
    menu.items.push_back(IfMenuItem::Command("&Call Stack", DgCodeWindows::kOpenCallStack));
    menu.items.push_back(IfMenuItem::Command("&Register", DgCodeWindows::kOpenRegister));
    return menu;
}

// A null view counts as unfocused, so callers can pass Instance() without a check.
bool Focused(QWidget* view) { return view && view->hasFocus(); }

}  // namespace

// Declaration order matters: the menu part, declared last, is destroyed first, and the handlers
// and factories follow from the bottom up.
struct DgCodeWindows::Parts {
    Parts() {
        // The framework's registry of factories and its desktop are made first, so that they
        // outlive the factories, which leave both.
        IfPersistentWndFactory::Find(std::string());
        IfDesktop::Instance();
    }
    DgCallStackWndFactory callStackFactory;
    DgCallStackCmdHandler callStackCommands;
    DgDisasmWndFactory disasmFactory;
    DgDisasmCmdHandler disasmCommands;
    CovermapState covermap;
    DgRegWndFactory registerFactory;
    DgRegCmdHandler registerCommands;
    RegFilterPageCreator filterPage;
    IfMenuPartImpl menu{DgCodeResources(), "IP_VIEW", std::make_unique<IfMenu>(ViewMenu())};
};

DgCodeWindows::DgCodeWindows() : parts_(std::make_unique<Parts>()) { parts_->menu.Show(); }

// Defined here because the unique_ptr can only delete Parts where its definition is known; the
// header only declares it.
DgCodeWindows::~DgCodeWindows() = default;

void DgCodeWindows::FillSessionLinks(DgSessionLinks& links) {
    links.callStackCanRunToCursor = [] {
        DgCallStackMfcView* view = DgCallStackMfcView::Instance();
        return Focused(view) && view->HasSingleSelectedFrame();
    };
    // Yields 0xffff when there is no view to ask, otherwise whatever the view returns.
    links.callStackRunToCursor = []() -> std::uint16_t {
        DgCallStackMfcView* view = DgCallStackMfcView::Instance();
        return view ? view->OnRunToCursor() : 0xffff;
    };
    links.disassemblyWindowExists = [] { return DgDisasmMfcView::Instance() != nullptr; };
    links.synchronizeDisassembly = [](bool instructionLevel) {
        if (DgDisasmMfcView* view = DgDisasmMfcView::Instance()) view->Synchronize(instructionLevel);
    };
    links.disassemblyHasFocus = [] { return Focused(DgDisasmMfcView::Instance()); };
    links.disassemblyRunToCursor = []() -> std::uint16_t {
        DgDisasmMfcView* view = DgDisasmMfcView::Instance();
        return view ? view->OnRunToCursor() : 0xffff;
    };
    links.disassemblySetNextStatement = [] {
        if (DgDisasmMfcView* view = DgDisasmMfcView::Instance()) view->OnSetNextStatement();
    };
}
