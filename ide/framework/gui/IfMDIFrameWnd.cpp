/*
 * Builds the main window and runs its docking sides, floating frames, menus, toolbars, shortcuts
 * and command routing. sides_ lists the bars of each side by row, and RebuildSide turns that list
 * into widgets; DockBar, SetSideRows and FloatBar first call RemoveBar, so a bar has one place at
 * a time. Menu items, toolbar buttons and shortcuts lead to RouteCommand; IsCommandEnabled is
 * asked when a menu opens, on a timer for toolbars and at the key press for shortcuts. An
 * application-wide event filter catches the keys that cycle through windows.
 */
#include "ide/framework/gui/IfMDIFrameWnd.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "ide/framework/gui/IfActivateAppEvent.h"
#include "ide/framework/gui/IfApplication.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfMenuBarSource.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

IfMDIFrameWnd*& MainFrame()
{
    static IfMDIFrameWnd* frame = nullptr;
    return frame;
}

// Lives outside the frame object, so Closing() can still be asked after the frame is gone; once
// closeEvent sets it, it stays set.
bool& ClosingFlag()
{
    static bool closing = false;
    return closing;
}

bool Horizontal(int side) { return side == static_cast<int>(IfDockSide::Top) || side == static_cast<int>(IfDockSide::Bottom); }

// Indexed by side number, which the grid placement in the constructor also follows: 0 top, 1 left,
// 2 right, 3 bottom.
const char* const kSideObjectNames[] = {"DockTop", "DockLeft", "DockRight", "DockBottom"};

}  // namespace

IfMDIFrameWnd::IfMDIFrameWnd()
{
    MainFrame() = this;
    client_ = new QWidget(this);
    grid_ = new QGridLayout(client_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    // A side's own layout stacks its rows: one below the other at the top and bottom, side by side
    // at the left and right. RebuildSide fills it.
    for (int side = 0; side < 4; ++side) {
        sideWidgets_[side] = new QWidget(client_);
        sideWidgets_[side]->setObjectName(kSideObjectNames[side]);
        if (Horizontal(side))
            new QVBoxLayout(sideWidgets_[side]);
        else
            new QHBoxLayout(sideWidgets_[side]);
        sideWidgets_[side]->layout()->setContentsMargins(0, 0, 0, 0);
        sideWidgets_[side]->layout()->setSpacing(0);
    }
    // Top and bottom span three columns and so take the corners; left and right get the middle row
    // beside the editor area at (1, 1). With stretch on that row and column alone, spare room goes
    // to the editor.
    grid_->addWidget(sideWidgets_[0], 0, 0, 1, 3);
    grid_->addWidget(sideWidgets_[1], 1, 0);
    grid_->addWidget(sideWidgets_[2], 1, 2);
    grid_->addWidget(sideWidgets_[3], 2, 0, 1, 3);
    grid_->setRowStretch(1, 1);
    grid_->setColumnStretch(1, 1);
    SetEditorArea(new QWidget(client_));
    setCentralWidget(client_);
    // The message bar: command prompts, the drag hint.
    statusBar()->setObjectName("MessageBar");
    IfToolBarSite::SetMain(this);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        IfActivateAppEvent(state == Qt::ApplicationActive).Notify();
    });
    // Buttons have no opening moment, as a menu has, at which to ask their state, so it is polled
    // four times a second instead.
    toolbarUpdates_ = new QTimer(this);
    toolbarUpdates_->setInterval(250);
    connect(toolbarUpdates_, &QTimer::timeout, this, &IfMDIFrameWnd::UpdateToolBars);
    toolbarUpdates_->start();
}

IfMDIFrameWnd::~IfMDIFrameWnd()
{
    // The callback holds this frame's address. The menu source must still exist here; one that
    // goes earlier has to be taken off with SetMenuManager(nullptr).
    if (menus_)
        menus_->changed = nullptr;
    qApp->removeEventFilter(this);
    // A newer frame may have registered itself in the meantime, and its entry must stay.
    if (IfToolBarSite::Main() == this)
        IfToolBarSite::SetMain(nullptr);
    if (MainFrame() == this)
        MainFrame() = nullptr;
}

