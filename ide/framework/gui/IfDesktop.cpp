/*
 * Turns desktop nodes into docking windows and back. A stack of nodes decides which desktop is
 * current: restoring pushes a node, closing pops one, and both then match the open windows to the
 * node on top before placing them, since positions refer to windows by node name. Save goes the
 * other way and writes rows, floats and the editor layout into the current node. CreateWnd adds
 * single windows in between, and holds requests back until SetState leaves NoDesktop. While a
 * desktop is being applied, the busy flag keeps destroyed windows from emptying their nodes.
 */
#include "ide/framework/gui/IfDesktop.h"

#include <algorithm>
#include <list>
#include <set>

#include <QToolBar>

#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfMultiDisplay.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfToolBarImpl.h"

namespace {

// Sets a flag for a scope.
class Busy {
public:
    // The destructor clears the flag instead of restoring its old value, so two scopes on the same
    // flag must not nest: the inner one would end the busy state early.
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

private:
    bool& flag_;
};

std::set<std::string> UsedNames(const PxXmlNode& desktop)
{
    std::set<std::string> used;
    // Nodes without children belong to windows that were closed, so their names do not count as
    // taken.
    for (PxXmlNode window = desktop.FirstChild("Windows").FirstChild(); window; window = window.NextSibling())
        if (window.FirstChild())
            used.insert(window.Name());
    return used;
}

// The cast holds only while both enumerations give the four sides the same numbers.
IfDockingWnd::Place PlaceOf(IfDockSide side) { return static_cast<IfDockingWnd::Place>(static_cast<int>(side)); }

}  // namespace

IfDesktop& IfDesktop::Instance()
{
    static IfDesktop desktop;
    return desktop;
}

// The desktop's own node lies at the bottom of the stack, so a depth of 1 means that no caller's
// desktop has been restored yet.
IfDesktop::IfDesktop() : own_("Workspace") { stack_.push_back(own_.Root()); }

IfPersistentWndFactory* IfDesktop::FindFactory(const std::string& name) { return IfPersistentWndFactory::Find(name); }

PxXmlNode IfDesktop::GetCurrentStaticSection() { return Current().GetChild("Static"); }

void IfDesktop::Register(IfDockingWnd* window) { windows_.push_back(window); }

