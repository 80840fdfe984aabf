#pragma once
#include <QPoint>
#include <Qt>

#include "common/winutil/YuPeriodical.h"

class QWidget;

// Follows the mouse while a button is held over a window: the window passes its button-down,
// move and button-up messages; while the pointer is outside the window's client area a
// periodic tick scrolls the window towards it by the tracker's steps and reports a drag at the
// pointer, so that a selection keeps growing while the mouse stands still outside.
class WINUTIL_API YuMouseTracker : public YuPeriodical {
public:
    YuMouseTracker(QWidget* window, int columnStep, int lineStep, int periodMs);

    void ButtonDown(Qt::KeyboardModifiers flags, QPoint point);
    void MouseMove(Qt::KeyboardModifiers flags, QPoint point);
    void ButtonUp(Qt::KeyboardModifiers flags, QPoint point);

protected:
    virtual void OnButtonDown(Qt::KeyboardModifiers flags, QPoint point) {}
    virtual void OnDrag(Qt::KeyboardModifiers flags, QPoint point) {}
    virtual void OnButtonUp(Qt::KeyboardModifiers flags, QPoint point) {}
    // Scrolls the window by whole columns and lines; true when it moved.
    virtual bool ScrollBy(int columns, int lines) = 0;
    // The pointer in the window's coordinates.
    virtual QPoint CursorPosition() const;
    QWidget* Window() const { return window_; }

private:
    void OnTick() override;

    QWidget* window_;
    int columnStep_, lineStep_, periodMs_;
    Qt::KeyboardModifiers flags_;
};
