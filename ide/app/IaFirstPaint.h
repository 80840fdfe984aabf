#pragma once
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

// The start-up benchmark's switch (ZT_BENCH_FIRST_PAINT set): at the first paint of the main
// window in the event loop, once start-up is complete (the IDE's modules loaded), the program
// prints "first-paint NS" with the monotonic clock's time in nanoseconds on standard output and
// ends its event loop. benchide and the bench's bare program share it, so that both are measured
// the same way.
class IaFirstPaint : public QObject {
public:
    static bool Wanted() { return std::getenv("ZT_BENCH_FIRST_PAINT") != nullptr; }

    // Made before start-up, so that it sees every paint; it counts the first paint after Arm.
    IaFirstPaint() { QCoreApplication::instance()->installEventFilter(this); }

    // Right before the event loop: start-up is complete. The main window is asked to paint
    // (an earlier paint may have left nothing pending).
    void Arm()
    {
        armed_ = true;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(window))
                window->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && !done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window())) {
            done_ = true;
            timespec now;
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first-paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool armed_ = false, done_ = false;
};
