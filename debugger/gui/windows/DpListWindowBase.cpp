/*
 * Shows a list with columns, check boxes and in-place editing on a QTreeView, while a derived
 * class supplies the rows through calls such as GetRowCount and GetRowData. DpListModel passes the
 * view's questions to the window, and DrawItem paints whole rows itself. A click toggles a box or
 * opens one of two editors, which ends in a commit that asks AcceptCellEdit before SetCellText, or
 * in CancelEdit. Derived classes change rows between the matching Begin and End calls, or call
 * RowsChanged. Fonts and columns are set up at the first show.
 */
#include "debugger/gui/windows/DpListWindowBase.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>

#include <cstdio>

#include "common/resources/ResInstance.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/DbuBpTexts.h"
#include "platform/OutputFile.h"

namespace {

// The low byte is red, then come green and blue: 0xff8000 gives red 0, green 128 and blue 255. -1
// means that no colour was chosen.
QColor FromColorRef(std::int32_t color, const QColor& fallback) {
    if (color == -1) return fallback;
    auto value = static_cast<std::uint32_t>(color);
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Rows are as high as the list's font plus one pixel, whatever the style would make them.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    // The list is also the parent and so deletes the delegate.
    explicit RowHeightDelegate(QWidget* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), QFontMetrics(list_->font()).height() + 1);
    }

private:
    QWidget* list_;
};

// A string that the resources lack gives an empty message.
QString EditRefusedText() {
    std::optional<std::string_view> text = DbuWindowsResources()->FindString(DpListWindowBase::kEditRefusedMessage);
    return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

}  // namespace