// The node is emptied only for a window closed on its own. While a desktop is being applied the
// busy flag prevents it, because the destroyed windows may belong to a desktop lower in the stack,
// whose nodes are needed to recreate them later.
void IfDesktop::Unregister(IfDockingWnd* window, bool keepNode)
{
    // An emptied window node counts as gone: the next application of the desktop drops it.
    if (!busy_ && Current().FirstChild("Windows") && window->WindowNode() && !keepNode)
        window->WindowNode().RemoveChildren();
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

IfDockingWnd* IfDesktop::MakeWindow(PxXmlNode node, PxXmlNode staticNode)
{
    auto* window = new IfDockingWnd(node, staticNode, IfMDIFrameWnd::Instance());
    // A new window is counted here once and twice more on each path that places it, in
    // ApplyPositions, CreateWnd and CloneWnd, so a new placement path has to keep to three steps.
    window->CountCreationStep();
    return window;
}

bool IfDesktop::Save()
{
    PxXmlNode desktop = Current();
    desktop.GetChild("Windows");
    if (IfEditorPaneInterface* editor = IfEditorPaneInterface::Instance())
        editor->SaveEditorLayout(desktop.GetChild("Editor"));
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    // Without a main frame there are no bars to record, and the editor layout alone counts as a
    // successful save.
    if (!frame)
        return true;
    const QSize client = frame->ClientSize();
    IfLayoutPositions layout;
    for (IfDockSide side : {IfDockSide::Top, IfDockSide::Left, IfDockSide::Right, IfDockSide::Bottom}) {
        IfLayoutSide saved{side, {}};
        for (const auto& row : frame->SideRows(side)) {
            IfLayoutRow bars;
            for (QWidget* bar : row) {
                if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
                    // A window without a selected tab is left out, but its row is still recorded.
                    if (window->SelectedIndex() < 0)
                        continue;
                    IfLayoutBar entry;
                    entry.name = window->NodeName();
                    entry.hasRect = true;
                    entry.sizes = window->Sizes();
                    const QRect r = window->geometry();
                    entry.top = r.top();
                    entry.left = r.left();
                    // QRect's bottom() and right() name the last pixel inside, so 1 is added to
                    // store the edge just outside: top 10 with height 100 gives bottom() 109 and
                    // is stored as 110.
                    entry.bottom = r.bottom() + 1;
                    entry.right = r.right() + 1;
                    entry.x = r.left();
                    entry.y = r.top();
                    const QPoint screen = window->mapToGlobal(QPoint(0, 0));
                    entry.xscreen = screen.x();
                    entry.yscreen = screen.y();
                    bars.bars.push_back(entry);
                    window->SaveState();
                } else if (auto* toolbar = qobject_cast<QToolBar*>(bar)) {
                    IfLayoutBar entry;
                    entry.toolbar = true;
                    // The toolbar is saved under its key, which ApplyPositions turns back into an
                    // id with GetId.
                    entry.toolbarKey = IfToolBarImpl::GetKey(toolbar->property("toolbarId").toUInt());
                    bars.bars.push_back(entry);
                }
            }
            // A row of hidden bars only is written empty.
            saved.rows.push_back(bars);
        }
        layout.sides.push_back(saved);
    }
    for (IfDockingWnd* window : frame->FloatingBars()) {
        IfLayoutFloat entry;
        entry.name = window->NodeName();
        entry.hasRect = true;
        entry.sizes = window->Sizes();
        const QRect r = window->FloatRect();
        entry.floatX = r.x();
        entry.floatY = r.y();
        entry.floatWidth = r.width();
        entry.floatHeight = r.height();
        entry.xscreen = r.x();
        entry.yscreen = r.y();
        layout.floats.push_back(entry);
        window->SaveState();
    }
    IfWriteLayoutPositions(desktop, layout, client.width(), client.height());
    return true;
}

// Does not take the place of Save: the full arrangement is written only when the desktop's own
// node is alone on the stack. Above a restored desktop just the editor layout is saved, so a
// caller that wants the window positions kept must call Save first.
void IfDesktop::RestoreDesktop(const PxXmlNode& desktop)
{
    if (stack_.size() == 1)
        Save();
    IfEditorPaneInterface* editor = IfEditorPaneInterface::Instance();
    if (!stack_.empty() && editor)
        editor->SaveEditorLayout(Current().GetChild("Editor"));
    // The push comes after the saving, which writes to the old top, and before ApplyWindows, which
    // takes the used names from the new one.
    stack_.push_back(desktop);
    Busy busy(busy_);
    ApplyWindows(desktop);
    ApplyPositions(desktop);
    // The flag is true only for the first desktop above the own node, where the depth is now 2; a
    // session's desktop on top of that makes it 3 and passes false.
    if (PxXmlNode layout = desktop.FirstChild("Editor"); layout && editor)
        editor->RestoreEditorLayout(layout, stack_.size() == 2);
}

// Drops the top desktop without saving it, then goes back to the one below. Changes since the last
// Save are not written to the closed node.
void IfDesktop::CloseDesktop()
{
    if (stack_.empty())
        return;
    Busy busy(busy_);
    stack_.pop_back();
    // When the last node has been popped, this empty tree stands in for the next desktop, so no
    // open window finds a match and the windows are destroyed.
    PxXmlTree empty("Desktop");
    const PxXmlNode next = stack_.empty() ? empty.Root() : Current();
    ApplyWindows(next);
    ApplyPositions(next);
    if (IfEditorPaneInterface* editor = IfEditorPaneInterface::Instance())
        if (PxXmlNode layout = next.FirstChild("Editor"))
            editor->RestoreEditorLayout(layout, false);
}

