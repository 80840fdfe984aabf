/*
 * Runs the drag of a docking window or of one of its tabs and carries out the drop. DragLoop turns
 * the application's input into a pointer position and the Ctrl and Shift states, has Track work
 * out the feedback for them and shows it through FeedbackOverlay. When the loop ends in a drop,
 * EndDrag changes the docking. Track and EndDrag both ask Decide, so the place shown and the place
 * taken follow the same rules. CurrentFeedback points into the running DragLoop and is null
 * otherwise, which also keeps a second drag from starting.
 */
#include "ide/framework/gui/IfDockContext.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include "common/resources/ResFrameworkServices.h"

#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfGuiStrings.h"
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
    // Sides with visible bars are tried before the bands of the client area, in this order, and
    // the first hit wins.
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
    // For a client area from (0, 0) to (800, 600) the bands are y < 20, y >= 580, x < 20 and x >=
    // 780. Top and bottom are tested first, so the corner point (5, 5) goes to the top side.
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

// CloseAll ends in deleteLater, so the reference stays usable until control is back in the event
// loop.
void DestroyIfEmpty(IfDockingWnd& source)
{
    if (source.TabCount() == 0)
        source.CloseAll(false);
}

// A side's rectangle on the screen; an empty side is the client area's edge it lies along.
IfRect SideRect(IfMDIFrameWnd& frame, IfDockSide side)
{
    const QWidget* w = frame.SideWidget(side);
    if (w->isVisible() && w->width() > 0 && w->height() > 0)
        return ScreenRect(w);
    // The edge is a rectangle without thickness: with a client area from y 100 to 600, Top yields
    // top = bottom = 100. IfSideBand measures its band from that line.
    IfRect r = ScreenRect(frame.centralWidget());
    switch (side) {
    case IfDockSide::Top: r.bottom = r.top; break;
    case IfDockSide::Bottom: r.top = r.bottom; break;
    case IfDockSide::Left: r.right = r.left; break;
    case IfDockSide::Right: r.left = r.right; break;
    }
    return r;
}

QRect ToQRect(const IfRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Where a drop at the point goes: the receiving side (when one accepts), the windows docked
// there as targets, the drop kind and the target under the pointer.
struct Decision {
    bool found = false;
    IfDockSide side = IfDockSide::Top;
    std::vector<IfDropTarget> targets;
    std::vector<IfDockingWnd*> windows;
    IfDropKind kind = IfDropFloat;
    int index = -1;
};

// Ctrl skips the search for a side, and without a side IfDecideDrop answers IfDropFloat with index
// -1. A negative tab means that the whole window is dragged.
Decision Decide(IfMDIFrameWnd& frame, IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl)
{
    Decision d;
    d.found = !ctrl && SideAt(frame, screenPoint, d.side);
    if (d.found) {
        const bool horizontal = d.side == IfDockSide::Top || d.side == IfDockSide::Bottom;
        for (const auto& row : frame.SideRows(d.side))
            for (QWidget* bar : row)
                if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
                    // Both vectors grow together, so d.index is valid for either; bars that are
                    // not docking windows enter neither.
                    d.targets.push_back({ScreenRect(window), horizontal, !horizontal, window == &source});
                    d.windows.push_back(window);
                }
    }
    d.kind = IfDecideDrop(d.found, d.targets, {screenPoint.x(), screenPoint.y()}, tab < 0, d.index);
    return d;
}

// The size the dragged window floats with; Shift turns it by a quarter.
QSize FloatSize(IfDockingWnd& window, bool shift)
{
    // Without a valid float rectangle the size hint serves. With Shift, 300 x 200 becomes 200 x
    // 300.
    const QSize size = window.FloatRect().isValid() ? window.FloatRect().size() : window.sizeHint();
    return shift ? size.transposed() : size;
}