// The list's rows and columns as the view asks for them; every answer comes from the window.
class DpListModel : public QAbstractTableModel {
public:
    // The window is just remembered here, as it is still being constructed when it makes its
    // model.
    explicit DpListModel(DpListWindowBase& window) : window_(window) {}
    // A valid parent has no rows, which makes the tree view show a flat table.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : window_.GetRowCount(); }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(window_.columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Colours, fonts and bitmaps are not answered here, because DrawItem fetches them itself.
        if (role != Qt::DisplayRole && role != Qt::CheckStateRole) return {};
        if (role == Qt::CheckStateRole) {
            if (index.column() != 0 || !window_.HasCheckboxes()) return {};
            return window_.GetCheck(index.row()) ? Qt::Checked : Qt::Unchecked;
        }
        std::vector<std::string> texts;
        std::vector<DpCellAttributes> attributes;
        // The whole row is fetched for one cell; a row without a text for the column gives an
        // empty string.
        if (!window_.GetRowData(index.row(), texts, attributes)) return {};
        auto column = static_cast<std::size_t>(index.column());
        return column < texts.size() ? QString::fromStdString(texts[column]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({})) return {};
        const auto& column = window_.columns_[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole) return QString::fromStdString(column.title);
        if (role == Qt::TextAlignmentRole) {
            if (column.alignment == DpListWindowBase::kCentre) return int(Qt::AlignCenter);
            if (column.alignment == DpListWindowBase::kRight) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    }
    // Never editable nor checkable through Qt: the list opens its own editors and toggles its
    // own boxes, only where the box is drawn.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // A reset makes the view drop its selection and current row, which the narrower calls below
    // avoid for single inserts and deletes.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    // Qt keeps the underlying functions protected, so the window goes through these. The rows or
    // columns must change between a Begin and its End, as the view reads the old count at one and
    // the new count at the other.
    void BeginInsertRows(int first, int last) { beginInsertRows({}, first, last); }
    void EndInsertRows() { endInsertRows(); }
    void BeginRemoveRows(int first, int last) { beginRemoveRows({}, first, last); }
    void EndRemoveRows() { endRemoveRows(); }
    void BeginInsertColumn(int column) { beginInsertColumns({}, column, column); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginRemoveColumn(int column) { beginRemoveColumns({}, column, column); }
    void EndRemoveColumn() { endRemoveColumns(); }

private:
    DpListWindowBase& window_;
};

// The text box over a cell: Enter commits, Escape cancels, and leaving it commits when the focus
// stays in the window's own frame and cancels when it goes elsewhere.
class DpListWindowBase::InPlaceEdit : public QLineEdit {
public:
    InPlaceEdit(DpListWindowBase& owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {
        setObjectName(QString::number(kTextEditorId));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Both calls close this editor while its own handler is still running, which works because
        // CloseEditors defers the deletion.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return owner_.CommitTextEdit();
        if (event->key() == Qt::Key_Escape) return owner_.CancelEdit();
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // The owner no longer points here once the editor is being closed, and a focus loss then
        // has nothing left to do.
        if (owner_.TextEditor() != this) return;
        QWidget* next = QApplication::focusWidget();
        // next is null when no widget of the application has the focus, which counts as going
        // elsewhere.
        if (next && next->window() == owner_.window())
            owner_.CommitTextEdit();
        else
            owner_.CancelEdit();
    }

private:
    DpListWindowBase& owner_;
};

// The combo box over a cell, with the text box's rules for Enter, Escape and focus. Picking an
// entry commits too, through the signal connected in OpenListEditor.
class DpListWindowBase::InPlaceComboBoxEdit : public QComboBox {
public:
    InPlaceComboBoxEdit(DpListWindowBase& owner, QWidget* parent) : QComboBox(parent), owner_(owner) {
        setObjectName(QString::number(kListEditorId));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return owner_.CommitListEdit();
        if (event->key() == Qt::Key_Escape) return owner_.CancelEdit();
        QComboBox::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QComboBox::focusOutEvent(event);
        // The drop-down list of the box itself takes the focus while it is open.
        if (owner_.ListEditor() != this || event->reason() == Qt::PopupFocusReason) return;
        QWidget* next = QApplication::focusWidget();
        if (next && next->window() == owner_.window())
            owner_.CommitListEdit();
        else
            owner_.CancelEdit();
    }

private:
    DpListWindowBase& owner_;
};

DpListWindowBase::DpListWindowBase(QWidget* parent) : QTreeView(parent), model_(std::make_unique<DpListModel>(*this)) {
    // Comes before the connection below, because setModel creates the selection model that it
    // uses.
    setModel(model_.get());
    setItemDelegate(new RowHeightDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt must not open editors of its own, as mousePressEvent opens the list's.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    const QPalette& palette = this->palette();
    highlightText_ = palette.color(QPalette::HighlightedText);
    // DrawItem compares the two: while they are equal, the system's selection colours apply.
    highlight_ = systemHighlight_ = palette.color(QPalette::Highlight);
    windowText_ = palette.color(QPalette::Text);
    windowBack_ = palette.color(QPalette::Base);
    // Gives FontOfStyle usable fonts until SetFonts runs at the first show.
    for (QFont& font : fonts_) font = this->font();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // A selected row brings one index per column, so taking column 0 alone gives one
                // call per row. Deselected rows are not reported.
                for (const QModelIndex& index : selected.indexes())
                    if (index.column() == 0) OnRowSelected(index.row());
            });
}

DpListWindowBase::~DpListWindowBase() {
    CloseEditors();
    // The view must not ask a half-destroyed window for its rows.
    setModel(nullptr);
}

// showEvent tests the flag set here, so later shows do not set up the fonts and columns again.
void DpListWindowBase::OnInitialUpdate() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    SetFonts();
    Remeasure();
    SetInitialUpdateDone();
    InitColumns();
}

// Fills fonts_ with normal, bold and italic of the proportional font at 0 to 2 and of the fixed
// font at 3 to 5, the order FontOfStyle relies on. Where the font database has no entry, the
// application's font and the system's fixed font step in.
void DpListWindowBase::SetFonts() {
    QFont* proportional = IfFontDb::GetFont("DefaultProportional");
    QFont base = proportional ? *proportional : QApplication::font();
    setFont(base);
    QFont* fixedFont = IfFontDb::GetFont("DefaultFixed");
    QFont fixed = fixedFont ? *fixedFont : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont* normals[2] = {&base, &fixed};
    for (int family = 0; family < 2; ++family) {
        fonts_[family * 3] = *normals[family];
        fonts_[family * 3 + 1] = *normals[family];
        fonts_[family * 3 + 1].setBold(true);
        fonts_[family * 3 + 2] = *normals[family];
        fonts_[family * 3 + 2].setItalic(true);
    }
}

