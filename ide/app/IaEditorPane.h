#pragma once
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ide/framework/gui/IfTabControl.h"
#include "platform/xmlkit/PxXmlNode.h"

class IaMDIClientArea;
class IaEditorPaneSplitter;

// One editor pane of the client area: a row of tabs above the document window of the selected
// tab. Each tab hosts a window a module made (reparented into the pane) and remembers the
// name of the pane factory that saves and recreates it. Tabs are closed, moved between panes
// (by command or by dragging a tab onto another pane), saved with the desktop and restored.
class IaEditorPane : public QWidget, public IfTabCtrlOwner {
public:
    struct Tab {
        QPointer<QWidget> window;
        std::string factory;
    };

    IaEditorPane(IaMDIClientArea& area, QWidget* parent);
    ~IaEditorPane() override;

    int TabCount() const { return static_cast<int>(tabs_.size()); }
    QWidget* TabWindow(int index) const;
    const std::string& TabFactory(int index) const { return tabs_.at(index).factory; }
    // The window of the selected tab, or null.
    QWidget* Current() const { return current_; }
    int CurrentIndex() const;
    IfTabControl& TabControl() { return *tabs_control_; }

    // Adds a window at `position` (-1: the end) and shows it when `activate` is set.
    void AddWindow(QWidget* window, const std::string& factory, bool activate, int position = -1);
    int IndexOf(const QWidget* window) const;
    // Shows the tab (a negative index counts from the end) and gives its window the focus.
    void ShowTab(int index, bool focus = true);
    // The tab whose document has this path (compared as the file system names it), or -1.
    int FindPath(const std::string& path) const;

    // Closes the selected tab: -1 when its window refused, else the index closed. A pane
    // without tabs marks itself empty and asks the client area to remove it.
    int CloseCurrent();
    // Closes tabs from the selected one on until none is left; false when a window refused.
    bool CloseAll();
    // Closes every tab but the selected one, stopping at the first window that refuses.
    void CloseOthers();
    // Whether every window agrees to close (asked without closing anything).
    bool QueryCloseAll() const;
    void MoveTab(int index, IaEditorPane& target, int position);
    void MoveAllTabs(IaEditorPane& target);

    void SaveTabs(const PxXmlNode& node) const;
    void RestoreTabs(const PxXmlNode& node, bool open);

    // Places the pane; `splitter` is the orientation of its bar (0: none, 2 below, 4 right).
    void Layout(const QRect& rect, int splitter);
    IaEditorPaneSplitter* Splitter() const { return splitter_; }

    bool Emptied() const { return emptied_; }
    void SetEmptied(bool emptied) { emptied_ = emptied; }

    // The document path of a window: the "Filename" its factory stores for it; empty for an
    // untitled document.
    static std::string PathOf(QWidget* window, const std::string& factory);
    // The tab drag in progress (null pane outside a drag).
    static IaEditorPane* DragPane();

    void StartTabDrag(int tab, const QPoint& screenPoint) override;
    void TabMoved(int from, int to) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void RemoveTab(int index);
    void PlaceCurrent();
    std::string TitleOf(QWidget* window, const std::string& factory) const;
    void UpdateTabText(int index);

    IaMDIClientArea& area_;
    IfTabControl* tabs_control_;
    std::vector<Tab> tabs_;
    QPointer<QWidget> current_;
    IaEditorPaneSplitter* splitter_ = nullptr;
    int splitMode_ = 0;
    bool emptied_ = false;
};

// The 5-pixel bar on a pane's right or bottom edge with which the user moves the boundary
// to the next pane.
class IaEditorPaneSplitter : public QWidget {
public:
    IaEditorPaneSplitter(IaEditorPane& pane, IaMDIClientArea& area);
    void SetOrientation(int splitMode);
    int Orientation() const { return orientation_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IaEditorPane& pane_;
    IaMDIClientArea& area_;
    int orientation_ = 0;
    bool tracking_ = false;
};
