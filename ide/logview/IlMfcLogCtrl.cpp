/*
 * Shows the lines of a log model as a list in which a line with line breaks takes several rows.
 * AddRows cuts each text into byte ranges kept in rows_, IlLogRowModel serves them to the view as
 * cells, and LinkDelegate draws the text column with its links. HandleEvent keeps rows_ in step
 * with the log model and tells the table of each change, since the view knows the rows only
 * through the table. Mouse and keyboard input goes the other way, from a position to a row, to its
 * line, and on to the source location.
 */
#include "ide/logview/IlMfcLogCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/logview/IlResources.h"

namespace {

// Left padding of a text cell: 4 pixels in the first column, 6 in the others.
int Padding(int column) { return column == 0 ? 4 : 6; }

}  // namespace

// The rows of a log list as a table for the view.
class IlLogRowModel : public QAbstractTableModel {
public:
    explicit IlLogRowModel(IlMfcLogCtrl& ctrl) : ctrl_(ctrl) {}
    // The table is flat: an index below a row has no children, so the tree view finds nothing to
    // expand.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ctrl_.RowCount(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(headers_.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < static_cast<int>(headers_.size()))
            return QString::fromStdString(headers_[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // rows_ is emptied before the view hears of the reset, so an index past the end gives an
        // empty value instead of reaching RowAt.
        if (!index.isValid() || index.row() >= ctrl_.RowCount())
            return {};
        const IlMfcLogCtrl::Row& row = ctrl_.RowAt(index.row());
        const IlLogLine& line = ctrl_.model_.Line(row.line);
        const int column = index.column();
        // The severity icon stands on the first row of a Build line only; its further rows have a
        // start above 0.
        if (role == Qt::DecorationRole && ctrl_.kind_ == IlMfcLogCtrl::Kind::Build && column == 0 && row.start == 0) {
            if (line.entry.Severity() == 3)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
            if (line.entry.Severity() == 2)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        }
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (column == ctrl_.TextColumn())
            return QString::fromStdString(ctrl_.RowText(index.row()));
        // A Find list repeats path and line number on each row of an entry, the others give them
        // on the first row only.
        const bool withPath = !line.entry.Path().empty() && (ctrl_.kind_ == IlMfcLogCtrl::Kind::Find || row.start == 0);
        // The path is in column 2 for Build and 0 for Find, with the line number right after it.
        // Tool and Debug have just the text column, which has already returned above.
        const int fileColumn = ctrl_.kind_ == IlMfcLogCtrl::Kind::Build ? 2 : 0;
        if (withPath && column == fileColumn)
            return QString::fromStdString(line.entry.Path());
        if (withPath && column == fileColumn + 1)
            return line.entry.Line();
        return {};
    }
    void Reset() { beginResetModel(), endResetModel(); }
    void Appended(int first, int count)
    {
        // The last row is inclusive: first 10 with count 3 announces rows 10 to 12. A count of 0
        // would give an invalid range, so the caller must have added rows.
        beginInsertRows({}, first, first + count - 1);
        endInsertRows();
    }

    std::vector<std::string> headers_;

private:
    IlMfcLogCtrl& ctrl_;
};

namespace {

// Draws the text column with its links underlined in the link colour.
class LinkDelegate : public QStyledItemDelegate {
public:
    // The list is also the QObject parent, so it deletes the delegate.
    explicit LinkDelegate(IlMfcLogCtrl& ctrl) : QStyledItemDelegate(&ctrl), ctrl_(ctrl) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != ctrl_.TextColumn()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // With the text removed the style paints only the cell's background and selection; the
        // text then goes on top piece by piece.
        plain.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, p, &ctrl_);
        const IlMfcLogCtrl::Row& row = ctrl_.RowAt(index.row());
        const IlLogLine& line = ctrl_.Model().Line(row.line);
        const std::string text = ctrl_.RowText(index.row());
        const bool selected = option.state & QStyle::State_Selected;
        QRect cell = option.rect.adjusted(Padding(index.column()), 0, -Padding(index.column()), 0);
        QFont linkFont = option.font;
        linkFont.setUnderline(true);
        size_t at = 0;
        int x = cell.left();
        // Draws bytes from `from` up to `to` at x and moves x on by the width in the font used; an
        // empty range draws nothing. LinkAt measures the same pieces, so a change to fonts,
        // padding or cutting has to be made in both.
        auto draw = [&](size_t from, size_t to, bool link) {
            if (to <= from)
                return;
            const QString piece = QString::fromStdString(text.substr(from, to - from));
            p->setFont(link ? linkFont : option.font);
            p->setPen(link ? (selected ? option.palette.highlightedText().color() : option.palette.link().color())
                           : (selected ? option.palette.highlightedText().color() : option.palette.text().color()));
            const QRect r(x, cell.top(), cell.right() - x, cell.height());
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, piece);
            x += QFontMetrics(p->font()).horizontalAdvance(piece);
        };
        for (const IlLogLink& link : line.links) {
            // Link offsets count within the whole entry, the row's text from row.start. For a row
            // that starts at 20 and has 30 bytes, a link from 15 to 25 becomes 0 to 5, and one
            // that starts at 50 or later is skipped.
            if (link.end <= row.start || link.start >= row.start + text.size())
                continue;
            const size_t s = std::max<size_t>(link.start, row.start) - row.start;
            const size_t e = std::min<size_t>(link.end, row.start + text.size()) - row.start;
            draw(at, s, false);
            draw(s, e, true);
            // The walk relies on links that are sorted and do not overlap: what lies before `at`
            // is taken as drawn.
            at = e;
        }
        draw(at, text.size(), false);
    }

