/*
 * Implements a hand-drawn, scrolling list of debugger expressions with in-place editing, and a
 * derived view that also takes dropped text and removes rows. The model owns the expressions;
 * Reload copies its rows into rows_, and drawn text, hit tests and tooltips come from that copy.
 * Edits and commands go to the model, whose events return through HandleEvent and refresh the
 * copy. At most one editor is open, and its row and column are meaningful only until it closes.
 * Saved scroll and selection places need rows to act on, so RestoreState holds them back until
 * OnInitialUpdate has loaded some.
 */
#include "debugger/gui/inspect/DgExprInspectorMfcView.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolTip>
#include <algorithm>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkExecutor.h"

namespace {

// Debug events the list follows.
constexpr std::uint32_t kEventStopped = 0;
constexpr std::uint32_t kEventStarted = 1;
constexpr std::uint32_t kEventContextChanged = 4;
constexpr std::uint32_t kEventBeforeTargetAccess = 16;

// Takes the kind of a column, not its position: 0 is the expression, 1 the value, 2 the location
// and 3 the type. columnKinds_ translates a position into a kind.
const char* HeaderText(int kind) {
    switch (kind) {
    case 0: return DgInspectText::kColumnExpression;
    case 1: return DgInspectText::kColumnValue;
    case 2: return DgInspectText::kColumnLocation;
    case 3: return DgInspectText::kColumnType;
    default: return "???";
    }
}

// Returns a reference into the row, so it is valid only until Reload replaces the rows. The text
// for an unknown kind is static for the same reason: a local string would be gone on return.
const std::string& CellText(const DgExprRowData& row, int kind) {
    static const std::string unknown = "???";
    switch (kind) {
    case 0: return row.name;
    case 1: return row.value;
    case 2: return row.location;
    case 3: return row.type;
    default: return unknown;
    }
}

// The left edge of a name cell's text: right of the glyphs of its depth.
int NameIndent(int depth) { return DgExprInspectorMfcView::kGlyphWidth * depth + 16; }

// Draws a minus, and for a collapsed row the vertical stroke that makes it a plus.
void DrawBox(QPainter& painter, const QRect& box, bool expanded, bool enabled) {
    painter.save();
    painter.setPen(enabled ? QColor(96, 96, 96) : QColor(160, 160, 160));
    painter.setBrush(Qt::white);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, hence
    // the shrinking by 1.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const int midY = box.top() + box.height() / 2, midX = box.left() + box.width() / 2;
    painter.setPen(enabled ? Qt::black : QColor(160, 160, 160));
    painter.drawLine(box.left() + 2, midY, box.right() - 2, midY);
    if (!expanded) painter.drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
    painter.restore();
}

// Fills a triangle inset by 2 pixels at the sides and 3 at top and bottom. With up set its base
// lies on the lower edge and its tip at the top; otherwise it is turned over.
void DrawArrow(QPainter& painter, const QRect& box, bool up) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    const int l = box.left() + 2, r = box.right() - 2, t = box.top() + 3, b = box.bottom() - 3, m = box.center().x();
    const QPoint points[3] = {up ? QPoint(l, b) : QPoint(l, t), up ? QPoint(r, b) : QPoint(r, t),
                              up ? QPoint(m, t) : QPoint(m, b)};
    painter.drawPolygon(points, 3);
    painter.restore();
}

bool Executing() { return DkIsTargetExecuting(); }

}  // namespace

