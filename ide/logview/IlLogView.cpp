/*
 * Wraps a log list in a widget and gives it commands, a context menu and saved state. One static
 * pointer names the current view: the constructor and a focus event in the list set it and the
 * destructor clears it, so Current can return null and callers must check. The context menu asks
 * OnUpdateCmd for the state of each item and runs the chosen one through OnCmdMsg, so a new
 * command needs a case in both.
 */
#include "ide/logview/IlLogView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include "common/resources/ResString.h"
#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/logview/IlResources.h"

namespace {

IlLogView*& CurrentView()
{
    static IlLogView* view = nullptr;
    return view;
}

}  // namespace

IlLogView::IlLogView(IlMfcLogCtrl::Kind kind, const std::string& category, std::string helpKey, QWidget* parent)
    : QWidget(parent), helpKey_(std::move(helpKey))
{
    setObjectName(QString::fromStdString(helpKey_));
    list_ = new IlMfcLogCtrl(kind, category, this);
    // The list takes the focus in this widget's place, so the view learns of focus changes by
    // watching the list's events.
    list_->installEventFilter(this);
    setFocusProxy(list_);
    CurrentView() = this;
}

IlLogView::~IlLogView()
{
    // Any log view going forgets where Next and Previous were, and there is no current view
    // until another is made or focused.
    IlLogBuffer::Instance().ResetNavigation();
    CurrentView() = nullptr;
}

IlLogView* IlLogView::Current() { return CurrentView(); }

bool IlLogView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::FocusIn)
        CurrentView() = this;
    return QWidget::eventFilter(watched, event);
}

// Leaves two pixels free at the left, top and right and none at the bottom; a width of 3 gives 0
// rather than -1.
void IlLogView::resizeEvent(QResizeEvent*) { list_->setGeometry(2, 2, std::max(width() - 4, 0), std::max(height() - 2, 0)); }

bool IlLogView::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    switch (id) {
    case IlRes::kCmdCopy: enabled = list_->SelectedRowCount() > 0; return true;
    // Offered only while some row is unselected, so it is off for an empty list.
    case IlRes::kCmdSelectAll: enabled = list_->RowCount() > 0 && list_->SelectedRowCount() < list_->RowCount(); return true;
    case IlRes::kCmdClear: enabled = true; return true;
    default: return false;
    }
}

bool IlLogView::OnCmdMsg(uint32_t id)
{
    switch (id) {
    case IlRes::kCmdCopy: list_->CopySelection(); return true;
    case IlRes::kCmdSelectAll: list_->SelectAllRows(); return true;
    // Clears in the shared buffer, not in this list, whose rows go when its model reports Cleared.
    case IlRes::kCmdClear: IlLogBuffer::Instance().ClearCategory(list_->Model().Category()); return true;
    default: return false;
    }
}

void IlLogView::contextMenuEvent(QContextMenuEvent* event)
{
    ResHandle module = DbuGetResourceInstance();
    std::unique_ptr<IfMenu> menu = IfGuiResources::FindMenu(module, IfResourceKey(IlRes::kMenuContext));
    if (!menu || menu->items.empty())
        return;
    QMenu popup(this);
    // The menu's commands are the children of its first item.
    for (const IfMenuItem& item : menu->items.front().items) {
        if (item.kind == IfMenuItem::Kind::Separator) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromStdString(item.text));
        // OnUpdateCmd leaves the flag alone for an id it does not know, so such an item stays
        // enabled.
        bool enabled = true;
        OnUpdateCmd(item.id, enabled);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCmdMsg(id); });
    }
    // A menu asked for by key opens near the view's corner, not at the mouse.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : event->globalPos();
    popup.exec(at);
}

bool IlLogView::SaveViewState(IfContentStorage& storage) const
{
    const int columns = list_->header()->count();
    // A single column follows the width of the window, so its width is not kept.
    if (columns > 1)
        for (int c = 0; c < columns; ++c)
            storage.Save(3, ("ColumnWidth" + std::to_string(c)).c_str(), list_->columnWidth(c));
    const QModelIndex current = list_->currentIndex();
    storage.Save(1, "Selection", current.isValid() ? current.row() : -1);
    storage.Save(1, "TopItem", list_->verticalScrollBar()->value());
    storage.Save(1, "ScrollH", list_->horizontalScrollBar()->value());
    return true;
}

bool IlLogView::LoadViewState(IfContentStorage& storage)
{
    const int columns = list_->header()->count();
    if (columns > 1)
        for (int c = 0; c < columns; ++c) {
            int width = 0;
            if (storage.Restore(("ColumnWidth" + std::to_string(c)).c_str(), width, 0) && width >= 0)
                list_->setColumnWidth(c, width);
        }
    // Done before the list is next resized: resizeEvent shares out the columns of a list not yet
    // sized, which would overwrite the restored widths.
    list_->MarkSized();
    int selection = -1, top = 0, scroll = 0;
    storage.Restore("Selection", selection, -1);
    storage.Restore("TopItem", top, 0);
    storage.Restore("ScrollH", scroll, 0);
    // The log may hold fewer rows than when the state was saved; a row that is gone is not
    // selected.
    if (selection >= 0 && selection < list_->RowCount())
        list_->SelectRows(selection, selection);
    // Set after the selection, because SelectRows scrolls its row into view and would undo the
    // restored position.
    list_->verticalScrollBar()->setValue(top);
    list_->horizontalScrollBar()->setValue(scroll);
    list_->viewport()->update();
    return true;
}
