/*
 * Shows the rows that an HvAbstractView builds in a scrollable Qt widget and turns keys, mouse,
 * clipboard and menu commands into calls on that logic object. The logic holds the document, the
 * selection and the scroll position; the widget holds the font metrics, the scroll bars, the mouse
 * tracker and at most one in-place editor. Changes come back as update events that mark rows for
 * repainting, and paintEvent draws them from the logic's state. An open editor lies over one group
 * of hex digits and is committed or cancelled before actions that depend on the layout or the
 * target. ScrollTo keeps logic, scroll bars and editor in step.
 */
#include "debugger/gui/hexview/HvMfcView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "common/winutil/YuMouseTracker.h"
#include "debugger/gui/hexview/HvActions.h"
#include "debugger/gui/hexview/HvFindDialogs.h"
#include "debugger/gui/hexview/HvFindSnapshot.h"
#include "debugger/gui/hexview/HvTexts.h"
#include "platform/Reporter.h"

namespace {

constexpr std::uint32_t kCommitEditorsEvent = 16;  // the kernel is about to run or write the target

// The two system values are markers for palette colours and have to be tested before the number is
// split into channels. Other values are read as red, green, blue from the high byte down, so
// 0xFF8000 gives 255, 128, 0.
QColor Colour(std::uint32_t rgb, const QPalette& palette) {
    if (rgb == HvRowSegment::kSystemText) return palette.color(QPalette::Text);
    if (rgb == HvRowSegment::kSystemWindow) return palette.color(QPalette::Base);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void Report(const char* text, platform::Reporter::Icon icon) {
    platform::ShowPrompt({.text = text, .caption = {}, .buttons = platform::Reporter::Buttons::Ok, .icon = icon});
}

}  // namespace

// Extends the selection while the left button is held; outside the window it scrolls towards
// the pointer every 100 ms.
class HvMouseTracker : public YuMouseTracker {
public:
    HvMouseTracker(HvMfcView* view, bool extend)
        : YuMouseTracker(view->viewport(), 1, 1, 100), view_(view), extend_(extend) {}

private:
    // A plain click collapses the selection to the clicked position. When extending, the old
    // anchor stays and the new end is looked up in the anchor's area, so that a selection keeps to
    // the area it began in.
    void OnButtonDown(Qt::KeyboardModifiers, QPoint point) override {
        HvAbstractView& logic = view_->ViewLogic();
        std::int64_t row = 0, column = 0;
        view_->PointToCell(point, row, column);
        // Both ends are copied before SetSelection changes them, because the rows of the old
        // selection need repainting as well as those of the new one.
        const HvPosition a = logic.Anchor(), c = logic.Caret();
        if (extend_) {
            anchor_ = a;
            last_ = logic.PositionFromCell(row, column, static_cast<int>(a.area), false, false);
            logic.SetSelection(a, last_, false);
        } else {
            anchor_ = last_ = logic.PositionFromCell(row, column, 2, false, false);
            logic.SetSelection(anchor_, anchor_, false);
        }
        view_->RepaintSpan(a, c);
        view_->RepaintSpan(logic.Anchor(), logic.Caret());
    }
    void OnDrag(Qt::KeyboardModifiers, QPoint point) override {
        HvAbstractView& logic = view_->ViewLogic();
        std::int64_t row = 0, column = 0;
        view_->PointToCell(point, row, column);
        const HvPosition q = logic.PositionFromCell(row, column, static_cast<int>(anchor_.area), false, false);
        // Mouse moves within the same cell end here and cause no repaint. endOfRow is compared as
        // well, so a change in that flag alone still counts as a move.
        if (q.Equals(last_) && q.endOfRow == last_.endOfRow) return;
        const HvPosition a = logic.Anchor(), c = logic.Caret();
        logic.SetSelection(anchor_, q, false);
        view_->RepaintSpan(a, c);
        view_->RepaintSpan(logic.Anchor(), logic.Caret());
        last_ = q;
    }
    // The sums are signed, so that a step up from row 0 gives -1, which ScrollTo then limits,
    // instead of a huge unsigned row.
    bool ScrollBy(int columns, int lines) override {
        const HvAbstractView& logic = view_->ViewLogic();
        view_->ScrollTo(static_cast<std::int64_t>(logic.leftColumn) + columns,
                        static_cast<std::int64_t>(logic.topRow) + lines);
        return true;
    }

