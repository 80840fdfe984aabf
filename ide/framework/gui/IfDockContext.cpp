#include "ide/framework/gui/IfDockContext.h"

#include <QWidget>

#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"

namespace {

IfRect ScreenRect(const QWidget* w)
{
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
}

// The side that receives a drop at the point: a side whose bars lie under it, else an empty
// side whose band along the client area's edge holds it.
bool SideAt(IfMDIFrameWnd& frame, const QPoint& p, IfDockSide& side)
{
    const IfPoint point{p.x(), p.y()};
    for (IfDockSide s : {IfDockSide::Top, IfDockSide::Left, IfDockSide::Right, IfDockSide::Bottom}) {
        const QWidget* w = frame.SideWidget(s);
        if (w->isVisible() && ScreenRect(w).Contains(point)) {
            side = s;
            return true;
        }
    }
    const IfRect client = ScreenRect(frame.centralWidget());
    constexpr int kBand = 20;
    if (!client.Contains(point))
        return false;
    if (point.y < client.top + kBand)
        side = IfDockSide::Top;
    else if (point.y >= client.bottom - kBand)
        side = IfDockSide::Bottom;
    else if (point.x < client.left + kBand)
        side = IfDockSide::Left;
    else if (point.x >= client.right - kBand)
        side = IfDockSide::Right;
    else
        return false;
    return true;
}

void DestroyIfEmpty(IfDockingWnd& source)
{
    if (source.TabCount() == 0)
        source.CloseAll(false);
}

}  // namespace

IfDropKind IfDockContext::EndDrag(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame)
        return IfDropOntoItself;
    IfDockSide side = IfDockSide::Top;
    const bool found = !ctrl && SideAt(*frame, screenPoint, side);
    std::vector<IfDropTarget> targets;
    std::vector<IfDockingWnd*> windows;
    if (found) {
        for (const auto& row : frame->SideRows(side))
            for (QWidget* bar : row)
                if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
                    const bool horizontal = side == IfDockSide::Top || side == IfDockSide::Bottom;
                    targets.push_back({ScreenRect(window), horizontal, !horizontal, window == &source});
                    windows.push_back(window);
                }
    }
    int index = -1;
    const IfDropKind kind = IfDecideDrop(found, targets, {screenPoint.x(), screenPoint.y()}, tab < 0, index);
    auto moving = [&]() -> IfDockingWnd* {
        if (tab < 0)
            return &source;
        IfDockingWnd* clone = IfDesktop::Instance().CloneWnd(source);
        clone->MoveTabsFrom(source, tab);
        DestroyIfEmpty(source);
        return clone;
    };
    switch (kind) {
    case IfDropIntoTabs:
        windows[index]->MoveTabsFrom(source, tab);
        DestroyIfEmpty(source);
        break;
    case IfDropDock: {
        IfDockingWnd* window = moving();
        frame->RemoveBar(window);
        int row = 1 << 20, at = -1;
        if (index >= 0) {
            IfDockSide targetSide;
            frame->FindBar(windows[index], targetSide, row, at);
            const bool horizontal = side == IfDockSide::Top || side == IfDockSide::Bottom;
            const IfRect half = IfDockHalf(targets[index].rect, {screenPoint.x(), screenPoint.y()}, horizontal);
            if (!(half.left == targets[index].rect.left && half.top == targets[index].rect.top))
                ++at;  // the right or lower half: behind the target
        }
        frame->DockBar(window, side, row, at);
        break;
    }
    case IfDropFloat: {
        IfDockingWnd* window = moving();
        const QSize size = window->FloatRect().isValid() ? window->FloatRect().size() : window->sizeHint();
        window->SetBeingFloated(true);
        frame->FloatBar(window, QRect(screenPoint, size));
        window->SetBeingFloated(false);
        break;
    }
    case IfDropOwnCentre:
    case IfDropOntoItself:
        break;
    }
    return kind;
}
