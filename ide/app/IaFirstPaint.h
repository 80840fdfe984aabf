#pragma once
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

// The start-up benchmark's switch (ZT_BENCH_FIRST_PAINT set): at the first paint of the main
// window in the event loop, once start-up is complete (the IDE's modules loaded), the program
// prints "first-paint NS" with the monotonic clock's time in nanoseconds on standard output and
// ends its event loop. benchide and the benches' peer programs share it, so that both are
// measured the same way. A value other than "1" names the widget whose paint counts instead, as
// NAME or NAME@ROWS: the widget of that object name (a view: its viewport), once its model has
// at least ROWS rows.
class IaFirstPaint : public QObject {
public:
    static bool Wanted() { return std::getenv("ZT_BENCH_FIRST_PAINT") != nullptr; }

    // Made before start-up, so that it sees every paint; it counts the first paint after Arm.
    IaFirstPaint()
    {
        const QString wanted = QString::fromLocal8Bit(std::getenv("ZT_BENCH_FIRST_PAINT"));
        if (wanted != "1") {
            const int at = wanted.indexOf('@');
            widgetName_ = wanted.left(at);
            if (at >= 0)
                rows_ = wanted.mid(at + 1).toInt();
        }
        QCoreApplication::instance()->installEventFilter(this);
    }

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
            Counts(static_cast<QWidget*>(watched))) {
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
    bool Counts(QWidget* widget) const
    {
        if (widgetName_.isEmpty())
            return qobject_cast<QMainWindow*>(widget->window()) != nullptr;
        QWidget* named = widget->objectName() == widgetName_ ? widget : widget->parentWidget();
        if (named == nullptr || named->objectName() != widgetName_)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(named);
        if (view != nullptr && widget != view->viewport())
            return false;
        return rows_ == 0 || (view != nullptr && view->model() != nullptr && view->model()->rowCount() >= rows_);
    }

    QString widgetName_;
    int rows_ = 0;
    bool armed_ = false, done_ = false;
};
