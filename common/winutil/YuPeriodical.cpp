/*
 * Wraps a QTimer that it owns and forwards each timeout to the virtual OnTick.
 */
#include "common/winutil/YuPeriodical.h"

#include <QTimer>

YuPeriodical::YuPeriodical() : timer_(new QTimer)
{
    QObject::connect(timer_, &QTimer::timeout, [this] { OnTick(); });
}

YuPeriodical::~YuPeriodical() { delete timer_; }

bool YuPeriodical::Start(int periodMs)
{
    // Starting an active QTimer would restart its interval, so a second Start changes nothing, its
    // period included.
    if (timer_->isActive())
        return false;
    timer_->start(periodMs);
    return true;
}

void YuPeriodical::Stop() { timer_->stop(); }
bool YuPeriodical::IsRunning() const { return timer_->isActive(); }