// The in-place editor: Enter commits, Escape closes without committing; losing the focus to
// another widget of the same window commits, to anything else closes.
class DgExprInspectorMfcView::InPlaceEdit : public QLineEdit {
public:
    // The viewport is the parent, so the editor is placed in the same coordinates that CellRect
    // returns.
    explicit InPlaceEdit(DgExprInspectorMfcView* view) : QLineEdit(view->viewport()), view_(view) {
        setObjectName(kEditorName);
        setFrame(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The editor is released with deleteLater, so this object still exists when the call
            // returns.
            view_->CommitInPlaceEdit();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            view_->CloseInPlaceEdit();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // Qt has already recorded the next holder of the focus when it sends this event; the
        // pointer is null if no widget of the application has it.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == view_->window())
            view_->CommitInPlaceEdit();
        else if (event->reason() != Qt::PopupFocusReason)
            view_->CloseInPlaceEdit();
    }

private:
    DgExprInspectorMfcView* view_;
};

DgExprInspectorMfcView::DgExprInspectorMfcView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The model has no rows: the header needs only the column count and the titles, as the list
    // draws its rows itself.
    headerModel_ = new QStandardItemModel(0, columnCount_, this);
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(headerModel_);
    // Sections that cannot be moved keep the visible order equal to the column numbers, which
    // CellRect relies on when it adds up widths from the left.
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setMinimumSectionSize(4);
    for (int column = 0; column < columnCount_; ++column) {
        headerModel_->setHeaderData(column, Qt::Horizontal, QString::fromUtf8(HeaderText(columnKinds_[column])));
        header_->resizeSection(column, 100);
    }
    // Connected after the loop, so the initial widths do not trigger it. Later changes, by mouse
    // or through SetColumnWidth, move the cells and alter the horizontal range.
    QObject::connect(header_, &QHeaderView::sectionResized, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The dictionaries that carry over from the previous debug run, once for the module.
    DgFormatDict::LoadAll();
}

DgExprInspectorMfcView::~DgExprInspectorMfcView() = default;

// Runs from showEvent unless a caller ran it earlier, and may run again: the subscription is made
// once, as soon as there is a model, while the rows are rebuilt in each call that gets past the
// executing check.
void DgExprInspectorMfcView::OnInitialUpdate() {
    initialized_ = true;
    const QFontMetrics metrics(font());
    // The lower bound of 13 pixels also keeps the divisions by rowHeight_ valid.
    rowHeight_ = std::max(13, metrics.height() + 1);
    PlaceHeader();
    if (!subscribed_ && GetView()) {
        Subscribe(GetView());
        subscribed_ = true;
    }
    // While the target executes, the list is only disabled: no rows are built, and places waiting
    // in pending_ stay there.
    if (!stayEnabled_ && Executing()) {
        setEnabled(false);
        return;
    }
    CloseInPlaceEdit();
    if (GetView()) GetView()->Rebuild();
    Reload();
    // A state restored before the first rows existed.
    if (pending_) {
        // Comes after Reload, because a selection and a scroll position can take effect only when
        // there are rows.
        ApplyPlaces(*pending_);
        pending_.reset();
    }
}

// The order matters. The ranges come first, since a scroll bar clamps a value to its range; the
// selection comes before the scroll values, since SelectRow scrolls the row into view and would
// otherwise undo the restored top row.
void DgExprInspectorMfcView::ApplyPlaces(const Places& places) {
    UpdateScrollBars();
    if (places.selection != -1) SelectRow(places.selection);
    horizontalScrollBar()->setValue(places.scrollH);
    verticalScrollBar()->setValue(places.top);
}

void DgExprInspectorMfcView::SetTopBar(QWidget* bar) {
    topBar_ = bar;
    PlaceHeader();
}

// Reserves a strip above the viewport and puts the optional bar and then the header into it. With
// a bar of 24 pixels and a header of 20, the rows start 44 pixels below the frame. Without a bar
// its height counts as 0.
void DgExprInspectorMfcView::PlaceHeader() {
    const int barHeight = topBar_ ? topBar_->sizeHint().height() : 0;
    const int height = header_->sizeHint().height();
    setViewportMargins(0, barHeight + height, 0, 0);
    if (topBar_) topBar_->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(), barHeight);
    header_->setGeometry(frameWidth(), frameWidth() + barHeight, viewport()->width(), height);
    // Keeps the titles above their columns when the list is scrolled sideways.
    header_->setOffset(horizontalScrollBar()->value());
}

void DgExprInspectorMfcView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (!initialized_) OnInitialUpdate();
}

void DgExprInspectorMfcView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    PlaceHeader();
    UpdateScrollBars();
}

// The vertical bar counts rows, the horizontal one pixels. A viewport 300 pixels high with rows of
// 14 shows 21 whole rows, so with 50 rows the top row can reach 29. At least one row counts as
// visible, however low the viewport is. Must run after a change of the rows, the widths or the
// size.
void DgExprInspectorMfcView::UpdateScrollBars() {
    const int visibleRows = std::max(1, viewport()->height() / rowHeight_);
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(rows_.size()) - visibleRows));
    int total = 0;
    for (int column = 0; column < columnCount_; ++column) total += ColumnWidth(column);
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
}

// Qt calls this when a scroll bar value changes. The distances are not needed, as header and cells
// take their positions from the bars themselves.
void DgExprInspectorMfcView::scrollContentsBy(int, int) {
    header_->setOffset(horizontalScrollBar()->value());
    // A moved cell closes an edit without committing it.
    if (editor_ && EditorMoved()) CloseInPlaceEdit();
    viewport()->update();
}

int DgExprInspectorMfcView::ColumnWidth(int column) const { return header_->sectionSize(column); }
void DgExprInspectorMfcView::SetColumnWidth(int column, int width) { header_->resizeSection(column, width); }

// Returns -1 if no column shows the kind; callers test for that before they open an editor.
int DgExprInspectorMfcView::ColumnOfKind(int kind) const {
    for (int column = 0; column < columnCount_; ++column)
        if (columnKinds_[column] == kind) return column;
    return -1;
}

int DgExprInspectorMfcView::TopRow() const { return verticalScrollBar()->value(); }

// Scrolls no further than necessary: a row above becomes the top row, a row below becomes the last
// whole one. With 21 visible rows, row 30 gives a top row of 30 - 21 + 1 = 10.
void DgExprInspectorMfcView::ScrollToRow(int row) {
    const int visibleRows = std::max(1, viewport()->height() / rowHeight_);
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + visibleRows)
        verticalScrollBar()->setValue(row - visibleRows + 1);
}