IfMDIFrameWnd* IfMDIFrameWnd::Instance() { return MainFrame(); }
bool IfMDIFrameWnd::Closing() { return ClosingFlag(); }

// Takes a widget that is neither null nor the current editor area, which is scheduled for
// deletion. The new one becomes a child of client_.
void IfMDIFrameWnd::SetEditorArea(QWidget* editor)
{
    if (editor_)
        editor_->deleteLater();
    editor_ = editor;
    editor_->setParent(client_);
    editor_->setObjectName("EditorArea");
    grid_->addWidget(editor_, 1, 1);
}

QSize IfMDIFrameWnd::ClientSize() const { return client_->size(); }

// Searches the docked rows, so a floating or removed bar gives false and leaves the outputs
// untouched. Row 0 is the outermost row of a side.
bool IfMDIFrameWnd::FindBar(const QWidget* bar, IfDockSide& side, int& row, int& index) const
{
    for (int s = 0; s < 4; ++s)
        for (size_t r = 0; r < sides_[s].size(); ++r)
            for (size_t i = 0; i < sides_[s][r].size(); ++i)
                if (sides_[s][r][i] == bar) {
                    side = static_cast<IfDockSide>(s);
                    row = static_cast<int>(r);
                    index = static_cast<int>(i);
                    return true;
                }
    return false;
}

// Takes the bar out of its row or floating frame and leaves it hidden, with the widget itself
// alive; a bar without a place is just hidden.
void IfMDIFrameWnd::RemoveBar(QWidget* bar)
{
    for (int s = 0; s < 4; ++s) {
        bool changed = false;
        for (auto& row : sides_[s]) {
            auto found = std::find(row.begin(), row.end(), bar);
            if (found != row.end()) {
                row.erase(found);
                changed = true;
            }
        }
        if (changed) {
            sides_[s].erase(std::remove_if(sides_[s].begin(), sides_[s].end(), [](const auto& r) { return r.empty(); }), sides_[s].end());
            RebuildSide(s);
        }
    }
    if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
        auto floating = floating_.find(window);
        if (floating != floating_.end()) {
            QWidget* holder = floating->second;
            floating_.erase(floating);
            // Moved out first: deleting the holder would delete the window as its child.
            window->setParent(client_);
            holder->deleteLater();
        }
        window->SetPlace(IfDockingWnd::Place::Nowhere);
    }
    bar->hide();
}

void IfMDIFrameWnd::DockBar(QWidget* bar, IfDockSide side, int row, int index)
{
    // row and index count after the removal. With rows [A] and [B, C], docking A at row 1 first
    // leaves [B, C] as row 0; row 1 is then past the end, and A gets a new row nearest the editor.
    RemoveBar(bar);
    Rows& rows = sides_[static_cast<int>(side)];
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        rows.push_back({bar});
    } else {
        auto& bars = rows[row];
        bars.insert(index < 0 || index > static_cast<int>(bars.size()) ? bars.end() : bars.begin() + index, bar);
    }
    if (auto* window = dynamic_cast<IfDockingWnd*>(bar))
        window->SetPlace(static_cast<IfDockingWnd::Place>(static_cast<int>(side)));
    RebuildSide(static_cast<int>(side));
}

void IfMDIFrameWnd::SetSideRows(IfDockSide side, const Rows& rows)
{
    // With [A, B] and [C] on the side, new rows [C] and [A] first leave [B], and the side ends as
    // [C], [A], [B]. Without the removal a bar could be listed twice.
    for (const auto& row : rows)
        for (QWidget* bar : row)
            RemoveBar(bar);
    const int s = static_cast<int>(side);
    // Bars left on the side that the new rows do not list stay where they are, after them.
    Rows kept = sides_[s];
    sides_[s] = rows;
    for (auto& row : kept)
        if (!row.empty())
            sides_[s].push_back(row);
    for (const auto& row : sides_[s])
        for (QWidget* bar : row)
            if (auto* window = dynamic_cast<IfDockingWnd*>(bar))
                window->SetPlace(static_cast<IfDockingWnd::Place>(s));
    RebuildSide(s);
}

