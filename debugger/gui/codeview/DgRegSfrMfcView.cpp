/*
 * Paints the rows of a register model in columns and lets the user select, expand and edit them in
 * place. The model is the source of the rows; Relayout copies them with their line, column and
 * pixel widths, and painting, hit testing and the arrow keys work on that copy. A change of rows,
 * group or height sets needsLayout_, and the next paint, mouse press or key press lays out before
 * it uses the copy. An edit goes from EditCell through EndEdit to the model's WriteValue, while
 * CancelEdit drops the text unwritten.
 */
#include "debugger/gui/codeview/DgRegSfrMfcView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkLog.h"

namespace {

constexpr int kIndent = 9, kBox = 11, kBoxGap = 2, kRightMargin = 11;
constexpr const char* kSeparator = " = ";
constexpr double kRowMarginRatio = 0.1;
constexpr int kWindowScope = 1, kSessionScope = 2;

// Weighted mean of each colour channel; the weights must not add up to 0. Black text on a white
// ground with weights 1 and 7 gives (0 * 1 + 255 * 7) / 8 = 223, a light grey, and with 1 and 1
// gives 127.
QColor Mix(const QColor& a, const QColor& b, int weightA, int weightB) {
    const int sum = weightA + weightB;
    return QColor((a.red() * weightA + b.red() * weightB) / sum, (a.green() * weightA + b.green() * weightB) / sum,
                  (a.blue() * weightA + b.blue() * weightB) / sum);
}

}  // namespace

DgRegSfrMfcView::DgRegSfrMfcView(QWidget* parent) : QWidget(parent), DgRegSfrViewSubject::Handler(&model_) {
    setObjectName("Register");
    DgInstallHelpKey(this, "DG_WND_REG");
    setFocusPolicy(Qt::StrongFocus);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    bold_ = font();
    bold_.setBold(true);
    bar_ = new QWidget(this);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(2, 2, 2, 2);
    groups_ = new QComboBox(bar_);
    groups_->setObjectName(QString::number(kGroupCombo));
    layout->addWidget(groups_, 1);
    connect(groups_, &QComboBox::currentIndexChanged, this, [this](int index) { SelectGroupEntry(index); });
    // Needs groups_ and the model in place, since it also selects a first group.
    FillGroupCombo();
}

DgRegSfrMfcView::~DgRegSfrMfcView() = default;

void DgRegSfrMfcView::OnInitialUpdate() {
    setWindowTitle(QString::fromStdString(DgCodeText(DgCodeTexts::kRegisterTitle)));
    model_.SelectGroup(0);
    const QSignalBlocker block(groups_);
    groups_->setCurrentIndex(model_.GetGroupIndex());
    shownGroup_ = model_.GetGroupIndex();
    needsLayout_ = true;
    update();
}

// Height kept free for the group bar; rows, cells and boxes are all placed below it, so painting
// and hit testing must both add it.
int DgRegSfrMfcView::Top() const { return bar_->sizeHint().height(); }

// Rebuilds the list and finds the earlier group again by its text, because its index may have
// moved; if it is gone, entry 0 is taken. Signals are blocked as clearing and adding would
// otherwise select groups halfway through. An entry's index equals the model's group index, which
// OnInitialUpdate and RestoreState rely on.
void DgRegSfrMfcView::FillGroupCombo() {
    const QString remembered = groups_->currentText();
    const QSignalBlocker block(groups_);
    groups_->clear();
    std::vector<std::string> names;
    model_.GetGroupNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) groups_->addItem(QString::fromStdString(names[i]), int(i));
    const int again = groups_->findText(remembered, Qt::MatchExactly);
    groups_->setCurrentIndex(again >= 0 ? again : 0);
    // Forgetting the shown group makes SelectGroupEntry pass the group to the model even if the
    // index is the same as before. With no groups the current index is -1 and nothing is selected.
    shownGroup_ = -1;
    SelectGroupEntry(groups_->currentIndex());
}

void DgRegSfrMfcView::SelectGroupEntry(int index) {
    if (index == shownGroup_ || index < 0) return;
    shownGroup_ = index;
    model_.SelectGroup(groups_->itemData(index).toInt());
    needsLayout_ = true;
    update();
}

void DgRegSfrMfcView::HandleEvent(const DgRegSfrViewEvent& event, DgRegSfrAbstractView*) {
    switch (event.kind) {
    case DgRegSfrViewEvent::kRedraw:
        needsLayout_ = true;
        update();
        break;
    case DgRegSfrViewEvent::kGroupsChanged: FillGroupCombo(); break;
    // Text still in the editor is written, not dropped; if it is invalid there is a beep and the
    // editor stays closed.
    case DgRegSfrViewEvent::kEndEdit: EndEdit(false); break;
    default: break;
    }
}