// The result is in viewport coordinates and may lie outside the viewport. With top row 10 and rows
// of 14 pixels, row 12 starts at 28 and row 9 at -14.
QRect DgExprInspectorMfcView::CellRect(int row, int column) const {
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < column; ++c) left += ColumnWidth(c);
    return QRect(left, (row - TopRow()) * rowHeight_, ColumnWidth(column), rowHeight_);
}

// The output arguments are written even when the result is false, so they may be used only after a
// hit.
bool DgExprInspectorMfcView::HitTestCell(const QPoint& point, int& row, int& column, QRect& rect) const {
    row = TopRow() + point.y() / rowHeight_;
    // Integer division rounds towards zero, so a point just above the viewport would pass for the
    // top row; the negative coordinate is therefore tested itself.
    if (point.y() < 0 || row < 0 || row >= static_cast<int>(rows_.size())) return false;
    for (column = 0; column < columnCount_; ++column) {
        rect = CellRect(row, column);
        if (rect.contains(point)) return true;
    }
    return false;
}

// Gives the glyph cell of one tree level and the box centred vertically in it. Painting and mouse
// clicks both use it, so a click meets what is drawn.
void DgExprInspectorMfcView::CalcRowRects(const QRect& cell, QRect& glyphCell, QRect& box, int level) {
    glyphCell = QRect(cell.left() + kGlyphWidth * level, cell.top(), kGlyphWidth, cell.height());
    box = QRect(glyphCell.left() + 1, cell.top() + (cell.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
}

// Copies the rows from the model and tries to keep the user's place. One selected row is carried
// over, and only if the same row number still shows the same expression name; after an insertion
// above it the selection is dropped.
void DgExprInspectorMfcView::Reload() {
    const int top = TopRow();
    const int selected = FirstSelectedRow();
    const std::string selectedName =
        selected >= 0 && selected < static_cast<int>(rows_.size()) ? rows_[selected].name : "";
    rows_.clear();
    if (DgExprView* model = GetView()) {
        rows_.resize(static_cast<std::size_t>(model->GetRowCount()));
        for (int row = 0; row < model->GetRowCount(); ++row) model->GetRowData(row, rows_[row]);
    }
    selection_.clear();
    mark_ = -1;
    UpdateScrollBars();
    // The new range may have moved the scroll value, so the old top row is set again, clamped to
    // the rows there are now.
    verticalScrollBar()->setValue(top);
    if (selected >= 0 && selected < static_cast<int>(rows_.size()) && rows_[selected].name == selectedName)
        SelectRow(selected);
    viewport()->update();
}

// An open edit is dropped, not committed: after the rebuild its row number could belong to another
// expression.
void DgExprInspectorMfcView::RefreshFromModel() {
    CloseInPlaceEdit();
    if (GetView()) GetView()->Rebuild();
    Reload();
}

// A row out of range selects nothing, so SelectRow(-1) just clears the selection, unless add is
// set. mark_ takes the row selected last, which SaveState stores.
void DgExprInspectorMfcView::SelectRow(int row, bool add) {
    if (!add) selection_.clear();
    if (row >= 0 && row < static_cast<int>(rows_.size())) {
        selection_.insert(row);
        mark_ = row;
        ScrollToRow(row);
    }
    viewport()->update();
}

// ---- painting -----------------------------------------------------------------------------------

void DgExprInspectorMfcView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int first = TopRow();
    // One row more than fits, so that a partly visible row at the bottom is drawn too.
    const int last = std::min(static_cast<int>(rows_.size()), first + viewport()->height() / rowHeight_ + 1);
    for (int row = first; row < last; ++row)
        DrawRow(painter, row, QRect(0, (row - first) * rowHeight_, viewport()->width(), rowHeight_));
    // The grid lines between columns.
    painter.setPen(palette().color(QPalette::Midlight));
    int x = -horizontalScrollBar()->value();
    for (int column = 0; column < columnCount_; ++column) {
        x += ColumnWidth(column);
        painter.drawLine(x - 1, 0, x - 1, (last - first) * rowHeight_);
    }
}

void DgExprInspectorMfcView::DrawRow(QPainter& painter, int row, const QRect& rowRect) {
    const DgExprRowData& data = rows_[row];
    const bool enabled = isEnabled();
    // While the in-place editor has the focus the list itself has none, so the highlight
    // disappears during an edit.
    const bool selected = selection_.count(row) != 0 && hasFocus();
    const bool placeholder = placeholder_ && GetView() && GetView()->IsPlaceholder(row);
    const int left = -horizontalScrollBar()->value();
    const QColor text = !enabled   ? palette().color(QPalette::Disabled, QPalette::Text)
                        : selected ? palette().color(QPalette::HighlightedText)
                                   : palette().color(QPalette::Text);
    if (selected) {
        // The highlight starts 3 pixels left of the name and leaves the tree glyphs uncovered; 16
        // is the indent of depth 0.
        const int from = left + (placeholder ? 16 : NameIndent(data.depth) - 3);
        painter.fillRect(QRect(from, rowRect.top(), rowRect.right() - from, rowRect.height()),
                         palette().color(QPalette::Highlight));
    }
    // The placeholder row shows a dotted frame in the first column instead of texts, and the other
    // columns stay empty.
    if (placeholder) {
        const QRect dotted(left + 18, rowRect.top() + 2, ColumnWidth(0) - 20, rowRect.height() - 4);
        painter.save();
        painter.setPen(QPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text), 1,
                            Qt::DotLine));
        painter.drawRect(dotted.adjusted(0, 0, -1, -1));
        painter.restore();
        return;
    }
    for (int column = 0; column < columnCount_; ++column) {
        QRect cell = CellRect(row, column);
        cell.moveTop(rowRect.top());
        const int kind = columnKinds_[column];
        int indent = 0;
        if (kind == 0) {
            DrawGlyphs(painter, data.glyphs, cell, selected);
            indent = NameIndent(data.depth);
        }
        // Changed texts are red. The name, kind 0, is left out, and kinds 1 to 3 serve directly as
        // the index into the flags.
        const bool changed = kind >= 1 && kind <= 3 && data.changed[kind];
        painter.setPen(changed ? (selected ? QColor(255, 127, 127) : QColor(255, 0, 0)) : text);
        // Takes off the indent, 1 pixel on the left and 2 on the right; ToolTipAt reckons with the
        // same 3 pixels when it decides whether a text was cut.
        const QRect textRect = cell.adjusted(indent + 1, 0, -2, 0);
        const QString shown = painter.fontMetrics().elidedText(QString::fromStdString(CellText(data, kind)),
                                                               Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void DgExprInspectorMfcView::DrawGlyphs(QPainter& painter, const std::string& glyphs, const QRect& cell,
                                        bool selected) {
    const bool enabled = isEnabled();
    painter.save();
    painter.setPen(QPen(!enabled   ? QColor(160, 160, 160)
                        : selected ? palette().color(QPalette::HighlightedText)
                                   : QColor(128, 128, 128),
                        1, Qt::SolidLine));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        QRect glyph, box;
        CalcRowRects(cell, glyph, box, static_cast<int>(i));
        const int midX = glyph.left() + glyph.width() / 2, midY = glyph.top() + glyph.height() / 2;
        switch (glyphs[i]) {
        case 'I': painter.drawLine(midX, glyph.top(), midX, glyph.bottom()); break;
        case 'L':
        case 'v':
            painter.drawLine(midX, glyph.top(), midX, midY);
            painter.drawLine(midX, midY, glyph.right(), midY);
            if (glyphs[i] == 'v') DrawArrow(painter, box, false);
            break;
        case 'T':
        case '^':
            painter.drawLine(midX, glyph.top(), midX, glyph.bottom());
            painter.drawLine(midX, midY, glyph.right(), midY);
            if (glyphs[i] == '^') DrawArrow(painter, box, true);
            break;
        case '+':
        case '.':
        case '-':
            // At level 0 there is no line from a parent to join, so the stub to the left is left
            // out.
            if (i > 0) painter.drawLine(glyph.left(), midY, midX, midY);
            // An expanded node starts the line that leads down to its children.
            if (glyphs[i] == '-') painter.drawLine(midX, midY, midX, glyph.bottom());
            if (glyphs[i] != '.') DrawBox(painter, box, glyphs[i] == '-', enabled);
            break;
        default: break;
        }
    }
    painter.restore();
}

// ---- mouse and keys -------------------------------------------------------------------------------

void DgExprInspectorMfcView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int row = -1, column = -1;
    QRect cell;
    const bool hit = HitTestCell(point, row, column, cell);
    // Forgets an earlier press. It is set again at the end, and only if this press opened no
    // editor.
    pressRow_ = -1;
    if (event->button() == Qt::RightButton) {
        CommitInPlaceEdit();
        // A right click on a row already selected keeps the selection, so the menu that follows
        // applies to it as it stands.
        if (hit && selection_.count(row) == 0) SelectRow(row);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (hit) {
        clickedRow_ = row;
        clickedColumn_ = column;
        if (columnKinds_[column] == 0) {
            QRect glyph, box;
            const int depth = rows_[row].depth;
            // The row's own box stands at the level of its depth: for depth 2 that is the third
            // glyph cell. A hit toggles the row and leaves the selection alone.
            CalcRowRects(cell, glyph, box, depth);
            if (box.contains(point)) {
                CommitInPlaceEdit();
                if (GetView()) GetView()->ToggleExpand(row);
                return;
            }
            // The arrows are drawn one level further left. The test goes by position only and does
            // not look at the glyph, so the model can be called for a row that shows no arrow.
            if (depth > 0) {
                CalcRowRects(cell, glyph, box, depth - 1);
                if (box.contains(point)) {
                    CommitInPlaceEdit();
                    if (GetView()) GetView()->ToggleMore(row);
                    return;
                }
            }
        }
    }
    // Ctrl adds the row to the selection. A click beside the cells clears the selection unless
    // Ctrl is held.
    SelectRow(hit ? row : -1, (event->modifiers() & Qt::ControlModifier) != 0);
    if (!hit) return;
    const int kind = columnKinds_[column];
    // A name opens for editing if the model allows it, a value only for a scalar; location and
    // type do not open.
    if (kind == 0) {
        if (!GetView() || !GetView()->CanEditExpression(row)) {
            CommitInPlaceEdit();
        } else {
            BeginInPlaceEdit(row, column);
        }
    } else if (kind == 1 && GetView() && GetView()->IsScalar(row)) {
        BeginInPlaceEdit(row, column);
    }
    // With an editor open no drag is prepared, even if the mouse moves on with the button down.
    if (!editor_) {
        pressPoint_ = point;
        pressRow_ = row;
    }
}

void DgExprInspectorMfcView::mouseMoveEvent(QMouseEvent* event) {
    if (pressRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
    const int row = pressRow_;
    // Reset before the drag starts, because the drag runs an event loop of its own and further
    // moves must not start a second one.
    pressRow_ = -1;
    StartDrag(row);
}

void DgExprInspectorMfcView::StartDrag(int row) {
    DgExprView* model = GetView();
    // Only the first selected row can be dragged, and neither the placeholder nor a row for which
    // the model has no root.
    if (!model || row != FirstSelectedRow() || model->IsPlaceholder(row) || model->RootIndexOf(row) < 0) return;
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(rows_[row].name));
    // The drag object takes ownership of the mime data, and Qt disposes of the drag object itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec returns only when the drag has ended. Until then the flag makes the derived view refuse
    // its own text as a drop.
    dragging_ = true;
    drag->exec(Qt::CopyAction);
    dragging_ = false;
}

void DgExprInspectorMfcView::keyPressEvent(QKeyEvent* event) {
    const int row = FirstSelectedRow();
    DgExprView* model = GetView();
    // During an edit, with Ctrl held, or without a selected row or a model, the key is left to the
    // base class. The code below can thus rely on a row and a model.
    if (editor_ || (event->modifiers() & Qt::ControlModifier) || row < 0 || !model) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int name = ColumnOfKind(0), value = ColumnOfKind(1);
        // Enter opens the name on the placeholder row, and the value on a scalar row.
        if (model->IsPlaceholder(row) && name >= 0)
            BeginInPlaceEdit(row, name);
        else if (value >= 0 && model->IsScalar(row))
            BeginInPlaceEdit(row, value);
        return;
    }
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const bool expand = event->key() == Qt::Key_Right;
        // The model can only toggle, so the present state is compared first: Right does nothing on
        // an expanded row, Left nothing on a collapsed one.
        if (model->IsExpandable(row) && model->IsExpanded(row) != expand) model->ToggleExpand(row);
        SelectRow(row);
        return;
    }
    case Qt::Key_Up:
        if (row > 0) SelectRow(row - 1);
        return;
    case Qt::Key_Down:
        if (row + 1 < static_cast<int>(rows_.size())) SelectRow(row + 1);
        return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void DgExprInspectorMfcView::hideEvent(QHideEvent* event) {
    // Hiding the list discards an open edit.
    CloseInPlaceEdit();
    QAbstractScrollArea::hideEvent(event);
}

