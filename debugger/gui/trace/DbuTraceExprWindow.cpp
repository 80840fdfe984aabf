/*
 * Edits the trace expression list in place: a row's index is also its index in the trace store's
 * list, and one extra row at the end takes new input. Each edit, move or removal reads a copy of
 * the list, changes it, writes it back, then updates the cells and has the Trace window rebuild
 * its columns. Move and remove commands act on the selected row, format commands on the row whose
 * context menu was opened. The tool bar, the menu and OnCmdMsg share IsCommandEnabled, which keeps
 * the trailing row out of reach of the commands.
 */
#include "debugger/gui/trace/DbuTraceExprWindow.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include "debugger/driverlib/DbuTraceStore.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindow.h"
#include "debugger/gui/trace/DbuTraceWindows.h"

namespace {

std::vector<DbuTraceExpression> Expressions() { return DbuTraceStore::Instance().Expressions(); }
void SetExpressions(std::vector<DbuTraceExpression> list) { DbuTraceStore::Instance().SetExpressions(std::move(list)); }

}  // namespace

DbuTraceExprWindow::DbuTraceExprWindow(QWidget* parent) : DpListWindow(parent) {
    setObjectName("TRACEEXPRESSIONS");
    DgInstallHelpKey(this, "DBU_WND_TRACE_EXPRESSIONS");
    SetToolbarId(kToolbar);
    // The text ids run in format order, so a stored format number indexes this array directly.
    for (std::uint32_t i = 0; i < formatNames_.size(); ++i) formatNames_[i] = DbuTraceText(25655 + i);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QWidget* DbuTraceExprWindow::CreatePane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(pane);
    auto* window = new DbuTraceExprWindow(pane);
    std::vector<std::pair<QAction*, std::uint32_t>> actions;
    for (std::uint32_t id : {kMoveUp, kMoveDown}) {
        const std::string text = DbuTraceText(id);
        // The command text holds the tool tip, a newline and the button label. Without a newline,
        // find returns npos, npos + 1 wraps to 0, and both become the whole text.
        QAction* action = bar->addAction(QString::fromStdString(text.substr(text.find('\n') + 1)));
        action->setToolTip(QString::fromStdString(text.substr(0, text.find('\n'))));
        action->setObjectName(QString::number(id));
        QObject::connect(action, &QAction::triggered, window, [window, id] { window->OnCmdMsg(id); });
        actions.emplace_back(action, id);
    }
    // The buttons follow the selection.
    const auto update = [window, actions] {
        for (const auto& [action, id] : actions) action->setEnabled(window->IsCommandEnabled(id));
    };
    QObject::connect(window->selectionModel(), &QItemSelectionModel::currentChanged, window, update);
    QObject::connect(window->model(), &QAbstractItemModel::modelReset, window, update);
    // Adding or removing a row moves the limit for Move Down even when the current row stays the
    // same, so the selection signal alone is not enough.
    QObject::connect(window->model(), &QAbstractItemModel::rowsInserted, window, update);
    QObject::connect(window->model(), &QAbstractItemModel::rowsRemoved, window, update);
    update();
    layout->addWidget(bar);
    layout->addWidget(window);
    pane->resize(320, 200);
    return pane;
}

void DbuTraceExprWindow::InitColumns() {
    // An old context row would point at a different expression once the rows are rebuilt.
    contextRow_ = -1;
    InsertColumn(DbuTraceText(25661), 200, kLeft);
    InsertColumn(DbuTraceText(25662), 100, kLeft);
    for (const DbuTraceExpression& expression : Expressions()) {
        const int row = InsertItem(expression.text, kAppend);
        // A format number outside the name table shows as an empty cell instead of reading past
        // the array.
        SetCellText(row, 1, expression.format < formatNames_.size() ? formatNames_[expression.format] : std::string());
        SetCellEditable(row, 0, true);
    }
    // From here on the row count is the list size plus one, which the limits in IsCommandEnabled
    // rely on.
    AppendNewRow();
    setAllColumnsShowFocus(true);
}

void DbuTraceExprWindow::AppendNewRow() {
    const int row = InsertItem(std::string(), kAppend);
    SetCellEditable(row, 0, true);
}

void DbuTraceExprWindow::RebuildTraceColumns() {
    if (DbuTraceWindow* trace = DbuTraceState().traceWindow) trace->BuildColumns();
}

bool DbuTraceExprWindow::AcceptCellEdit(int row, int column, const std::string& text) {
    std::vector<DbuTraceExpression> list = Expressions();
    // A row inside the list is an existing expression: its text is replaced and its format kept.
    if (row >= 0 && static_cast<std::size_t>(row) < list.size()) {
        list[static_cast<std::size_t>(row)].text = text;
        SetExpressions(std::move(list));
    } else {
        // The edit was in the trailing row. It becomes a real expression with format 0, and a
        // fresh empty row takes its place at the end.
        list.push_back({text, 0});
        SetExpressions(std::move(list));
        SetCellText(row, 1, formatNames_[0]);
        AppendNewRow();
    }
    RebuildTraceColumns();
    return true;
}