// The feedback rectangle on the screen: half-tone while floating, a thin frame while docking.
// It never takes the input: the drag's grab keeps every event.
class FeedbackOverlay : public QWidget {
public:
    FeedbackOverlay()
        : QWidget(nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
    {
        setObjectName("DragFeedback");
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void Show(const IfDockContext::Feedback& feedback)
    {
        floating_ = feedback.floating;
        setGeometry(feedback.rect);
        show();
        // Needed besides setGeometry, because floating_ can change while the rectangle stays the
        // same.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor ink = palette().color(QPalette::WindowText);
        if (floating_) {
            p.fillRect(rect(), QBrush(ink, Qt::Dense4Pattern));
        } else {
            p.setPen(QPen(ink, 2));
            // The pen is 2 pixels wide and centred on the line, so the rectangle is drawn one
            // pixel in to keep the frame inside the widget.
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }

private:
    bool floating_ = true;
};

// Returned by reference so that Run can set and clear the slot. It points at a member of a
// DragLoop on the stack and must be null again before that object ends.
IfDockContext::Feedback*& CurrentFeedback()
{
    static IfDockContext::Feedback* current = nullptr;
    return current;
}

// The modal loop of one drag: the source holds the mouse and keyboard grab, and every input
// event of the application comes here until the drag ends.
class DragLoop : public QObject {
public:
    DragLoop(IfDockingWnd& source, int tab, const QPoint& start) : source_(&source), tab_(tab), point_(start) {}

    bool Run()
    {
        IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
        if (!frame)
            return false;
        frame_ = frame;
        CurrentFeedback() = &feedback_;
        frame->statusBar()->showMessage(QString::fromStdString(IfGuiString(IDS_IF_DRAG_HINT)));
        ctrl_ = QApplication::keyboardModifiers() & Qt::ControlModifier;
        shift_ = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        Update();
        // Installed on the application, the filter sees an event before its receiver does,
        // whichever widget it is meant for.
        qApp->installEventFilter(this);
        source_->grabMouse();
        source_->grabKeyboard();
        loop_.exec();
        // The filter goes before the grabs are released: an UngrabMouse event reaching it now
        // would call Finish(false) and turn a drop into a cancelled drag.
        qApp->removeEventFilter(this);
        // The source or the frame can be deleted while the nested loop runs; the QPointers are
        // then null, hence the tests from here on.
        if (source_) {
            source_->releaseKeyboard();
            source_->releaseMouse();
        }
        overlay_.hide();
        CurrentFeedback() = nullptr;
        const auto idle = ResCurrentFrameworkServices().ClassLibraryLoadString(57345);
        if (frame_)
            frame_->statusBar()->showMessage(QString::fromStdString(idle ? *idle : "Ready"));
        if (!dropped_ || !source_)
            return false;
        // The drop runs only once the grabs, the overlay and the current feedback are gone. It
        // uses the last point and key states the filter stored.
        IfDockContext::EndDrag(*source_, tab_, point_, ctrl_, shift_);
        return true;
    }

protected:
    // Returning true keeps an event from its receiver, so the other widgets do not react to mouse
    // or keyboard during the drag.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            point_ = mouse->globalPosition().toPoint();
            ctrl_ = mouse->modifiers() & Qt::ControlModifier;
            shift_ = mouse->modifiers() & Qt::ShiftModifier;
            Update();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The point comes from the release itself, so the drop lands there even when no move
            // event preceded it. Releasing another button is swallowed and the drag goes on.
            if (mouse->button() == Qt::LeftButton) {
                point_ = mouse->globalPosition().toPoint();
                ctrl_ = mouse->modifiers() & Qt::ControlModifier;
                shift_ = mouse->modifiers() & Qt::ShiftModifier;
                Finish(true);
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                Finish(false);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
                Finish(false);
            } else if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift) {
                // The new state is taken from the kind of key event, so the feedback follows at
                // once, without a mouse move.
                const bool down = event->type() == QEvent::KeyPress;
                (key->key() == Qt::Key_Control ? ctrl_ : shift_) = down;
                Update();
            }
            return true;
        }
        // Swallowed so that neither a shortcut nor the wheel acts on the application in mid-drag.
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel: return true;
        case QEvent::UngrabMouse:
        case QEvent::ApplicationDeactivate:
            // The grab is gone: the drag cannot go on.
            Finish(false);
            return false;
        default: return false;
        }
    }

private:
    void Update()
    {
        if (!source_ || !frame_)
            return Finish(false);
        feedback_ = IfDockContext::Track(*source_, tab_, point_, ctrl_, shift_);
        overlay_.Show(feedback_);
    }
    // Stores the outcome before the loop quits, since Run reads dropped_ as soon as exec returns.
    void Finish(bool dropped)
    {
        dropped_ = dropped;
        loop_.quit();
    }

    QPointer<IfDockingWnd> source_;
    QPointer<IfMDIFrameWnd> frame_;
    int tab_;
    QPoint point_;
    bool ctrl_ = false, shift_ = false, dropped_ = false;
    IfDockContext::Feedback feedback_;
    FeedbackOverlay overlay_;
    QEventLoop loop_;
};

}  // namespace