// Gives a text only if the cell cannot show it in full; an empty result means no tooltip. Long
// texts are cut to 1023 bytes.
std::string DgExprInspectorMfcView::ToolTipAt(const QPoint& point) const {
    int row = -1, column = -1;
    QRect cell;
    if (!HitTestCell(point, row, column, cell)) return {};
    const int kind = columnKinds_[column];
    const std::string& text = CellText(rows_[row], kind);
    const int room = cell.width() - (kind == 0 ? NameIndent(rows_[row].depth) + 3 : 3);
    if (fontMetrics().horizontalAdvance(QString::fromStdString(text)) < room) return {};
    return text.substr(0, 1023);
}

bool DgExprInspectorMfcView::viewportEvent(QEvent* event) {
    // Returning true ends the handling here, so a cell without a tip hides an earlier one instead
    // of falling through to the base class.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = ToolTipAt(help->pos());
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- editing ---------------------------------------------------------------------------------------

bool DgExprInspectorMfcView::BeginInPlaceEdit(int row, int column) {
    if (Executing() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= columnCount_)
        return false;
    // An earlier edit is discarded here; a caller that wants to keep it must commit first.
    CloseInPlaceEdit();
    // Scrolling comes before the rectangle is taken, since CellRect depends on the top row.
    ScrollToRow(row);
    QRect cell = CellRect(row, column);
    if (columnKinds_[column] == 0) cell.setLeft(cell.left() + NameIndent(rows_[row].depth));
    editor_ = new InPlaceEdit(this);
    // The editor is 2 pixels taller than the row at top and bottom. EditorMoved repeats this
    // calculation, so the two must be changed together.
    editor_->setGeometry(cell.adjusted(0, -2, 0, 2));
    editRow_ = row;
    editColumn_ = column;
    editor_->setFont(font());
    // Kept for the commit, which leaves the model alone if the text is the same as at the start.
    startingText_ = CellText(rows_[row], columnKinds_[column]);
    editor_->setText(QString::fromStdString(startingText_));
    editor_->selectAll();
    editor_->show();
    editor_->setFocus();
    viewport()->update();
    return true;
}

// Works out where the editor would be placed at the present scroll position and column widths. A
// difference means that its cell has moved away from under it.
bool DgExprInspectorMfcView::EditorMoved() const {
    if (!editor_) return false;
    QRect cell = CellRect(editRow_, editColumn_);
    if (columnKinds_[editColumn_] == 0) cell.setLeft(cell.left() + NameIndent(rows_[editRow_].depth));
    return editor_->geometry() != cell.adjusted(0, -2, 0, 2);
}

void DgExprInspectorMfcView::CommitInPlaceEdit() {
    if (!editor_) return;
    // Text, row and kind are copied first, because closing the editor resets them.
    const std::string text = editor_->text().toStdString();
    const int row = editRow_, kind = columnKinds_[editColumn_];
    const std::string starting = startingText_;
    CloseInPlaceEdit();
    DgExprView* model = GetView();
    // An unchanged text is not sent, so opening a value and pressing Enter does not write to the
    // target.
    if (text == starting || !model) return;
    bool accepted = true;
    if (kind == 0)
        accepted = model->SetExpression(row, text);
    else if (kind == 1)
        accepted = model->SetValue(row, text);
    else
        return;
    // The written row renders its new value itself; the list copies it.
    if (accepted && kind == 1) Reload();
    // The editor is already closed at this point, so a refused text is not kept; the user gets a
    // beep and a status line.
    if (!accepted) {
        DgWarningBeep();
        ShowStatus(kind == 0 ? DgInspectText::kRefusedExpression : DgInspectText::kRefusedValue);
    }
}

void DgExprInspectorMfcView::CloseInPlaceEdit() {
    if (!editor_) return;
    QLineEdit* editor = editor_;
    // Cleared before hide(), since hiding an editor that has the focus sends a focus-out event
    // that leads back to the commit or close method. Both return at once when there is no editor.
    editor_ = nullptr;
    editRow_ = editColumn_ = -1;
    editor->hide();
    editor->deleteLater();
    // The list takes the focus only if it has it already or the editor still holds it; a widget
    // the user has moved to keeps it.
    if (hasFocus() || editor->hasFocus()) setFocus();
    viewport()->update();
}

// Shows the text in the nearest main window among the parents. Without one it is kept in status_
// only.
void DgExprInspectorMfcView::ShowStatus(const char* text) {
    status_ = text;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            frame->statusBar()->showMessage(QString::fromUtf8(text));
            break;
        }
}

