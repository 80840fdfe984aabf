/*
 * Tells the GUI thread from others, queues calls onto it and spends the event loop's spare time on
 * idle passes. For the passes, the dispatcher's awake signal sets pending_, aboutToBlock turns
 * that into a Kick, and the timer then calls Tick until a pass wants no more. A pass goes to the
 * application, or straight to the chores when there is none.
 */
#include "ide/framework/gui/IfGuiThread.h"

#include <thread>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

bool RunIdlePass(long count)
{
    IfApplication* app = IfApplication::Instance();
    return app ? app->OnIdle(count) : IfIdleChore::IdleTime(count);
}

}  // namespace

bool IfIsGuiThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    static const std::thread::id first = std::this_thread::get_id();
    return std::this_thread::get_id() == first;
}

void IfPostToGuiThread(std::function<void()> call)
{
    // Without an application there is no event loop to queue on, and the call is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

IfIdleDriver::IfIdleDriver()
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &IfIdleDriver::Tick);
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Work arrived: the next time the loop runs dry a new idle period begins.
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { pending_ = true; });
        // An active timer means a period is in progress; kicking again would set its counter back
        // to 0.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (pending_ && !timer_.isActive())
                Kick();
        });
    }
}

void IfIdleDriver::Kick()
{
    count_ = 0;
    pending_ = false;
    timer_.start();
}

void IfIdleDriver::Tick()
{
    // Wake-ups during the period have set pending_ again; clearing it keeps the finished period
    // from starting another.
    if (!RunIdlePass(count_++)) {
        timer_.stop();
        pending_ = false;
    }
}

int IfIdleDriver::RunPeriod(int maxPasses)
{
    timer_.stop();
    int passes = 0;
    for (long count = 0; passes < maxPasses;) {
        ++passes;
        if (!RunIdlePass(count++))
            break;
    }
    pending_ = false;
    return passes;
}
