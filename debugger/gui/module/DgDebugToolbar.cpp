/*
 * Shows the debug tool bar on the application-loaded event and hides it on kit exit, keeping the
 * object between the two.
 */
#include "debugger/gui/module/DgDebugToolbar.h"

#include "debugger/gui/module/DgResources.h"
#include "ide/framework/gui/IfToolBar.h"

namespace {

constexpr std::uint32_t kApplicationLoaded = 7, kKitExit = 12;

}  // namespace

DgDebugToolbar::DgDebugToolbar() = default;
DgDebugToolbar::~DgDebugToolbar() = default;

void DgDebugToolbar::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kApplicationLoaded) {
        // A later load finds the bar already made and only shows it.
        if (!toolbar_) toolbar_ = std::make_unique<IfToolBar>(DgRes::kToolbarDebug);
        toolbar_->Show();
    } else if (event.code == kKitExit && toolbar_) {
        toolbar_->Hide();
    }
}