// ---- commands and the context menu ------------------------------------------------------------------

bool DgExprInspectorMfcView::OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const {
    // The return value tells whether the id is known here. For an unknown id enabled keeps the
    // value the caller gave it.
    checked = false;
    DgExprView* model = GetView();
    const int row = FirstSelectedRow();
    // Format commands need exactly one selected row. The order of the tests keeps the model from
    // being asked about a row when nothing is selected.
    const bool single = selection_.size() == 1 && model && !model->IsPlaceholder(row);
    if (id >= kCmdFormatFirst && id <= kCmdFormatLast) {
        // The ids of a block follow the model's numbering, so the distance from the first id is
        // the format: the third id of the block is format 2.
        const auto format = static_cast<std::int32_t>(id - kCmdFormatFirst);
        enabled = single && model->CanSetFormat(row, format);
        checked = single && model->GetFormat(row) == format;
        return true;
    }
    if (id >= kCmdShowAsFirst && id <= kCmdShowAsLast) {
        const auto showAs = static_cast<std::int32_t>(id - kCmdShowAsFirst);
        enabled = single && model->CanSetShowAs(row);
        checked = single && model->GetShowAs(row) == showAs;
        return true;
    }
    if (id == kCmdWindowCommand) {
        // In a list with a placeholder the last row is excluded.
        enabled = selection_.size() == 1 && !(placeholder_ && row + 1 == static_cast<int>(rows_.size()));
        return true;
    }
    if (id == kCmdCopy || id == kCmdCut || id == kCmdPaste) {
        // Clipboard commands act on the open editor only, not on selected rows.
        enabled = editor_ != nullptr;
        return true;
    }
    return false;
}

