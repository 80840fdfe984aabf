#include "debugger/gui/windows/DpProbixWindowMixin.h"

#include "debugger/gui/windows/DpGUIWindow.h"
#include "ide/framework/gui/IfGuiThread.h"

DpProbixWindowMixin::DpProbixWindowMixin(DpGUIWindow& window) : DkNotifySubscriber(kDkSubscribeLater), window_(window) {
    Subscribe();
}

DpProbixWindowMixin::~DpProbixWindowMixin() { Unsubscribe(); }

void DpProbixWindowMixin::OnNotify(std::uint32_t code) {
    if (code != kContextChanged) return;
    window_.SetRefreshPending();
    IfPostToGuiThread([] {});
}