    HvMfcView* view_;
    bool extend_;
    // anchor_ is the fixed end of the drag and last_ the position that was applied most recently;
    // OnDrag compares against last_.
    HvPosition anchor_, last_;
};

// The editor is a child of the viewport, so its geometry uses the same coordinates as
// PositionToPoint. start and end are the bounds of the edited group: CommitEditor writes at the
// start, and CancelEditor repaints the rows between them.
HvEditCtrl::HvEditCtrl(HvMfcView* view, const HvPosition& start, const HvPosition& end)
    : QLineEdit(view->viewport()), view_(view), start_(start), end_(end) {
    setObjectName("1152");
    setFrame(true);
}

// The field is one pixel wider on the left and two pixels taller above and below than the cells it
// covers. ScrollTo applies the same offset of -1, -2 when it moves the editor, so the two places
// have to change together. The maximum length is that of the initial text, which means the text
// cannot grow.
bool HvEditCtrl::CreateOver(const QRect& cells, const std::string& text) {
    setGeometry(cells.adjusted(-1, -2, 0, 2));
    setText(QString::fromStdString(text));
    setMaxLength(static_cast<int>(text.size()));
    setCursorPosition(0);
    show();
    return true;
}

// Opens the editor as if ch had been typed at digitOffset. A character that is neither letter nor
// digit is dropped and the cursor stays at the first digit.
bool HvEditCtrl::CreateWithChar(const QRect& cells, const std::string& text, char ch, int digitOffset) {
    if (!CreateOver(cells, text)) return false;
    // isalnum is defined only for values of unsigned char and EOF, hence the cast for characters
    // above 0x7F.
    if (std::isalnum(static_cast<unsigned char>(ch))) {
        setCursorPosition(std::clamp(digitOffset, 0, static_cast<int>(text.size())));
        Overwrite(QChar(ch));
    }
    return true;
}

// Replaces the character at the cursor, so the text keeps its length. The result is true only when
// the last character was replaced: with four digits and the cursor at 3 it is true, with the
// cursor at 2 it is false. At the end of the text nothing changes and the result is false.
bool HvEditCtrl::Overwrite(QChar ch) {
    const int at = cursorPosition();
    if (at >= text().size()) return false;
    QString t = text();
    t[at] = ch;
    setText(t);
    // setText moves the cursor to the end, so the position has to be set again afterwards.
    setCursorPosition(at + 1);
    return at + 1 == t.size();
}

void HvEditCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: view_->CommitEditor(true); return;
    case Qt::Key_Escape: view_->CancelEditor(); return;
    // Both keys are swallowed, as they would shorten the text, which has to keep one character for
    // each digit of the group.
    case Qt::Key_Delete:
    case Qt::Key_Backspace: return;
    default: break;
    }
    const QString typed = event->text();
    // Letters beyond the hex digits are accepted here too; whether the text is valid is decided by
    // SetGroupHex at the commit. Filling the last place commits at once, without Enter.
    if (typed.size() == 1 && typed[0].isLetterOrNumber()) {
        if (Overwrite(typed[0])) view_->CommitEditor(true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Losing the focus commits the text. CancelEditor clears the view's editor pointer before it hides
// the field, so the focus change caused by hiding does not pass this test and commit a second
// time. The argument false keeps a refused text from reopening an editor the user has just left.
void HvEditCtrl::focusOutEvent(QFocusEvent*) {
    if (view_->Editor() == this) view_->CommitEditor(false);
}

HvMfcView::HvMfcView(QWidget* parent) : QAbstractScrollArea(parent), ownLogic_(std::make_unique<HvAbstractView>()) {
    viewLogic_ = ownLogic_.get();
    Init();
}

// The logic object belongs to the caller here: the destructor does not delete it, so it has to
// stay alive as long as the widget uses it.
HvMfcView::HvMfcView(HvAbstractView* viewLogic, QWidget* parent) : QAbstractScrollArea(parent), viewLogic_(viewLogic) {
    Init();
}

// The tracker and the editor both refer to this view and its viewport, so they go first, while
// both still exist.
HvMfcView::~HvMfcView() {
    tracker_.reset();
    delete editor_;
}

// Shared by both constructors. Subscribing brings the logic's updates to HandleEvent, and
// MeasureFont gives lineHeight_ and charWidth_ usable values before the first event divides by
// them.
void HvMfcView::Init() {
    Subscribe(viewLogic_);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    MeasureFont();
}

// The visible size is stored first, so that the logic already knows it when it receives the
// document. The scroll bars come last, because their ranges depend on the rows the document
// produces.
void HvMfcView::OnInitialUpdate(HvAbstractDoc* document) {
    viewLogic_->visibleRows = static_cast<std::uint64_t>(viewport()->height() / lineHeight_);
    viewLogic_->visibleColumns = static_cast<std::uint64_t>(viewport()->width() / charWidth_);
    viewLogic_->SetDocument(document);
    MeasureFont();
    UpdateScrollBars(true);
    viewport()->update();
}

// Both sizes are used as divisors throughout, so they are kept at 1 or more. The width of one
// digit serves for every character because the font is a fixed-pitch one.
void HvMfcView::MeasureFont() {
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(font_);
    lineHeight_ = std::max(1, metrics.height() + metrics.leading());
    charWidth_ = std::max(1, metrics.horizontalAdvance('0'));
}

void HvMfcView::Beep() const { QApplication::beep(); }

// The vertical bar counts rows from the logic's first row, and its maximum leaves one spare line
// below the last row: with rows 0 to 99 and 30 visible lines it is 71. The horizontal bar counts
// characters in the same way, so a row of 80 characters in a window of 60 columns gives 21. With
// reset both bars return to their start.
void HvMfcView::UpdateScrollBars(bool reset) {
    const HvAbstractView& logic = *viewLogic_;
    // Setting ranges and values makes Qt call scrollContentsBy; the flag makes that call return at
    // once, so it neither commits an open editor nor scrolls again.
    syncingScrollBars_ = true;
    const int rows = viewport()->height() / lineHeight_;
    const int columns = viewport()->width() / charWidth_;
    const auto first = static_cast<int>(logic.FirstRow());
    const auto lastTop = static_cast<int>(logic.FirstRow() + logic.RowCount()) - rows + 1;
    verticalScrollBar()->setRange(first, std::max(first, lastTop));
    verticalScrollBar()->setPageStep(std::max(rows, 1));
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(logic.RowWidth()) - columns + 1));
    horizontalScrollBar()->setPageStep(std::max(columns, 1));
    if (reset) {
        verticalScrollBar()->setValue(first);
        horizontalScrollBar()->setValue(0);
    }
    syncingScrollBars_ = false;
}