void DgRegSfrMfcView::Relayout() {
    // The name is taken before rows_ is cleared, so that the selection can follow its register
    // when rows above it appear or go.
    const std::string selectedName =
        selected_ >= 0 && selected_ < static_cast<int>(rows_.size()) ? rows_[selected_].row.name : std::string();
    const std::vector<DgRegSfrRow>& rows = model_.GetRows();
    rows_.clear();
    cells_.clear();
    const QFontMetrics normal(font()), boldMetrics(bold_);
    const int margin = std::max(1, static_cast<int>(kRowMarginRatio * normal.height()));
    // At a font height of 16 the margin is 1 and a row is 18 high. The minimum of 13 leaves room
    // for the expand box of 11.
    rowHeight_ = std::max(13, normal.height() + 2 * margin);
    const int clientHeight = std::max(0, height() - Top());
    // Never below 1, since the arrow keys step by this number and the wrap below compares with it.
    // A height of 200 with rows of 18 gives 11 rows in a column.
    rowsPerColumn_ = std::max(1, clientHeight / rowHeight_);
    int line = 0, column = 0;
    bool unavailable = false;
    for (const DgRegSfrRow& row : rows) {
        rows_.push_back({row, line, column});
        unavailable = unavailable || row.status == 10;
        if (++line == rowsPerColumn_) {
            line = 0;
            ++column;
        }
    }
    const int columns = rows_.empty() ? 0 : column + (line > 0 ? 1 : 0);
    const int separator = normal.horizontalAdvance(kSeparator);
    // One entry more than there are columns: the last is the right edge of the last column, so
    // that start[c + 1] - start[c] is a width for each of them.
    columnStart_.assign(columns + 1, 0);
    nameWidth_.assign(columns, 0);
    valueWidth_.assign(columns, 0);
    for (const CachedRow& r : rows_) {
        // Measured in bold because the label is painted in bold; the indent counts too, so a
        // deeply nested part can set the width of the column.
        nameWidth_[r.column] =
            std::max(nameWidth_[r.column],
                     r.row.depth * kIndent + boldMetrics.horizontalAdvance(QString::fromStdString(r.row.label)));
        valueWidth_[r.column] =
            std::max(valueWidth_[r.column], normal.horizontalAdvance(QString::fromStdString(r.row.valueText)));
    }
    // With a separator 24 wide, a name of 80 and a value of 80, a column takes 80 + 80 + 11 + 72 +
    // 2 = 245. The value cell starts at 117 and ends at 197, which leaves two separator widths,
    // with the grid line between them.
    for (int c = 0; c < columns; ++c)
        columnStart_[c + 1] = columnStart_[c] + nameWidth_[c] + valueWidth_[c] + kBox + 3 * separator + kBoxGap;
    for (const CachedRow& r : rows_) {
        const int x = columnStart_[r.column] + nameWidth_[r.column] + separator + kBoxGap + kBox;
        cells_.push_back({QRect(x, Top() + r.line * rowHeight_, valueWidth_[r.column], rowHeight_), r.row.name});
    }
    // A selection beyond the end moves to the last row, or to -1 when there are no rows.
    if (selected_ >= static_cast<int>(rows_.size())) selected_ = static_cast<int>(rows_.size()) - 1;
    if (!selectedName.empty() && selected_ > 0)
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].row.name == selectedName) selected_ = static_cast<int>(i);
    if (unavailable) DkLogMessage(DgCodeText(DgCodeTexts::kUnavailableRegisters).c_str());
    needsLayout_ = false;
}

// Shared by painting and mouse hits so that both agree on the place; it reads columnStart_ and
// rowHeight_ and so needs a finished layout.
QRect DgRegSfrMfcView::ExpandBox(const CachedRow& r) const {
    return QRect(columnStart_[r.column] + r.row.depth * kIndent,
                 Top() + r.line * rowHeight_ + rowHeight_ / 2 - kBox / 2, kBox, kBox);
}

void DgRegSfrMfcView::resizeEvent(QResizeEvent*) {
    // The bar is placed by hand as the view itself has no layout. A new height changes the number
    // of rows in a column, hence the new layout.
    bar_->setGeometry(0, 0, width(), Top());
    needsLayout_ = true;
}

