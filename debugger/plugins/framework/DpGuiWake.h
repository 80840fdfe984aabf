#pragma once
#include <QCoreApplication>
#include <QEvent>

// Wakes the GUI thread's event loop, so that its idle time comes round and a plug-in's chore
// hands over what other threads queued. The posted event is Qt's own and carries no code of
// the plug-in: a plug-in unloaded before the loop takes it leaves nothing behind to call (a
// posted functor of the plug-in would be destroyed, or called, after its code is gone).
inline void DpWakeGuiThread() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::None));
}