// Takes any target, negative ones included, and limits it to the ranges of the scroll bars. After
// a change of layout UpdateScrollBars therefore has to run before this, or the old limits apply.
// An open editor is moved along with its cells, not committed.
void HvMfcView::ScrollTo(std::int64_t column, std::int64_t row) {
    row = std::max<std::int64_t>(row, static_cast<std::int64_t>(viewLogic_->FirstRow()));
    column = std::max<std::int64_t>(column, 0);
    row = std::max<std::int64_t>(row, 0);
    column = std::min<std::int64_t>(column, horizontalScrollBar()->maximum());
    row = std::min<std::int64_t>(row, verticalScrollBar()->maximum());
    // The minimum is applied last, so it wins if the limits should ever disagree.
    row = std::max<std::int64_t>(row, verticalScrollBar()->minimum());
    viewLogic_->leftColumn = static_cast<std::uint64_t>(column);
    viewLogic_->topRow = static_cast<std::uint64_t>(row);
    syncingScrollBars_ = true;
    horizontalScrollBar()->setValue(static_cast<int>(column));
    verticalScrollBar()->setValue(static_cast<int>(row));
    syncingScrollBars_ = false;
    viewport()->update();
    if (editor_ != nullptr) editor_->move(PositionToPoint(editor_->Start()) + QPoint(-1, -2));
}

void HvMfcView::scrollContentsBy(int, int) {
    // Value changes made by ScrollTo and UpdateScrollBars arrive here too and have to be ignored;
    // only the user's own scrolling goes on.
    if (syncingScrollBars_) return;
    if (!CommitEditor(true)) {
        UpdateScrollBars(false);
        return;
    }
    ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Scrolls only as far as the caret demands: while its cell is inside the window, the position is
// kept. Otherwise the whole selection is centred if it fits, and the caret alone if it does not.
// With 20 visible rows, an anchor in row 100 and a caret in row 103, the span is 4 and the top row
// becomes 100 - 8 = 92. Rows and columns are handled separately in the same way.
void HvMfcView::EnsureSelectionVisible() {
    const HvAbstractView& logic = *viewLogic_;
    const HvPosition& a = logic.Anchor();
    const HvPosition& c = logic.Caret();
    const std::int64_t rows = std::max(1, viewport()->height() / lineHeight_);
    std::int64_t top = static_cast<std::int64_t>(logic.topRow);
    const auto cRow = static_cast<std::int64_t>(c.Row()), aRow = static_cast<std::int64_t>(a.Row());
    if (cRow < top || cRow > top + rows - 1) {
        const std::int64_t span = std::abs(cRow - aRow) + 1;
        top = span < rows ? std::min(aRow, cRow) - (rows - span) / 2 : cRow - rows / 2;
    }
    const std::int64_t columns = std::max(1, viewport()->width() / charWidth_);
    std::int64_t left = static_cast<std::int64_t>(logic.leftColumn);
    std::uint64_t r = 0, cc = 0, ac = 0;
    logic.CellFromPosition(c, true, r, cc);
    if (static_cast<std::int64_t>(cc) < left || static_cast<std::int64_t>(cc) > left + columns - 1) {
        // Only the anchor's column is of interest here; r is overwritten and not used again.
        logic.CellFromPosition(a, true, r, ac);
        const std::int64_t span = std::abs(static_cast<std::int64_t>(ac) - static_cast<std::int64_t>(cc)) + 1;
        left = span < columns ? std::min<std::int64_t>(ac, cc) - (columns - span) / 2
                              : static_cast<std::int64_t>(cc) - columns / 2;
    }
    // The values may lie before the first row or column at this point, since ScrollTo limits them.
    ScrollTo(left, top);
}

// The column is rounded to the nearest cell boundary, not cut off: with characters 8 pixels wide,
// x = 3 gives column 0 and x = 5 gives column 1, relative to leftColumn. So a click on the right
// half of a character lands behind it.
void HvMfcView::PointToCell(QPoint point, std::int64_t& row, std::int64_t& column) const {
    row = point.y() / lineHeight_ + static_cast<std::int64_t>(viewLogic_->topRow);
    column = (point.x() + charWidth_ / 2) / charWidth_ + static_cast<std::int64_t>(viewLogic_->leftColumn);
}

// The result is negative for cells scrolled out above or to the left, which is why the unsigned
// values are converted to signed before the subtraction.
QPoint HvMfcView::PositionToPoint(const HvPosition& p) const {
    std::uint64_t row = 0, column = 0;
    viewLogic_->CellFromPosition(p, true, row, column);
    return {static_cast<int>((static_cast<std::int64_t>(column) - static_cast<std::int64_t>(viewLogic_->leftColumn)) *
                             charWidth_),
            static_cast<int>((static_cast<std::int64_t>(row) - static_cast<std::int64_t>(viewLogic_->topRow)) *
                             lineHeight_)};
}

HvPosition HvMfcView::PositionAtPoint(QPoint point) const {
    std::int64_t row = 0, column = 0;
    PointToCell(point, row, column);
    return viewLogic_->PositionFromCell(row, column, 2, false, false);
}

// The two positions may come in either order; they are sorted first.
QRect HvMfcView::SpanRect(const HvPosition& p, const HvPosition& q) const {
    // The rows of the span, whole: cheap and covers the mirror in the other area as well.
    const HvPosition& lo = p.Less(q) ? p : q;
    const HvPosition& hi = p.Less(q) ? q : p;
    const auto top =
        (static_cast<std::int64_t>(lo.Row()) - static_cast<std::int64_t>(viewLogic_->topRow)) * lineHeight_;
    const auto bottom =
        (static_cast<std::int64_t>(hi.Row()) - static_cast<std::int64_t>(viewLogic_->topRow) + 1) * lineHeight_;
    // The distances are 64-bit and can be far larger than an int in a big document, so they are
    // limited to just outside the viewport before they are narrowed.
    const auto clampY = [&](std::int64_t y) {
        return static_cast<int>(std::clamp<std::int64_t>(y, -1, viewport()->height() + 1));
    };
    return QRect(QPoint(0, clampY(top)), QPoint(viewport()->width(), clampY(bottom)));
}

void HvMfcView::RepaintSpan(const HvPosition& p, const HvPosition& q) { viewport()->update(SpanRect(p, q)); }

// A range update repaints the rows concerned, or everything from the first of them to the bottom
// when toEnd is set, and then adjusts the scroll bars. A kRedrawAll update leaves the scroll bars
// alone; OnCmdMsg adjusts them itself after a change of grouping.
void HvMfcView::HandleEvent(const HvAbstractView::Update& update, HvAbstractView*) {
    if (update.kind == HvAbstractView::kRedrawAll) {
        viewport()->update();
        return;
    }
    if (update.kind != HvAbstractView::kRedrawRange) return;
    if (update.toEnd) {
        QRect rect = SpanRect(update.from, update.from);
        rect.setBottom(viewport()->height());
        viewport()->update(rect);
    } else {
        RepaintSpan(update.from, update.to);
    }
    UpdateScrollBars(false);
}

// The digits typed so far reach the document before the target runs or is written. A refused text
// does not reopen the editor, so none stays open while the kernel goes on.
void HvMfcView::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kCommitEditorsEvent) CommitEditor(false);
}

