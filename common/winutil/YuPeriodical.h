#pragma once
#include <QObject>

#include "common/winutil/YuExport.h"

class QTimer;

// A periodic timer object: OnTick runs every period on the GUI thread while the periodical
// runs. Several periodicals with different periods each receive only their own ticks.
class WINUTIL_API YuPeriodical {
public:
    YuPeriodical();
    virtual ~YuPeriodical();
    YuPeriodical(const YuPeriodical&) = delete;
    YuPeriodical& operator=(const YuPeriodical&) = delete;

    // False when it already runs.
    bool Start(int periodMs);
    void Stop();
    bool IsRunning() const;

protected:
    virtual void OnTick() = 0;

private:
    QTimer* timer_;
};