void DgRegSfrMfcView::paintEvent(QPaintEvent*) {
    if (needsLayout_) Relayout();
    QPainter painter(this);
    const QColor text = palette().color(QPalette::Text), background = palette().color(QPalette::Base);
    const QColor dim = Mix(text, background, 1, 1), grid = Mix(text, background, 1, 7);
    const QColor changed(255, 0, 0);
    painter.fillRect(QRect(0, Top(), width(), height() - Top()), background);
    const QFontMetrics normal(font());
    const int separator = normal.horizontalAdvance(kSeparator);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const CachedRow& r = rows_[i];
        const int y = Top() + r.line * rowHeight_;
        const int start = columnStart_[r.column];
        QColor ink = text;
        if (static_cast<int>(i) == selected_ && hasFocus() && !editor_) {
            // The bar starts right of the expand box and ends one separator before the next
            // column, just where the vertical grid line runs. It is left out while an editor is
            // open.
            painter.fillRect(QRect(start + kBoxGap + kBox, y,
                                   columnStart_[r.column + 1] - start - kBox - kBoxGap - separator, rowHeight_),
                             palette().color(QPalette::Highlight));
            ink = palette().color(QPalette::HighlightedText);
        }
        const int nameX = start + kBoxGap + kBox + r.row.depth * kIndent;
        // Centres ascent plus descent in the row: height 18, ascent 12 and descent 4 give 13, so
        // the text spans 1 to 17.
        const int baseline = y + (rowHeight_ + normal.ascent() - normal.descent()) / 2;
        painter.setFont(bold_);
        painter.setPen(ink);
        painter.drawText(nameX, baseline, QString::fromStdString(r.row.label));
        painter.setFont(font());
        const int sepX = start + nameWidth_[r.column] + kBoxGap + kBox;
        painter.drawText(sepX, baseline, kSeparator);
        // Red for a changed value wins over grey for a nonzero status, and both win over the
        // highlight colour.
        painter.setPen(r.row.changed ? changed : r.row.status != 0 ? dim : ink);
        painter.drawText(sepX + separator, baseline, QString::fromStdString(r.row.valueText));
        painter.setPen(grid);
        painter.drawLine(0, y + rowHeight_, width(), y + rowHeight_);
        if (r.row.hasChildren) {
            const QRect box = ExpandBox(r);
            painter.setPen(text);
            painter.setBrush(background);
            // The outline pen adds a pixel to width and height, so the rectangle is made one
            // smaller to fill the box of 11.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            if (!r.row.expanded) painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        }
    }
    painter.setPen(grid);
    // Lines run between columns only: three columns have four entries in columnStart_, and c takes
    // 1 and 2.
    for (std::size_t c = 1; c + 1 < columnStart_.size(); ++c)
        painter.drawLine(columnStart_[c] - separator, Top(), columnStart_[c] - separator,
                         Top() + rowsPerColumn_ * rowHeight_);
}

bool DgRegSfrMfcView::EditCell(const std::string& name) {
    const auto cell = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.name == name; });
    if (cell == cells_.end()) return false;
    std::string text;
    int prefix = 0, digits = 0;
    // Asked before CancelEdit, so that a register that can't be formatted leaves an editor that is
    // already open untouched.
    if (!model_.FormatForEdit(name, text, prefix, digits)) return false;
    CancelEdit();
    editing_ = name;
    editor_ = new QLineEdit(this);
    editor_->setObjectName("RegisterEdit");
    editor_->setFrame(false);
    editor_->setText(QString::fromStdString(text));
    // The editor is as wide as its text but at least 40, whatever the cell's width: a cell of 30
    // with text of 48 is widened by 18.
    editor_->setGeometry(cell->rect.adjusted(0, 0, std::max(40, TextWidth(text)) - cell->rect.width(), 0));
    // Selects the digits without the prefix, so that typing replaces the number and keeps its
    // base.
    editor_->setSelection(prefix, digits);
    connect(editor_, &QLineEdit::returnPressed, this, [this] { EndEdit(true); });
    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& now) {
        // The editor grows with its text.
        const int wanted = QFontMetrics(editor_->font()).horizontalAdvance(now) + 8;
        if (wanted > editor_->width()) editor_->resize(wanted, editor_->height());
    });
    editor_->show();
    editor_->setFocus();
    return true;
}

int DgRegSfrMfcView::TextWidth(const std::string& text) const {
    return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text)) + 8;
}