void IfMDIFrameWnd::RebuildSide(int side)
{
    QWidget* holder = sideWidgets_[side];
    auto* layout = static_cast<QBoxLayout*>(holder->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* rowWidget = item->widget()) {
            // The bars must leave the row widget before it is deleted, or they would be deleted
            // with it.
            for (QWidget* child : rowWidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                child->setParent(holder);
            rowWidget->deleteLater();
        }
        delete item;
    }
    const bool horizontal = Horizontal(side);
    // Rows nearer the editor area come later: the top side's rows run downwards, the
    // bottom side's upwards, the left side's rightwards and the right side's leftwards.
    const bool reversed = side == static_cast<int>(IfDockSide::Bottom) || side == static_cast<int>(IfDockSide::Right);
    for (size_t r = 0; r < sides_[side].size(); ++r) {
        // Row 0 stays at the window's edge on each side: three bottom rows are laid out as 2, 1, 0
        // from the top.
        const auto& row = sides_[side][reversed ? sides_[side].size() - 1 - r : r];
        auto* rowWidget = new QWidget(holder);
        auto* rowLayout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(rowWidget)) : new QVBoxLayout(rowWidget);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        int thickness = 0;
        for (QWidget* bar : row) {
            bar->setParent(rowWidget);
            int stretch = 0;
            if (auto* window = dynamic_cast<IfDockingWnd*>(bar)) {
                const IfBarSizes& s = window->Sizes();
                // Docking windows share the row by their stored sizes: widths of 300 and 100 give
                // stretches in the ratio 3 to 1. Other bars keep stretch 0, and the row becomes as
                // thick as its thickest bar.
                stretch = horizontal ? s.horzCX : s.vertCY;
                thickness = std::max(thickness, horizontal ? s.horzCY : s.vertCX);
                bar->setMinimumSize(horizontal ? kIfMinHorzCX : kIfMinVertCX, horizontal ? kIfMinHorzCY : kIfMinVertCY);
            } else {
                const QSize hint = bar->sizeHint();
                thickness = std::max(thickness, horizontal ? hint.height() : hint.width());
            }
            rowLayout->addWidget(bar, stretch);
            // Changing the parent hid the bar, and RemoveBar may have hidden it before.
            bar->show();
        }
        if (horizontal)
            rowWidget->setFixedHeight(thickness);
        else
            rowWidget->setFixedWidth(thickness);
        layout->addWidget(rowWidget);
        rowWidget->show();
    }
    holder->setVisible(!sides_[side].empty());
}

void IfMDIFrameWnd::FloatBar(IfDockingWnd* bar, const QRect& frameRect)
{
    RemoveBar(bar);
    auto* holder = new QWidget(this, Qt::Tool);
    holder->setObjectName("FloatingFrame");
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    bar->setParent(holder);
    layout->addWidget(bar);
    bar->SetPlace(IfDockingWnd::Place::Floating);
    // A negative top is moved to 0: for a top of -30, min gives -30, and subtracting it adds 30;
    // for a top of 40, min gives 0 and nothing moves. The size is raised to the minimum where it
    // is smaller.
    const QRect rect(frameRect.topLeft() - QPoint(0, std::min(frameRect.top(), 0)),
                     frameRect.size().expandedTo(QSize(kIfMinFloatCX, kIfMinFloatCY)));
    bar->SetFloatRect(rect);
    holder->setGeometry(rect);
    floating_[bar] = holder;
    holder->show();
    bar->show();
}

