#include "ide/framework/gui/CQuickList.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The model the view reads: row and column counts only; every cell comes from the list's
// parent through the list. The list owns it (a view does not own the model it is given).
class CellModel : public QAbstractTableModel {
public:
    explicit CellModel(CQuickList& list) : QAbstractTableModel(&list), list_(list) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : headers_.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        const auto& cell = list_.GetItemData(index.row(), index.column());
        return QString::fromStdString(role == Qt::DisplayRole ? cell.text : cell.tooltip);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
            return headers_[section];
        return {};
    }
    void SetRows(int rows)
    {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    void SetHeaders(const QStringList& headers)
    {
        beginResetModel();
        headers_ = headers;
        endResetModel();
    }

private:
    CQuickList& list_;
    int rows_ = 0;
    QStringList headers_;
};

QColor Colour(uint32_t value, const QColor& fallback)
{
    return value == CQuickList::kDefaultColour ? fallback : QColor::fromRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Paints each cell from its description: check box, progress bar, text.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(CQuickList& list) : QStyledItemDelegate(&list), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CQuickList::CListItemData cell = list_.GetItemData(index.row(), index.column());
        const bool selected = (option.state & QStyle::State_Selected) && !cell.ignoreSelection;
        const QPalette& pal = option.palette;
        QRect r = option.rect;
        const QColor back = selected ? pal.highlight().color() : Colour(cell.backColour, pal.base().color());
        if (cell.backColour != CQuickList::kNoPaint || selected)
            p->fillRect(r, back);
        if (cell.hasCheckBox) {
            const QRect box(r.left() + 1, r.top() + (r.height() - 13) / 2, 13, 13);
            p->setPen(pal.text().color());
            p->drawRect(box);
            if (cell.checked)
                p->drawText(box, Qt::AlignCenter, QStringLiteral("x"));
            r.setLeft(r.left() + r.height());
        }
        QFont font = option.font;
        font.setBold(cell.bold);
        font.setItalic(cell.italic);
        p->setFont(font);
        const QColor text = selected ? pal.highlightedText().color() : Colour(cell.textColour, pal.text().color());
        if (cell.progressMax >= 1) {
            const QRect bar = r.adjusted(1, 1, -2, -1);
            p->fillRect(bar.left(), bar.top(), cell.DoneWidth(bar.width()), bar.height(), Colour(cell.barColour, pal.highlight().color()));
        }
        p->setPen(text);
        p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(QString::fromStdString(cell.text), Qt::ElideRight, r.width() - 4));
    }

private:
    CQuickList& list_;
};

}  // namespace

int CQuickList::CListItemData::DoneWidth(int width) const
{
    if (progressMax < 1 || width <= 0)
        return 0;
    const long long done = static_cast<long long>(std::max(progressValue, 0)) * width / progressMax;
    return static_cast<int>(std::min<long long>(done, width));
}

CQuickList::CQuickList(QWidget* parent) : QTableView(parent)
{
    setObjectName("65535");
    setModel(new CellModel(*this));
    setItemDelegate(new CellDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
}

void CQuickList::SetItemCount(int rows) { static_cast<CellModel*>(model())->SetRows(rows); }
int CQuickList::ItemCount() const { return model()->rowCount(); }
void CQuickList::SetColumns(const QStringList& headers) { static_cast<CellModel*>(model())->SetHeaders(headers); }

const CQuickList::CListItemData& CQuickList::GetItemData(int item, int subItem)
{
    cell_.Reset();
    cell_.item = item;
    cell_.subItem = subItem;
    cell_.selected = selectionModel() && selectionModel()->isRowSelected(item, QModelIndex());
    if (fillCell)
        fillCell(cell_);
    return cell_;
}

int CQuickList::KeyFind(int start, const std::string& text)
{
    if (keyFindColumn_ == -2)
        return -1;
    const int column = keyFindColumn_ == -1 ? navigationColumn_ : keyFindColumn_;
    const int rows = ItemCount();
    if (start >= rows || start < 0)
        start = 0;
    const QString wanted = QString::fromStdString(text);
    for (int n = 0; n < rows; ++n) {
        const int row = (start + n) % rows;
        if (QString::fromStdString(GetItemData(row, column).text).startsWith(wanted, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

void CQuickList::SetNavigationColumn(int column)
{
    if (column < 0 || column >= model()->columnCount())
        return;
    scrollTo(model()->index(std::max(currentIndex().row(), 0), column));
    navigationColumn_ = column;
    viewport()->update();
}

void CQuickList::TryColumn(int column)
{
    if (column < 0 || column >= model()->columnCount())
        return;
    bool allow = true;
    if (navigationChanging)
        navigationChanging(navigationColumn_, column, allow);
    if (allow)
        SetNavigationColumn(column);
}

QLineEdit* CQuickList::EditSubItem(int item, int subItem, const std::string& extra)
{
    if (item < 0 || item >= ItemCount() || subItem < 0 || subItem >= model()->columnCount() || columnWidth(subItem) <= 4)
        return nullptr;
    const CListItemData cell = GetItemData(item, subItem);
    if (!cell.editable)
        return nullptr;
    std::string text = cell.text;
    if (beginEdit && !beginEdit(item, subItem, text))
        return nullptr;
    StopEdit(false);
    scrollTo(model()->index(item, subItem));
    edit_ = new QLineEdit(QString::fromStdString(text + extra), viewport());
    edit_->setObjectName("1001");
    edit_->setGeometry(visualRect(model()->index(item, subItem)).adjusted(0, -1, 0, 2));
    edit_->setCursorPosition(edit_->text().size());
    edit_->installEventFilter(this);
    edit_->show();
    edit_->setFocus();
    editItem_ = item;
    editSubItem_ = subItem;
    return edit_;
}

void CQuickList::StopEdit(bool cancel)
{
    if (!edit_)
        return;
    QLineEdit* edit = std::exchange(edit_, nullptr);
    const std::string text = edit->text().toStdString();
    edit->removeEventFilter(this);
    edit->deleteLater();
    setFocus();
    if (endEdit)
        endEdit(editItem_, editSubItem_, cancel ? nullptr : &text);
    viewport()->update();
}

bool CQuickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            StopEdit(key == Qt::Key_Escape);
            return true;
        }
    }
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        StopEdit(false);
        return false;
    }
    return QTableView::eventFilter(watched, event);
}

void CQuickList::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    if (navigationOn_) {
        switch (event->key()) {
        case Qt::Key_Left:
            TryColumn(navigationColumn_ - 1);
            return;
        case Qt::Key_Right:
            TryColumn(navigationColumn_ + 1);
            return;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EditSubItem(row, navigationColumn_);
            return;
        default:
            break;
        }
    }
    const QString typed = event->text();
    if (editOnTyping_ && typed.size() == 1 && typed[0] > QChar(' ') && row >= 0) {
        EditSubItem(row, navigationColumn_, typed.toStdString());
        return;
    }
    QTableView::keyPressEvent(event);
}

void CQuickList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        EditSubItem(index.row(), index.column());
}

void CQuickList::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (ItemCount() > 0 || emptyMessage_.empty())
        return;
    QPainter p(viewport());
    p.setPen(palette().text().color());
    p.drawText(viewport()->rect().adjusted(4, 10, -4, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(emptyMessage_));
}