private:
    IlMfcLogCtrl& ctrl_;
};

}  // namespace

IlMfcLogCtrl::IlMfcLogCtrl(Kind kind, const std::string& category, QWidget* parent)
    : QTreeView(parent), kind_(kind), model_(category), table_(std::make_unique<IlLogRowModel>(*this))
{
    Subscribe(&model_);
    setObjectName("LogList");
    setRootIsDecorated(false);
    // Lets the view take one height for all rows instead of measuring each, which counts in a long
    // log.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    setItemDelegate(new LinkDelegate(*this));
    using namespace IlRes;
    switch (kind_) {
    case Kind::Build: table_->headers_ = {"", ResString(kStrBuildMessages), ResString(kStrBuildFile), ResString(kStrBuildLine)}; break;
    case Kind::Find: table_->headers_ = {ResString(kStrFindFile), ResString(kStrFindLine), ResString(kStrFindText)}; break;
    case Kind::Tool: table_->headers_ = {ResString(kStrToolColumn)}; break;
    case Kind::Debug: table_->headers_ = {ResString(kStrDebugColumn)}; break;
    }
    // The headers set the column count, so they are filled before the view takes the table.
    setModel(table_.get());
    header()->setStretchLastSection(kind_ != Kind::Build);
    if (kind_ == Kind::Tool)
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Takes over the lines the model already holds, so a window opened late shows the earlier
    // output.
    AddRows(0, model_.LineCount());
}

// table_ is destroyed before the QTreeView base, so the view must let go of it first or it would
// be left with a dangling model.
IlMfcLogCtrl::~IlMfcLogCtrl() { setModel(nullptr); }

int IlMfcLogCtrl::TextColumn() const { return kind_ == Kind::Build ? 1 : kind_ == Kind::Find ? 2 : 0; }

std::string IlMfcLogCtrl::RowText(int row) const
{
    const Row& r = rows_.at(row);
    const std::string& text = model_.Line(r.line).entry.Text();
    std::string part = text.substr(r.start, r.end - r.start);
    // Drops the line end, '\n' first and then '\r', so "abc\r\n" gives "abc". The result can be
    // shorter than end - start, which is why the link code goes by the text's size.
    if (!part.empty() && part.back() == '\n')
        part.pop_back();
    if (!part.empty() && part.back() == '\r')
        part.pop_back();
    return part;
}

