#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QMainWindow>

#include "ide/framework/gui/IfDesktopLayout.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfToolBarImpl.h"

class IfDockingWnd;
class IfMenuBarSource;
class QGridLayout;
class QMenu;
class QTimer;
class QToolBar;

// The base of the IDE's main window. Around its editor area it keeps four dock sides of its
// own, each an ordered list of rows of bars (docking windows and module toolbars), so that the
// desktop layout's rows and sizes are the frame's; floating windows live in small tool frames.
// It renders the menu model of the application's menu manager, routes commands (the focused
// docking window's view first, then the application), asks the close event before it closes
// and raises the activate event. The application's frame implements window cycling.
class SHELLKITGUI_API IfMDIFrameWnd : public QMainWindow, public IfToolBarSite {
public:
    using Rows = std::vector<std::vector<QWidget*>>;

    IfMDIFrameWnd();
    ~IfMDIFrameWnd() override;
    static IfMDIFrameWnd* Instance();
    // Set once the main window accepted its close; never reset.
    static bool Closing();

    void SetEditorArea(QWidget* editor);
    // Puts a bar on a side: in row `row` (beyond the last: a new row) at `index` (-1: last).
    void DockBar(QWidget* bar, IfDockSide side, int row, int index = -1);
    // Takes a bar out of its side or its floating frame (the bar is hidden, not destroyed).
    void RemoveBar(QWidget* bar);
    void SetSideRows(IfDockSide side, const Rows& rows);
    const Rows& SideRows(IfDockSide side) const { return sides_[static_cast<int>(side)]; }
    bool FindBar(const QWidget* bar, IfDockSide& side, int& row, int& index) const;
    void FloatBar(IfDockingWnd* bar, const QRect& frameRect);
    std::vector<IfDockingWnd*> FloatingBars() const;
    // Lays a side out again after its bars' sizes changed.
    void RelayoutSide(IfDockSide side) { RebuildSide(static_cast<int>(side)); }
    QWidget* SideWidget(IfDockSide side) const { return sideWidgets_[static_cast<int>(side)]; }
    // The client area the layout's proportions refer to.
    QSize ClientSize() const;

    // The menus the frame shows, redrawn each time they change.
    void SetMenuManager(IfMenuBarSource* menus);
    // The main window's accelerator table: each key runs its command through the routing,
    // in every window of the application that no modal dialog blocks.
    void SetAccelTable(const IfAccelTable& table);
    // The action of a command id in the menus or toolbars (null when none shows it).
    QAction* FindAction(uint32_t id) const;
    // Routes a command: the view of the docking window with the focus, or else the view of
    // the active editor pane's document (module commands in the numbering of the module that
    // made the view); then the frame's own commands; then the application.
    bool RouteCommand(uint32_t id);
    // Whether the command is enabled now (the frame's answer; enabled when it has none).
    bool IsCommandEnabled(uint32_t id) const;
    // Whether the command's item carries a check mark now; false when the frame gives it none.
    bool IsCommandChecked(uint32_t id) const;
    QToolBar* ToolBarById(uint32_t id) const;
    // Enables each button of the visible toolbars as its command's rule says now; the frame
    // does so while the application is idle, a few times a second.
    void UpdateToolBars();

    bool CreateToolBar(IfToolBarImpl& toolbar, const std::vector<uint32_t>& buttons) override;
    void DestroyToolBar(IfToolBarImpl& toolbar) override;

    virtual void EndWindowCycle() = 0;
    virtual void BeginWindowCycle() = 0;
    virtual void StepWindowCycle(bool backwards) = 0;

protected:
    // The frame's own commands and their enabling; false for ids that are not its own.
    virtual bool OwnCmdMsg(uint32_t id) { return false; }
    virtual bool OwnUpdateCmd(uint32_t id, bool& enabled) const { return false; }
    // The check mark of the frame's own commands that have one; false for the others.
    virtual bool OwnUpdateCheck(uint32_t id, bool& checked) const { return false; }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebuildSide(int side);
    void RebuildMenus();
    QMenu* AddUpdatedMenu(QMenu* parent, const std::string& text);
    bool RouteToDocument(uint32_t id);
    QAction* MakeAction(uint32_t id, const QString& text, QObject* owner);

    Rows sides_[4];
    QWidget* sideWidgets_[4];
    QWidget* client_;
    QGridLayout* grid_;
    QWidget* editor_ = nullptr;
    std::map<IfDockingWnd*, QWidget*> floating_;
    std::map<uint32_t, QToolBar*> toolbars_;
    std::vector<QObject*> shortcuts_;
    QTimer* toolbarUpdates_;
    IfMenuBarSource* menus_ = nullptr;
    bool cycling_ = false;
};
