#pragma once
#include <map>
#include <string>

#include <QTreeWidget>

#include "debugger/gui/windows/DpGUIWindow.h"

// The plug-in framework's tree window: a hierarchy of texts whose refresh runs at idle time,
// in the IDE's proportional font. Items are numbered 0, 1, 2, … in insertion order until the
// tree is emptied; double clicks and context-menu requests reach the subclass with the number
// of the item under the point (-1 for none).
class DpTreeWindow : public QTreeWidget, public DpGUIWindow {
public:
    explicit DpTreeWindow(QWidget* parent = nullptr);
    QWidget* GetWindow() override { return this; }
    bool OnIdle() override;

    // As the last child of `parent`, or as the last top-level item for -1; its identifier.
    int InsertItem(const std::string& text, int parent = -1);
    void SetItemText(int id, const std::string& text);
    void DeleteAllItems();
    // The identifier of an item of the tree; -1 for none.
    int IdOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(int id) const;

protected:
    virtual void OnWindowCreated() {}
    virtual void OnItemDoubleClick(int id, const QPoint& point) {}
    // True when the subclass handled the request (the point is global).
    virtual bool OnItemContextMenu(int id, const QPoint& point) { return false; }

    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnFontChanged() override;

private:
    void SetFrameworkFont();

    std::map<int, QTreeWidgetItem*> items_;
};
