/*
 * Keeps an editor pane's tab vector, its tab strip and its one visible document window in step,
 * and drives the bar that moves the boundary to the next pane. The vector and the strip share
 * their indices, so a change to one is paired with the same change to the other. Paths and titles
 * are asked from a window's pane factory, which also saves and recreates it. A tab drag lives in
 * one shared record from StartTabDrag until mouseReleaseEvent passes the tab on through MoveTab.
 * The client area is told which window and pane are active, which window is gone and where the bar
 * was dropped.
 */
#include "ide/app/IaEditorPane.h"

#include <sys/stat.h>

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ide/app/IaMDIClientArea.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

constexpr int kTabHeight = 23;
constexpr int kBarWidth = 5;
constexpr int kEditorTabsId = 4097;

// The QPointer turns null when the pane is destroyed, so a drag cannot outlive its source pane.
struct TabDrag {
    QPointer<IaEditorPane> pane;
    int tab = -1;
};

// One record for the whole process, since the mouse can drag only one tab at a time.
TabDrag& CurrentDrag()
{
    static TabDrag drag;
    return drag;
}

// Null when the factory found under the name does not make panes; each caller tests for that.
IfPersistentPaneWndFactory* PaneFactory(const std::string& name)
{
    return dynamic_cast<IfPersistentPaneWndFactory*>(IfDesktop::FindFactory(name));
}

// Two spellings name one file when both exist as the same file, else when they are equal
// ignoring letter case (the stored layouts come from a system whose names ignore case).
bool SamePath(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // stat follows symbolic links, so a link and its target count as one file. If either path is
    // missing on disk, only the text decides: "/Src/A.c" then equals "/src/a.c".
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The area is kept by reference and must outlive the pane. The tab strip is a child widget, so Qt
// deletes it with the pane.
IaEditorPane::IaEditorPane(IaMDIClientArea& area, QWidget* parent) : QWidget(parent), area_(area)
{
    setObjectName("EditorPane");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));  // the application workspace colour
    setPalette(p);
    tabs_control_ = new IfTabControl(this, this, kEditorTabsId, "Editor", IfTabControl::Above, 0);
    tabs_control_->setFixedHeight(kTabHeight);
    connect(tabs_control_, &IfTabControl::selectionChanged, this, [this] { ShowTab(tabs_control_->GetCurSel()); });
    connect(tabs_control_, &IfTabControl::closeRequested, this, [this] { CloseCurrent(); });
    show();
}

// The base class clears QPointers only after this body, so the comparison still matches here.
// Without the reset the record would keep a tab index beside a null pane.
IaEditorPane::~IaEditorPane()
{
    if (CurrentDrag().pane == this)
        CurrentDrag() = {};
}

QWidget* IaEditorPane::TabWindow(int index) const { return index >= 0 && index < TabCount() ? tabs_[index].window.data() : nullptr; }

int IaEditorPane::CurrentIndex() const { return IndexOf(current_); }

// Null is turned away first because a tab whose window was destroyed also holds null and would
// match.
int IaEditorPane::IndexOf(const QWidget* window) const
{
    if (!window)
        return -1;
    for (int i = 0; i < TabCount(); ++i)
        if (tabs_[i].window == window)
            return i;
    return -1;
}

// The path is read from what the factory would save: the window's content goes into a throwaway
// tree and "Filename" is taken from it. That is a save per call, and FindPath makes one for each
// tab it looks at.
std::string IaEditorPane::PathOf(QWidget* window, const std::string& factory)
{
    IfPersistentPaneWndFactory* maker = PaneFactory(factory);
    if (!maker || !window)
        return {};
    PxXmlTree scratch;
    scratch.CreateRoot("Tab");
    PxXmlNode node = scratch.Root();
    std::string path;
    if (maker->SaveContent(window, node))
        node.GetValue("Filename", path);
    return path;
}

std::string IaEditorPane::TitleOf(QWidget* window, const std::string& factory) const
{
    if (IfPersistentPaneWndFactory* maker = PaneFactory(factory))
        return maker->GetDisplayNameFor(window);
    return window ? window->windowTitle().toStdString() : std::string();
}

void IaEditorPane::UpdateTabText(int index)
{
    const Tab& tab = tabs_[index];
    tabs_control_->UpdateItem(index, TitleOf(tab.window, tab.factory), PathOf(tab.window, tab.factory));
}

