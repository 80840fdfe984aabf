/*
 * Arranges document windows in stacked or side-by-side panes and carries out the window commands
 * on the active one. A change to the pane list goes with a change to the layout's weights, and
 * LayoutPanes then turns the weights into pane rectangles. New windows go to the active pane,
 * which a mouse press, a shown document or a restored layout can change. Ctrl+Tab cycling walks
 * the activation list between BeginCycle and EndCycle, and activations do not reorder the list
 * meanwhile.
 */
#include "ide/app/IaMDIClientArea.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

#include "ide/app/IaEditorPane.h"
#include "ide/app/IaResources.h"

IaMDIClientArea::IaMDIClientArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("EditorArea");
    layout_.SetArea({0, 0, std::max(width(), 1), std::max(height(), 1)});
    active_ = AddPane();
    layout_.SetMode(IaPaneLayout::Single);
    LayoutPanes();
}

IaMDIClientArea::~IaMDIClientArea()
{
    // The panes and their windows go while the activation list they report to still exists.
    for (IaEditorPane* pane : panes_)
        delete pane;
}

void IaMDIClientArea::SetActivePane(IaEditorPane* pane)
{
    if (std::find(panes_.begin(), panes_.end(), pane) != panes_.end())
        active_ = pane;
}

// Appends the pane at the end, makes it active and adds a weight for it. It does not place the
// pane: callers run LayoutPanes afterwards.
IaEditorPane* IaMDIClientArea::AddPane()
{
    auto* pane = new IaEditorPane(*this, this);
    pane->installEventFilter(this);
    panes_.push_back(pane);
    active_ = pane;
    layout_.AddWeight();
    return pane;
}

// Takes the pane off the list at once but leaves its deletion to the event loop, since the pane
// may still be running the call that led here. The caller drops a weight and replaces active_ if
// it pointed to this pane.
void IaMDIClientArea::DestroyPane(IaEditorPane* pane)
{
    panes_.erase(std::remove(panes_.begin(), panes_.end(), pane), panes_.end());
    pane->removeEventFilter(this);
    pane->hide();
    pane->deleteLater();
}

void IaMDIClientArea::Split(IaPaneLayout::SplitMode mode)
{
    // All panes share one direction: with two stacked panes a side-by-side split is refused until
    // a single pane is left.
    if (mode == IaPaneLayout::Stacked ? !CanSplitStacked() : !CanSplitSideBySide())
        return;
    layout_.SetMode(mode);
    AddPane();
    LayoutPanes();
}

void IaMDIClientArea::LayoutPanes()
{
    layout_.SetArea({0, 0, width(), height()});
    for (size_t i = 0; i < panes_.size(); ++i) {
        const IaPaneLayout::Rect r = layout_.PaneRect(static_cast<int>(i));
        // No boundary follows the last pane, so it gets mode 0; DragSplitter refuses it for the
        // same reason.
        const bool last = i + 1 == panes_.size();
        panes_[i]->Layout(QRect(r.left, r.top, r.Width(), r.Height()), last ? 0 : layout_.Mode());
    }
}

void IaMDIClientArea::resizeEvent(QResizeEvent*) { LayoutPanes(); }

bool IaMDIClientArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* pane = dynamic_cast<IaEditorPane*>(watched))
            SetActivePane(pane);
    return QWidget::eventFilter(watched, event);
}

IaEditorPane* IaMDIClientArea::PaneAtGlobal(const QPoint& global) const
{
    const QPoint at = mapFromGlobal(global);
    const int index = layout_.PaneAt(at.x(), at.y());
    return index >= 0 && index < static_cast<int>(panes_.size()) ? panes_[index] : nullptr;
}

void IaMDIClientArea::DragSplitter(IaEditorPane& pane, int boundary)
{
    const auto found = std::find(panes_.begin(), panes_.end(), &pane);
    if (found == panes_.end() || found + 1 == panes_.end())
        return;
    layout_.MoveBoundary(static_cast<int>(found - panes_.begin()), boundary);
    LayoutPanes();
}

