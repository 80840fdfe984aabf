/*
 * Pointer moves switch the timer: leaving the window starts it, coming back or releasing the
 * button stops it. Each tick then scrolls and repeats the drag.
 */
#include "common/winutil/YuMouseTracker.h"

#include <QCursor>
#include <QWidget>

YuMouseTracker::YuMouseTracker(QWidget* window, int columnStep, int lineStep, int periodMs)
    : window_(window), columnStep_(columnStep), lineStep_(lineStep), periodMs_(periodMs)
{
}

void YuMouseTracker::ButtonDown(Qt::KeyboardModifiers flags, QPoint point)
{
    // Kept for OnTick, which has no mouse event to take the modifiers from.
    flags_ = flags;
    OnButtonDown(flags, point);
}

void YuMouseTracker::MouseMove(Qt::KeyboardModifiers flags, QPoint point)
{
    flags_ = flags;
    if (window_->rect().contains(point))
        Stop();
    else if (!IsRunning())
        Start(periodMs_);
    OnDrag(flags, point);
}

void YuMouseTracker::ButtonUp(Qt::KeyboardModifiers flags, QPoint point)
{
    Stop();
    OnButtonUp(flags, point);
}

QPoint YuMouseTracker::CursorPosition() const { return window_->mapFromGlobal(QCursor::pos()); }

void YuMouseTracker::OnTick()
{
    const QPoint cursor = CursorPosition();
    const QRect area = window_->rect();
    // Only the side counts, not the distance: in a window 100 wide right() is 99, so x = 100
    // scrolls and x = 99 does not.
    const int dx = cursor.x() < area.left() ? -columnStep_ : cursor.x() > area.right() ? columnStep_ : 0;
    const int dy = cursor.y() < area.top() ? -lineStep_ : cursor.y() > area.bottom() ? lineStep_ : 0;
    if ((dx || dy) && ScrollBy(dx, dy))
        OnDrag(flags_, cursor);
}
