#pragma once
#include <functional>

#include <QObject>
#include <QTimer>

#include "ide/framework/gui/IfGuiExport.h"

// True on the thread that runs the Qt application's event loop (and in a process without a
// Qt application, on the thread that first asked).
SHELLKITGUI_API bool IfIsGuiThread();
// Runs `call` on the GUI thread as a queued call; from the GUI thread itself it runs later,
// after the current event. Worker threads reach windows only this way.
SHELLKITGUI_API void IfPostToGuiThread(std::function<void()> call);

// Drives the application's idle passes from the event loop: when the loop runs out of work
// after handling events, an idle period starts, and a zero-length timer runs one pass per
// tick (counter 0, 1, 2, ...), so events keep their turn between passes, until a pass wants
// no more time.
class SHELLKITGUI_API IfIdleDriver : public QObject {
public:
    IfIdleDriver();
    // Starts a new idle period at once.
    void Kick();
    // Runs idle passes at once until one wants no more time or `maxPasses` ran; the number run.
    int RunPeriod(int maxPasses = 1000);

private:
    void Tick();

    QTimer timer_;
    long count_ = 0;
    bool pending_ = true;
};
