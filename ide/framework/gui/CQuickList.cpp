/*
 * Draws and edits a table whose cell contents stay with the parent: the model keeps a row count
 * and headers, and a request for a cell goes through GetItemData, which resets one shared
 * description and lets `fillCell` complete it. The delegate copies that description, has
 * ResolveColours choose the colours and paints the parts from left to right. Keys and double
 * clicks lead to EditSubItem, which asks `beginEdit` and lays a line edit over the cell;
 * eventFilter watches that editor and ends it through StopEdit, which reports to `endEdit`.
 * Without `fillCell`, cells keep their defaults.
 */
#include "ide/framework/gui/CQuickList.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// The model the view reads: row and column counts only; every cell comes from the list's
// parent through the list. The list owns it (a view does not own the model it is given).
class CellModel : public QAbstractTableModel {
public:
    explicit CellModel(CQuickList& list) : QAbstractTableModel(&list), list_(list) {}
    // A valid parent means that a cell is asked for its children; a flat table has to answer 0
    // there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : headers_.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // The text is converted at once, because the reference leads to the shared description
        // that the next request overwrites.
        return QString::fromStdString(list_.GetItemData(index.row(), index.column()).text);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
            return headers_[section];
        return {};
    }
    void SetRows(int rows)
    {
        // A model reset makes the view drop its selection and current index, and this happens even
        // when the new count equals the old one.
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

// The lowest byte is red: 0xFF8000 gives red 0, green 128, blue 255. The default marker has its
// top byte set, so it differs from black, which is 0.
QColor CQuickListColour(uint32_t value, const QColor& fallback)
{
    return value == CQuickList::kDefaultColour ? fallback : QColor::fromRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Paints each cell from its description: check box, image, progress bar, text.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(CQuickList& list) : QStyledItemDelegate(&list), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A copy, not a reference: any further GetItemData call during painting would change the
        // shared description underneath.
        const CQuickList::CListItemData cell = list_.GetItemData(index.row(), index.column());
        const bool focused = list_.hasFocus();
        const bool navigationCell = list_.IsColumnNavigationOn() && index.column() == list_.GetNavigationColumn();
        const QPalette& pal = option.palette;
        const CQuickList::CellColours colours =
            CQuickList::ResolveColours(cell, focused, navigationCell, list_.IsColumnNavigationOn(), pal);
        // The same cell resolved as if unselected gives the background for a check box or image
        // that should not show the selection.
        CQuickList::CListItemData plainCell = cell;
        plainCell.selected = false;
        const CQuickList::CellColours plain =
            CQuickList::ResolveColours(plainCell, focused, false, list_.IsColumnNavigationOn(), pal);
        // `r` is the space still free. The check box and the image each move its left edge past
        // themselves, so the order of these blocks is the order of the parts on screen.
        QRect r = option.rect;
        // Rows are selected whole: the selection shows behind the whole cell.
        if (colours.paintBack)
            p->fillRect(r, colours.back);
        if (cell.hasCheckBox) {
            const int side = r.height();
            // The check box takes a square as high as the row. In a cell 100 wide and 20 high, a
            // centred square starts 40 pixels in, and 40 pixels remain to its right for the other
            // parts.
            QRect square(cell.checkBoxCentred ? r.left() + (r.width() - side) / 2 : r.left(), r.top(), side, side);
            // The fill runs from the cell's left edge, not the square's, so the strip before a
            // centred box also loses the selection colour.
            if (cell.checkBoxOnPlainBackground && plain.paintBack)
                p->fillRect(QRect(r.left(), r.top(), square.right() - r.left() + 1, side), plain.back);
            const QRect box(square.left() + (side - 13) / 2, square.top() + (side - 13) / 2, 13, 13);
            p->setPen(pal.text().color());
            p->drawRect(box);
            if (cell.checked)
                p->drawText(box, Qt::AlignCenter, QStringLiteral("x"));
            r.setLeft(square.right() + 1);
        }
        const CQuickList::CImageList* images = cell.imageList;
        // An index outside the list, or no list at all, draws nothing and leaves `r` alone, so the
        // text starts where the image would have been.
        if (cell.imageIndex >= 0 && images && cell.imageIndex < static_cast<int>(images->size())) {
            QPixmap image = (*images)[static_cast<size_t>(cell.imageIndex)];
            // Width and height are limited separately, and drawPixmap scales to the target: a 32
            // by 32 image in a free area of 80 by 20 is drawn 32 by 20.
            const QSize size = image.size().boundedTo(r.size());
            const int left =
                cell.imageCentred ? r.left() + (r.width() - size.width()) / 2 : r.left() + (cell.hasCheckBox ? 0 : 1);
            const QRect at(left, r.top() + (r.height() - size.height()) / 2, size.width(), size.height());
            if (cell.imageOnPlainBackground && plain.paintBack)
                p->fillRect(at, plain.back);
            // This runs after the plain fill, so the image itself can still carry the selection
            // tint on a plain background.
            if (cell.selected && !cell.ignoreSelection)
                image = CQuickList::BlendedImage(image, colours.back, cell.selectedImageBlend);
            p->drawPixmap(at, image);
            r.setLeft(at.right() + 1);
        }
        QFont font = option.font;
        font.setBold(cell.bold);
        font.setItalic(cell.italic);
        p->setFont(font);
        const QString text =
            option.fontMetrics.elidedText(QString::fromStdString(cell.text), Qt::ElideRight, r.width() - 4);
        if (cell.progressMax >= 1) {
            // The text is drawn twice at the same position under two clips that meet at the end of
            // the done part. A letter crossing that edge therefore changes colour in the middle.
            const QRect bar = r.adjusted(1, 1, -2, -1);
            const int done = cell.DoneWidth(bar.width());
            p->fillRect(bar.left(), bar.top(), done, bar.height(),
                        CQuickListColour(cell.barColour, pal.highlight().color()));
            p->save();
            p->setClipRect(QRect(bar.left(), bar.top(), done, bar.height()));
            p->setPen(CQuickListColour(cell.textOnBarColour, pal.highlightedText().color()));
            p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            p->setClipRect(QRect(bar.left() + done, r.top(), r.width(), r.height()));
            p->setPen(colours.text);
            p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            p->restore();
        } else {
            p->setPen(colours.text);
            p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        }
        // The focus frame uses the full cell, since `r` has shrunk by now. The rectangle is one
        // pixel smaller because drawRect with a one-pixel pen reaches one pixel beyond the width
        // and height.
        if (navigationCell && focused && index.row() == list_.currentIndex().row()) {
            p->setPen(QPen(colours.text, 1, Qt::DotLine));
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    CQuickList& list_;
};

}  // namespace

// Selection is decided first and returns early, so the hot and plain text colours do not apply to
// a selected cell. In each branch a colour set by the parent wins and the palette fills in for the
// default marker.
CQuickList::CellColours CQuickList::ResolveColours(const CListItemData& cell, bool focused, bool navigationCell,
                                                   bool navigationOn, const QPalette& palette)
{
    // The hot-light colour of the system is the palette's link colour.
    const QColor hotLight = palette.color(QPalette::Link);
    CellColours colours;
    const bool selected = cell.selected && !cell.ignoreSelection;
    if (selected) {
        if (navigationCell && focused) {
            colours.text = CQuickListColour(cell.navigationTextColour, palette.color(QPalette::HighlightedText));
            colours.back = CQuickListColour(cell.navigationBackColour, hotLight);
        } else {
            colours.text = CQuickListColour(cell.selectedTextColour, focused ? palette.color(QPalette::HighlightedText)
                                                                             : palette.color(QPalette::WindowText));
            // With column navigation off, a selected row under the pointer takes the hot-light
            // background; with it on, that colour is the fallback for the focused navigation cell.
            const QColor fallback = !navigationOn && cell.hot ? hotLight
                                    : focused                 ? palette.color(QPalette::Highlight)
                                                              : palette.color(QPalette::Button);
            colours.back =
                CQuickListColour(focused ? cell.selectedBackColour : cell.selectedBackUnfocusedColour, fallback);
        }
        return colours;
    }
    colours.text = cell.hot ? CQuickListColour(cell.hotTextColour, hotLight)
                            : CQuickListColour(cell.textColour, palette.color(QPalette::Text));
    // kNoPaint would convert to plain white below, so callers have to test `paintBack` before
    // using `back`.
    colours.paintBack = cell.backColour != kNoPaint;
    colours.back = CQuickListColour(cell.backColour, palette.color(QPalette::Base));
    return colours;
}

QPixmap CQuickList::BlendedImage(const QPixmap& image, const QColor& selection, int blend)
{
    if (blend != kBlend50 || image.isNull())
        return image;
    // Painting on this copy detaches it from the shared pixmap data, so the picture in the image
    // list stays unchanged.
    QPixmap blended = image;
    QPainter p(&blended);
    // Over the image's own pixels only, half of each pixel becomes the selection colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor half = selection;
    // Alpha 128 of 255 is about one half: a channel of 200 under a selection channel of 0 ends
    // near 100. Transparent pixels stay transparent.
    half.setAlpha(128);
    p.fillRect(blended.rect(), half);
    return blended;
}

int CQuickList::CListItemData::DoneWidth(int width) const
{
    if (progressMax < 1 || width <= 0)
        return 0;
    // The product is formed in 64 bits because value times width can exceed an int. With a maximum
    // of 4 and 97 pixels, value 1 gives 24, value 9 gives 218 and is cut to 97, and a negative
    // value counts as 0.
    const long long done = static_cast<long long>(std::max(progressValue, 0)) * width / progressMax;
    return static_cast<int>(std::min<long long>(done, width));
}

CQuickList::CQuickList(QWidget* parent) : QTableView(parent)
{
    setObjectName("65535");
    // SetItemCount and SetColumns cast model() to this class without a check, so no other model
    // may be set on the list.
    setModel(new CellModel(*this));
    setItemDelegate(new CellDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's own editing is off; in-place edits start through EditSubItem, which asks the
    // parent first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setShowGrid(false);
    // Without tracking, moves arrive only while a button is held, and the hot row would not follow
    // the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void CQuickList::SetItemCount(int rows) { static_cast<CellModel*>(model())->SetRows(rows); }
int CQuickList::ItemCount() const { return model()->rowCount(); }
void CQuickList::SetColumns(const QStringList& headers) { static_cast<CellModel*>(model())->SetHeaders(headers); }

// The result refers to `cell_`, so it holds until the next call; copy it if another cell may be
// requested meanwhile.
const CQuickList::CListItemData& CQuickList::GetItemData(int item, int subItem)
{
    // The reset removes what the previous cell left behind. Position, state and default image list
    // are filled in before the callback, so the parent can read them and replace the list for this
    // cell.
    cell_.Reset();
    cell_.item = item;
    cell_.subItem = subItem;
    // Rows are selected whole; the selection shows while the list has the focus.
    cell_.selected = selectionModel() && selectionModel()->isRowSelected(item, QModelIndex());
    cell_.hot = item == hotItem_;
    cell_.imageList = images_;
    if (fillCell)
        fillCell(cell_);
    return cell_;
}

// Compares the start of each text without regard to case, beginning with the start row itself and
// wrapping once: with 5 rows and start 3 the order is 3, 4, 0, 1, 2. Each row tried costs a
// `fillCell` call.
int CQuickList::KeyFind(int start, const std::string& text)
{
    if (keyFindColumn_ == -2)
        return -1;
    // A key find column of -1 follows the navigation column as it moves.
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

// Moves without asking `navigationChanging`; TryColumn is the path that asks.
void CQuickList::SetNavigationColumn(int column)
{
    if (column < 0 || column >= model()->columnCount())
        return;
    // With no current row the index row is -1, so row 0 serves for scrolling the column into view.
    scrollTo(model()->index(std::max(currentIndex().row(), 0), column));
    navigationColumn_ = column;
    viewport()->update();
}

// Left at column 0 proposes -1 and is dropped here before the parent is asked. The parent may also
// change `column` through the reference, and SetNavigationColumn then checks the new value again.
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
    // Copied because `beginEdit` and, through StopEdit, `endEdit` are parent code that may request
    // other cells.
    const CListItemData cell = GetItemData(item, subItem);
    if (!cell.editable)
        return nullptr;
    std::string text = cell.text;
    // The parent may replace the text as well as refuse. A refusal returns before StopEdit, so an
    // editor already open is not ended here.
    if (beginEdit && !beginEdit(item, subItem, text))
        return nullptr;
    // Ends an earlier edit and keeps its text, so at most one editor exists when `edit_` is set
    // below.
    StopEdit(false);
    scrollTo(model()->index(item, subItem));
    // `extra` goes after the cell's text: typing "c" on a cell holding "ab" opens the editor with
    // "abc" and the cursor at its end.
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
    // `edit_` is cleared and the filter removed before the focus moves. Otherwise the editor's
    // FocusOut would enter StopEdit again and report the same edit twice.
    QLineEdit* edit = std::exchange(edit_, nullptr);
    const std::string text = edit->text().toStdString();
    edit->removeEventFilter(this);
    // Deletion is deferred because this can run inside the editor's own key or focus event.
    edit->deleteLater();
    setFocus();
    // The pointer leads to a local string, valid during the call; the parent has to copy the text
    // to keep it.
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
            // The key is consumed here; passed on to the list, Return would open the cell for
            // editing again.
            return true;
        }
    }
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        StopEdit(false);
        // False lets the line edit process its own loss of focus.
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
            // Left and Right end here even when the column did not move, so the table's own cursor
            // handling never sees them while navigation is on.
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
    // The comparison leaves out the space and control characters, such as the one Ctrl+A produces.
    // A cell that refuses editing still swallows the key, so the view's keyboard search does not
    // start.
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

void CQuickList::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only track the hot row: they never select.
    const int hot = indexAt(event->position().toPoint()).row();
    if (hot != hotItem_) {
        hotItem_ = hot;
        viewport()->update();
    }
}

void CQuickList::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    if (hotItem_ != -1) {
        hotItem_ = -1;
        viewport()->update();
    }
}

std::string CQuickList::TooltipAt(const QPoint& point)
{
    // No tip appears while an editor is open, whichever cell the point is in.
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || edit_)
        return {};
    std::string tip = GetItemData(index.row(), index.column()).tooltip;
    if (tip.size() > kMaxTooltip)
        tip.resize(kMaxTooltip);
    return tip;
}

bool CQuickList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = TooltipAt(help->pos());
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), viewport());
        // Handled here, so the base class does not ask the model for a tooltip.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void CQuickList::paintEvent(QPaintEvent* event)
{
    // The base class paints first; the message then goes on top of the empty background.
    QTableView::paintEvent(event);
    if (ItemCount() > 0 || emptyMessage_.empty())
        return;
    QPainter p(viewport());
    p.setPen(palette().text().color());
    p.drawText(viewport()->rect().adjusted(4, 10, -4, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(emptyMessage_));
}
