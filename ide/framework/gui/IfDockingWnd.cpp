/*
 * Implements a dockable window whose tabs are XML nodes, with a live view for the selected tab
 * only. window_ is the record: the tab strip is rebuilt from its Tab nodes, and selected_ names
 * the node that view_ belongs to. SwitchTo saves the old view's content, deletes it and creates
 * the next view through the tab's factory; closing, moving and rebinding tabs build on the same
 * steps. A new window holds back content and tab changes until FirstDisplay. Mouse input on edges,
 * close button and caption leads to row sizing, closing, or a drag run by IfDockContext.
 */
#include "ide/framework/gui/IfDockingWnd.h"

#include <algorithm>
#include <list>
#include <random>

#include <QApplication>
#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockContext.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

constexpr int kCaption = 16;     // the caption strip: gripper size plus its frame
constexpr int kCloseButton = 11;

// Save-content hints: why the content of a tab's view is being saved.
enum Hint { kClosedByCommand = 1, kDestroyed = 2, kMovedWhole = 3, kDesktopSaved = 4, kRebound = 5,
            kTabSwitched = 6, kTabsMovingIn = 7, kTabClosedByCommand = 8 };

int& NextControlId()
{
    static int next = 4001;
    return next;
}

// Shared by all docking windows. While it is set, SwitchTo and DestroyWindow save content with the
// hints for a close by command.
bool& ClosingByCommandFlag()
{
    static bool closing = false;
    return closing;
}

// Scoped setting of a flag, given back its previous value at the end.
class FlagScope {
public:
    // The flag must outlive the scope, as the destructor writes to it. Restoring the previous
    // value lets scopes nest.
    FlagScope(bool& flag, bool value) : flag_(flag), previous_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = previous_; }

private:
    bool& flag_;
    bool previous_;
};

std::string TabIdentity()
{
    static unsigned counter = 0;
    // The counter gives calls within the same second different seeds. Both numbers lie between 0
    // and 32767.
    std::minstd_rand random(static_cast<unsigned>(time(nullptr)) + ++counter * 7919u);
    return "TabID-" + std::to_string(random() % 32768) + "-" + std::to_string(random() % 32768);
}

}  // namespace

bool IfDockingWnd::ClosingByCommand() { return ClosingByCommandFlag(); }

IfDockingWnd::IfDockingWnd(PxXmlNode windowNode, PxXmlNode staticNode, QWidget* parent)
    : QFrame(parent), IfIdleChore(false), id_(NextControlId()++), window_(windowNode), static_(staticNode)
{
    setObjectName(QString::fromStdString(NodeName()));
    setFrameStyle(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setMouseTracking(true);
    tabs_ = new IfTabControl(this, this, IfTabControl::kDockingStripId, "DockingWnd", IfTabControl::Below, 0);
    tabs_->hide();
    // restoreOnShow_ has to be set before SwitchTo, which otherwise creates the new view without
    // restoring its content.
    connect(tabs_, &IfTabControl::selectionChanged, this, [this] {
        PxXmlNode tab = TabAt(tabs_->GetCurSel());
        if (!tab)
            return;
        restoreOnShow_ = true;
        SwitchTo(tab);
        RefreshTabs();
        if (view_)
            view_->setFocus();
    });
    connect(tabs_, &IfTabControl::closeRequested, this, [this] {
        // Set around CloseTab so that the content of the closing tab is saved as closed by
        // command.
        FlagScope scope(ClosingByCommandFlag(), true);
        CloseTab(tabs_->GetCurSel());
    });
    IfDesktop::Instance().Register(this);
}

IfDockingWnd::~IfDockingWnd()
{
    // DestroyWindow has already unregistered a window it took down; this covers deletion by
    // another path, such as by the parent.
    if (!destroyed_)
        IfDesktop::Instance().Unregister(this, keepNode_);
}

// Horizontal and vertical docking keep separate sizes, so moving between sides does not lose
// either. Without a valid float rectangle a floating window uses the horizontal one.
QSize IfDockingWnd::sizeHint() const
{
    switch (place_) {
    case Place::Top:
    case Place::Bottom:
        return {sizes_.horzCX, sizes_.horzCY};
    case Place::Left:
    case Place::Right:
        return {sizes_.vertCX, sizes_.vertCY};
    default:
        return floatRect_.isValid() ? floatRect_.size() : QSize(sizes_.horzCX, sizes_.horzCY);
    }
}

// Answers null when the named factory is not found or does not make docking windows; callers then
// have no view to create, save or restore.
IfPersistentDockWndFactory* IfDockingWnd::FactoryOf(const PxXmlNode& tab) const
{
    std::string name;
    tab.GetValue("Factory", name);
    return dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find(name));
}