// Destroys the panes marked as emptied but leaves at least one. With two panes both marked, the
// first goes, the loop stops at size 1, and the second stays with its mark cleared.
void IaMDIClientArea::RemoveEmptyPanes()
{
    if (panes_.size() == 1) {
        panes_.front()->SetEmptied(false);
        return;
    }
    bool activeRemoved = false;
    for (size_t i = 0; i < panes_.size() && panes_.size() > 1;) {
        IaEditorPane* pane = panes_[i];
        if (!pane->Emptied()) {
            ++i;
            continue;
        }
        activeRemoved |= pane == active_;
        // The next pane slides into index i, so i is not advanced here.
        DestroyPane(pane);
        layout_.RemoveWeight();
    }
    for (IaEditorPane* pane : panes_)
        pane->SetEmptied(false);
    if (panes_.size() < 2)
        layout_.SetMode(IaPaneLayout::Single);
    if (activeRemoved || std::find(panes_.begin(), panes_.end(), active_) == panes_.end())
        active_ = panes_.front();
    LayoutPanes();
}

bool IaMDIClientArea::CanMoveToNextPane() const
{
    return panes_.size() > 1 && active_ != panes_.back();
}

bool IaMDIClientArea::CanMoveToPreviousPane() const
{
    return panes_.size() > 1 && active_ != panes_.front();
}

void IaMDIClientArea::MoveToNextPane()
{
    if (!CanMoveToNextPane())
        return;
    IaEditorPane* next = *(std::find(panes_.begin(), panes_.end(), active_) + 1);
    active_->MoveAllTabs(*next);
    LayoutPanes();
}

void IaMDIClientArea::MoveToPreviousPane()
{
    if (!CanMoveToPreviousPane())
        return;
    IaEditorPane* previous = *(std::find(panes_.begin(), panes_.end(), active_) - 1);
    active_->MoveAllTabs(*previous);
    LayoutPanes();
}

bool IaMDIClientArea::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    switch (id) {
    case IaRes::kCmdCloseCurrentTab: enabled = active_->Current() != nullptr; return true;
    case IaRes::kCmdCloseAllTabs:
    case IaRes::kCmdClosePane:
    case IaRes::kCmdCloseOtherTabs: enabled = true; return true;
    case IaRes::kCmdSplitStacked: enabled = CanSplitStacked(); return true;
    case IaRes::kCmdSplitSideBySide: enabled = CanSplitSideBySide(); return true;
    case IaRes::kCmdMoveToNextPane: enabled = CanMoveToNextPane(); return true;
    case IaRes::kCmdMoveToPreviousPane: enabled = CanMoveToPreviousPane(); return true;
    default: return false;
    }
}

bool IaMDIClientArea::OnCmdMsg(uint32_t id)
{
    switch (id) {
    case IaRes::kCmdCloseCurrentTab:
        active_->CloseCurrent();
        LayoutPanes();
        return true;
    case IaRes::kCmdCloseAllTabs: active_->CloseAll(); return true;
    case IaRes::kCmdClosePane:
        // CloseAll runs first, and when it returns false the pane is kept. With a single pane the
        // tabs are closed but the pane stays.
        if (active_->CloseAll() && panes_.size() > 1) {
            active_->SetEmptied(true);
            RemoveEmptyPanes();
        }
        return true;
    case IaRes::kCmdCloseOtherTabs: active_->CloseOthers(); return true;
    case IaRes::kCmdSplitStacked: SplitStacked(); return true;
    case IaRes::kCmdSplitSideBySide: SplitSideBySide(); return true;
    case IaRes::kCmdMoveToNextPane: MoveToNextPane(); return true;
    case IaRes::kCmdMoveToPreviousPane: MoveToPreviousPane(); return true;
    default: return false;
    }
}

QWidget* IaMDIClientArea::FindDocument(const std::string& path) const
{
    for (IaEditorPane* pane : panes_)
        if (int at = pane->FindPath(path); at >= 0)
            return pane->TabWindow(at);
    return nullptr;
}

void IaMDIClientArea::ShowDocument(QWidget* window, bool activate, const std::string& factory)
{
    if (!window)
        return;
    // The pane that already holds the window becomes active even when activate is false; factory
    // matters only for a new tab.
    for (IaEditorPane* pane : panes_)
        if (int at = pane->IndexOf(window); at >= 0) {
            pane->ShowTab(at, activate);
            active_ = pane;
            return;
        }
    active_->AddWindow(window, factory, activate);
}

QWidget* IaMDIClientArea::ActiveWindow() const { return active_->Current(); }

void IaMDIClientArea::SaveLayout(const PxXmlNode& node) const
{
    // The panes of an earlier save go first. The order of the new Pane nodes is the index that
    // ActivePane refers to.
    node.RemoveChildren();
    for (size_t i = 0; i < panes_.size(); ++i) {
        panes_[i]->SaveTabs(node.NewChild("Pane"));
        if (panes_[i] == active_)
            node.SetValue("ActivePane", static_cast<int>(i));
    }
    layout_.Save(node);
}