void IlMfcLogCtrl::AutoSizeColumns()
{
    const int width = viewport()->width();
    switch (kind_) {
    case Kind::Build: {
        const int row = std::max(sizeHintForRow(0), fontMetrics().height() + 1);
        // The scroll bar and the square icon column come off first and the rest is split 75, 20
        // and 5 percent: a viewport of 1000 with 20 for each leaves 960, giving 720, 192 and 48.
        const int w = width - verticalScrollBar()->sizeHint().width() - row;
        setColumnWidth(0, row);
        setColumnWidth(1, static_cast<int>(0.75 * w));
        setColumnWidth(2, static_cast<int>(0.2 * w));
        setColumnWidth(3, static_cast<int>(0.05 * w));
        break;
    }
    case Kind::Find:
        setColumnWidth(0, static_cast<int>(0.35 * width));
        setColumnWidth(1, static_cast<int>(0.05 * width));
        setColumnWidth(2, static_cast<int>(0.6 * width));
        break;
    default: setColumnWidth(0, width); break;
    }
}

void IlMfcLogCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // The shares are set once, at the first real size; a single column follows the width.
    if ((!sized_ || header()->count() == 1) && viewport()->width() > 32) {
        // Set before the widths change, so a resize they cause does not share out several columns
        // again.
        sized_ = true;
        AutoSizeColumns();
    }
}

// Changes rows_ only; telling the table is left to the caller. A row runs up to and including its
// '\n', so "ab\ncd" gives 0 to 3 and 3 to 5. A final '\n' opens no further row, and an entry with
// empty text gets none.
void IlMfcLogCtrl::AddRows(int firstLine, int endLine)
{
    for (int line = firstLine; line < endLine; ++line) {
        const std::string& text = model_.Line(line).entry.Text();
        for (size_t start = 0; start < text.size();) {
            const size_t feed = text.find('\n', start);
            const size_t end = feed == std::string::npos ? text.size() : feed + 1;
            rows_.push_back({line, static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
            start = end;
        }
    }
}

void IlMfcLogCtrl::DeleteRows()
{
    rows_.clear();
    table_->Reset();
}

void IlMfcLogCtrl::HandleEvent(const IlAbstractLogEvent& event, IlAbsLogCtrl*)
{
    switch (event.kind) {
    case IlAbstractLogEvent::Appended: {
        // Read before the rows go in, because the maximum grows with them. The list follows new
        // output only when it was already scrolled to the end.
        const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
        const int before = RowCount();
        AddRows(event.first, event.first + event.count);
        // Entries with empty text add no rows, and then no insertion may be announced.
        if (RowCount() > before)
            table_->Appended(before, RowCount() - before);
        if (atEnd && RowCount() > 0)
            scrollToBottom();
        break;
    }
    case IlAbstractLogEvent::Rebuilt:
        // Rows refer to lines by index, and a rebuild may have renumbered those, so all rows are
        // cut anew.
        rows_.clear();
        AddRows(0, model_.LineCount());
        table_->Reset();
        break;
    case IlAbstractLogEvent::SessionStarted:
    case IlAbstractLogEvent::Cleared: DeleteRows(); break;
    }
}

bool IlMfcLogCtrl::RowsOfLine(int line, int& first, int& last) const
{
    first = last = -1;
    // AddRows puts the rows of a line side by side, so the scan stops at the first other line
    // after a hit. A line without rows leaves both results at -1 and gives false.
    for (int i = 0; i < RowCount(); ++i)
        if (rows_[i].line == line) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    return first >= 0;
}

// The link returned belongs to the model's line, so use it at once and do not keep it past a
// change of the log.
const IlLogLink* IlMfcLogCtrl::LinkAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != TextColumn())
        return nullptr;
    const Row& row = rows_[index.row()];
    const IlLogLine& line = model_.Line(row.line);
    if (line.links.empty())
        return nullptr;
    const std::string text = RowText(index.row());
    const QRect cell = visualRect(index);
    // Counts x from where the delegate starts to draw: 30 pixels into a Build text cell, whose
    // padding is 6, gives 24.
    const int x = point.x() - cell.left() - Padding(index.column());
    QFont linkFont = font();
    linkFont.setUnderline(true);
    // Walk the row as the delegate draws it and find the piece under x.
    int left = 0;
    size_t at = 0;
    for (const IlLogLink& link : line.links) {
        if (link.end <= row.start || link.start >= row.start + text.size())
            continue;
        const size_t s = std::max<size_t>(link.start, row.start) - row.start;
        const size_t e = std::min<size_t>(link.end, row.start + text.size()) - row.start;
        // Text before the link is measured in the plain font and the link in the underlined one,
        // as they are drawn.
        left += fontMetrics().horizontalAdvance(QString::fromStdString(text.substr(at, s - at)));
        const int right = left + QFontMetrics(linkFont).horizontalAdvance(QString::fromStdString(text.substr(s, e - s)));
        if (x > left && x < right)
            return &link;
        left = right;
        at = e;
    }
    return nullptr;
}