// Returns true when the text was taken, false when no editor was open or the value was invalid.
// Only kInvalidValue counts as a refusal here; other results of the write end the edit normally.
bool DgRegSfrMfcView::EndEdit(bool reopenOnError) {
    if (!editor_) return false;
    // Copies are needed because CancelEdit clears editing_ and lets go of the editor. Closing
    // before the write also means that an end-edit event arriving during it finds no editor and
    // does nothing.
    const std::string name = editing_, text = editor_->text().toStdString();
    CancelEdit();
    const int result = model_.WriteValue(name, text);
    needsLayout_ = true;
    update();
    if (result == DgRegSfrAbstractView::kInvalidValue) {
        DgWarningBeep();
        // EditCell fills in the register's present value, so the refused text is put back for the
        // user to correct.
        if (reopenOnError && EditCell(name)) editor_->setText(QString::fromStdString(text));
        return false;
    }
    return true;
}

void DgRegSfrMfcView::CancelEdit() {
    if (!editor_) return;
    // Deleted later, not at once, because this can run inside the editor's own returnPressed
    // signal.
    editor_->deleteLater();
    editor_->hide();
    editor_ = nullptr;
    editing_.clear();
    setFocus();
}

void DgRegSfrMfcView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->pos();
    // The open edit is finished first, and the layout is renewed before any hit test. Invalid text
    // reopens the editor: a click on a value cell then discards it, a click elsewhere leaves it
    // open.
    const bool committed = EndEdit(true);
    if (needsLayout_) Relayout();
    for (const Cell& cell : cells_)
        if (cell.rect.contains(at)) {
            if (!committed) CancelEdit();
            EditCell(cell.name);
            break;
        }
    for (const CachedRow& r : rows_)
        if (r.row.hasChildren && ExpandBox(r).contains(at)) {
            model_.ToggleExpanded(r.row.name);
            // The new layout waits for the repaint, so the selection loop below still tests the
            // rows as they were on screen when clicked.
            needsLayout_ = true;
            break;
        }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const CachedRow& r = rows_[i];
        const QRect area(columnStart_[r.column], Top() + r.line * rowHeight_,
                         columnStart_[r.column + 1] - columnStart_[r.column], rowHeight_);
        if (area.contains(at)) selected_ = static_cast<int>(i);
    }
    update();
}

void DgRegSfrMfcView::keyPressEvent(QKeyEvent* event) {
    if (needsLayout_) Relayout();
    const int count = static_cast<int>(rows_.size());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!editor_ && selected_ >= 0 && selected_ < count) EditCell(rows_[selected_].row.name);
        break;
    case Qt::Key_Left:
        // Left closes an open row first; otherwise it goes to the same line one column back. With
        // 11 rows in a column, row 25 goes to row 14. Right mirrors this and moves only if the
        // target row exists.
        if (selected_ >= 0 && selected_ < count && rows_[selected_].row.hasChildren && rows_[selected_].row.expanded) {
            model_.ToggleExpanded(rows_[selected_].row.name);
            needsLayout_ = true;
        } else if (selected_ >= rowsPerColumn_) {
            selected_ -= rowsPerColumn_;
        }
        break;
    case Qt::Key_Right:
        if (selected_ >= 0 && selected_ < count && rows_[selected_].row.hasChildren && !rows_[selected_].row.expanded) {
            model_.ToggleExpanded(rows_[selected_].row.name);
            needsLayout_ = true;
        } else if (selected_ + rowsPerColumn_ < count) {
            selected_ += rowsPerColumn_;
        }
        break;
    case Qt::Key_Up:
        if (selected_ >= 1) --selected_;
        break;
    case Qt::Key_Down:
        if (selected_ + 1 < count) ++selected_;
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}

bool DgRegSfrMfcView::SaveState(IfContentStorage* storage) const {
    if (!storage) return false;
    storage->Save(kSessionScope, "REG1", 0);
    storage->Save(kSessionScope, "REG2", 0);
    if (selected_ >= 0 && selected_ < static_cast<int>(rows_.size())) {
        storage->Save(kWindowScope, "SelName", rows_[selected_].row.name);
        storage->Save(kWindowScope, "Selection", selected_);
    }
    return model_.SaveState(storage);
}

bool DgRegSfrMfcView::RestoreState(IfContentStorage* storage) {
    if (!storage) return false;
    int selection = -1;
    storage->Restore("Selection", selection, -1);
    // May lie beyond the rows now present; the next Relayout brings it into range, so a saved 25
    // with 20 rows becomes 19.
    selected_ = selection;
    const bool result = model_.RestoreState(storage);
    // The model has its group already; a signal from the combo box would select it a second time.
    const QSignalBlocker block(groups_);
    groups_->setCurrentIndex(model_.GetGroupIndex());
    shownGroup_ = model_.GetGroupIndex();
    needsLayout_ = true;
    update();
    return result;
}