std::vector<IfDockingWnd*> IfMDIFrameWnd::FloatingBars() const
{
    std::vector<IfDockingWnd*> bars;
    for (const auto& [bar, holder] : floating_)
        bars.push_back(bar);
    // In creation order, so that a saved layout does not depend on addresses.
    std::sort(bars.begin(), bars.end(), [](IfDockingWnd* a, IfDockingWnd* b) { return a->ControlId() < b->ControlId(); });
    return bars;
}

// The source is not owned. Null empties the menu bar; otherwise each call of changed rebuilds the
// menus from what Bar() then returns.
void IfMDIFrameWnd::SetMenuManager(IfMenuBarSource* menus)
{
    menus_ = menus;
    if (menus_)
        menus_->changed = [this] { RebuildMenus(); };
    RebuildMenus();
}

void IfMDIFrameWnd::SetAccelTable(const IfAccelTable& table)
{
    for (QObject* shortcut : shortcuts_)
        delete shortcut;
    shortcuts_.clear();
    for (const IfAccel& accel : table) {
        int modifiers = 0;
        if (accel.modifiers & IfAccel::Ctrl)
            modifiers |= Qt::ControlModifier;
        if (accel.modifiers & IfAccel::Shift)
            modifiers |= Qt::ShiftModifier;
        if (accel.modifiers & IfAccel::Alt)
            modifiers |= Qt::AltModifier;
        // Qt's modifier bits lie above the key codes, so one integer carries both: S (0x53) with
        // Ctrl becomes 0x04000053.
        auto* shortcut = new QShortcut(QKeySequence(static_cast<int>(accel.key) | modifiers), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        shortcut->setObjectName(QString::number(accel.command));
        // Copied, because accel refers into the caller's table, which may be gone when the key is
        // pressed.
        const uint32_t id = accel.command;
        // A shortcut's enabled state is not kept up to date as that of menu items and buttons is,
        // so the rule is asked at the key press.
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            if (IsCommandEnabled(id))
                RouteCommand(id);
        });
        shortcuts_.push_back(shortcut);
    }
}

QAction* IfMDIFrameWnd::MakeAction(uint32_t id, const QString& text, QObject* owner)
{
    auto* action = new QAction(text, owner);
    action->setData(id);
    action->setObjectName(QString::number(id));
    const auto strings = IfCmdResourceString(id);
    if (!strings.first.empty())
        action->setStatusTip(QString::fromStdString(strings.first));
    if (!strings.second.empty())
        action->setToolTip(QString::fromStdString(strings.second));
    // The command is read when triggered: a module may give a button another command.
    connect(action, &QAction::triggered, this, [this, action] { RouteCommand(action->data().toUInt()); });
    return action;
}

QMenu* IfMDIFrameWnd::AddUpdatedMenu(QMenu* parent, const std::string& text)
{
    QMenu* menu = parent ? parent->addMenu(QString::fromStdString(text)) : menuBar()->addMenu(QString::fromStdString(text));
    // The items' enabling is asked when the menu opens, as the frame's update handlers decide.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Separators and pop-up items carry no data and are passed over.
        for (QAction* action : menu->actions())
            if (action->data().isValid()) {
                const uint32_t id = action->data().toUInt();
                action->setEnabled(IsCommandEnabled(id));
                bool checked = false;
                // A command becomes checkable once a target answers for its check state; until
                // then it stays a plain item.
                if (OwnUpdateCheck(id, checked) || IfGlobalCmdTarget::DispatchUpdateCheck(id, checked)) {
                    action->setCheckable(true);
                    action->setChecked(checked);
                }
            }
    });
    return menu;
}