// Redraws just the lines that the clip rectangle touches. Each row arrives as coloured text
// segments, which are drawn from left to right after the part hidden by horizontal scrolling is
// cut off. The selection follows when all text is in place, because it works by inverting the
// pixels already there.
void HvMfcView::paintEvent(QPaintEvent* event) {
    const QRect clip = event->rect();
    if (clip.isEmpty() || !viewLogic_->HasDocument()) return;
    QPainter painter(viewport());
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const int first = clip.top() / lineHeight_;
    const int last = clip.bottom() / lineHeight_;
    const auto left = static_cast<std::int64_t>(viewLogic_->leftColumn);
    // One more than the whole columns that fit, for a column cut by the right edge.
    const std::int64_t visible = viewport()->width() / charWidth_ + 1;
    HvRow segments;
    viewLogic_->BeginUpdate();
    for (int line = first; line <= last; ++line) {
        const QRect lineRect(0, line * lineHeight_, viewport()->width(), lineHeight_);
        painter.fillRect(lineRect, palette().color(QPalette::Base));
        viewLogic_->BuildRow(segments, viewLogic_->topRow + static_cast<std::uint64_t>(line));
        int x = 0;
        std::int64_t position = 0;
        for (const HvRowSegment& segment : segments) {
            const auto length = static_cast<std::int64_t>(segment.text.size());
            // Segments that end before leftColumn are skipped without advancing x. With leftColumn
            // 10, a segment covering columns 8 to 13 loses its first two characters, and the
            // remaining four are drawn at x = 0.
            if (position + length > left) {
                const std::int64_t from = std::max<std::int64_t>(left - position, 0);
                const QString text = QString::fromLatin1(segment.text.data() + from, static_cast<int>(length - from));
                const int width = static_cast<int>(text.size()) * charWidth_;
                painter.fillRect(QRect(x, line * lineHeight_, width, lineHeight_),
                                 Colour(segment.backColour, palette()));
                painter.setPen(Colour(segment.textColour, palette()));
                painter.drawText(QRect(x, line * lineHeight_, width, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                                 text);
                x += width;
            }
            position += length;
            if (position >= left + visible) break;
        }
    }
    viewLogic_->EndUpdate();
    if (active_) DrawSelection(painter, viewLogic_->Anchor(), viewLogic_->Caret());
    // The caret: a bar at the top left of the caret's cell.
    if (hasFocus() && editor_ == nullptr) {
        const QPoint at = PositionToPoint(viewLogic_->Caret());
        painter.fillRect(QRect(at.x(), at.y(), 2, lineHeight_), palette().color(QPalette::Text));
    }
}

// The selection consists of up to three parts: the first row, a block of full rows and the last
// row. They are joined into one region, because inverting overlapping rectangles one by one would
// turn the shared pixels back. The positions are taken by value, as their areas are changed before
// the second drawing.
void HvMfcView::DrawSelection(QPainter& painter, HvPosition a, HvPosition c) const {
    if (a.Equals(c)) return;
    auto rects = [&](const HvPosition& p, const HvPosition& q) {
        const HvAbstractView::Shape s = viewLogic_->SelectionShape(p, q);
        // Columns left of the window are pulled to 0, so a selection that starts there begins at
        // the window's edge.
        const auto x = [&](std::uint64_t column) {
            return static_cast<int>(std::max<std::int64_t>(
                0,
                (static_cast<std::int64_t>(column) - static_cast<std::int64_t>(viewLogic_->leftColumn)) * charWidth_));
        };
        const auto y = [&](std::uint64_t row) {
            return static_cast<int>(std::max<std::int64_t>(
                0, (static_cast<std::int64_t>(row) - static_cast<std::int64_t>(viewLogic_->topRow)) * lineHeight_));
        };
        // A QRect built from two corners includes the second one, hence the - 1 on the right and
        // at the bottom.
        QRegion region(
            QRect(QPoint(x(s.firstColumn), y(s.firstRow)), QPoint(x(s.firstRowEnd) - 1, y(s.firstRow + 1) - 1)));
        // If both are zero the selection lies in one row. With firstRow 5 and fullRows 2, the
        // block covers rows 6 and 7 and the last part is row 8.
        if (s.lastRowEnd != 0 || s.fullRows != 0) {
            if (s.fullRows > 0)
                region += QRect(QPoint(x(s.areaStart), y(s.firstRow + 1)),
                                QPoint(x(s.areaEnd) - 1, y(s.firstRow + 1 + s.fullRows) - 1));
            if (s.lastRowEnd > s.areaStart)
                region += QRect(QPoint(x(s.areaStart), y(s.firstRow + 1 + s.fullRows)),
                                QPoint(x(s.lastRowEnd) - 1, y(s.firstRow + 2 + s.fullRows) - 1));
        }
        return region & QRegion(viewport()->rect().adjusted(-1, -1, 1, 1));
    };
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Source XOR destination with white inverts each pixel, so text stays legible whatever its
    // colours are.
    for (const QRect& rect : rects(a, c)) painter.fillRect(rect, Qt::white);
    painter.restore();
    // Views with one unit per group also get an outline at the changed positions; with larger
    // groups just the inverted selection is shown.
    if (viewLogic_->unitsPerGroup <= 1) {
        a.FlipAreaIfSame(HvPosition::kHexArea);
        c.FlipAreaIfSame(HvPosition::kHexArea);
        if (a.area == HvPosition::kHexArea) a.area = c.area = HvPosition::kCharArea;
        painter.setPen(Qt::black);
        // An outline drawn with a one-pixel pen is one pixel wider and taller than its rectangle,
        // so the rectangle is reduced to stay inside the cells.
        for (const QRect& rect : rects(a, c)) painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// The editor is committed first, because its position belongs to the old layout. If the number of
// units per row changes, the scroll ranges are renewed before EnsureSelectionVisible, which
// scrolls within them. The final call covers the case where the rows stay the same and only the
// page sizes change.
void HvMfcView::resizeEvent(QResizeEvent* event) {
    CommitEditor(false);
    QAbstractScrollArea::resizeEvent(event);
    if (!viewLogic_->HasDocument()) return;
    viewLogic_->visibleRows = static_cast<std::uint64_t>(viewport()->height() / lineHeight_);
    viewLogic_->visibleColumns = static_cast<std::uint64_t>(viewport()->width() / charWidth_);
    if (viewLogic_->RecomputeUnitsPerRow(viewLogic_->visibleColumns)) {
        viewport()->update();
        UpdateScrollBars(false);
        EnsureSelectionVisible();
    }
    UpdateScrollBars(false);
}

void HvMfcView::MoveCaretAndPlace(int kind, bool extend, std::uint64_t count) {
    viewLogic_->MoveCaret(kind, extend, count);
    viewport()->update();
}

// Cases that leave the switch end by bringing the caret into view; those that return have scrolled
// themselves or handed the key on. With Shift, Left and Right move by a whole group, so a
// selection grows group by group.
void HvMfcView::keyPressEvent(QKeyEvent* event) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    HvAbstractView& logic = *viewLogic_;
    const std::uint64_t rows = std::max<std::uint64_t>(logic.visibleRows, 1);
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (!ctrl) MoveCaretAndPlace(HvAbstractView::kPageUp, shift, rows);
        break;
    case Qt::Key_PageDown:
        if (!ctrl) MoveCaretAndPlace(HvAbstractView::kPageDown, shift, rows);
        break;
    case Qt::Key_End: MoveCaretAndPlace(ctrl ? HvAbstractView::kDocumentEnd : HvAbstractView::kRowEnd, shift, 1); break;
    case Qt::Key_Home:
        MoveCaretAndPlace(ctrl ? HvAbstractView::kDocumentStart : HvAbstractView::kRowStart, shift, 1);
        break;
    case Qt::Key_Left: MoveCaretAndPlace(HvAbstractView::kBack, shift, shift ? logic.unitsPerGroup : 1); break;
    case Qt::Key_Right: MoveCaretAndPlace(HvAbstractView::kForward, shift, shift ? logic.unitsPerGroup : 1); break;
    case Qt::Key_Up:
        if (!ctrl) {
            MoveCaretAndPlace(HvAbstractView::kRowUp, shift, 1);
        } else if (!shift) {
            // Ctrl+Up scrolls one line and moves the caret only if it would leave the window. With
            // topRow 10 and 20 rows, a caret in row 29 first goes to row 28, which is the last one
            // visible after the scroll.
            if (logic.Caret().Row() == logic.topRow + rows - 1) MoveCaretAndPlace(HvAbstractView::kRowUp, false, 1);
            ScrollTo(static_cast<std::int64_t>(logic.leftColumn), static_cast<std::int64_t>(logic.topRow) - 1);
            return;
        }
        break;
    case Qt::Key_Down:
        if (!ctrl) {
            MoveCaretAndPlace(HvAbstractView::kRowDown, shift, 1);
        } else if (!shift) {
            // The mirror case: a caret in the top row moves down before that row scrolls out of
            // the window.
            if (logic.Caret().Row() == logic.topRow) MoveCaretAndPlace(HvAbstractView::kRowDown, false, 1);
            ScrollTo(static_cast<std::int64_t>(logic.leftColumn), static_cast<std::int64_t>(logic.topRow) + 1);
            return;
        }
        break;
    case Qt::Key_Insert: logic.ToggleInsertMode(); break;
    case Qt::Key_Delete:
        if (logic.DeleteUnits(0) != HvAbstractView::kDone) Beep();
        break;
    case Qt::Key_Backspace:
        if (logic.DeleteUnits(1) != HvAbstractView::kDone) Beep();
        break;
    default: {
        const QByteArray typed = event->text().toLatin1();
        // Keys that give no single character, and combinations with Ctrl, go to the base class.
        if (typed.size() != 1 || ctrl) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // In the hex area a character does not change the document directly but opens the editor
        // over the group, with the character as its first input. In the other area TypeCharacter
        // applies it at once.
        if (logic.Lower().area == HvPosition::kHexArea) {
            OpenEditor(typed[0], logic.Lower());
            return;
        }
        if (logic.TypeCharacter(static_cast<unsigned char>(typed[0])) != HvAbstractView::kDone) Beep();
        break;
    }
    }
    EnsureSelectionVisible();
}

void HvMfcView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !viewLogic_->HasDocument()) return;
    setFocus();
    if (!CommitEditor(true)) return;
    // The tracker exists from the press to the release; mouseMoveEvent and contextMenuEvent test
    // it to see whether a drag is going on.
    tracker_ = std::make_unique<HvMouseTracker>(this, (event->modifiers() & Qt::ShiftModifier) != 0);
    tracker_->ButtonDown(event->modifiers(), event->position().toPoint());
}