void IfDesktop::ReapplyDesktop()
{
    Busy busy(busy_);
    ApplyWindows(Current());
    ApplyPositions(Current());
}

// Reuses open windows where it can. With A and B open and B and C wanted, B is rebound to its new
// node, A is destroyed and C is created.
void IfDesktop::ApplyWindows(const PxXmlNode& desktop)
{
    // A copy is needed: matched windows are struck from it, and Unregister changes windows_ itself
    // when a window goes away.
    std::vector<IfDockingWnd*> open = windows_;
    std::set<std::string> used;
    if (!stack_.empty())
        used = UsedNames(Current());
    IfNormaliseWindows(desktop, used);
    // Names whose factory is not registered, or does not make docking windows, are refused here.
    const std::vector<PxXmlNode> wanted = IfWantedWindows(desktop, [](const std::string& factory) {
        return dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find(factory)) != nullptr;
    });
    std::vector<PxXmlNode> create;
    for (const PxXmlNode& node : wanted) {
        auto match = std::find_if(open.begin(), open.end(), [&](IfDockingWnd* w) { return w->MatchesNode(node); });
        if (match == open.end()) {
            create.push_back(node);
            continue;
        }
        // While the main frame is closing, a matching window is left on its old node, but it still
        // escapes destruction below.
        if (!IfMDIFrameWnd::Closing())
            (*match)->Rebind(node, desktop.GetChild("Static"));
        // Taken off the list, a window can serve only one node, and what remains at the end is
        // what the new desktop does not want.
        open.erase(match);
    }
    for (IfDockingWnd* window : open)
        window->DestroyWindow();
    for (const PxXmlNode& node : create) {
        IfDockingWnd* window = MakeWindow(node, desktop.GetChild("Static"));
        int selected = 0;
        node.GetValue("SelectedTab", selected);
        window->SelectTab(selected);
    }
}

// Expects ApplyWindows to have run for the same desktop, because it places existing windows and
// creates none.
void IfDesktop::ApplyPositions(const PxXmlNode& desktop)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame)
        return;
    const std::vector<IfDockingWnd*> open = windows_;
    auto windowNamed = [&](const std::string& name) -> IfDockingWnd* {
        for (IfDockingWnd* w : open)
            if (w->NodeName() == name)
                return w;
        return nullptr;
    };
    const QSize client = frame->ClientSize();
    // The loops below use the result of windowNamed without a check, so they rely on the reader to
    // leave out names that the first test refuses.
    const IfLayoutPositions layout = IfReadLayoutPositions(
        desktop, client.width(), client.height(), [&](const std::string& n) { return windowNamed(n) != nullptr; },
        [](const std::string& key) { return IfToolBarImpl::GetId(key) != 0; });
    for (const IfLayoutSide& side : layout.sides) {
        IfMDIFrameWnd::Rows rows;
        for (const IfLayoutRow& row : side.rows) {
            std::vector<QWidget*> bars;
            for (const IfLayoutBar& bar : row.bars) {
                if (bar.toolbar) {
                    if (QToolBar* toolbar = frame->ToolBarById(IfToolBarImpl::GetId(bar.toolbarKey)))
                        bars.push_back(toolbar);
                    continue;
                }
                IfDockingWnd* window = windowNamed(bar.name);
                window->CountCreationStep();
                if (bar.hasRect)
                    window->Sizes() = bar.sizes;
                window->SetPlace(PlaceOf(side.side));
                window->CountCreationStep();
                bars.push_back(window);
            }
            // Rows without a usable bar are dropped, including those that Save wrote empty for
            // hidden windows.
            if (!bars.empty())
                rows.push_back(bars);
        }
        frame->SetSideRows(side.side, rows);
    }
    for (const IfLayoutFloat& bar : layout.floats) {
        IfDockingWnd* window = windowNamed(bar.name);
        window->CountCreationStep();
        // Without a saved rectangle the window floats at the origin in its own horizontal size.
        QRect rect(0, 0, window->Sizes().horzCX, window->Sizes().horzCY);
        if (bar.hasRect) {
            window->Sizes() = bar.sizes;
            rect = QRect(bar.floatX, bar.floatY, bar.floatWidth, bar.floatHeight);
            long dx = 0, dy = 0;
            // A rectangle that does not fit the work area, perhaps because a display is gone, is
            // moved by the offsets this call fills in.
            if (!IfMultiDisplay::IsEntirelyVisible(rect, IfMultiDisplay::WorkArea, &dx, &dy))
                rect.translate(static_cast<int>(dx), static_cast<int>(dy));
        }
        window->CountCreationStep();
        window->SetBeingFloated(true);
        frame->FloatBar(window, rect);
        window->SetBeingFloated(false);
    }
    // A window whose place is still Nowhere keeps its first display pending.
    for (IfDockingWnd* window : open)
        if (window->FirstDisplayPending() && window->GetPlace() != IfDockingWnd::Place::Nowhere)
            window->FirstDisplay();
}