void IfMDIFrameWnd::RebuildMenus()
{
    menuBar()->clear();
    // The old menus may be running the command that changed the model: they go later, and
    // nameless, so that lookups find the new ones.
    for (QMenu* old : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->deleteLater();
    }
    if (!menus_)
        return;
    std::function<void(QMenu*, const std::vector<IfMenuItem>&)> fill = [&](QMenu* menu, const std::vector<IfMenuItem>& items) {
        for (const IfMenuItem& item : items) {
            switch (item.kind) {
            case IfMenuItem::Kind::Command:
                menu->addAction(MakeAction(item.id, QString::fromStdString(item.text), menu));
                break;
            case IfMenuItem::Kind::Separator:
                menu->addSeparator();
                break;
            case IfMenuItem::Kind::Popup:
                fill(AddUpdatedMenu(menu, item.text), item.items);
                break;
            case IfMenuItem::Kind::EntryPoint:
                break;
            }
        }
    };
    for (const IfMenuItem& item : menus_->Bar().items) {
        if (item.kind == IfMenuItem::Kind::Popup) {
            QMenu* menu = AddUpdatedMenu(nullptr, item.text);
            menu->setObjectName(QString::fromStdString(item.text));
            fill(menu, item.items);
        } else if (item.kind == IfMenuItem::Kind::Command) {
            menuBar()->addAction(MakeAction(item.id, QString::fromStdString(item.text), menuBar()));
        }
    }
}

QAction* IfMDIFrameWnd::FindAction(uint32_t id) const
{
    // The menu's item first: it carries the key text; then a toolbar's button.
    for (const QObject* owner : {static_cast<const QObject*>(menuBar()), static_cast<const QObject*>(this)})
        for (QAction* action : owner->findChildren<QAction*>())
            if (action->data().isValid() && action->data().toUInt() == id && action->parent() &&
                !action->parent()->objectName().isNull())
                return action;
    return nullptr;
}

// Offers the command along one path until a handler takes it; false when none does. With the focus
// in a docking window the path is that frame and then OwnCmdMsg, and it ends there; otherwise it
// is the document, OwnCmdMsg and the application.
bool IfMDIFrameWnd::RouteCommand(uint32_t id)
{
    // The view of the focused docking window first: its frame knows the module of its tab.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<IfDockableFrame*>(w))
            return frame->OnCmdMsg(id) || OwnCmdMsg(id);
    if (RouteToDocument(id) || OwnCmdMsg(id))
        return true;
    IfApplication* app = IfApplication::Instance();
    return app && app->OnCmdMsg(id);
}

// False sends RouteCommand on to its next step: there is no editor pane, active document or
// target, the command belongs to another module, or the target declined it.
bool IfMDIFrameWnd::RouteToDocument(uint32_t id)
{
    IfEditorPaneInterface* editor = IfEditorPaneInterface::Instance();
    QWidget* window = nullptr;
    std::string factory;
    if (!editor || !editor->ActiveDocument(window, factory) || !window)
        return false;
    // The view that had the focus last inside the document window, else its first view.
    QWidget* start = QApplication::focusWidget();
    if (!start || (start != window && !window->isAncestorOf(start)))
        start = window->focusWidget() ? window->focusWidget() : window;
    IfCmdTarget* target = nullptr;
    // Climbs from the start to the document window and stops there, so that nothing around the
    // window is taken for the target.
    for (QWidget* w = start; w && !target; w = w == window ? nullptr : w->parentWidget())
        target = dynamic_cast<IfCmdTarget*>(w);
    for (QWidget* child : window->findChildren<QWidget*>())
        if (!target)
            target = dynamic_cast<IfCmdTarget*>(child);
    if (!target)
        return false;
    uint32_t local = id;
    // A dynamic id stands for a module and a local id. The view is given the local one, so the id
    // is translated, provided its module is the one the window's factory belongs to; other ids go
    // through unchanged.
    if (IfIsDynamicCommandID(id)) {
        const IfPersistentWndFactory* maker = IfPersistentWndFactory::Find(factory);
        if (!maker || IfDynamicCmdModule(id) != maker->GetResourceModule())
            return false;
        local = IfDynamicCmd2ModuleLocal(id);
    }
    return target->OnCmdMsg(local);
}