// Returns true for an id that belongs here even if nothing was done. The selection is tested again
// because a command need not come from a menu entry that was enabled.
bool DgExprInspectorMfcView::OnCmdMsg(std::uint32_t id) {
    DgExprView* model = GetView();
    const int row = FirstSelectedRow();
    const bool single = selection_.size() == 1 && model && !model->IsPlaceholder(row);
    if (id >= kCmdFormatFirst && id <= kCmdFormatLast) {
        if (single) model->SetFormat(row, static_cast<std::int32_t>(id - kCmdFormatFirst));
        return true;
    }
    if (id >= kCmdShowAsFirst && id <= kCmdShowAsLast) {
        if (single) model->SetShowAs(row, static_cast<std::int32_t>(id - kCmdShowAsFirst));
        return true;
    }
    if (id == kCmdCopy || id == kCmdCut || id == kCmdPaste) {
        if (editor_) id == kCmdCopy ? editor_->copy() : id == kCmdCut ? editor_->cut() : editor_->paste();
        return true;
    }
    return false;
}

std::unique_ptr<QMenu> DgExprInspectorMfcView::BuildContextMenu() {
    // An id of -1 means that this window has no context menu; the caller gets null and shows
    // nothing.
    if (GetContextMenuId() == -1) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The position in each table is the distance from the first id of its block, so the tables
    // must have an entry for every id in the ranges looped over below.
    static const char* const kFormats[] = {"&Default Format", "&Binary Format",      "&Octal Format",
                                           "D&ecimal Format", "&Hexadecimal Format", "&Char Format"};
    static const char* const kShowAs[] = {"Show As &Default",     "Show As signed char",    "Show As unsigned char",
                                          "Show As short",        "Show As unsigned short", "Show As long",
                                          "Show As unsigned long"};
    const auto add = [&](const char* text, std::uint32_t id) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        // The states are read once, while the menu is built, so a menu must be built anew each
        // time it is shown.
        bool enabled = false, checked = false;
        OnUpdateCmd(id, enabled, checked);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    };
    // kCmdRemove is handled by the derived class only, so the entry is offered only there.
    if (dynamic_cast<DgDragExprInspectorMfcView*>(this)) {
        QAction* remove = menu->addAction("&Remove");
        remove->setObjectName(QString::number(kCmdRemove));
        bool enabled = false, checked = false;
        OnUpdateCmd(kCmdRemove, enabled, checked);
        remove->setEnabled(enabled);
        QObject::connect(remove, &QAction::triggered, this, [this] { OnCmdMsg(kCmdRemove); });
        menu->addSeparator();
    }
    for (std::uint32_t id = kCmdFormatFirst; id <= kCmdFormatLast; ++id) add(kFormats[id - kCmdFormatFirst], id);
    menu->addSeparator();
    for (std::uint32_t id = kCmdShowAsFirst; id <= kCmdShowAsLast; ++id) add(kShowAs[id - kCmdShowAsFirst], id);
    return menu;
}