void HvMfcView::mouseMoveEvent(QMouseEvent* event) {
    if (tracker_) tracker_->MouseMove(event->modifiers(), event->position().toPoint());
}

void HvMfcView::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracker_) return;
    tracker_->ButtonUp(event->modifiers(), event->position().toPoint());
    tracker_.reset();
}

// Selects the whole group under the pointer, in the area that was clicked. No tracker is created,
// so the release that follows a double click finds none and does nothing.
void HvMfcView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!viewLogic_->HasDocument() || !CommitEditor(true)) return;
    const HvPosition anchor = PositionAtPoint(event->position().toPoint());
    HvPosition start, end;
    viewLogic_->GroupBounds(anchor, start, end);
    start.area = end.area = anchor.area;
    const HvPosition oldAnchor = viewLogic_->Anchor(), oldCaret = viewLogic_->Caret();
    viewLogic_->SetSelection(start, end, false);
    RepaintSpan(oldAnchor, oldCaret);
    RepaintSpan(start, end);
}

void HvMfcView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    const int lines = QApplication::wheelScrollLines();
    if (delta == 0 || lines == 0) return;
    // One notch of a common wheel is 120. Multiplying before dividing keeps partial notches: with
    // 3 lines per notch, a delta of 40 still gives one row and a delta of 240 gives six.
    const auto steps = static_cast<std::int64_t>(lines) * std::abs(delta) / 120;
    ScrollTo(static_cast<std::int64_t>(viewLogic_->leftColumn),
             static_cast<std::int64_t>(viewLogic_->topRow) + (delta > 0 ? -steps : steps));
}

