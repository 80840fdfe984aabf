#include "debugger/gui/windows/DpProbixWindowMixin.h"

#include <QCoreApplication>
#include <QEvent>

#include "debugger/gui/windows/DpGUIWindow.h"

DpProbixWindowMixin::DpProbixWindowMixin(DpGUIWindow& window) : DkNotifySubscriber(kDkSubscribeLater), window_(window) {
    Subscribe();
}

DpProbixWindowMixin::~DpProbixWindowMixin() { Unsubscribe(); }

void DpProbixWindowMixin::OnNotify(std::uint32_t code) {
    if (code != kContextChanged) return;
    window_.SetRefreshPending();
    // A plain event wakes the GUI thread: a queued call of this library's code would stay in
    // the queue, and be destroyed there, after a driver or plug-in library that was unloaded.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::User));
}