void DgExprInspectorMfcView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (!menu) return;
    // A menu requested by key has no click to open at, so it appears near the upper left corner of
    // the list.
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(5, 5)) : event->globalPos();
    menu->exec(at);
}

// ---- events -------------------------------------------------------------------------------------------

void DgExprInspectorMfcView::HandleEvent(const DgExprViewEvent& event, DgExprView*) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Kind 0 means that the model's rows are up to date and only need copying. Kind 1 has the
    // model rebuild them first and discards an open edit. Other kinds change nothing.
    if (event.kind == 0) {
        Reload();
    } else if (event.kind == 1) {
        CloseInPlaceEdit();
        if (GetView()) GetView()->Rebuild();
        Reload();
    }
    // Override cursors form a stack, so each path through this method has to reach this call; an
    // early return would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
}

void DgExprInspectorMfcView::HandleEvent(const DgExprDictFormatEvent&) { RefreshFromModel(); }
void DgExprInspectorMfcView::HandleEvent(const DgExprOptionsChanged&) { RefreshFromModel(); }

void DgExprInspectorMfcView::UpdateEnabled() {
    // With stayEnabled_ set the list remains usable whether or not the target is executing.
    if (!stayEnabled_) setEnabled(!Executing());
}

void DgExprInspectorMfcView::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kEventStopped:
    case kEventStarted: UpdateEnabled(); break;
    // The refresh discards an open edit, whereas the event in the next case commits it.
    case kEventContextChanged: RefreshFromModel(); break;
    case kEventBeforeTargetAccess: CommitInPlaceEdit(); break;
    default: break;
    }
}

// ---- window state -------------------------------------------------------------------------------------

bool DgExprInspectorMfcView::SaveState(IfContentStorage& storage) {
    // No more than four widths are stored, under the keys Column0 to Column3; RestoreState has the
    // same limit.
    for (int column = 0; column < 4 && column < columnCount_; ++column) {
        const std::string key = "Column" + std::to_string(column);
        storage.Save(2, key.c_str(), ColumnWidth(column));
        storage.Save(3, key.c_str(), ColumnWidth(column));
    }
    // Of a multiple selection only the row selected last is stored.
    storage.Save(1, "Selection", mark_);
    storage.Save(1, "TopItem", TopRow());
    storage.Save(1, "ScrollH", horizontalScrollBar()->value());
    return true;
}

bool DgExprInspectorMfcView::RestoreState(IfContentStorage& storage) {
    for (int column = 0; column < 4 && column < columnCount_; ++column) {
        const std::string key = "Column" + std::to_string(column);
        int width = ColumnWidth(column);
        // The present width is the default, so a column without a stored width keeps its size.
        storage.Restore(key.c_str(), width, width);
        // The cast keeps the low 16 bits, so a negative stored number cannot reach the header as a
        // negative width.
        SetColumnWidth(column, static_cast<std::uint16_t>(width));
    }
    Places places;
    storage.Restore("TopItem", places.top, 0);
    storage.Restore("ScrollH", places.scrollH, 0);
    storage.Restore("Selection", places.selection, -1);
    // Before the first update there are no rows to select or scroll to, so the places wait in
    // pending_ for OnInitialUpdate.
    if (initialized_)
        ApplyPlaces(places);
    else
        pending_ = places;
    return true;
}