// paintEvent draws the selection only when active_ is set.
void HvMfcView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    active_ = true;
    viewport()->update();
}

// Opens the in-place editor over the group that contains p. With ch = 0 the cursor stands on the
// first digit and nothing is typed. A true result from GroupBounds, or a group whose digits cannot
// be fetched, ends in a beep with no editor open.
void HvMfcView::OpenEditor(char ch, const HvPosition& p) {
    CancelEditor();
    HvPosition start, end;
    if (viewLogic_->GroupBounds(p, start, end)) {
        Beep();
        return;
    }
    std::string text;
    if (viewLogic_->GetGroupHex(start, text) != HvAbstractView::kDone) {
        Beep();
        return;
    }
    const QPoint at = PositionToPoint(start);
    const QRect cells(at.x(), at.y(), static_cast<int>(text.size()) * charWidth_, lineHeight_);
    editor_ = new HvEditCtrl(this, start, end);
    editor_->setFont(font_);
    // Each byte takes two digits. With one-byte units in groups of four and p two units behind the
    // start, the offset is 4, so typing 7 turns 11223344 into 11227344.
    const bool created =
        ch != 0 ? editor_->CreateWithChar(
                      cells, text, ch, static_cast<int>(2 * viewLogic_->BytesPerUnit() * (p.address - start.address)))
                : editor_->CreateOver(cells, text);
    if (!created) {
        delete editor_;
        editor_ = nullptr;
        return;
    }
    editor_->setFocus();
    // The last digit typed completes the group.
    if (editor_->cursorPosition() == editor_->text().size()) CommitEditor(true);
}

// Writes the edited digits to the document and closes the editor. The result is true if no editor
// was open or the write succeeded; on false, callers such as mousePressEvent drop their own
// action. Only a kRefused answer can reopen the editor, and then it shows the digits the document
// holds, not the refused ones.
bool HvMfcView::CommitEditor(bool reopenOnError) {
    if (editor_ == nullptr) return true;
    // Text and start are copied before CancelEditor, which gives up the editor they come from.
    const std::string text = editor_->text().toStdString();
    const HvPosition start = editor_->Start();
    CancelEditor();
    viewLogic_->SetSelection(start, start, false);
    EnsureSelectionVisible();
    const std::uint32_t result = viewLogic_->SetGroupHex(start, text);
    if (result == HvAbstractView::kDone) return true;
    Beep();
    if (reopenOnError && result == HvAbstractView::kRefused) OpenEditor(0, start);
    return false;
}

// The pointer is cleared before the field is hidden, so that its focusOutEvent no longer takes it
// for the current editor. The deletion is deferred because this may run inside the editor's own
// keyPressEvent.
void HvMfcView::CancelEditor() {
    if (editor_ == nullptr) return;
    HvEditCtrl* editor = editor_;
    editor_ = nullptr;
    RepaintSpan(editor->Start(), editor->End());
    editor->hide();
    editor->deleteLater();
    setFocus();
}