void IlMfcLogCtrl::GoToRow(int row, bool beep)
{
    if (row < 0 || row >= RowCount())
        return;
    // GoToLine stands first in the condition, so the jump is tried whatever `beep` says; the flag
    // only decides whether a failure is heard.
    if (!model_.GoToLine(rows_[row].line) && beep)
        QApplication::beep();
}

void IlMfcLogCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        GoToRow(index.row(), true);
}

void IlMfcLogCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // A link leads to its own path and line, whereas a double click goes through the line's entry.
    if (event->button() == Qt::LeftButton)
        if (const IlLogLink* link = LinkAt(event->position().toPoint()))
            IlLogBuffer::Instance().GoToLocation(link->path, link->line);
}

void IlMfcLogCtrl::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(LinkAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(event);
}

void IlMfcLogCtrl::keyPressEvent(QKeyEvent* event)
{
    // Enter jumps without a beep on failure, and not at all with Ctrl held. The key goes on to the
    // base class in each case.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ControlModifier) &&
        currentIndex().isValid())
        GoToRow(currentIndex().row(), false);
    QTreeView::keyPressEvent(event);
}

int IlMfcLogCtrl::SelectedRowCount() const { return selectionModel() ? static_cast<int>(selectionModel()->selectedRows().size()) : 0; }

std::string IlMfcLogCtrl::SelectionText() const
{
    std::vector<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        selected.push_back(index.row());
    // The selection model promises no row order, so the rows are sorted to copy the text from top
    // to bottom.
    std::sort(selected.begin(), selected.end());
    std::string text;
    for (int row : selected) {
        const Row& r = rows_[row];
        const IfLogServer::Entry& entry = model_.Line(r.line).entry;
        const std::string location = entry.Path() + " " + std::to_string(entry.Line()) + " ";
        switch (kind_) {
        case Kind::Build:
            text += RowText(row) + " ";
            if (r.start == 0 && !entry.Path().empty())
                text += location;
            break;
        case Kind::Find:
            if (!entry.Path().empty())
                text += location;
            text += RowText(row) + " ";
            break;
        default: text += RowText(row); break;
        }
        text += "\r\n";
    }
    return text;
}

void IlMfcLogCtrl::CopySelection() const { QApplication::clipboard()->setText(QString::fromStdString(SelectionText())); }

void IlMfcLogCtrl::SelectAllRows()
{
    selectAll();
    setFocus();
}

void IlMfcLogCtrl::SelectRows(int first, int last)
{
    clearSelection();
    // Scrolls to the last row and then to the first, so the start of a range taller than the
    // window ends up in view.
    scrollTo(table_->index(last, 0));
    scrollTo(table_->index(first, 0));
    // NoUpdate moves the current row without touching the selection; the next step selects the
    // whole range across all columns.
    selectionModel()->setCurrentIndex(table_->index(first, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(table_->index(first, 0), table_->index(last, table_->columnCount({}) - 1)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
