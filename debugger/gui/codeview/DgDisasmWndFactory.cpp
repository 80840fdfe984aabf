/*
 * Puts the disassembly view into a dockable frame, copies its two display switches to and from the
 * content storage, opens the window on a session command and carries the coverage channel's on/off
 * state from one session to the next. Saving and restoring find the view through the window they
 * are given and then work on its model, so a window without such a view is refused.
 */
#include "debugger/gui/codeview/DgDisasmWndFactory.h"

#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgCodeWindows.h"
#include "debugger/gui/codeview/DgDisasmMfcView.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

namespace {

constexpr int kWindowScope = 1;
constexpr std::uint32_t kApplicationLoaded = 7, kSessionEnding = 11;

// Accepts the frame that CreateViewFrame returns as well as the bare view; a null window or a
// frame around another view gives null.
DgDisasmMfcView* ViewOf(QWidget* window) {
    if (auto* frame = dynamic_cast<IfDockableFrame*>(window)) return dynamic_cast<DgDisasmMfcView*>(frame->View());
    return dynamic_cast<DgDisasmMfcView*>(window);
}

}  // namespace

DgDisasmWndFactory::DgDisasmWndFactory()
    : IfPersistentDockWndFactory(kName, DgCodeText(DgCodeTexts::kDisassemblyFactory)) {}

// Runs while the base part of the factory is still alive, since that is destroyed after this body.
DgDisasmWndFactory::~DgDisasmWndFactory() {
    IfDesktop& desktop = IfDesktop::Instance();
    if (desktop.FactoryHasVisibleWindows(kName)) desktop.CloseWindowsFromFactory(kName, true);
}

ResHandle DgDisasmWndFactory::GetResourceModule() const { return DgCodeResources(); }

// OnInitialUpdate comes last, when the view already sits in its frame.
QWidget* DgDisasmWndFactory::CreateViewFrame(QWidget* dock) {
    auto* view = new DgDisasmMfcView;
    auto* frame = new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
    view->OnInitialUpdate();
    return frame;
}

bool DgDisasmWndFactory::SaveContent(IfContentStorage* storage, QWidget* window) {
    DgDisasmMfcView* view = ViewOf(window);
    if (!view || !storage) return false;
    storage->Save(kWindowScope, "MixedMode", view->Model().IsMixedMode() ? 1 : 0);
    storage->Save(kWindowScope, "CodeCovShow", view->Model().IsCovermapShown() ? 1 : 0);
    return true;
}

// A switch with no stored entry takes its default: mixed mode on, coverage display off.
bool DgDisasmWndFactory::RestoreContent(IfContentStorage* storage, QWidget* window) {
    DgDisasmMfcView* view = ViewOf(window);
    if (!view || !storage) return false;
    int mixed = 1, shown = 0;
    storage->Restore("MixedMode", mixed, 1);
    storage->Restore("CodeCovShow", shown, 0);
    view->Model().SetMixedMode(mixed != 0);
    view->Model().ShowCovermap(shown != 0);
    return true;
}

// A position found by the base class wins; the right side is only the fallback, so the answer is
// always true.
bool DgDisasmWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners,
                                             IfPoint& point) {
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosRight;
    return true;
}

ResHandle DgDisasmCmdHandler::ModuleInstance() const { return DgCodeResources(); }

bool DgDisasmCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != DgCodeWindows::kOpenDisassembly) return false;
    IfDesktop::Instance().CreateWnd(DgDisasmWndFactory::kName, true);
    return true;
}

// On loading, a missing entry leaves the channel as it is, and the channel is switched only when
// its state differs from the stored one.
void CovermapState::HandleEvent(const DgDebugEvent& event) {
    if (event.code != kApplicationLoaded && event.code != kSessionEnding) return;
    const std::uint32_t channel = DkKernel::FindMetaData(DgDisasmBuffer::kCoverageName);
    IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug");
    if (channel == 0) return;
    if (event.code == kApplicationLoaded) {
        unsigned long enabled = 0;
        if (storage && storage->Load("Covermap", "Enabled", enabled) &&
            (enabled != 0) != DkKernel::IsMetaDataEnabled(channel))
            DkKernel::EnableMetaData(channel, enabled != 0);
        return;
    }
    // The state must be stored before the channel is switched off, or 0 would be stored every
    // time.
    if (storage) storage->Store("Covermap", "Enabled", DkKernel::IsMetaDataEnabled(channel) ? 1ul : 0ul);
    DkKernel::EnableMetaData(channel, false);
}