// Renders the internal clipboard buffer as text, using the current width, grouping and area of the
// view. The character area takes the first byte of each unit and shows a zero as a dot.
std::string HvMfcView::UnitsToText() const {
    const HvClipboardBuffer& clip = HvClipboardBuffer::Instance();
    const unsigned width = viewLogic_->BytesPerUnit();
    if (width != 1 && width != 2 && width != 4) return "???";
    const std::size_t count = clip.byteLength / width;
    std::string text;
    if (viewLogic_->Anchor().area == HvPosition::kCharArea) {
        for (std::size_t i = 0; i < count; ++i) {
            const char first = static_cast<char>(clip.units[i * width]);
            text += first == 0 ? '.' : first;
        }
        return text;
    }
    char digits[16];
    const unsigned group = std::max<unsigned>(viewLogic_->unitsPerGroup, 1);
    for (std::size_t i = 0; i < count; ++i) {
        // Only width bytes are copied, so the rest has to be zero beforehand.
        std::uint32_t value = 0;
        std::memcpy(&value, clip.units.data() + i * width, width);
        std::snprintf(digits, sizeof digits, "%0*x", static_cast<int>(2 * width), value);
        text += digits;
        // A blank separates groups but does not follow the last unit. Two-byte units 1234, abcd
        // and 0001 in groups of two give "1234abcd 0001".
        if ((i + 1) % group == 0 && i + 1 < count) text += ' ';
    }
    return text;
}

// Turns each character into one unit and puts the result into the internal clipboard buffer. With
// two-byte units, "AB" becomes the bytes 41 00 42 00 00 00. A text of 65535 or more characters
// fills the limit by itself and gets no terminating zero.
void HvMfcView::TextToUnits(const std::string& text) const {
    const unsigned width = viewLogic_->BytesPerUnit();
    if (width != 1 && width != 2 && width != 4) return;
    // The terminating zero is a unit too; the count is 16-bit.
    const std::size_t count = std::min<std::size_t>(text.size() + 1, 0xFFFF);
    std::vector<std::uint8_t> units(count * width, 0);
    for (std::size_t i = 0; i < count && i < text.size(); ++i) {
        // Characters are sign-extended to the unit width: 0xE9 becomes 0xFFE9 in a two-byte unit.
        const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(text[i])));
        std::memcpy(units.data() + i * width, &value, width);
    }
    HvClipboardBuffer::Instance().Fill(units.data(), static_cast<std::uint32_t>(units.size()), viewLogic_->byteOrder,
                                       viewLogic_->BitsPerUnit(), static_cast<std::uint16_t>(width),
                                       static_cast<std::uint16_t>(viewLogic_->unitsPerGroup));
}

// Offers the buffer in two formats: the binary block, which ReadClipboard prefers, and text for
// other programs. An empty buffer leaves the system clipboard as it is.
bool HvMfcView::CopyToClipboard() {
    const HvClipboardBuffer& clip = HvClipboardBuffer::Instance();
    if (clip.byteLength == 0) return true;
    auto* data = new QMimeData;
    const std::string block = clip.ToBinaryData();
    data->setData(kBinaryDataMime, QByteArray(block.data(), static_cast<int>(block.size())));
    data->setText(QString::fromLatin1(UnitsToText().c_str()));
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

// Only a binary block that FromBinaryData rejects gives false. If the clipboard holds neither
// format, the result is true and the internal buffer keeps its contents, which a following Paste
// then uses.
bool HvMfcView::ReadClipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr) return true;
    if (data->hasFormat(kBinaryDataMime)) {
        const QByteArray block = data->data(kBinaryDataMime);
        return HvClipboardBuffer::Instance().FromBinaryData(
            std::string(block.constData(), static_cast<std::size_t>(block.size())));
    }
    if (data->hasText()) TextToUnits(data->text().toLatin1().toStdString());
    return true;
}

// Runs the snapshot search to its end on the calling thread.
bool HvMfcView::FindText(const std::string& text, int hex, HvStopPoller* poller, bool forward) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HvFindSnapshot snapshot;
    std::uint32_t outcome = snapshot.Take(*viewLogic_, {text, hex, poller, forward ? 1 : 0});
    if (outcome == HvAbstractView::kFound) outcome = snapshot.Search(poller);
    // The wait cursor is removed before FinishFind, which may show a message.
    QApplication::restoreOverrideCursor();
    FinishFind(outcome, snapshot.Found(), snapshot.FoundCount());
    return outcome == HvAbstractView::kFound;
}

// found and count matter only for kFound. A stopped search matches none of the branches, so it
// shows no message and leaves the selection alone.
void HvMfcView::FinishFind(std::uint32_t outcome, std::uint64_t found, std::uint64_t count) {
    if (outcome == HvAbstractView::kFound)
        viewLogic_->SelectFound(found, count);
    else if (outcome == HvAbstractView::kNotFound)
        Report(HvText::kNotFound, platform::Reporter::Icon::Warning);
    else if (outcome == HvAbstractView::kBadPattern)
        Report(HvText::kBadPattern, platform::Reporter::Icon::None);
    EnsureSelectionVisible();
}