void DpListWindowBase::OnFontChanged() {
    // Only the list's own font follows: the derived fonts stay as they were made.
    QFont* proportional = IfFontDb::GetFont("DefaultProportional");
    // Without an entry in the database the present font stays.
    if (proportional) setFont(*proportional);
    Remeasure();
}

// The delegate takes the row height from the list's font, so a new font needs a new layout; Qt
// does it later, not within this call.
void DpListWindowBase::Remeasure() { scheduleDelayedItemsLayout(); }

void DpListWindowBase::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (!IsInitialUpdateDone()) OnInitialUpdate();
}

// Styles 2 to 6 select the entry one lower: 5 gives fonts_[4], the bold fixed font. 1 and unknown
// values give the normal proportional font.
const QFont& DpListWindowBase::FontOfStyle(std::int32_t style) const {
    switch (style) {
    case 2: return fonts_[1];
    case 3: return fonts_[2];
    case 4: return fonts_[3];
    case 5: return fonts_[4];
    case 6: return fonts_[5];
    default: return fonts_[0];
    }
}

// New columns go to the end, so with two columns present the new index is 2. The width is set
// after EndInsertColumn, when the header has a section for it.
int DpListWindowBase::InsertColumn(const std::string& title, int width, int alignment) {
    int index = static_cast<int>(columns_.size());
    model_->BeginInsertColumn(index);
    columns_.push_back({title, alignment});
    model_->EndInsertColumn();
    header()->resizeSection(index, width);
    return index;
}

bool DpListWindowBase::DeleteColumn(int column) {
    if (column < 0 || column >= GetColumnCount()) return false;
    model_->BeginRemoveColumn(column);
    columns_.erase(columns_.begin() + column);
    model_->EndRemoveColumn();
    return true;
}

int DpListWindowBase::GetColumnCount() const { return static_cast<int>(columns_.size()); }

int DpListWindowBase::GetColumnWidth(int column) const {
    // -1 tells the caller that there is no such column.
    if (column < 0 || column >= GetColumnCount()) return -1;
    return header()->sectionSize(column);
}

bool DpListWindowBase::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) return false;
    header()->resizeSection(column, width);
    return true;
}

// A colour other than the system's also makes selected rows look the same with and without the
// focus, as DrawItem decides.
void DpListWindowBase::SetHighlightColor(const QColor& color) {
    highlight_ = color;
    viewport()->update();
}

void DpListWindowBase::ResetHighlightColor() { SetHighlightColor(systemHighlight_); }

// For changes that are not a plain insert or delete, such as emptying the list.
void DpListWindowBase::RowsChanged() { model_->Reset(); }
void DpListWindowBase::BeginInsertRows(int first, int last) { model_->BeginInsertRows(first, last); }
void DpListWindowBase::EndInsertRows() { model_->EndInsertRows(); }
void DpListWindowBase::BeginRemoveRows(int first, int last) { model_->BeginRemoveRows(first, last); }
void DpListWindowBase::EndRemoveRows() { model_->EndRemoveRows(); }

// Covers the full viewport width, so that the whole row is redrawn. A row that is not in the list
// is ignored, which lets the commits repaint even if accepting the edit changed the rows.
void DpListWindowBase::RepaintRow(int row) {
    if (row < 0 || row >= GetRowCount()) return;
    QRect rect = visualRect(model_->index(row, 0));
    viewport()->update(QRect(0, rect.top(), viewport()->width(), rect.height()));
}

// These are viewport coordinates, which hold until the list scrolls or a column is resized.
QRect DpListWindowBase::CellRect(int row, int column) const {
    QRect rowRect = visualRect(model_->index(row, 0));
    return QRect(header()->sectionViewportPosition(column), rowRect.top(), header()->sectionSize(column),
                 rowRect.height());
}

QRect DpListWindowBase::CheckBoxRect(const QRect& cell) const {
    // A cell 20 high gives an inset of 4 and a box 12 wide and high, 4 pixels from the cell's left
    // edge.
    int inset = cell.height() / 5;
    int side = cell.height() - 2 * inset;
    return QRect(cell.left() + 4, cell.top() + inset, side, side);
}