// Any position outside 0 to TabCount() means the end. The vector grows before the strip, so that a
// selection signal from the strip would find the new tab under the same index.
void IaEditorPane::AddWindow(QWidget* window, const std::string& factory, bool activate, int position)
{
    if (!window)
        return;
    if (position < 0 || position > TabCount())
        position = TabCount();
    if (current_ && current_ != window)
        current_->hide();
    // Qt hides a widget when its parent changes, so the show() below is needed even for a window
    // that was visible in another pane.
    window->setParent(this);
    // Brings title changes, focus and mouse presses of the window to eventFilter; RemoveTab takes
    // the filter off again.
    window->installEventFilter(this);
    tabs_.insert(tabs_.begin() + position, Tab{window, factory});
    tabs_control_->InsertItem(position, TitleOf(window, factory), PathOf(window, factory), true);
    current_ = window;
    area_.NoteActivated(window);
    PlaceCurrent();
    window->show();
    // `activate` decides only about the focus: the window is shown and its tab selected either
    // way.
    if (activate)
        window->setFocus();
    tabs_control_->SetCurSel(position);
    update();
}

void IaEditorPane::ShowTab(int index, bool focus)
{
    // With three tabs, -1 becomes 2, while -4 becomes -1 and is turned away below.
    if (index < 0)
        index += TabCount();
    if (index < 0 || index >= TabCount())
        return;
    QWidget* window = tabs_[index].window;
    if (current_ && current_ != window)
        current_->hide();
    current_ = window;
    area_.NoteActivated(window);
    area_.SetActivePane(this);
    PlaceCurrent();
    // The window may have been destroyed behind the tab's back; the tab is then selected with
    // nothing under it.
    if (window) {
        window->show();
        if (focus)
            window->setFocus();
    }
    tabs_control_->SetCurSel(index);
}

// Tabs without a path, such as untitled documents, never match, not even an empty `path`.
int IaEditorPane::FindPath(const std::string& path) const
{
    for (int i = 0; i < TabCount(); ++i) {
        const std::string own = PathOf(tabs_[i].window, tabs_[i].factory);
        if (!own.empty() && SamePath(own, path))
            return i;
    }
    return -1;
}

// Takes the tab out of the vector and the strip but neither closes nor hides its window; that is
// up to the caller. The index must be valid.
void IaEditorPane::RemoveTab(int index)
{
    QWidget* window = tabs_[index].window;
    if (window)
        window->removeEventFilter(this);
    tabs_.erase(tabs_.begin() + index);
    tabs_control_->RemoveTab(index);
    // If the selected window was destroyed, both sides are null and the test still holds. The left
    // neighbour takes over: removing tab 2 shows tab 1, removing tab 0 shows the new tab 0. It
    // gets no focus, so a close or move does not pull the focus here.
    if (current_ == window) {
        current_ = nullptr;
        if (!tabs_.empty())
            ShowTab(std::max(index - 1, 0), false);
    }
}

int IaEditorPane::CloseCurrent()
{
    if (tabs_.empty()) {
        emptied_ = true;
        // Queued, because this call may come from the pane's own tab strip; removing the pane at
        // once would destroy it while its code is still running.
        QMetaObject::invokeMethod(&area_, [area = QPointer<IaMDIClientArea>(&area_)] {
            if (area)
                area->RemoveEmptyPanes();
        }, Qt::QueuedConnection);
        return 0;
    }
    // Without a selected window the first tab is closed.
    const int index = std::max(CurrentIndex(), 0);
    // close() runs the window's own code, which may delete it; the QPointer then reads null and
    // the later steps skip it.
    QPointer<QWidget> window = tabs_[index].window;
    if (window && !window->close())
        return -1;
    area_.ForgetWindow(window);
    RemoveTab(index);
    if (window)
        window->deleteLater();
    update();
    return index;
}

// Each successful round removes one tab, so the loop ends. After a refusal the tabs closed so far
// stay closed. The pane is not marked empty here, since CloseCurrent does that only when called
// without tabs.
bool IaEditorPane::CloseAll()
{
    while (!tabs_.empty())
        if (CloseCurrent() < 0)
            return false;
    return true;
}

void IaEditorPane::CloseOthers()
{
    QPointer<QWidget> keep = current_;
    // The index moves on only past the kept tab, because erasing brings the next tab to the same
    // place. With A, B, C and B kept: A goes at 0, B is skipped at 0, C goes at 1.
    for (int i = 0; i < TabCount();) {
        if (tabs_[i].window == keep) {
            ++i;
            continue;
        }
        QPointer<QWidget> window = tabs_[i].window;
        if (window && !window->close())
            break;
        area_.ForgetWindow(window);
        window->removeEventFilter(this);
        tabs_.erase(tabs_.begin() + i);
        tabs_control_->RemoveTab(i);
        if (window)
            window->deleteLater();
    }
    // Tabs removed on the left have shifted the kept one, so its index is looked up anew.
    ShowTab(IndexOf(keep), false);
}