// ---- the Watch-like windows ------------------------------------------------------------------------------

namespace {

int gInstances = 0;
// The number the next tab gets, shared by all windows of this class. NextTabId counts it up, and
// RestoreState sets it anew.
int gTabIds = 0;

}  // namespace

DgDragExprInspectorMfcView::DgDragExprInspectorMfcView(QWidget* parent)
    : DgExprInspectorMfcView(parent), instance_(gInstances++) {
    placeholder_ = true;
    setAcceptDrops(true);
    // Drag events reach the viewport, and the scroll area passes them on to the handlers below.
    viewport()->setAcceptDrops(true);
}

// The model must not be null, as its window name is read at once.
void DgDragExprInspectorMfcView::AttachModel(DgExprWatchView* model) {
    model_ = model;
    windowName_ = model_->GetWindowName();
}

void DgDragExprInspectorMfcView::ResetTabIds() { gTabIds = 0; }
int DgDragExprInspectorMfcView::NextTabId() { return gTabIds++; }

void DgDragExprInspectorMfcView::SetWindowNumber(int n) {
    if (!model_) return;
    model_->SetWindowNumber(n);
    // Read again, as the name may depend on the number just set.
    windowName_ = model_->GetWindowName();
}

bool DgDragExprInspectorMfcView::SaveState(IfContentStorage& storage) {
    if (!model_) return false;
    storage.Save(2, "TabId", model_->GetWindowNumber());
    model_->SaveExpressions(storage);
    return DgExprInspectorMfcView::SaveState(storage);
}

// The expressions come back before the base class restores its places, since top row and selection
// refer to the rows they produce. Without a model nothing is restored.
bool DgDragExprInspectorMfcView::RestoreState(IfContentStorage& storage) {
    if (!model_) return false;
    int number = -1;
    storage.Restore("TabId", number, -1);
    // A window without a stored number takes the next free one. In both cases counting goes on
    // behind it: after restoring 4, the next tab is 5.
    if (number == -1) number = gTabIds;
    gTabIds = number + 1;
    SetWindowNumber(number);
    model_->RestoreExpressions(storage);
    return DgExprInspectorMfcView::RestoreState(storage);
}

bool DgDragExprInspectorMfcView::OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const {
    if (id == kCmdRemove) {
        checked = false;
        const int row = FirstSelectedRow();
        // Only a top-level expression can be removed, not one of its members and not the
        // placeholder. The first selected row decides for the whole selection.
        enabled = row >= 0 && model_ && !model_->IsPlaceholder(row) && model_->GetDepth(row) == 0;
        return true;
    }
    return DgExprInspectorMfcView::OnUpdateCmd(id, enabled, checked);
}

bool DgDragExprInspectorMfcView::OnCmdMsg(std::uint32_t id) {
    if (id == kCmdRemove) {
        bool enabled = false, checked = false;
        OnUpdateCmd(id, enabled, checked);
        if (!enabled) return true;
        // The rows are marked first and removed together: removing them one by one would shift the
        // numbers of the rows still to come.
        for (const int row : Selection()) model_->MarkForRemoval(row);
        model_->RemoveMarked();
        return true;
    }
    if (id == kCmdEditFirstRow) {
        const int name = ColumnOfKind(0);
        // Opens the name cell of the last row, which is where the placeholder stands.
        if (!Rows().empty() && name >= 0) BeginInPlaceEdit(static_cast<int>(Rows().size()) - 1, name);
        return true;
    }
    return DgExprInspectorMfcView::OnCmdMsg(id);
}

void DgDragExprInspectorMfcView::keyPressEvent(QKeyEvent* event) {
    // With an editor open the key does not remove rows.
    if (event->key() == Qt::Key_Delete && !Editor()) {
        OnCmdMsg(kCmdRemove);
        return;
    }
    DgExprInspectorMfcView::keyPressEvent(event);
}

bool DgDragExprInspectorMfcView::DropText(const QMimeData& data) {
    // Text dragged out of this same window is refused, so an expression cannot be dropped back
    // into its own list as a duplicate.
    if (dragging_ || !data.hasText() || !model_) return false;
    model_->AppendExpression(data.text().toStdString());
    // Brings the end of the list into view, where the new expression was appended.
    ScrollToRow(static_cast<int>(Rows().size()) - 1);
    return true;
}

void DgDragExprInspectorMfcView::dragEnterEvent(QDragEnterEvent* event) {
    // An event that is not accepted tells the drag source that nothing can be dropped here.
    if (dragging_ || !event->mimeData()->hasText()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgDragExprInspectorMfcView::dragMoveEvent(QDragMoveEvent* event) {
    if (dragging_) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgDragExprInspectorMfcView::dropEvent(QDropEvent* event) {
    if (DropText(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}