// enabled starts out true, so a command stays enabled unless a target's rule says otherwise.
bool IfMDIFrameWnd::IsCommandEnabled(uint32_t id) const
{
    bool enabled = true;
    // The modules' commands follow the rules of the targets that handle them.
    if (!OwnUpdateCmd(id, enabled))
        IfGlobalCmdTarget::DispatchUpdateCmd(id, enabled);
    return enabled;
}

bool IfMDIFrameWnd::IsCommandChecked(uint32_t id) const
{
    bool checked = false;
    return (OwnUpdateCheck(id, checked) || IfGlobalCmdTarget::DispatchUpdateCheck(id, checked)) && checked;
}

bool IfMDIFrameWnd::CreateToolBar(IfToolBarImpl& toolbar, const std::vector<uint32_t>& buttons)
{
    auto* bar = new QToolBar(client_);
    bar->setObjectName(QString::fromStdString(toolbar.Key()));
    bar->setProperty("toolbarId", toolbar.Id());
    for (uint32_t id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        const auto strings = IfCmdResourceString(id);
        QAction* action = MakeAction(id, QString::fromStdString(strings.second.empty() ? strings.first : strings.second), bar);
        bar->addAction(action);
    }
    toolbars_[toolbar.Id()] = bar;
    DockBar(bar, IfDockSide::Top, 0);
    return true;
}

void IfMDIFrameWnd::DestroyToolBar(IfToolBarImpl& toolbar)
{
    auto found = toolbars_.find(toolbar.Id());
    if (found == toolbars_.end())
        return;
    QToolBar* bar = found->second;
    // Out of the map before the deletion, so UpdateToolBars cannot reach the bar; RemoveBar then
    // clears it from the side rows, which hold plain pointers.
    toolbars_.erase(found);
    RemoveBar(bar);
    bar->deleteLater();
}

QToolBar* IfMDIFrameWnd::ToolBarById(uint32_t id) const
{
    auto found = toolbars_.find(id);
    return found == toolbars_.end() ? nullptr : found->second;
}

void IfMDIFrameWnd::UpdateToolBars()
{
    // No rule is asked while a modal dialog runs or the frame closes.
    if (Closing() || QApplication::activeModalWidget())
        return;
    for (const auto& [id, bar] : toolbars_) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->data().isValid())
                action->setEnabled(IsCommandEnabled(action->data().toUInt()));
    }
}

void IfMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    // A listener may refuse here, before anything has changed. Close goes out before the flag is
    // set, so its listeners still see Closing() as false.
    if (!IfCloseEvent(IfCloseEvent::QueryClose).Notify()) {
        event->ignore();
        return;
    }
    IfCloseEvent(IfCloseEvent::Close).Notify();
    ClosingFlag() = true;
    event->accept();
}

bool IfMDIFrameWnd::eventFilter(QObject* watched, QEvent* event)
{
    // A key event passes the filter once for every widget it propagates to: act on its first
    // receiver only, the focus widget (this window when nothing has the focus).
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (watched != first)
        return false;
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The release is consumed when it ends a cycle; cycling_ lets other Ctrl releases through.
        if (key->key() == Qt::Key_Control && cycling_) {
            EndWindowCycle();
            cycling_ = false;
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports Tab with Shift as Key_Backtab, so both codes count; the direction is taken
        // from the Shift modifier, which also covers F6.
        const bool cycleKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_F6;
        if ((key->modifiers() & Qt::ControlModifier) && cycleKey) {
            const bool backwards = key->modifiers() & Qt::ShiftModifier;
            // The first press opens the cycle and steps at once; until Ctrl is released, later
            // presses just step.
            if (!cycling_) {
                cycling_ = true;
                BeginWindowCycle();
                StepWindowCycle(backwards);
                return true;
            }
            StepWindowCycle(backwards);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The interface is looked for on the main frame object itself: the cast gives null when there is
// no frame or when its class does not implement the interface.
IfEditorPaneInterface* IfEditorPaneInterface::Instance() { return dynamic_cast<IfEditorPaneInterface*>(IfMDIFrameWnd::Instance()); }