bool IaEditorPane::QueryCloseAll() const
{
    for (const Tab& tab : tabs_) {
        if (!tab.window)
            continue;
        // A bare close event runs the window's closeEvent without the hiding that close() would
        // do. The event starts out accepted, so a window refuses by ignoring it.
        QCloseEvent query;
        QApplication::sendEvent(tab.window, &query);
        if (!query.isAccepted())
            return false;
    }
    return true;
}

void IaEditorPane::MoveTab(int index, IaEditorPane& target, int position)
{
    if (index < 0 || index >= TabCount())
        return;
    if (&target == this) {
        // `to` is the index after the move: with three tabs, both -1 and 7 give 2.
        const int to = std::clamp(position < 0 ? TabCount() - 1 : position, 0, TabCount() - 1);
        if (to == index)
            return;
        const Tab tab = tabs_[index];
        tabs_control_->RemoveTab(index);
        TabMoved(index, to);
        tabs_control_->InsertItem(to, TitleOf(tab.window, tab.factory), PathOf(tab.window, tab.factory), false);
        // The same window stays selected, but its index may have changed with the move.
        tabs_control_->SetCurSel(CurrentIndex());
        return;
    }
    // A copy, because RemoveTab erases the entry.
    const Tab tab = tabs_[index];
    RemoveTab(index);
    target.AddWindow(tab.window, tab.factory, true, position);
    // RemoveTab may have made this pane active by showing a neighbour, so the target is named
    // last.
    area_.SetActivePane(&target);
    PlaceCurrent();
    update();
}

// Taking tab 0 each time and appending it keeps the order. Moving to itself must be excluded, as
// the loop would never run out of tabs.
void IaEditorPane::MoveAllTabs(IaEditorPane& target)
{
    if (&target == this)
        return;
    while (!tabs_.empty())
        MoveTab(0, target, -1);
}

// Reorders the vector only; the strip is changed by the caller. `to` counts after the erase: A, B,
// C moved from 0 to 2 becomes B, C, A.
void IaEditorPane::TabMoved(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= TabCount() || to >= TabCount())
        return;
    const Tab tab = tabs_[from];
    tabs_.erase(tabs_.begin() + from);
    tabs_.insert(tabs_.begin() + to, tab);
}

void IaEditorPane::SaveTabs(const PxXmlNode& node) const
{
    int active = -1, saved = 0;
    for (int i = 0; i < TabCount(); ++i) {
        IfPersistentPaneWndFactory* maker = PaneFactory(tabs_[i].factory);
        if (!maker || !tabs_[i].window)
            continue;
        // Untitled documents are not saved: their factories store nothing for them.
        if (PathOf(tabs_[i].window, tabs_[i].factory).empty())
            continue;
        PxXmlNode tab = node.NewChild("Tab");
        maker->SaveContent(tabs_[i].window, tab);
        tab.SetValue("Factory", tabs_[i].factory);
        // Counts saved tabs, not pane tabs: with an untitled tab, a.c and a selected b.c,
        // ActiveTab is 1 although b.c is tab 2. It is left out when the selected tab is not saved.
        if (tabs_[i].window == current_)
            active = saved;
        ++saved;
    }
    if (active >= 0)
        node.SetValue("ActiveTab", active);
}

// A document already in this pane stays where it is, and one open in another pane is moved here
// even without `open`. Only the remaining tabs are created by their factories, and only with
// `open`.
void IaEditorPane::RestoreTabs(const PxXmlNode& node, bool open)
{
    int active = -1;
    node.GetValue("ActiveTab", active);
    for (PxXmlNode tab = node.FirstChild("Tab"); tab; tab = tab.NextSibling("Tab")) {
        std::string factory, path;
        if (!tab.GetValue("Factory", factory) || factory.empty())
            continue;
        tab.GetValue("Filename", path);
        if (!path.empty() && FindPath(path) >= 0)
            continue;
        bool moved = false;
        for (IaEditorPane* other : area_.Panes())
            if (other != this && !path.empty())
                if (int at = other->FindPath(path); at >= 0) {
                    other->MoveTab(at, *this, -1);
                    moved = true;
                    break;
                }
        if (moved || !open)
            continue;
        IfPersistentPaneWndFactory* maker = PaneFactory(factory);
        if (!maker)
            continue;
        // The factory hands its new window to the editor area, which puts it in the active
        // pane: this one.
        area_.SetActivePane(this);
        maker->RestoreContent(tab);
    }
    // Some tabs may not have come back, so the stored index is checked against the present count.
    if (open && active >= 0 && active < TabCount())
        ShowTab(active, false);
}