void IfDesktop::SetState(State state)
{
    const State old = state_;
    // Set before the queue is worked off, since CreateWnd would otherwise see NoDesktop and queue
    // the names again.
    state_ = state;
    if (old != NoDesktop || state == NoDesktop)
        return;
    std::deque<std::string> queued;
    queued.swap(deferred_);
    // The queue holds names only, so these windows are activated whatever the original request
    // said.
    for (const std::string& factory : queued)
        CreateWnd(factory, true);
}

PxXmlNode IfDesktop::NewWindowNode()
{
    if (stack_.empty())
        return {};
    PxXmlNode windows = Current().GetChild("Windows");
    return windows.NewChild(IfUniqueWindowName(UsedNames(Current())));
}

// Prefers a window that shows the factory's tab at the moment. If one window has it hidden at tab
// 2 and a later one shows it at tab 0, the later window and 0 are returned. When it is hidden
// everywhere the last window found wins; with none, the result is null and tab is -1.
IfDockingWnd* IfDesktop::SingleInstanceWindow(const std::string& factory, int& tab) const
{
    IfDockingWnd* last = nullptr;
    int lastTab = -1;
    for (IfDockingWnd* window : windows_) {
        const int found = window->FindFactoryTab(factory);
        if (found < 0)
            continue;
        if (found == window->SelectedIndex()) {
            tab = found;
            return window;
        }
        last = window;
        lastTab = found;
    }
    tab = lastTab;
    return last;
}