// Takes the place of QTreeView's row painting, so the delegate serves for sizes and not for
// drawing.
void DpListWindowBase::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    DrawItem(*painter, option, index.row());
}

void DpListWindowBase::DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row) const {
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    // A row the window does not know is left unpainted.
    if (!GetRowData(row, texts, attributes)) return;
    bool selected = selectionModel()->isRowSelected(row, QModelIndex());
    QColor selectedText = highlightText_;
    QColor selectedBack = highlight_;
    // With a highlight of its own the list picks the text colour by the mean of the three parts:
    // (0, 0, 160) has 53 and gets white, (255, 255, 0) has 170 and gets black. With the system's
    // highlight, a list without the focus shows its selection in the button colour.
    if (highlight_ != systemHighlight_) {
        selectedText = (highlight_.red() + highlight_.green() + highlight_.blue()) / 3 < 128 ? Qt::white : Qt::black;
    } else if (!hasFocus()) {
        selectedBack = palette().color(QPalette::Button);
        selectedText = windowText_;
    }
    painter.save();
    for (int column = 0; column < GetColumnCount(); ++column) {
        auto c = static_cast<std::size_t>(column);
        // A row may bring fewer attributes than there are columns; the rest are drawn with the
        // defaults.
        DpCellAttributes cell = c < attributes.size() ? attributes[c] : DpCellAttributes{};
        QRect rect(header()->sectionViewportPosition(column), option.rect.top(), header()->sectionSize(column),
                   option.rect.height());
        // Selection overrides the cell's own colours, both for text and background.
        QColor text = selected ? selectedText : FromColorRef(cell.textColor, windowText_);
        QColor back = selected ? selectedBack : FromColorRef(cell.backColor, windowBack_);
        painter.fillRect(rect, back);
        int inset = column == 0 ? 4 : 6;
        QRect content = rect.adjusted(inset, 0, -inset, 0);
        if (column == 0 && HasCheckboxes()) {
            QRect box = CheckBoxRect(rect);
            painter.setPen(text);
            painter.setBrush(back);
            painter.drawRect(box);
            if (GetCheck(row)) {
                int shrink = box.width() / 5;
                QRect tick = box.adjusted(shrink, shrink, -shrink, -shrink);
                painter.setPen(QPen(text, 2));
                QPoint points[3] = {QPoint(tick.left(), tick.center().y()), QPoint(tick.center().x(), tick.bottom()),
                                    tick.topRight()};
                painter.drawPolyline(points, 3);
            }
            // In a cell 20 high at x 0 the box covers 4 to 15, so the content starts at 20.
            content.setLeft(box.right() + 5);
        }
        // Keeps a wide bitmap or text from running into the next column.
        painter.setClipRect(rect);
        // An id of 0 means text. A bitmap that cannot be loaded leaves the cell with its
        // background alone.
        if (cell.bitmapId != 0) {
            QPixmap bitmap = LoadBitmap(cell.bitmapId);
            if (!bitmap.isNull()) {
                // Pixels of the mask colour become transparent; without a chosen colour these are
                // the white ones.
                bitmap.setMask(bitmap.createMaskFromColor(FromColorRef(cell.bitmapMaskColor, Qt::white)));
                painter.drawPixmap(content.topLeft(), bitmap);
            }
        } else if (c < texts.size()) {
            int alignment = columns_[c].alignment == kRight    ? Qt::AlignRight
                            : columns_[c].alignment == kCentre ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
            painter.setFont(FontOfStyle(cell.fontStyle));
            painter.setPen(text);
            QString shown =
                painter.fontMetrics().elidedText(QString::fromStdString(texts[c]), Qt::ElideRight, content.width());
            painter.drawText(content, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
        // The clip must end before the next cell, or that cell's fillRect would be cut off by this
        // rectangle.
        painter.setClipping(false);
    }
    if (currentIndex().row() == row && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = option.rect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    painter.restore();
}

void DpListWindowBase::mousePressEvent(QMouseEvent* event) {
    QPoint point = event->position().toPoint();
    QModelIndex index = indexAt(point);
    // Stored before the base call, because that call can change the selection and so run
    // OnRowSelected.
    clickRow_ = index.isValid() ? index.row() : -1;
    clickColumn_ = index.isValid() ? index.column() : -1;
    QTreeView::mousePressEvent(event);
    if (clickRow_ < 0 || event->button() != Qt::LeftButton) return;
    // The box is tested first, so a click on it does not open an editor even when column 0 is
    // editable; a click beside it still can.
    if (HasCheckboxes() && clickColumn_ == 0 && CheckBoxRect(CellRect(clickRow_, 0)).contains(point))
        ToggleCheck(clickRow_);
    else if (IsCellEditable(clickRow_, clickColumn_) && !textEditor_)
        OpenTextEditor(clickRow_, clickColumn_);
    else if (IsCellListEdited(clickRow_, clickColumn_))
        OpenListEditor(clickRow_, clickColumn_);
}

void DpListWindowBase::mouseDoubleClickEvent(QMouseEvent* event) {
    QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) OnRowDoubleClick(index.row());
    QTreeView::mouseDoubleClickEvent(event);
}

// The menu is for the current row, or -1 without one, and the point (-1, -1) says that the
// keyboard asked for it. When OnContextMenu returns false, the base handles the event.
void DpListWindowBase::contextMenuEvent(QContextMenuEvent* event) {
    QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->pos();
    int mark = currentIndex().isValid() ? currentIndex().row() : -1;
    if (OnContextMenu(mark, point))
        event->accept();
    else
        QTreeView::contextMenuEvent(event);
}

void DpListWindowBase::OpenTextEditor(int row, int column) {
    // Scrolling comes first, since it changes the viewport position that CellRect returns below.
    scrollTo(model_->index(row, column));
    std::string text;
    if (!GetCellText(row, column, text)) return;
    auto* editor = new InPlaceEdit(*this, viewport());
    editor->setGeometry(CellRect(row, column).adjusted(0, -2, 0, 2));
    editor->setFont(font());
    editor->setText(QString::fromStdString(text));
    editor->selectAll();
    // Set before the editor gets the focus, because its focus handler compares itself with
    // textEditor_. The start text lets CommitTextEdit see whether anything changed.
    textEditor_ = editor;
    editStartText_ = text;
    editRow_ = row;
    editColumn_ = column;
    editor->show();
    editor->setFocus();
}

void DpListWindowBase::OpenListEditor(int row, int column) {
    std::vector<std::string> choices;
    GetCellChoices(row, column, choices);
    // A cell without choices opens nothing and leaves an open editor alone.
    if (choices.empty()) return;
    // An open list editor is dropped without storing its choice.
    if (listEditor_) CancelEdit();
    std::string current;
    GetCellText(row, column, current);
    auto* editor = new InPlaceComboBoxEdit(*this, viewport());
    QRect cell = CellRect(row, column).adjusted(0, -2, 0, 0);
    editor->setGeometry(cell.left(), cell.top(), cell.width(), std::max(cell.height(), editor->sizeHint().height()));
    editor->setFont(font());
    // Room for about 200 pixels of entries: a rectangle 20 high gives 10. The inner max prevents a
    // division by zero, the outer one a count of 0.
    editor->setMaxVisibleItems(std::max(1, 200 / std::max(1, cell.height())));
    // Stays 0 when no choice equals the present text, so the first entry is selected.
    int chosen = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        editor->addItem(QString::fromStdString(choices[i]));
        if (choices[i] == current && chosen == 0) chosen = static_cast<int>(i);
    }
    editor->setCurrentIndex(chosen);
    // activated comes from a choice by the user, even of the entry already current, and not from
    // setCurrentIndex above.
    connect(editor, &QComboBox::activated, this, [this](int) { CommitListEdit(); });
    listEditor_ = editor;
    editRow_ = row;
    editColumn_ = column;
    editor->show();
    editor->setFocus();
}

void DpListWindowBase::CloseEditors() {
    // Cleared first: hiding an editor moves the focus, which must not commit it again.
    QWidget* editors[2] = {textEditor_, listEditor_};
    textEditor_ = nullptr;
    listEditor_ = nullptr;
    for (QWidget* editor : editors) {
        if (!editor) continue;
        editor->hide();
        // Deferred, because the call can come from the editor's own key or focus handler, which
        // still has to return.
        editor->deleteLater();
    }
}

void DpListWindowBase::CommitTextEdit() {
    if (!textEditor_) return;
    // Text and cell are read before CloseEditors, which clears textEditor_.
    std::string text = textEditor_->text().toStdString();
    int row = editRow_, column = editColumn_;
    CloseEditors();
    setFocus();
    // Unchanged text is not offered to AcceptCellEdit. Refused text is dropped and the cell keeps
    // the old one.
    if (text != editStartText_) {
        if (AcceptCellEdit(row, column, text)) {
            SetCellText(row, column, text);
        } else {
            QApplication::beep();
            ShowStatusMessage(EditRefusedText());
        }
    }
    RepaintRow(row);
}

// Unlike the text box, the choice goes to AcceptCellEdit even when it equals the cell's present
// text.
void DpListWindowBase::CommitListEdit() {
    if (!listEditor_) return;
    std::string text = listEditor_->currentText().toStdString();
    int row = editRow_, column = editColumn_;
    CloseEditors();
    setFocus();
    if (AcceptCellEdit(row, column, text)) {
        SetCellText(row, column, text);
    } else {
        QApplication::beep();
        ShowStatusMessage(EditRefusedText());
    }
    RepaintRow(row);
}

void DpListWindowBase::CancelEdit() {
    int row = editRow_;
    // Noted before CloseEditors clears both pointers; with no editor open the focus is not moved.
    bool open = textEditor_ || listEditor_;
    CloseEditors();
    if (open) {
        setFocus();
        RepaintRow(row);
    }
}

// Climbs to the nearest QMainWindow above the list; without one the message is dropped.
void DpListWindowBase::ShowStatusMessage(const QString& text) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            frame->statusBar()->showMessage(text);
            return;
        }
    }
}