bool IfDockContext::RunDrag(IfDockingWnd& source, int tab, const QPoint& start)
{
    if (CurrentFeedback())
        return false;  // one drag at a time
    DragLoop loop(source, tab, start);
    return loop.Run();
}

const IfDockContext::Feedback* IfDockContext::Current() { return CurrentFeedback(); }

// Moves nothing; it works out what EndDrag would do with the same arguments. Without a main frame
// the default comes back: floating, with an empty rectangle.
IfDockContext::Feedback IfDockContext::Track(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl,
                                             bool shift)
{
    Feedback feedback;
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame)
        return feedback;
    const Decision d = Decide(*frame, source, tab, screenPoint, ctrl);
    feedback.kind = d.kind;
    feedback.floating = d.kind == IfDropFloat;
    const QSize size = FloatSize(source, shift);
    const IfPoint pointer{screenPoint.x(), screenPoint.y()};
    switch (d.kind) {
    case IfDropIntoTabs:
    // The mark is centred on the pointer: at (500, 300) it spans x 480 to 520 and y 290 to 310.
    case IfDropOwnCentre: feedback.rect = QRect(screenPoint.x() - 20, screenPoint.y() - 10, 40, 20); break;
    case IfDropOntoItself: feedback.rect = ToQRect(ScreenRect(&source)); break;
    case IfDropFloat: feedback.rect = QRect(screenPoint, size); break;
    case IfDropDock: {
        const bool horizontal = d.side == IfDockSide::Top || d.side == IfDockSide::Bottom;
        // Over a docking window half of that window is shown, otherwise a band along the side.
        if (d.index >= 0)
            feedback.rect = ToQRect(IfDockHalf(d.targets[d.index].rect, pointer, horizontal));
        else
            feedback.rect = ToQRect(IfSideBand(d.side, SideRect(*frame, d.side), size.width(), size.height()));
        break;
    }
    }
    return feedback;
}

IfDropKind IfDockContext::EndDrag(IfDockingWnd& source, int tab, const QPoint& screenPoint, bool ctrl, bool shift)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    // Without a main frame nothing moves, which the answer expresses as a drop onto itself.
    if (!frame)
        return IfDropOntoItself;
    Decision d = Decide(*frame, source, tab, screenPoint, ctrl);
    const IfDockSide side = d.side;
    const std::vector<IfDropTarget>& targets = d.targets;
    const std::vector<IfDockingWnd*>& windows = d.windows;
    const int index = d.index;
    const IfDropKind kind = d.kind;
    // Supplies the window to place: the source itself or, for a single tab, a window from CloneWnd
    // that takes the tab over. The call may close the source, so anything needed from the source
    // has to be read before it.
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
        // With no target window the row stays at a number far beyond the rows in use, and the
        // place in the row at -1.
        int row = 1 << 20, at = -1;
        if (index >= 0) {
            IfDockSide targetSide;
            // Looked up only after the moving window was taken out, so that the place found counts
            // the row as it now stands.
            frame->FindBar(windows[index], targetSide, row, at);
            const bool horizontal = side == IfDockSide::Top || side == IfDockSide::Bottom;
            // The second half starts past the middle, so its corner differs from the target's. For
            // a target from x 100 to 300 and a pointer at 250, half.left is 201 and the window
            // goes behind the target.
            const IfRect half = IfDockHalf(targets[index].rect, {screenPoint.x(), screenPoint.y()}, horizontal);
            if (!(half.left == targets[index].rect.left && half.top == targets[index].rect.top))
                ++at;  // the right or lower half: behind the target
        }
        frame->DockBar(window, side, row, at);
        break;
    }
    case IfDropFloat: {
        // Read before moving() can close the source; a tab thus floats with the size of the window
        // it leaves, as Track showed it.
        const QSize size = FloatSize(source, shift);
        IfDockingWnd* window = moving();
        window->SetBeingFloated(true);
        // A frame above the screen's top could not be taken again.
        frame->FloatBar(window, QRect(QPoint(screenPoint.x(), std::max(0, screenPoint.y())), size));
        window->SetBeingFloated(false);
        break;
    }
    case IfDropOwnCentre:
    case IfDropOntoItself:
        break;
    }
    return kind;
}