int DbuTraceExprWindow::SelectedRow() const {
    const QModelIndex current = currentIndex();
    // The current index can outlive its selection, so both are tested before a command may act on
    // the row.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void DbuTraceExprWindow::SelectRow(int row) {
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool DbuTraceExprWindow::IsCommandEnabled(std::uint32_t id) const {
    // No command runs while a cell editor is open, so the row being edited cannot move or vanish
    // under it.
    if (TextEditor() || ListEditor()) return false;
    // n includes the trailing row. With three expressions n is 4: rows 1 and 2 can move up, 0 and
    // 1 down, and 0 to 2 can be removed.
    const int s = SelectedRow(), n = GetRowCount();
    switch (id) {
    case kMoveUp: return s >= 1 && s < n - 1;
    case kMoveDown: return s != -1 && s < n - 2;
    case kRemove: return s != -1 && s < n - 1;
    default:
        // Checked against the store's list, so a menu opened on the trailing row or on no row
        // leaves the formats disabled.
        return id >= kFormatDefault && id < kFormatDefault + 6 && contextRow_ >= 0 &&
               static_cast<std::size_t>(contextRow_) < Expressions().size();
    }
}

// Exchanges two expressions in the store and their cell texts on screen. The callers pass the
// selected row as a and its new place as b; both must be valid list indexes, which
// IsCommandEnabled has ensured.
void DbuTraceExprWindow::Swap(int a, int b) {
    std::vector<DbuTraceExpression> list = Expressions();
    std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
    SetExpressions(list);
    for (int column = 0; column < 2; ++column) {
        std::string ta, tb;
        GetCellText(a, column, ta);
        GetCellText(b, column, tb);
        SetCellText(a, column, tb);
        SetCellText(b, column, ta);
    }
    // The selection follows the moved expression, so repeating the command carries the same one
    // further.
    SelectRow(b);
    RebuildTraceColumns();
}

bool DbuTraceExprWindow::OnCmdMsg(std::uint32_t id) {
    const bool known =
        id == kMoveUp || id == kMoveDown || id == kRemove || (id >= kFormatDefault && id < kFormatDefault + 6);
    if (!known) return false;
    // A known but disabled command still counts as handled; it just does nothing.
    if (!IsCommandEnabled(id)) return true;
    const int s = SelectedRow();
    if (id == kMoveUp) {
        Swap(s, s - 1);
    } else if (id == kMoveDown) {
        Swap(s, s + 1);
    } else if (id == kRemove) {
        std::vector<DbuTraceExpression> list = Expressions();
        list.erase(list.begin() + s);
        SetExpressions(std::move(list));
        DeleteItem(s);
        RebuildTraceColumns();
    } else {
        // The recorded values keep their format; the next records take the new one.
        std::vector<DbuTraceExpression> list = Expressions();
        const std::uint32_t format = id - kFormatDefault;
        // Only the store and the format cell change here; the Trace window's columns are not
        // rebuilt.
        list[static_cast<std::size_t>(contextRow_)].format = format;
        SetExpressions(std::move(list));
        SetCellText(contextRow_, 1, formatNames_[format]);
    }
    return true;
}

bool DbuTraceExprWindow::OnContextMenu(int row, const QPoint& point) {
    // Set before the entries are added, because add asks IsCommandEnabled, which reads it for the
    // formats.
    contextRow_ = row;
    QMenu menu(this);
    const auto add = [&](const char* text, std::uint32_t id) {
        QAction* action = menu.addAction(text);
        action->setObjectName(QString::number(id));
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    };
    add("Remove", kRemove);
    menu.addSeparator();
    const char* const names[] = {"Default", "Binary", "Octal", "Decimal", "Hexadecimal", "Char"};
    for (std::uint32_t i = 0; i < 6; ++i) add(names[i], kFormatDefault + i);
    // The point (-1, -1) stands for no position; the menu then opens at the viewport's top left
    // corner.
    const QPoint at = point == QPoint(-1, -1) ? viewport()->mapToGlobal(QPoint(0, 0)) : viewport()->mapToGlobal(point);
    menu.exec(at);
    return true;
}

void DbuTraceExprWindow::DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row) const {
    if (row + 1 != GetRowCount()) {
        DpListWindow::DrawItem(painter, option, row);
        return;
    }
    // The new-expression row: a dotted box in the expression column.
    const bool selected = (option.state & QStyle::State_Selected) && hasFocus();
    const QPalette& palette = option.palette;
    QRect rowRect = option.rect;
    rowRect.setLeft(rowRect.left() + 4);
    painter.fillRect(rowRect, selected ? palette.highlight() : palette.base());
    const int columnRight = option.rect.left() + GetColumnWidth(0);
    // With the row at left 0 and top 0, a 200 wide column and a height of 20, the box starts at
    // (6, 2) and is 192 by 16.
    const QRect box(option.rect.left() + 6, option.rect.top() + 2, columnRight - 2 - (option.rect.left() + 6),
                    option.rect.height() - 4);
    painter.save();
    painter.setPen(QPen(selected ? palette.highlightedText().color() : palette.text().color(), 1, Qt::DotLine));
    painter.setBrush(selected ? palette.highlight() : palette.base());
    painter.drawRect(box);
    painter.restore();
}