void IaEditorPane::Layout(const QRect& rect, int splitter)
{
    setGeometry(rect);
    splitMode_ = splitter;
    if (splitter) {
        if (!splitter_)
            splitter_ = new IaEditorPaneSplitter(*this, area_);
        splitter_->SetOrientation(splitter);
    } else if (splitter_) {
        delete splitter_;
        splitter_ = nullptr;
    }
    // Needed besides resizeEvent: setGeometry ran before the bar was updated, and an unchanged
    // size sends no resize event.
    PlaceCurrent();
}

// At 400 by 300 side by side, the window gets 395 by 277 and the bar stands at x 395 over the full
// height. The strip keeps the full width, so the bar must be raised above it. The lower limit of 0
// covers panes smaller than strip and bar.
void IaEditorPane::PlaceCurrent()
{
    const int right = width() - (splitMode_ == IaPaneLayout::SideBySide ? kBarWidth : 0);
    const int bottom = height() - (splitMode_ == IaPaneLayout::Stacked ? kBarWidth : 0);
    tabs_control_->setGeometry(0, 0, width(), kTabHeight);
    if (current_)
        current_->setGeometry(0, kTabHeight, std::max(right, 0), std::max(bottom - kTabHeight, 0));
    if (splitter_) {
        if (splitMode_ == IaPaneLayout::SideBySide)
            splitter_->setGeometry(right, 0, kBarWidth, height());
        else
            splitter_->setGeometry(0, bottom, width(), kBarWidth);
        splitter_->raise();
        splitter_->show();
    }
}

void IaEditorPane::resizeEvent(QResizeEvent*) { PlaceCurrent(); }

// Only watches: the base class result is returned, so the window still receives its events.
bool IaEditorPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange)
        if (int index = IndexOf(static_cast<QWidget*>(watched)); index >= 0)
            UpdateTabText(index);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        area_.SetActivePane(this);
    return QWidget::eventFilter(watched, event);
}

IaEditorPane* IaEditorPane::DragPane() { return CurrentDrag().pane; }

// Qt's own drag cannot run without a window system, so a tab drag is a mouse grab: the pane
// follows the mouse until the button is released over some pane, which receives the tab.
void IaEditorPane::StartTabDrag(int tab, const QPoint&)
{
    if (tab < 0 || tab >= TabCount())
        return;
    CurrentDrag() = {this, tab};
    grabMouse(Qt::DragMoveCursor);
}

void IaEditorPane::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

void IaEditorPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (CurrentDrag().pane != this) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The grab and the record are cleared before any return, so no outcome leaves a drag behind.
    releaseMouse();
    const int tab = CurrentDrag().tab;
    CurrentDrag() = {};
    IaEditorPane* target = area_.PaneAtGlobal(event->globalPosition().toPoint());
    // Tabs may have been closed during the drag, so the remembered index is checked again.
    if (!target || tab >= TabCount())
        return;
    const QPoint local = target->tabs_control_->mapFromGlobal(event->globalPosition().toPoint());
    int position = target->tabs_control_->HitTest(local);
    // Dropped off the tabs of its own pane, the tab stays put; in another pane a negative position
    // appends it.
    if (target == this && position < 0)
        return;
    MoveTab(tab, *target, position);
}

IaEditorPaneSplitter::IaEditorPaneSplitter(IaEditorPane& pane, IaMDIClientArea& area) : QWidget(&pane), pane_(pane), area_(area)
{
    setObjectName("EditorSplitter");
}

void IaEditorPaneSplitter::SetOrientation(int splitMode)
{
    orientation_ = splitMode;
    setCursor(splitMode == IaPaneLayout::SideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// Light top and left edges with dark right and bottom ones make the bar look raised.
void IaEditorPaneSplitter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().light().color());
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().dark().color());
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void IaEditorPaneSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        tracking_ = true;
        grabMouse();
    }
}

void IaEditorPaneSplitter::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

void IaEditorPaneSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a drag begun with the left button counts. The boundary moves once, on release, not
    // while the mouse moves.
    if (!tracking_)
        return;
    tracking_ = false;
    releaseMouse();
    // The new boundary in the client area's coordinates: where the bar's far edge is released.
    const QPoint at = pane_.parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
    area_.DragSplitter(pane_, orientation_ == IaPaneLayout::SideBySide ? at.x() : at.y());
}