// Unlike FindText, this works on the live document through the logic. Outcomes without a case of
// their own, a stopped run among them, show no message; the view is repainted in each case, as
// some replacements may have been made.
void HvMfcView::ReplaceText(const std::string& find, const std::string& replace, int hex, bool all,
                            HvStopPoller* poller) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const HvReplaceRequest request{find, replace, hex, poller};
    const std::uint32_t outcome = all ? viewLogic_->ReplaceAllPatterns(request) : viewLogic_->ReplacePattern(request);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case HvAbstractView::kNotFound: Report(HvText::kNotFound, platform::Reporter::Icon::Warning); break;
    case HvAbstractView::kBadPattern: Report(HvText::kBadPattern, platform::Reporter::Icon::None); break;
    case HvAbstractView::kLengthsDiffer: Report(HvText::kLengthsDiffer, platform::Reporter::Icon::None); break;
    default: break;
    }
    viewport()->update();
    EnsureSelectionVisible();
}

// Returns whether the command is known, not whether it succeeded; failures only beep. Commands
// that break out of the switch repaint the view and bring the selection into sight, while copy and
// the dialogs return directly.
bool HvMfcView::OnCmdMsg(std::uint32_t id) {
    HvAbstractView& logic = *viewLogic_;
    switch (id) {
    case kCmdUndo: logic.Undo(); break;
    case kCmdRedo: logic.Redo(); break;
    case kCmdCut:
        // CopyToClipboard publishes the internal buffer, so it runs only after the cut has
        // succeeded.
        if (logic.Cut() != HvAbstractView::kDone)
            Beep();
        else
            CopyToClipboard();
        break;
    case kCmdCopy:
        logic.Copy();
        CopyToClipboard();
        return true;
    case kCmdPaste:
        // A block that does not hold what it states is refused.
        if (!ReadClipboard() || logic.Paste() != HvAbstractView::kDone) Beep();
        break;
    case kCmdFind: {
        HvFindDialog dialog(this);
        dialog.exec();
        return true;
    }
    case kCmdReplace: {
        // Replacing works on single units only, in line with OnUpdateCmd, which disables the
        // command for larger groups. The command still counts as handled.
        if (logic.unitsPerGroup != 1) return true;
        HvReplaceDialog dialog(this);
        dialog.exec();
        return true;
    }
    case kCmdGroup1:
    case kCmdGroup2:
    case kCmdGroup4:
        logic.ChangeUnitsPerGroup(id == kCmdGroup1 ? 1 : id == kCmdGroup2 ? 2 : 4);
        setFocus();
        // A new grouping changes the row width, so the ranges are renewed before
        // EnsureSelectionVisible below scrolls within them.
        UpdateScrollBars(false);
        break;
    default: return false;
    }
    viewport()->update();
    EnsureSelectionVisible();
    return true;
}

// For an unknown id the result is false and enabled keeps the caller's value. For the overwrite
// indicator, enabled carries the state of the mode, and text is filled only for the position
// indicator.
bool HvMfcView::OnUpdateCmd(std::uint32_t id, bool& enabled, std::string* text) const {
    const HvAbstractView& logic = *viewLogic_;
    const HvAbstractDoc* document = logic.Document();
    const bool selection = logic.Anchor().address != logic.Caret().address;
    switch (id) {
    case kCmdUndo: enabled = document != nullptr && document->CanUndo(); return true;
    case kCmdRedo: enabled = document != nullptr && document->CanRedo(); return true;
    case kCmdCut: enabled = selection && !logic.IsOverwriteMode(); return true;
    case kCmdCopy: enabled = selection; return true;
    case kCmdPaste: enabled = true; return true;
    case kCmdReplace: enabled = logic.unitsPerGroup == 1; return true;
    case kCmdOverwriteIndicator: enabled = logic.IsOverwriteMode(); return true;
    case kCmdPositionIndicator:
        enabled = true;
        if (text != nullptr) *text = logic.HasDocument() ? logic.StatusText() : std::string();
        return true;
    default: return false;
    }
}

bool HvMfcView::GetContextMenuItemState(std::uint32_t id) const {
    const std::uint32_t group = viewLogic_->unitsPerGroup;
    return (id == kCmdGroup1 && group == 1) || (id == kCmdGroup2 && group == 2) || (id == kCmdGroup4 && group == 4);
}

// A negative menu id means that the view has no context menu, and the result is null. An entry
// without text in the table stands for a separator.
std::unique_ptr<QMenu> HvMfcView::MakeContextMenu() {
    if (GetContextMenuId() < 0) return nullptr;
    struct Item {
        std::uint32_t id;
        const char* text;
    };
    static constexpr Item kItems[] = {
        {kCmdUndo, "Undo"},
        {kCmdRedo, "Redo"},
        {0, nullptr},
        {kCmdCut, "Cut"},
        {kCmdCopy, "Copy"},
        {kCmdPaste, "Paste"},
        {0, nullptr},
        {kCmdFind, "Find..."},
        {kCmdReplace, "Replace..."},
        {0, nullptr},
        {kCmdGroup1, "1x Units"},
        {kCmdGroup2, "2x Units"},
        {kCmdGroup4, "4x Units"},
    };
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QString::number(GetContextMenuId()));
    for (const Item& item : kItems) {
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        // Find and the grouping commands are unknown to OnUpdateCmd, so this initial value is what
        // keeps them enabled.
        bool enabled = true;
        OnUpdateCmd(item.id, enabled);
        action->setEnabled(enabled);
        action->setCheckable(item.id == kCmdGroup1 || item.id == kCmdGroup2 || item.id == kCmdGroup4);
        action->setChecked(GetContextMenuItemState(item.id));
        const std::uint32_t id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    }
    return menu;
}

// No menu opens during a drag. exec returns when the menu closes, and the menu is deleted after
// that, so it outlives the command it triggers.
void HvMfcView::contextMenuEvent(QContextMenuEvent* event) {
    if (tracker_) return;
    if (std::unique_ptr<QMenu> menu = MakeContextMenu()) menu->exec(event->globalPos());
}
