/*
 * Tests whether a window rectangle has all four corners on the monitors and, if not, works out how
 * far to move it. The QRect overload collects the screen areas from Qt and hands them to the
 * overload on plain rectangles, which does the arithmetic.
 */
#include "ide/framework/gui/IfMultiDisplay.h"

#include <QGuiApplication>
#include <QScreen>

bool IfMultiDisplay::IsEntirelyVisible(const IfRect& rect, const std::vector<IfRect>& areas, const IfRect& primaryWork, long* dx, long* dy)
{
    auto onSome = [&](int x, int y) {
        for (const IfRect& area : areas)
            if (area.Contains({x, y}))
                return true;
        return false;
    };
    const bool visible = onSome(rect.left, rect.top) && onSome(rect.right, rect.top) && onSome(rect.left, rect.bottom) &&
                         onSome(rect.right, rect.bottom);
    long offsetX = 0, offsetY = 0;
    if (!visible) {
        // Centre minus centre: a work area from 0 to 1920 and a window from 2000 to 2400 give 960
        // - 2200 = -1240. A visible window gets offsets of 0.
        offsetX = (primaryWork.left + primaryWork.right) / 2 - (rect.left + rect.right) / 2;
        offsetY = (primaryWork.top + primaryWork.bottom) / 2 - (rect.top + rect.bottom) / 2;
    }
    if (dx)
        *dx = offsetX;
    if (dy)
        *dy = offsetY;
    return visible;
}

bool IfMultiDisplay::IsEntirelyVisible(const QRect& rect, AreaInclude area, long* dx, long* dy)
{
    // QRect::right() is left + width - 1, so the edges are computed from the size instead.
    auto toRect = [](const QRect& r) { return IfRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; };
    std::vector<IfRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.push_back(toRect(area == FullArea ? screen->geometry() : screen->availableGeometry()));
    QScreen* primary = QGuiApplication::primaryScreen();
    const IfRect work = primary ? toRect(primary->availableGeometry()) : IfRect{};
    return IsEntirelyVisible(toRect(rect), areas, work, dx, dy);
}