// Answers an empty node for a negative index and for one past the last tab. CloseTab relies on
// both.
PxXmlNode IfDockingWnd::TabAt(int index) const
{
    if (index < 0)
        return {};
    PxXmlNode tab = window_.FirstChild("Tabs").FirstChild("Tab");
    for (; tab && index > 0; --index)
        tab = tab.NextSibling("Tab");
    return tab;
}

int IfDockingWnd::TabCount() const
{
    int count = 0;
    for (PxXmlNode tab = window_.FirstChild("Tabs").FirstChild("Tab"); tab; tab = tab.NextSibling("Tab"))
        ++count;
    return count;
}

int IfDockingWnd::SelectedIndex() const
{
    int index = 0;
    for (PxXmlNode tab = window_.FirstChild("Tabs").FirstChild("Tab"); tab; tab = tab.NextSibling("Tab"), ++index)
        if (tab == selected_)
            return index;
    return -1;
}

std::string IfDockingWnd::SelectedFactory() const
{
    std::string name;
    selected_.GetValue("Factory", name);
    return name;
}

// Adds the node at the end without selecting it or creating a view. The index is read from the
// strip before the insertion, so the strip has to match the nodes at that moment.
int IfDockingWnd::AddTab(const std::string& displayName, const std::string& factoryName)
{
    if (!window_)
        return -1;
    PxXmlNode tab = window_.GetChild("Tabs").NewChild("Tab");
    tab.SetValue("Identity", TabIdentity());
    tab.SetValue("TabName", displayName);
    tab.SetValue("Factory", factoryName);
    const int index = tabs_->GetItemCount();
    tabs_->InsertItem(index, displayName, "", false);
    RefreshTabs();
    return index;
}

int IfDockingWnd::SelectTab(int index)
{
    // Before the first display the request is only noted and its index returned; FirstDisplay
    // carries it out. Otherwise the switch happens now and the answer is 0.
    if (firstDisplayPending_ && view_) {
        pendingTab_ = index;
        return index;
    }
    restoreOnShow_ = true;
    SwitchTo(TabAt(index));
    RefreshTabs();
    return 0;
}

// Writes into the node of selected_, so it must run while view_ still belongs to that tab. Without
// a view or a factory nothing is saved.
void IfDockingWnd::SaveContent(int startLevel, int hint)
{
    IfPersistentDockWndFactory* factory = FactoryOf(selected_);
    if (!view_ || !factory)
        return;
    IfContentStorage storage(factory->Name().c_str(), selected_, static_, startLevel);
    storage.SetSaveContentHint(hint);
    factory->SaveContent(&storage, view_);
}

// The view must have been created by the factory of the given tab, since that factory is the one
// asked to fill it.
void IfDockingWnd::RestoreContent(PxXmlNode tab, int startLevel)
{
    IfPersistentDockWndFactory* factory = FactoryOf(tab);
    if (!view_ || !factory)
        return;
    IfContentStorage storage(factory->Name().c_str(), tab, static_, startLevel);
    factory->RestoreContent(&storage, view_);
}