// Fits the number of panes to the stored one before filling them, because tabs, active index and
// weights are matched by position. With three panes and one stored, the third and then the second
// hand their tabs to the first and are destroyed.
void IaMDIClientArea::RestoreLayout(const PxXmlNode& node, bool open)
{
    std::vector<PxXmlNode> stored;
    for (PxXmlNode pane = node.FirstChild("Pane"); pane; pane = pane.NextSibling("Pane"))
        stored.push_back(pane);
    // A layout names at least one pane; one that names none keeps the panes there are.
    const size_t wanted = std::max<size_t>(stored.size(), 1);
    while (panes_.size() < wanted)
        AddPane();
    while (panes_.size() > wanted) {
        IaEditorPane* last = panes_.back();
        last->MoveAllTabs(*panes_.front());
        DestroyPane(last);
        layout_.RemoveWeight();
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        // While a pane restores its tabs it is the active one, the pane ShowDocument adds new
        // windows to.
        active_ = panes_[i];
        panes_[i]->RestoreTabs(stored[i], open);
    }
    int activeIndex = 0;
    node.GetValue("ActivePane", activeIndex);
    // Set in every case, since active_ may still point to a pane destroyed above; a stored index
    // that fits no pane selects the first.
    active_ = panes_[activeIndex >= 0 && activeIndex < static_cast<int>(panes_.size()) ? activeIndex : 0];
    layout_.Restore(node, static_cast<int>(panes_.size()));
    LayoutPanes();
}

void IaMDIClientArea::NoteActivated(QWidget* window)
{
    // During a cycle the order is frozen: moving each shown window to the front would shift the
    // entries that cycleIndex_ counts.
    if (!window || cycling_)
        return;
    const bool known = std::find(activations_.begin(), activations_.end(), window) != activations_.end();
    activations_.remove(window);
    activations_.push_front(window);
    // Connected only when the window enters the list, so repeated activations add no further
    // connections. The list holds bare pointers and must lose a window that is destroyed.
    if (!known)
        connect(window, &QObject::destroyed, this, [this, window] { ForgetWindow(window); });
}

void IaMDIClientArea::ForgetWindow(QWidget* window) { activations_.remove(window); }

void IaMDIClientArea::BeginCycle()
{
    if (cycling_)
        return;
    cycleIndex_ = 0;
    cycling_ = true;
    for (IaEditorPane* pane : panes_)
        pane->TabControl().SetCtrlTabMode(true);
}

void IaMDIClientArea::CycleStep(bool backwards)
{
    if (activations_.empty())
        return;
    const int size = static_cast<int>(activations_.size());
    // Index 0 is the most recently activated window. With three windows, steps forward from there
    // give 1, 2, 0, and a step back from 0 gives 2.
    cycleIndex_ += backwards ? -1 : 1;
    if (cycleIndex_ < 0)
        cycleIndex_ = size - 1;
    else if (cycleIndex_ >= size)
        cycleIndex_ = 0;
    ShowDocument(*std::next(activations_.begin(), cycleIndex_), true);
}

void IaMDIClientArea::EndCycle()
{
    if (!cycling_)
        return;
    // A window may have left the list since the last step, so the index is checked again. Two
    // steps forward through A, B, C leave the order C, A, B, which makes A the first stop of the
    // next cycle.
    if (!activations_.empty() && cycleIndex_ < static_cast<int>(activations_.size())) {
        QWidget* chosen = *std::next(activations_.begin(), cycleIndex_);
        activations_.remove(chosen);
        activations_.push_front(chosen);
    }
    cycleIndex_ = 0;
    cycling_ = false;
    for (IaEditorPane* pane : panes_)
        pane->TabControl().SetCtrlTabMode(false);
}

bool IaMDIClientArea::HandleEvent(const IfCloseEvent& event)
{
    switch (event.Type()) {
    case IfCloseEvent::QueryClose:
        // Asks the panes in order and stops at the first that refuses; the Close event below no
        // longer looks at what CloseAll returns.
        return std::all_of(panes_.begin(), panes_.end(), [](IaEditorPane* pane) { return pane->QueryCloseAll(); });
    case IfCloseEvent::Close:
        for (IaEditorPane* pane : panes_)
            pane->CloseAll();
        return true;
    default: return true;
    }
}