// Looks for a home in three steps: the existing window of a single-instance factory, then the
// window with the most partner tabs, then a new window at the factory's preferred position.
void IfDesktop::CreateWnd(const std::string& name, bool activate)
{
    if (state_ == NoDesktop) {
        deferred_.push_back(name);
        return;
    }
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find(name));
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (stack_.empty() || !factory || !frame)
        return;
    IfPreferedPos position = IfPosTop;
    std::list<std::string> partners;
    IfPoint point;
    factory->GetPreferedPosition(position, partners, point);

    int tab = -1;
    IfDockingWnd* window = factory->IsSingleInstance() ? SingleInstanceWindow(name, tab) : nullptr;
    if (!window) {
        int best = 0;
        for (IfDockingWnd* candidate : windows_) {
            int count = 0;
            for (int i = 0; i < candidate->TabCount(); ++i) {
                std::string tabFactory;
                candidate->TabAt(i).GetValue("Factory", tabFactory);
                count += static_cast<int>(std::count(partners.begin(), partners.end(), tabFactory));
            }
            // The strict comparison keeps the first of equal candidates and rules out windows
            // without a partner. With partners X and Y, a window holding X scores 1 and one
            // holding both scores 2, so the second gets the tab.
            if (count > best) {
                best = count;
                window = candidate;
            }
        }
        if (window)
            tab = window->AddTab(factory->DisplayName(), name);
    }
    if (!window) {
        window = MakeWindow(NewWindowNode(), GetCurrentStaticSection());
        window->CountCreationStep();
        if (position == IfPosFloating) {
            tab = window->AddTab(factory->DisplayName(), name);
            window->SelectTab(tab);
            window->CountCreationStep();
            window->SetBeingFloated(true);
            frame->FloatBar(window, QRect(point.x, point.y, window->Sizes().horzCX, window->Sizes().horzCY));
            window->SetBeingFloated(false);
        } else {
            // Floating was dealt with above, so any position other than top, left or right docks
            // at the bottom.
            const IfDockSide side = position == IfPosTop ? IfDockSide::Top
                                    : position == IfPosLeft ? IfDockSide::Left
                                    : position == IfPosRight ? IfDockSide::Right
                                                             : IfDockSide::Bottom;
            window->SetPlace(PlaceOf(side));
            frame->DockBar(window, side, 0);
            window->CountCreationStep();
            tab = window->AddTab(factory->DisplayName(), name);
        }
    }
    window->SelectTab(tab);
    if (window->FirstDisplayPending())
        window->FirstDisplay();
    if (activate) {
        if (QWidget* view = window->GetView())
            view->setFocus();
    }
}

// Answers null when CreateWnd could not make the window at once, which includes the NoDesktop
// state, where the request is only queued.
QWidget* IfDesktop::GetWindow(const std::string& factory)
{
    int tab = -1;
    IfDockingWnd* window = SingleInstanceWindow(factory, tab);
    if (!window) {
        CreateWnd(factory, true);
        window = SingleInstanceWindow(factory, tab);
    }
    if (!window)
        return nullptr;
    window->SelectTab(tab);
    return window->GetView();
}

// Takes nothing but the static node from the source. The new window is docked at the top without
// tabs, which are left to the caller.
IfDockingWnd* IfDesktop::CloneWnd(const IfDockingWnd& source)
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame)
        return nullptr;
    IfDockingWnd* window = MakeWindow(NewWindowNode(), source.StaticNode());
    window->CountCreationStep();
    window->SetPlace(IfDockingWnd::Place::Top);
    frame->DockBar(window, IfDockSide::Top, 0);
    window->CountCreationStep();
    return window;
}

bool IfDesktop::FactoryHasVisibleWindows(const std::string& factory) const
{
    // Only the selected tab counts; a factory whose tab lies behind another is not visible.
    for (IfDockingWnd* window : windows_)
        if (window->SelectedFactory() == factory)
            return true;
    return false;
}

void IfDesktop::CloseWindowsFromFactory(const std::string& factory, bool keep)
{
    int tab = -1;
    IfDockingWnd* window = SingleInstanceWindow(factory, tab);
    if (!window)
        return;
    if (window->TabCount() <= 1) {
        window->CloseAll(keep);
        return;
    }
    // To keep the tab, a neighbour is brought to the front instead: tab 3 gives way to 2, and tab
    // 0, which has none before it, to 1.
    if (keep)
        window->SelectTab(tab == 0 ? 1 : tab - 1);
    else
        window->CloseTab(tab);
}

void IfDesktop::SetWindowTitle(const std::string& factory, const std::string& title)
{
    for (IfDockingWnd* window : windows_) {
        const int tab = window->FindFactoryTab(factory);
        if (tab < 0)
            continue;
        // The title is stored for hidden tabs too, while the caption changes only where the tab is
        // selected.
        IfContentStorage storage(factory.c_str(), window->TabAt(tab), window->StaticNode(), 1);
        storage.Save(1, "WindowTitle", title);
        if (tab == window->SelectedIndex())
            window->setWindowTitle(QString::fromStdString(title));
    }
}