// Makes the tab's view the current one. restoreOnShow_ is a request for this one call: the caller
// sets it, and every way out clears it. If no view can be created, selected_ keeps the old tab,
// which CloseTab tests for.
void IfDockingWnd::SwitchTo(PxXmlNode tab)
{
    if (tab == selected_ && view_) {
        restoreOnShow_ = false;
        return;
    }
    if (view_) {
        // Saved before the view is deleted and before selected_ moves on. A close by command
        // outranks tabs moving in, and both outrank a plain switch.
        const int hint = ClosingByCommandFlag() ? kTabClosedByCommand : tabsMovingIn_ ? kTabsMovingIn : kTabSwitched;
        SaveContent(restoreOnShow_ ? 1 : 2, hint);
        delete view_;
    }
    if (tab) {
        if (IfPersistentDockWndFactory* factory = FactoryOf(tab)) {
            if (QWidget* view = factory->CreateViewFrame(this)) {
                view_ = view;
                selected_ = tab;
                setWindowTitle(QString::fromStdString(factory->DisplayName()));
                // During creation the view stays hidden and unfilled; FirstDisplay shows it and
                // restores its content.
                if (firstDisplayPending_) {
                    view->hide();
                } else {
                    // Laid out before it is shown, so that the view appears and is filled at its
                    // final size.
                    LayoutChildren();
                    view->show();
                    if (restoreOnShow_)
                        RestoreContent(tab, 1);
                    view->setFocus();
                }
            }
        }
    }
    restoreOnShow_ = false;
}

// Call it after each change to the Tab nodes or to selected_, as the strip does not follow them by
// itself.
void IfDockingWnd::RefreshTabs()
{
    tabs_->DeleteAllItems();
    int index = 0;
    for (PxXmlNode tab = window_.FirstChild("Tabs").FirstChild("Tab"); tab; tab = tab.NextSibling("Tab"), ++index) {
        IfPersistentDockWndFactory* factory = FactoryOf(tab);
        tabs_->InsertItem(index, factory ? factory->DisplayName() : std::string(), "", tab == selected_);
    }
    tabs_->UpdateTabs();
    // A single tab needs no strip. The visibility is settled before LayoutChildren, which reserves
    // the strip's height only while it is visible.
    tabs_->setVisible(tabs_->GetItemCount() >= 2);
    LayoutChildren();
    update();
}

// The place decides whether the caption is at the left or the top, so the children move as well.
void IfDockingWnd::SetPlace(Place place)
{
    place_ = place;
    LayoutChildren();
    update();
}

// Docked at the top or bottom, the caption strip runs down the left side; otherwise along the
// top.
bool IfDockingWnd::CaptionAtLeft() const { return place_ == Place::Top || place_ == Place::Bottom; }

QRect IfDockingWnd::CaptionRect() const { return CaptionAtLeft() ? QRect(0, 0, kCaption, height()) : QRect(0, 0, width(), kCaption); }

// With the caption on top and a width of 200, the button starts at x = 200 - 11 - 3 = 186.
QRect IfDockingWnd::CloseButtonRect() const
{
    return CaptionAtLeft() ? QRect(5, 3, kCloseButton, kCloseButton) : QRect(width() - kCloseButton - 3, 2, kCloseButton, kCloseButton);
}

void IfDockingWnd::LayoutChildren()
{
    // In a floating window of 200 x 300 with a strip 20 high, the view gets 196 x 262 at (2, 16)
    // and the strip starts at y 278, right below it.
    const int tabHeight = tabs_->isVisible() ? tabs_->sizeHint().height() : 0;
    const QRect client = CaptionAtLeft() ? QRect(kCaption, 2, width() - kCaption - 2, height() - tabHeight - 4)
                                         : QRect(2, kCaption, width() - 4, height() - kCaption - tabHeight - 2);
    if (view_)
        view_->setGeometry(client);
    tabs_->setGeometry(client.left(), height() - tabHeight - 2, client.width(), tabHeight);
}

void IfDockingWnd::FirstDisplay()
{
    // Cleared first, because SelectTab below would otherwise only note the pending tab again.
    firstDisplayPending_ = false;
    LayoutChildren();
    if (view_) {
        view_->show();
        view_->setFocus();
        RestoreContent(TabAt(tabs_->GetCurSel()), 2);
    }
    if (pendingTab_ >= 0) {
        // Reset while it is read, so that the request is carried out once.
        const int pending = std::exchange(pendingTab_, -1);
        SelectTab(pending);
    }
}