// Writes one line per row, with tabs between the cells and without the column titles. False means
// that the file could not be created or that Commit failed; the reason is not passed on.
bool DpListWindowBase::SaveAsText(const std::string& path) {
    std::string reason;
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::Create(path, nullptr, reason);
    if (!file) return false;
    for (int row = 0; row < GetRowCount(); ++row) {
        std::vector<std::string> texts;
        std::vector<DpCellAttributes> attributes;
        GetRowData(row, texts, attributes);
        std::string line;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) line += '\t';
            line += texts[i];
        }
        line += '\n';
        file->Write(line);
    }
    return file->Commit(reason);
}

// Widths are stored as Column0, Column1 and so on, so they belong to positions and not to titles.
bool DpListWindowBase::SaveState(IfContentStorage& storage) {
    char key[32];
    for (int column = 0; column < GetColumnCount(); ++column) {
        std::snprintf(key, sizeof key, "Column%d", column);
        storage.Save(3, key, GetColumnWidth(column));
    }
    QModelIndex top = indexAt(QPoint(0, 0));
    // -1 records that there was no current row, and LoadState then selects nothing.
    storage.Save(1, "DpListWindow-Selection", currentIndex().isValid() ? currentIndex().row() : -1);
    storage.Save(1, "DpListWindow-TopItem", top.isValid() ? top.row() : 0);
    storage.Save(1, "DpListWindow-ScrollH", horizontalScrollBar()->value());
    return true;
}

// Widths are restored for the columns present at this moment, so the columns must be inserted
// before the call.
bool DpListWindowBase::LoadState(IfContentStorage& storage) {
    char key[32];
    for (int column = 0; column < GetColumnCount(); ++column) {
        std::snprintf(key, sizeof key, "Column%d", column);
        int width = 0;
        if (storage.Restore(key, width, GetColumnWidth(column))) SetColumnWidth(column, width);
    }
    int top = 0, scrollH = 0, selection = -1;
    storage.Restore("DpListWindow-TopItem", top, 0);
    storage.Restore("DpListWindow-ScrollH", scrollH, 0);
    storage.Restore("DpListWindow-Selection", selection, -1);
    // The saved rows are checked against the present count, because the list may be shorter now.
    // The selection comes before the top row, as making a row current can scroll the list.
    if (selection >= 0 && selection < GetRowCount()) {
        QModelIndex index = model_->index(selection, 0);
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    horizontalScrollBar()->setValue(scrollH);
    if (top > 0 && top < GetRowCount()) scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
    return true;
}
