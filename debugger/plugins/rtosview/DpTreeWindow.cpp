/*
 * Keeps a two-way mapping between integer identifiers and tree items, so a subclass fills the tree
 * and receives mouse and menu events by number. InsertItem records each item in the map, ItemOf
 * and IdOf translate, and the two event handlers pass the result on. The first idle call completes
 * the setup.
 */
#include "debugger/plugins/rtosview/DpTreeWindow.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "ide/framework/gui/IfFileDialog.h"

DpTreeWindow::DpTreeWindow(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
}

bool DpTreeWindow::OnIdle() {
    // The first update: the font, then the framework's refreshes may start.
    if (!IsInitialUpdateDone()) {
        SetFrameworkFont();
        SetInitialUpdateDone();
        // Runs at idle time because a virtual call in the constructor would not reach the
        // subclass's override.
        OnWindowCreated();
    }
    return DpGUIWindow::OnIdle();
}

void DpTreeWindow::SetFrameworkFont() {
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
}

void DpTreeWindow::OnFontChanged() { SetFrameworkFont(); }

// A parent number not in the map gives a top-level item, as -1 does.
int DpTreeWindow::InsertItem(const std::string& text, int parent) {
    // The map's size is the next free number because entries leave only all together, in
    // DeleteAllItems.
    const int id = static_cast<int>(items_.size());
    const QStringList texts(QString::fromStdString(text));
    QTreeWidgetItem* above = parent == -1 ? nullptr : ItemOf(parent);
    auto* item = above ? new QTreeWidgetItem(above, texts) : new QTreeWidgetItem(this, texts);
    items_[id] = item;
    return id;
}

void DpTreeWindow::SetItemText(int id, const std::string& text) {
    if (QTreeWidgetItem* item = ItemOf(id)) item->setText(0, QString::fromStdString(text));
}

void DpTreeWindow::DeleteAllItems() {
    // Deletes the items, so the map's pointers must go with them.
    clear();
    items_.clear();
}

QTreeWidgetItem* DpTreeWindow::ItemOf(int id) const {
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

int DpTreeWindow::IdOf(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    for (const auto& [id, entry] : items_)
        if (entry == item) return id;
    return -1;
}

void DpTreeWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    OnItemDoubleClick(IdOf(itemAt(event->pos())), event->pos());
}

void DpTreeWindow::contextMenuEvent(QContextMenuEvent* event) {
    const int id = event->reason() == QContextMenuEvent::Keyboard ? IdOf(currentItem()) : IdOf(itemAt(event->pos()));
    if (OnItemContextMenu(id, event->globalPos())) return;
    QTreeWidget::contextMenuEvent(event);
}