void IfDockingWnd::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The first display waits until creationSteps_ has reached 3. A docked window then displays on
    // its next resize; one being floated spends that resize on layout (3 to 4) and displays on the
    // following one.
    if (view_ && firstDisplayPending_ && creationSteps_ >= 3) {
        if (place_ == Place::Floating && beingFloated_ && creationSteps_ == 3) {
            ++creationSteps_;
            LayoutChildren();
            return;
        }
        ++creationSteps_;
        FirstDisplay();
        return;
    }
    LayoutChildren();
}

IfDockingWnd::CaptionColours IfDockingWnd::CaptionColoursNow() const
{
    // The system's gradient captions have no counterpart here: the gradient is always drawn,
    // from the palette's caption colour to a lighter one.
    const QColor caption = focusInside_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    const QColor text =
        focusInside_ ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
    return {caption, caption.lighter(140), text};
}

void IfDockingWnd::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const CaptionColours colours = CaptionColoursNow();
    const QRect strip = CaptionRect().adjusted(1, 1, -1, -1);
    // Docked at the top or bottom the strip runs down the left, from the gradient colour at
    // the top to the caption colour; otherwise from the caption colour at the left.
    QLinearGradient gradient = CaptionAtLeft() ? QLinearGradient(strip.topLeft(), strip.bottomLeft())
                                               : QLinearGradient(strip.topLeft(), strip.topRight());
    gradient.setColorAt(0, CaptionAtLeft() ? colours.gradient : colours.caption);
    gradient.setColorAt(1, CaptionAtLeft() ? colours.caption : colours.gradient);
    p.fillRect(strip, gradient);
    QFont font(IfTabControl::CaptionFace());
    font.setPixelSize(11);  // 8.5 points at 96 dots per inch
    p.setFont(font);
    p.setPen(colours.text);
    if (CaptionAtLeft()) {
        // Bottom-up text in the left strip, below the close button.
        p.save();
        // From the bottom left corner, turned by -90 degrees, x runs up the strip. The text width
        // is therefore the strip's height, less the room for the close button.
        p.translate(strip.left(), strip.bottom());
        p.rotate(-90);
        p.drawText(QRect(3, 0, strip.height() - kCloseButton - 9, strip.width()), Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
        p.restore();
    } else {
        p.drawText(strip.adjusted(3, 0, -kCloseButton - 6, 0), Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
    }
    const QRect close = CloseButtonRect();
    if (closeState_ != CloseNormal) {
        // Pushed: sunken (shadow at the top left); raised: the opposite.
        const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        const bool pushed = closeState_ == ClosePushed;
        p.setPen(pushed ? shadow : light);
        p.drawLine(close.topLeft(), close.topRight());
        p.drawLine(close.topLeft(), close.bottomLeft());
        p.setPen(pushed ? light : shadow);
        p.drawLine(close.bottomLeft(), close.bottomRight());
        p.drawLine(close.topRight(), close.bottomRight());
    }
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
    p.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
}

// Answers 1 for the left edge, 2 for the top, 3 for the right, 4 for the bottom and 0 for none.
// The edge facing away from the editor area is not offered: a window docked at the left has 2, 3
// and 4. In a corner the first test that matches wins.
int IfDockingWnd::EdgeAt(const QPoint& p) const
{
    constexpr int kEdge = 5;
    if (place_ == Place::Floating || place_ == Place::Nowhere)
        return 0;
    const bool horizontal = place_ == Place::Top || place_ == Place::Bottom;
    // The edge towards the editor area, and in a row the edges between neighbours.
    if (p.x() < kEdge && (place_ == Place::Right || horizontal))
        return 1;
    if (p.y() < kEdge && (place_ == Place::Bottom || !horizontal))
        return 2;
    if (p.x() >= width() - kEdge && (place_ == Place::Left || horizontal))
        return 3;
    if (p.y() >= height() - kEdge && (place_ == Place::Top || !horizontal))
        return 4;
    return 0;
}

// Works from the sizes and lengths noted at the press and the whole distance since then, so
// repeated moves do not add up errors and going back restores the start.
void IfDockingWnd::TrackEdge(const QPoint& screenPoint)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    IfDockSide side;
    int row = 0, index = 0;
    if (!frame || !frame->FindBar(this, side, row, index))
        return;
    const bool horizontal = side == IfDockSide::Top || side == IfDockSide::Bottom;
    const int delta = (trackedEdge_ == 1 || trackedEdge_ == 3) ? screenPoint.x() - trackStart_.x() : screenPoint.y() - trackStart_.y();
    const std::vector<QWidget*>& bars = frame->SideRows(side)[row];
    const bool towardsEditor = (side == IfDockSide::Top && trackedEdge_ == 4) || (side == IfDockSide::Bottom && trackedEdge_ == 2) ||
                               (side == IfDockSide::Left && trackedEdge_ == 3) || (side == IfDockSide::Right && trackedEdge_ == 1);
    if (towardsEditor) {
        // Every bar of the row takes the new thickness.
        const int grow = (trackedEdge_ == 1 || trackedEdge_ == 2) ? -delta : delta;
        for (QWidget* bar : bars)
            if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
                int& thickness = horizontal ? window->sizes_.horzCY : window->sizes_.vertCX;
                // The thickness starts from this window's size at the press, for the other bars
                // too, so the row ends up with one common value, at least the minimum.
                thickness = std::max((horizontal ? trackSizes_.horzCY : trackSizes_.vertCX) + grow, horizontal ? kIfMinHorzCY : kIfMinVertCX);
            }
    } else {
        // An edge between two bars: the bars before it and after it share the move.
        std::vector<IfRowBar> model;
        // trackLengths_ is read by position, so the row must still hold the bars it had at the
        // press.
        for (size_t i = 0; i < bars.size(); ++i)
            model.push_back({trackLengths_[i], horizontal ? kIfMinHorzCX : kIfMinVertCY, dynamic_cast<IfDockingWnd*>(bars[i]) != nullptr});
        // For the bar at index 1, the left or top edge is edge 1 and the right or bottom edge is
        // edge 2. The outer ends of the row become 0 or n, which IfSideTrackMove ignores.
        const int edge = (trackedEdge_ == 1 || trackedEdge_ == 2) ? index : index + 1;
        int lower = 0, upper = 0;
        // Taken from position 0, the limits are directly the range allowed for delta.
        IfSideTrackLimits(model, edge, 0, lower, upper);
        IfSideTrackMove(model, edge, std::clamp(delta, lower, upper));
        for (size_t i = 0; i < bars.size(); ++i)
            if (auto* window = dynamic_cast<IfDockingWnd*>(bars[i]))
                (horizontal ? window->sizes_.horzCX : window->sizes_.vertCY) = model[i].length;
    }
    frame->RelayoutSide(side);
}

void IfDockingWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    // Edges are tested before the close button and the caption, so a press where they overlap
    // starts sizing.
    if (const int edge = EdgeAt(event->position().toPoint())) {
        IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
        IfDockSide side;
        int row = 0, index = 0;
        if (frame && frame->FindBar(this, side, row, index)) {
            const bool horizontal = side == IfDockSide::Top || side == IfDockSide::Bottom;
            trackedEdge_ = edge;
            trackStart_ = event->globalPosition().toPoint();
            trackSizes_ = sizes_;
            trackLengths_.clear();
            // The lengths come from the widgets as laid out, which can differ from the sizes
            // stored for them.
            for (QWidget* bar : frame->SideRows(side)[row])
                trackLengths_.push_back(horizontal ? bar->width() : bar->height());
            grabMouse();
            return;
        }
    }
    if (CloseButtonRect().contains(event->position().toPoint())) {
        closePressed_ = true;
        UpdateCloseState(event->position().toPoint(), true);
        return;
    }
    if (CaptionRect().contains(event->position().toPoint()) && !dragBusy_) {
        // Only arms the drag; mouseMoveEvent starts it once the pointer has moved far enough.
        pressed_ = true;
        dragTab_ = -1;
        pressPoint_ = event->globalPosition().toPoint();
        if (view_)
            view_->setFocus();
    }
}

void IfDockingWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (trackedEdge_) {
        TrackEdge(event->globalPosition().toPoint());
        return;
    }
    if (!pressed_) {
        const int edge = EdgeAt(event->position().toPoint());
        setCursor(edge == 1 || edge == 3 ? Qt::SizeHorCursor : edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return QFrame::mouseMoveEvent(event);
    }
    // The distance is the sum of both directions: a move by (2, 2) is still a click, one by (3, 2)
    // starts the drag.
    if (!dragBusy_ && (event->globalPosition().toPoint() - pressPoint_).manhattanLength() > 4)
        RunDrag(-1);
}

// Returns only when the drag is over. dragBusy_ blocks another drag meanwhile and makes
// DestroyWindow skip saving the content.
void IfDockingWnd::RunDrag(int tab)
{
    // Must be cleared here, because the drag loop swallows the button release and
    // mouseReleaseEvent does not get to do it.
    pressed_ = false;
    dragBusy_ = true;
    dragTab_ = tab;
    QPointer<IfDockingWnd> self(this);
    IfDockContext::RunDrag(*this, tab, pressPoint_);
    // The drop may have emptied and destroyed this window.
    if (self) {
        dragTab_ = -1;
        dragBusy_ = false;
    }
}

void IfDockingWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (trackedEdge_) {
        // Applies the release point too, then ends the tracking and gives back the grab taken at
        // the press.
        TrackEdge(event->globalPosition().toPoint());
        trackedEdge_ = 0;
        releaseMouse();
        return;
    }
    if (closePressed_) {
        // The click closes the window when it ends on the button.
        closePressed_ = false;
        UpdateCloseState(event->position().toPoint(), false);
        if (CloseButtonRect().contains(event->position().toPoint()))
            CloseByCaption();
        return;
    }
    if (!pressed_)
        return QFrame::mouseReleaseEvent(event);
    pressed_ = false;
}

void IfDockingWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame || !CaptionRect().contains(event->position().toPoint()))
        return;
    // Toggle between floating and the most recent docked place (the bottom when none).
    if (place_ == Place::Floating) {
        frame->RemoveBar(this);
        frame->DockBar(this, IfDockSide::Bottom, 1 << 20);
    } else {
        frame->RemoveBar(this);
        frame->FloatBar(this, QRect(mapToGlobal(QPoint(0, 0)), sizeHint()));
    }
}

// A negative tab is refused because RunDrag would take it for the whole window. The point is
// stored first, as RunDrag starts from pressPoint_.
void IfDockingWnd::StartTabDrag(int tab, const QPoint& screenPoint)
{
    if (tab < 0 || dragBusy_)
        return;
    pressPoint_ = screenPoint;
    RunDrag(tab);
}

void IfDockingWnd::UpdateCloseState(const QPoint& point, bool buttonDown)
{
    CloseState state = CloseNormal;
    if (place_ != Place::Floating && CloseButtonRect().contains(point))
        state = buttonDown ? ClosePushed : CloseRaised;
    // Repaints only on a change, since DoIdleWork calls this over and over.
    if (state != closeState_) {
        closeState_ = state;
        update();
    }
}

// Polls the cursor and the focus. A pointer that has left the window sends it no more move events,
// so without this the close button could stay raised.
bool IfDockingWnd::DoIdleWork()
{
    if (isVisible())
        UpdateCloseState(mapFromGlobal(QCursor::pos()), QApplication::mouseButtons() & Qt::LeftButton);
    QWidget* focus = QApplication::focusWidget();
    const bool inside = focus && isAncestorOf(focus);
    if (inside != focusInside_) {
        focusInside_ = inside;
        tabs_->UpdateTabs();
        update();
    }
    return false;
}

// Tells the tab's factory where the window stands and which factories share it. The point is
// filled in only for a floating window, and a window placed nowhere counts as docked at the
// bottom. It needs place_ and the Tab nodes, so it must run before either is taken down.
void IfDockingWnd::RememberPreferedPosition(int index)
{
    PxXmlNode tab = TabAt(index);
    IfPersistentDockWndFactory* factory = FactoryOf(tab);
    if (!factory)
        return;
    std::list<std::string> partners;
    int i = 0;
    for (PxXmlNode other = window_.FirstChild("Tabs").FirstChild("Tab"); other; other = other.NextSibling("Tab"), ++i)
        if (i != index) {
            std::string name;
            other.GetValue("Factory", name);
            partners.push_back(name);
        }
    IfPreferedPos position = IfPosBottom;
    IfPoint point;
    switch (place_) {
    case Place::Floating: {
        position = IfPosFloating;
        const QPoint screen = mapToGlobal(QPoint(0, 0));
        point = {screen.x(), screen.y()};
        break;
    }
    case Place::Top: position = IfPosTop; break;
    case Place::Left: position = IfPosLeft; break;
    case Place::Right: position = IfPosRight; break;
    default: position = IfPosBottom; break;
    }
    factory->SetPreferedPosition(position, partners, point);
}

void IfDockingWnd::CloseTab(int index)
{
    PxXmlNode tab = TabAt(index);
    if (!tab)
        return;
    // A tab that merely moves to another window leaves the preferred position as it was.
    if (!tabsMovingIn_)
        RememberPreferedPosition(index);
    const std::string identity = [&] {
        std::string id;
        tab.GetValue("Identity", id);
        return id;
    }();
    if (tab == selected_) {
        restoreOnShow_ = true;
        // Goes to the tab before, or to the second one when the first is closed. This happens
        // while the node still exists, because SwitchTo saves the closing view's content into it.
        SwitchTo(TabAt(index == 0 ? 1 : index - 1));
        if (selected_ == tab) {  // no neighbour: the view goes with the tab
            delete view_;
            selected_ = {};
        }
    }
    // Taken before the removal, which shifts later tabs down: closing tab 0 with tab 1 selected
    // selects index 0 afterwards. With nothing selected, -1 yields an empty node.
    const int selectedIndex = SelectedIndex();
    IfRemoveChild(window_.FirstChild("Tabs"), tab);
    selected_ = TabAt(selectedIndex > index ? selectedIndex - 1 : selectedIndex);
    RefreshTabs();
}

// Takes the window down once; further calls return at destroyed_. The content is saved while the
// view exists, but not when the main frame is closing or during a drag.
void IfDockingWnd::DestroyWindow()
{
    if (destroyed_)
        return;
    if (!IfMDIFrameWnd::Closing() && !dragBusy_ && view_)
        SaveContent(restoreOnShow_ ? 1 : 3, ClosingByCommandFlag() ? kClosedByCommand : kDestroyed);
    delete view_;
    if (IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance())
        frame->RemoveBar(this);
    // Set before unregistering, so that the destructor does not do it a second time.
    destroyed_ = true;
    IfDesktop::Instance().Unregister(this, keepNode_);
    hide();
    // Deferred because the call can come from one of the window's own mouse handlers, or from a
    // drop that still holds a reference to it.
    deleteLater();
}

void IfDockingWnd::CloseByCaption()
{
    // Makes DestroyWindow save the content as closed by command; CloseAll does without it and also
    // sets whether the node is kept.
    FlagScope scope(ClosingByCommandFlag(), true);
    for (int i = 0; i < TabCount(); ++i)
        RememberPreferedPosition(i);
    DestroyWindow();
}

// A window without tabs has no positions to remember and goes straight to DestroyWindow, which is
// how an emptied drag source ends.
void IfDockingWnd::CloseAll(bool keepNode)
{
    keepNode_ = keepNode;
    for (int i = 0; i < TabCount(); ++i)
        RememberPreferedPosition(i);
    DestroyWindow();
}

// Moves the tab at the index, or all tabs when it is negative. Nodes are copied into this window's
// tree and then removed from the source's. The source must be another window; IfDecideDrop answers
// IfDropIntoTabs only for such a target.
void IfDockingWnd::MoveTabsFrom(IfDockingWnd& source, int index)
{
    FlagScope moving(tabsMovingIn_, true);
    PxXmlNode tabs = window_.GetChild("Tabs");
    if (index >= 0) {
        PxXmlNode tab = source.TabAt(index);
        if (!tab)
            return;
        tabs.InsertCopyOfTree(tab);
        // The selected tab owns the live view, so it leaves through CloseTab, which brings up a
        // neighbour. The scope gives the save its moving hint and keeps the preferred position
        // unchanged.
        if (tab == source.selected_) {
            FlagScope sourceMoving(source.tabsMovingIn_, true);
            source.CloseTab(index);
        } else {
            // For a tab without a view only the node goes; the selection is found again by its
            // index, one lower if it stood behind the removed tab.
            const int selectedIndex = source.SelectedIndex();
            IfRemoveChild(source.window_.FirstChild("Tabs"), tab);
            source.selected_ = source.TabAt(selectedIndex > index ? selectedIndex - 1 : selectedIndex);
        }
    } else if (source.view_) {
        // Saved before the copies are made, so that they carry the current content.
        source.SaveContent(1, kMovedWhole);
        restoreOnShow_ = true;
        for (PxXmlNode tab = source.window_.FirstChild("Tabs").FirstChild("Tab"); tab; tab = tab.NextSibling("Tab"))
            tabs.InsertCopyOfTree(tab);
        // Leaves the source with a tab count of 0, by which EndDrag recognises that it should be
        // closed.
        source.window_.RemoveChildren();
        if (source.place_ == Place::Floating)
            source.dragBusy_ = true;
        delete source.view_;
        source.selected_ = {};
    }
    restoreOnShow_ = true;
    // Selects the last tab, where the code expects the newcomer, and restores its content.
    SwitchTo(TabAt(TabCount() - 1));
    RefreshTabs();
    source.RefreshTabs();
}

// Moves the window to another node while keeping its live view. The view is not recreated, so the
// selected tab of the new node should have the same factory; MatchesNode tests for that.
void IfDockingWnd::Rebind(PxXmlNode windowNode, PxXmlNode staticNode)
{
    // Has to come first, while selected_ still points into the old node.
    SaveContent(2, kRebound);
    // An empty node takes over the old one's children, including the content just saved; a filled
    // one keeps its own.
    if (!windowNode.FirstChild())
        for (PxXmlNode child = window_.FirstChild(); child; child = child.NextSibling())
            windowNode.InsertCopyOfTree(child);
    window_ = windowNode;
    setObjectName(QString::fromStdString(NodeName()));
    int selected = 0;
    window_.GetValue("SelectedTab", selected);
    selected_ = TabAt(selected);
    static_ = staticNode;
    RestoreContent(selected_, 2);
    if (view_)
        view_->setFocus();
    RefreshTabs();
}

bool IfDockingWnd::SaveState()
{
    // With nothing selected -1 is stored, which MatchesNode later refuses, and no content is
    // saved.
    const int current = SelectedIndex();
    window_.SetValue("SelectedTab", current);
    if (current >= 0)
        SaveContent(2, kDesktopSaved);
    return true;
}

// Compares only the factory of the tab the node marks as selected. A missing or negative
// selection, an index past the last tab and a window not yet displayed all give false.
bool IfDockingWnd::MatchesNode(const PxXmlNode& node) const
{
    if (firstDisplayPending_)
        return false;
    int selected = -1;
    node.GetValue("SelectedTab", selected);
    if (selected < 0)
        return false;
    PxXmlNode tab = node.FirstChild("Tabs").FirstChild("Tab");
    for (int i = 0; tab && i < selected; ++i)
        tab = tab.NextSibling("Tab");
    std::string factory;
    tab.GetValue("Factory", factory);
    return !factory.empty() && factory == SelectedFactory();
}

// Prefers the selected tab, then the last match, and answers -1 for none. With tabs A, B, A, A,
// searching for A gives 2 when that tab is selected and 3 when B is.
int IfDockingWnd::FindFactoryTab(const std::string& factory) const
{
    int found = -1, index = 0;
    for (PxXmlNode tab = window_.FirstChild("Tabs").FirstChild("Tab"); tab; tab = tab.NextSibling("Tab"), ++index) {
        std::string name;
        tab.GetValue("Factory", name);
        if (name != factory)
            continue;
        if (tab == selected_)
            return index;
        found = index;
    }
    return found;
}
