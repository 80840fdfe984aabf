/*
 * Shows a document as text in a Qt scroll area and turns keys, mouse, wheel, input method and
 * commands into operations on logic_, which keeps the caret and the selection and carries out the
 * edits. What changed there comes back as view events, which mark rows for repainting; painting
 * then asks logic_ for the runs of each visible line and draws them on a grid of whole pixels. The
 * scroll position is firstColumn_ and firstLine_, and the scroll bars only follow it, usually
 * through a zero-delay timer. Font, metrics and scroll range build on one another, so they are
 * refreshed in that order. The active view, the overwrite mode and the clipboard history are
 * static and shared by the views.
 */
#include "ide/editor/EdMfcView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdTextMark.h"
#include "ide/editor/EdViewTracker.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

// Lines whose colouring would first need this many lines above analysed are painted plain
// until the background colouring reaches them.
constexpr unsigned kForegroundAnalysis = 2000;
// Lines longer than this are painted without colouring: lexing them per paint would cost a
// pass over the whole line for every keystroke.
constexpr size_t kLongestColouredLine = 100000;

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xC0C0FF unpacks to red 255, green 192,
// blue 192. ToBgr packs in the same order.
QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToBgr(QColor c) { return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16; }

// A mark's background: solid in its colour, or a tint of pure red, green and yellow.
QColor MarkBackground(int kind, uint32_t colour)
{
    // The comparisons are exact: 0x0000FE, one step off pure red, passes through untinted. In this
    // byte order 0x00FFFF is red plus green, hence yellow.
    if (kind != 1) {
        if (colour == 0x0000FF)
            colour = 0xC0C0FF;
        else if (colour == 0x00FF00)
            colour = 0xC0FFC0;
        else if (colour == 0x00FFFF)
            colour = 0x80FFFF;
    }
    return FromBgr(colour);
}

// Oldest entry first. Copy appends and keeps the length at ten or less.
std::vector<std::string>& History()
{
    static std::vector<std::string> history;
    return history;
}

}  // namespace

// Brings foreign line ends to a lone carriage return. At a CR LF pair the CR is skipped and the LF
// is then converted, so "a\r\nb\nc\rd" becomes "a\rb\rc\rd", with one line end for each original
// one.
EdString EdTextFromOtherProgram(const QString& text)
{
    EdString wide = text.toStdWString();
    EdString out;
    out.reserve(wide.size());
    for (size_t k = 0; k < wide.size(); ++k) {
        if (wide[k] == L'\r' && k + 1 < wide.size() && wide[k + 1] == L'\n')
            ++k;
        out.push_back(wide[k] == L'\n' ? L'\r' : wide[k]);
    }
    return out;
}

// The order matters: ApplyFontInfo chooses the font that Measure reads, and UpdateScrollBars
// divides by the character width and line height that Measure sets. The interface object is handed
// this view, so it is made last, when the rest is ready.
EdMfcView::EdMfcView(EdMfcDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document), logic_(std::make_unique<EdAbstractViewW>(&document.Buffer(), this)),
      colouring_(new QTimer(this)), scrollBars_(new QTimer(this))
{
    Subscribe(logic_.get());
    ApplyFontInfo();
    BuildMargins();
    UpdatePrinterMargin();
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);  // hover, tooltips and the margins' cursor
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: nothing beneath needs it
    colouring_->setSingleShot(true);
    connect(colouring_, &QTimer::timeout, this, [this] { ColourSlice(); });
    scrollBars_->setSingleShot(true);
    connect(scrollBars_, &QTimer::timeout, this, [this] { UpdateScrollBars(); });
    Measure();
    UpdateScrollBars();
    interface_ = std::make_unique<EdViewInterfaceObj>(*this);
}

namespace {
// Set when a view gains focus. Losing focus does not clear it, so the last focused view stays
// active until another takes over or it is destroyed.
EdMfcView*& Active()
{
    static EdMfcView* active = nullptr;
    return active;
}
}  // namespace

EdMfcView::~EdMfcView()
{
    // The interface object was built on this view, so it goes first, while the other members still
    // exist.
    interface_.reset();
    // Without this, ActiveView would hand out a pointer to a destroyed view.
    if (Active() == this)
        Active() = nullptr;
}

EdMfcView* EdMfcView::ActiveView() { return Active(); }

namespace {
// One flag for the views together: pressing Insert in one changes how typing works in the others
// too.
bool& Overwrite()
{
    static bool overwrite = false;
    return overwrite;
}
}  // namespace

bool EdMfcView::OverwriteMode() { return Overwrite(); }

const std::vector<std::string>& EdMfcView::ClipboardHistory() { return History(); }

// Only chooses the font and refreshes the system colours from this widget's palette. The cell size
// is still the old one afterwards, so callers follow up with Measure.
void EdMfcView::ApplyFontInfo()
{
    EdEditorFontInfo& info = EdGetFontInfo();
    info.RefreshSystemColours(ToBgr(palette().color(QPalette::Text)), ToBgr(palette().color(QPalette::Base)));
    const EdLogFont& base = info.BaseFont();
    font_ = QFont(QString::fromStdString(base.face));
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    // The stored height may be negative, so its size alone counts: -13 gives 13 pixels. Zero
    // becomes 1 because Qt refuses a pixel size that is not positive.
    font_.setPixelSize(std::max(1, std::abs(base.height)));
    // QFontInfo describes the font the system really matched, which can differ from the one
    // requested. Columns are computed as multiples of one width, so a proportional match is
    // replaced by the system's fixed font.
    if (!QFontInfo(font_).fixedPitch())
        font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// The scroll bars' page steps come from the new cell size, so Measure has to run before them.
void EdMfcView::HandleEvent(const EdEditorFontInfo::SettingsChanged&)
{
    ApplyFontInfo();
    Measure();
    UpdateScrollBars();
    viewport()->update();
}

// Margins that appear or vanish change the width left for text, so the scroll bars are recomputed
// after the margins are rebuilt.
void EdMfcView::HandleEvent(const EdEditorSettings::SettingsChanged&)
{
    BuildMargins();
    UpdatePrinterMargin();
    UpdateScrollBars();
    viewport()->update();
}

void EdMfcView::Measure()
{
    // Every style's font gets the spacing that puts its characters on one grid of whole
    // pixels: a run drawn in one piece would otherwise drift from the caret and the columns
    // by the fraction of a pixel that each advance carries.
    const QFontMetricsF metrics(font_);
    // Kept at 1 or more because it is a divisor wherever pixels are turned into columns;
    // lineHeight_ likewise for rows.
    charWidth_ = std::max(1, qRound(metrics.horizontalAdvance(QLatin1Char('x'))));
    const QFontMetrics whole(font_);
    lineHeight_ = std::max(1, whole.height());
    ascent_ = whole.ascent();
    // Bit 0 of the index stands for bold and bit 1 for italic; PaintLines builds the same index.
    // If x is 7.6 pixels wide the cell is 8, and that style gets 0.4 pixels after each character;
    // a bold x of 8.3 gets -0.3.
    for (int k = 0; k < 4; ++k) {
        QFont font = font_;
        font.setBold((k & 1) != 0);
        font.setItalic((k & 2) != 0);
        font.setLetterSpacing(QFont::AbsoluteSpacing, charWidth_ - QFontMetricsF(font).horizontalAdvance(QLatin1Char('x')));
        styleFonts_[k] = font;
    }
    numbers_.SetMetrics(charWidth_, lineHeight_, ascent_);
}

// Both margins are taken out before either is added, so repeated calls neither duplicate one nor
// let a margin switched on later land on the wrong side.
void EdMfcView::BuildMargins()
{
    // The marker margin always stands left of the line numbers.
    bars_.Remove(&marker_);
    bars_.Remove(&numbers_);
    const EdEditorSettings& s = EdGetEditorSettings();
    if (s.On(EdEditorSettings::ShowBookmarks))
        bars_.Add(&marker_);
    if (s.On(EdEditorSettings::ShowLineNumbers))
        bars_.Add(&numbers_);
}

int EdMfcView::MarginsWidth() const { return bars_.TotalWidth(false); }

// Counts whole rows only: 100 pixels at 16 per line give 6, and the cut-off seventh row is left
// out. The result can be 0 in a tiny window, so callers that need a page size raise it to 1.
int EdMfcView::VisibleLines() const { return viewport()->height() / lineHeight_; }
int EdMfcView::VisibleColumns() const { return std::max(0, viewport()->width() - MarginsWidth()) / charWidth_; }

// The vertical range ends at the last line itself, not a page before it, so the last line can be
// scrolled up to the top row. The width is capped at INT32_MAX because the bars count in int.
void EdMfcView::UpdateScrollBars()
{
    // The view's first line and column lead and the bars follow them; a range that shrank
    // below them moves the view first. Only changes reach the bars: setting a bar repaints it.
    const long long lastLine = static_cast<long long>(document_.Buffer().LineCount()) - 1;
    const long long widest = static_cast<long long>(std::min<unsigned long long>(logic_->LongestLineWidth(), INT32_MAX));
    MoveContents(std::clamp<long long>(firstColumn_, 0, widest), std::clamp<long long>(firstLine_, 0, lastLine));
    auto set = [](QScrollBar* bar, int maximum, int page, int value) {
        if (bar->maximum() != maximum || bar->minimum() != 0)
            bar->setRange(0, maximum);
        if (bar->pageStep() != page)
            bar->setPageStep(page);
        if (bar->value() != value)
            bar->setValue(value);
    };
    // Setting a bar makes Qt call scrollContentsBy at once, and that reads both bars. After the
    // vertical bar is set the horizontal one still has its old value, which would overwrite
    // firstColumn_; the flag suppresses this.
    syncingBars_ = true;
    set(verticalScrollBar(), static_cast<int>(lastLine), std::max(1, VisibleLines()), firstLine_);
    set(horizontalScrollBar(), static_cast<int>(widest), std::max(1, VisibleColumns()), static_cast<int>(firstColumn_));
    syncingBars_ = false;
}

// The deltas are ignored: the bars' absolute values are the target, and MoveContents works out the
// distance itself.
void EdMfcView::scrollContentsBy(int, int)
{
    if (!syncingBars_)
        MoveContents(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void EdMfcView::MoveContents(long long column, long long line)
{
    const int dx = static_cast<int>((firstColumn_ - column) * charWidth_);
    const int dy = static_cast<int>((firstLine_ - line) * lineHeight_);
    if (dx == 0 && dy == 0)
        return;
    firstColumn_ = column;
    firstLine_ = static_cast<int>(line);
    // The pixels already drawn move; only the strip they uncover is painted. The margins move
    // with the lines, never sideways.
    const int margins = MarginsWidth();
    const QRect text(margins, 0, std::max(0, viewport()->width() - margins), viewport()->height());
    // After a move of a full width or height none of the drawn pixels would stay in view, so
    // everything is repainted.
    if (std::abs(dx) >= text.width() || std::abs(dy) >= text.height()) {
        viewport()->update();
        return;
    }
    viewport()->scroll(dx, dy, text);
    if (dy != 0 && margins > 0)
        viewport()->scroll(0, dy, QRect(0, 0, margins, viewport()->height()));
}

// Clamps its target, so callers can pass firstLine_ - 1 at the top or a whole page past the end.
// Until the timer fires, the bars may still show the previous position.
void EdMfcView::ScrollTo(long long column, long long line)
{
    // The bars follow when the window is idle: repainting them on every keystroke that scrolls
    // would cost more than drawing the text.
    const long long lastLine = static_cast<long long>(document_.Buffer().LineCount()) - 1;
    const long long widest = static_cast<long long>(std::min<unsigned long long>(logic_->LongestLineWidth(), INT32_MAX));
    MoveContents(std::clamp<long long>(column, 0, widest), std::clamp<long long>(line, 0, lastLine));
    // One pending update serves any number of scrolls, since UpdateScrollBars reads the position
    // current when it runs.
    if (!scrollBars_->isActive())
        scrollBars_->start(0);
}

// Returns true only when it had to scroll. Sideways it keeps one column free left of the caret and
// about two on the right: with 80 visible columns from column 0, a caret at 78 stays put and one
// at 79 moves the first column to 1.
bool EdMfcView::EnsureCaretVisible(bool centre)
{
    const EdDisplayPos caret = logic_->Caret();
    long long column = firstColumn_, line = firstLine_;
    if (caret.column <= firstColumn_)
        column = std::max(0LL, caret.column - 1);
    else if (caret.column >= firstColumn_ + VisibleColumns() - 2)
        column = caret.column - std::max(0, VisibleColumns() - 2);
    const long long rows = std::max(1, VisibleLines());
    if (centre) {
        if (caret.line <= static_cast<unsigned>(firstLine_) || static_cast<long long>(caret.line) > firstLine_ + rows - 2)
            line = std::max(0LL, static_cast<long long>(caret.line) - rows / 2);
    } else if (static_cast<long long>(caret.line) < firstLine_) {
        line = caret.line;
    } else if (static_cast<long long>(caret.line) >= firstLine_ + rows) {
        line = caret.line - rows + 1;
    }
    if (column == firstColumn_ && line == firstLine_)
        return false;
    ScrollTo(column, line);
    viewport()->update();
    return true;
}

// Half a character is added so that the nearest gap between characters wins: at 8 pixels a column,
// 3 pixels into the text is column 0 and 5 pixels is column 1. Points in the margins give column
// 0. The line is held within the document, but the column is not compared with the line's length.
EdDisplayPos EdMfcView::PointToPosition(QPoint point) const
{
    const long long line = std::max(0, firstLine_ + point.y() / lineHeight_);
    const long long column = point.x() > MarginsWidth() ? firstColumn_ + (point.x() - MarginsWidth() + charWidth_ / 2) / charWidth_ : 0;
    return {static_cast<unsigned>(std::min<long long>(line, document_.Buffer().LineCount() - 1)), column};
}

void EdMfcView::Beep() const { EdPrompt::Beep(2); }

void EdMfcView::UpdateLines(long long from, long long to)
{
    // Whole rows, margins included: a line's number and marks go with its text. Lines past the
    // window's bottom stand for the rest of the window (an edit that adds or removes lines).
    const long long rows = viewport()->height() / std::max(1, lineHeight_) + 1;
    const long long first = std::max<long long>(from, firstLine_) - firstLine_;
    const long long last = std::min<long long>(to, firstLine_ + rows) - firstLine_;
    if (last < first)
        return;
    const QRect band(0, static_cast<int>(first) * lineHeight_, viewport()->width(), static_cast<int>(last - first + 1) * lineHeight_);
    viewport()->update(band.intersected(viewport()->rect()));
}

// Kind 0 carries a range of changed text, which may alter the line count or the longest line, so
// the bars are refreshed as well. Its ends may come in either order, hence the min and max. Other
// kinds are handled as a caret move.
void EdMfcView::HandleEvent(const EdAbstractViewW::ViewEvent& event, EdAbstractViewW*)
{
    if (event.kind == 0) {
        if (!scrollBars_->isActive())
            scrollBars_->start(0);
        UpdateLines(std::min(event.from.line, event.to.line), std::max(event.from.line, event.to.line));
        return;
    }
    // The caret leaves its old row and is drawn on its new one.
    const unsigned caretLine = logic_->Caret().line;
    UpdateLines(caretLine_, caretLine_);
    UpdateLines(caretLine, caretLine);
    caretLine_ = caretLine;
    UpdateBracketMatch();
}

void EdMfcView::UpdateBracketMatch()
{
    EdDisplayPos bracket, match;
    // The old highlight's row must be marked for repainting now: once the document clears or
    // replaces the mark, its position is gone.
    if (const EdTextMark* old = document_.BracketMatch()) {
        const long long line = old->GetStart().line;
        UpdateLines(line, line);
    }
    // A view without focus shows no match, and neither does a caret that is not at a matched
    // bracket; both take away the highlight left from before.
    if (!hasFocus() || !logic_->MatchBracketAtCaret(bracket, match)) {
        if (document_.BracketMatch())
            document_.ClearBracketMatch();
        return;
    }
    UpdateLines(match.line, match.line);
    // The mark counts its column in bytes of the line's narrow form.
    EdTextBufferW& buffer = document_.Buffer();
    // A display column need not equal a character count, so the position is first turned into an
    // offset and the widths are summed from the line's start. If two characters of narrow widths 1
    // and 2 stand before the bracket, its column is 3.
    const EdOffset offset = logic_->DisplayToOffset(match.line, match.column);
    const EdOffset start = buffer.LineStart(match.line);
    unsigned column = 0;
    for (EdOffset k = start; k < offset; ++k)
        column += static_cast<unsigned>(EdNarrowWidth(buffer.At(k)));
    document_.SetBracketMatch(match.line, column);
}

// Collects the marks that touch the given lines, in the document's order, and converts their
// offsets to display positions. Types with neither a background nor a text colour would draw
// nothing and are left out.
std::vector<EdRunMark> EdMfcView::RunMarks(unsigned firstLine, unsigned lastLine) const
{
    std::vector<EdRunMark> marks;
    EdMarkTypeTable& types = EdMarkTypeTable::Instance();
    EdTextBufferW& buffer = document_.Buffer();
    for (EdTextMark* mark : document_.Marks()) {
        const EdMarkType& type = types.Lookup(mark->GetType());
        if (type.backgroundKind == 0 && type.textKind == 0)
            continue;
        // An empty mark is widened to one character so that it can be seen. The end becomes the
        // last covered position: a mark from 10 to 15 ends at 14, one from 10 to 10 ends at 10. It
        // is held to the buffer's length for a mark at the end of the text.
        const EdOffset a = mark->StartOffset(), b = std::max(mark->EndOffset(), a + 1);
        const EdDisplayPos start = logic_->OffsetToDisplay(a), end = logic_->OffsetToDisplay(std::min(b, buffer.Length() + 1) - 1);
        if (end.line < firstLine || start.line > lastLine)
            continue;
        marks.push_back({start, end, type.backgroundKind, type.backgroundColour, type.textKind, type.textColour, type.priority});
    }
    return marks;
}

// Events for other documents arrive here too and are dropped.
void EdMfcView::HandleEvent(const EdDocEvent& event)
{
    if (event.document != &document_)
        return;
    if (event.kind == EdDocEvent::AboutToSave && EdGetEditorSettings().On(EdEditorSettings::TrimTrailingBlanks))
        logic_->RemoveTrailingBlanks();
    if (event.kind == EdDocEvent::Reloaded) {
        // The caret's offset may lie beyond the end of the new text: offset 900 in a text now 500
        // long becomes 500. Passing false leaves no selection across the reload.
        logic_->SetCaretToOffset(std::min(logic_->CaretOffset(), document_.Buffer().Length()), false);
        UpdateScrollBars();
        viewport()->update();
    }
}

// The page steps depend on the window's size.
void EdMfcView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void EdMfcView::focusInEvent(QFocusEvent* event)
{
    // Counts across the views, so the view with the larger stamp gained focus more recently.
    static uint64_t stamps = 0;
    activation_ = ++stamps;
    // Set before onActivate runs, so a callback that asks for the active view gets this one.
    Active() = this;
    QAbstractScrollArea::focusInEvent(event);
    UpdateBracketMatch();
    if (onActivate)
        onActivate(true);
    viewport()->update();
}

// The bracket highlight belongs to the document, so it is cleared here and not left behind for
// other views. The repaint takes the caret away, which is drawn only with focus or while
// caretShown_ is set.
void EdMfcView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    document_.ClearBracketMatch();
    if (onActivate)
        onActivate(false);
    viewport()->update();
}

// The clock is checked between calls to the analyser, so one slice can overrun by the length of a
// call. firstLine_ is read again each time: scrolling redirects the work.
void EdMfcView::ColourSlice()
{
    // Analyses ahead of the painted lines for a few milliseconds, then lets the window work.
    EdLangAnalyzer* analyzer = logic_->Analyzer();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
    bool more = true;
    while (more && std::chrono::steady_clock::now() < deadline)
        more = analyzer->AnalyzeAhead(static_cast<unsigned>(firstLine_), 2000);
    // Arms itself again at zero delay, so waiting input and paint events get their turn between
    // two slices.
    if (more)
        colouring_->start(0);
    viewport()->update();
}

// The work is done in the loop's condition. Unlike ColourSlice it has no time limit and blocks
// until the lines up to the first visible one are analysed.
void EdMfcView::FinishColouring()
{
    while (logic_->Analyzer()->AnalyzeAhead(static_cast<unsigned>(firstLine_), 100000)) {
    }
    viewport()->update();
}

// Rows count from firstLine_, and left and right are pixel bounds. Without COLOUR the text is
// black and mark colours are not used, but bold and italic stay.
void EdMfcView::PaintLines(QPainter& painter, int firstRow, int lastRow, int left, int right, bool colour, bool showSelection)
{
    EdTextBufferW& buffer = document_.Buffer();
    const EdEditorSettings& s = EdGetEditorSettings();
    const bool syntax = s.On(EdEditorSettings::SyntaxHLight);
    const auto selection = logic_->GetSelection();
    const EdEditorFontInfo& fontInfo = EdGetFontInfo();
    const QColor text = colour ? FromBgr(fontInfo.Style(0).colour) : QColor(Qt::black);
    const bool analyse = syntax && logic_->Analyzer()->LinesToAnalyze(static_cast<unsigned>(firstLine_)) < kForegroundAnalysis;
    if (syntax && !analyse && !colouring_->isActive())
        colouring_->start(0);
    std::vector<EdLineRun> runs;
    // Collected once for the whole range of rows, so the document's marks are not walked again for
    // each line.
    EdString display;
    const std::vector<EdRunMark> marks = RunMarks(static_cast<unsigned>(std::max(0, firstLine_ + firstRow)),
                                                  static_cast<unsigned>(std::max(0, firstLine_ + lastRow)));
    for (int row = firstRow; row <= lastRow; ++row) {
        const long long line = static_cast<long long>(firstLine_) + row;
        if (line >= buffer.LineCount())
            break;
        const int y = row * lineHeight_;
        const bool colourLine = analyse && buffer.LineLength(static_cast<unsigned>(line)) <= kLongestColouredLine;
        // Two columns more than fit are requested, for the characters cut off at the edges.
        logic_->BuildLineRuns(static_cast<unsigned>(line), marks, runs, display, colourLine, firstColumn_, std::max(0, right - left) / charWidth_ + 2);
        // Selection background of this line.
        if (showSelection && selection.nonEmpty && selection.start.line <= line && line <= selection.end.line) {
            const long long from = line == selection.start.line ? selection.start.column : 0;
            // On lines before the selection's last one the band goes one column past the text to
            // show that the line end is selected: a line of width 10 is filled from column 0 to
            // 11.
            const long long to = line == selection.end.line ? selection.end.column : logic_->LineWidth(static_cast<unsigned>(line)) + 1;
            const int x0 = left + static_cast<int>((from - firstColumn_) * charWidth_);
            const int x1 = left + static_cast<int>((to - firstColumn_) * charWidth_);
            // A selection that starts left of the scrolled view is cut at the text's left edge so
            // that it does not reach into the margins; one lying wholly to the left ends up with
            // width 0.
            painter.fillRect(QRect(std::max(left, x0), y, std::max(0, x1 - std::max(left, x0)), lineHeight_),
                             palette().color(QPalette::Highlight).lighter(160));
        }
        // Runs are expected from left to right: those scrolled out on the left are skipped, and
        // the first one past the right edge ends the line.
        for (const EdLineRun& run : runs) {
            if (run.x + run.width <= firstColumn_)
                continue;
            const int x = left + static_cast<int>((run.x - firstColumn_) * charWidth_);
            if (x > right)
                break;
            const EdTextStyle& style = fontInfo.Style(syntax && run.style >= 0 && run.style < EdEditorFontInfo::kStyles ? run.style : 0);
            if (run.backgroundKind != 0 && colour)
                painter.fillRect(QRect(x, y, run.width * charWidth_, lineHeight_), MarkBackground(run.backgroundKind, run.backgroundColour));
            painter.setFont(styleFonts_[(style.weight >= 700 ? 1 : 0) + (style.italic ? 2 : 0)]);
            if (run.textKind != 0 && colour)
                painter.setPen(FromBgr(run.textColour));
            else
                painter.setPen(!colour ? text : FromBgr(style.colour));
            // The visible part of the run in one piece: the font is of fixed pitch, and every
            // double-width character is a run of its own, so the text stays on the grid.
            const long long skip = std::max(0LL, firstColumn_ - run.x);
            // Characters can be skipped only where each takes one column. A run of 100 from column
            // 0 with firstColumn_ at 30 starts at its character 30, and drawText below moves it
            // back to the left edge. A double-width character is kept whole, even when half of it
            // is scrolled out.
            const int k0 = run.start + static_cast<int>(run.width == run.length ? skip : 0);
            const int room = (right - std::max(x, left)) / charWidth_ + 2;
            const int k1 = std::min(run.start + run.length, k0 + std::max(room, 1));
            QString piece;
            piece.reserve(k1 - k0);
            for (int k = k0; k < k1; ++k) {
                const uint32_t code = static_cast<uint32_t>(display[k]);
                // Lone surrogates in this range are not characters and would make malformed
                // UTF-16, so the replacement character is drawn. Codes above 0xFFFF go through
                // fromUcs4, which makes the surrogate pair; that cast relies on wchar_t being 32
                // bits wide.
                if (code >= 0xDC80 && code <= 0xDCFF)
                    piece += QChar(0xFFFD);
                else if (code < 0x10000)
                    piece += QChar(static_cast<char16_t>(code));
                else
                    piece += QString::fromUcs4(reinterpret_cast<const char32_t*>(&display[k]), 1);
            }
            painter.drawText(x + static_cast<int>(k0 - run.start) * charWidth_, y + ascent_, piece);
        }
    }
}

// The widget is declared opaque, so the backgrounds have to cover the whole clip. The layers go
// from back to front: background, lines, caret, margins.
void EdMfcView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect clip = event->rect();
    const EdEditorSettings& s = EdGetEditorSettings();
    // Each pixel is filled once: the text area, the shaded area right of the margin column.
    const int margins = MarginsWidth();
    const QColor base = FromBgr(EdGetFontInfo().Background());
    // Stays at the window's edge, with nothing shaded, when the right margin is off. For a margin
    // at column 80 with 10 columns scrolled out, 8 pixels each and 40 pixels of margins, shading
    // starts at 40 + 70 * 8 = 600. Once scrolled past, it starts right at the margins.
    int shadeFrom = viewport()->width();
    if (s.On(EdEditorSettings::ShowRightMargin) && s.On(EdEditorSettings::UsePrinterMargin) && printableWidth_ > 0)
        shadeFrom = std::max(margins, printableWidth_ + margins - EdPrintLayout::kMargin - static_cast<int>(firstColumn_) * charWidth_ - PrintedMarginsWidth());
    else if (s.On(EdEditorSettings::ShowRightMargin))
        shadeFrom = std::max(margins, margins + (s.Get(EdEditorSettings::RightMarginPos) - static_cast<int>(firstColumn_)) * charWidth_);
    const QRect text = clip.intersected(QRect(margins, 0, shadeFrom - margins, viewport()->height()));
    if (!text.isEmpty())
        painter.fillRect(text, base);
    const QRect shaded = clip.intersected(QRect(shadeFrom, 0, viewport()->width() - shadeFrom, viewport()->height()));
    if (!shaded.isEmpty()) {
        // Shading moves each channel five percent towards black on a light background and towards
        // white on a dark one: 255 becomes 242, and 0 becomes 12.
        const bool dark = (base.red() + base.green() + base.blue()) / 3 < 128;
        auto shade = [dark](int c) { return std::min(255, static_cast<int>(dark ? 255 - 0.95 * (255 - c) : 0.95 * c)); };
        painter.fillRect(shaded, QColor(shade(base.red()), shade(base.green()), shade(base.blue())));
    }
    // A run partly scrolled out can begin left of the text area; the clip keeps it off the
    // margins.
    painter.setClipRect(QRect(margins, 0, viewport()->width() - margins, viewport()->height()));
    const int firstRow = clip.top() / lineHeight_, lastRow = clip.bottom() / lineHeight_ + 1;
    PaintLines(painter, firstRow, lastRow, margins, viewport()->width(), true, true);
    // Caret.
    if (hasFocus() || caretShown_) {
        const EdDisplayPos caret = logic_->Caret();
        const int x = margins + static_cast<int>((caret.column - firstColumn_) * charWidth_);
        const int y = (static_cast<int>(caret.line) - firstLine_) * lineHeight_;
        // A caret scrolled out to the left would otherwise appear over the margins.
        if (x >= margins)
            painter.fillRect(QRect(x, y, 2, lineHeight_), dropCaret_ ? QColor(Qt::gray) : palette().color(QPalette::Text));
    }
    // Margins, row by row, so that the separator's dots of a row stay where scrolling moved them.
    painter.setClipping(false);
    if (margins > 0) {
        // PaintLines leaves the painter with the font of its last run.
        painter.setFont(font_);
        const unsigned lines = document_.Buffer().LineCount();
        for (int row = firstRow; row <= lastRow; ++row) {
            const int y = row * lineHeight_;
            // Rows below the last line get a margin background too, but no number or marks.
            bars_.DrawBackgrounds(painter, 0, y, margins, y + lineHeight_, false, true);
            const long long line = static_cast<long long>(firstLine_) + row;
            if (line < lines)
                bars_.DrawLine(painter, static_cast<unsigned>(line), 0, y, margins, y + lineHeight_, false, true);
        }
    }
}

// Ends the editing commands: a refused edit beeps, and the caret is brought into view either way.
void EdMfcView::AfterEdit(bool ok)
{
    if (!ok)
        Beep();
    // The edit's own events repainted the rows it touched; scrolling repaints what it uncovers.
    EnsureCaretVisible(false);
}

// Cases that break share the scrolling and repaint at the end; cases that return have done their
// own. The keys show MoveCaret's codes: 0 and 1 are left and right, 2 and 3 line start and end, 4
// and 5 up and down, 6 and 7 with Ctrl on Home and End, 8 and 9 with Ctrl on Left and Right.
void EdMfcView::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    EdAbstractViewW& v = *logic_;
    switch (event->key()) {
    case Qt::Key_Left: v.MoveCaret(ctrl ? 8 : 0, shift); break;
    case Qt::Key_Right: v.MoveCaret(ctrl ? 9 : 1, shift); break;
    case Qt::Key_Up:
        if (ctrl) {
            // Ctrl with an arrow scrolls the text under the caret, which moves only when its row
            // would leave the window. The return skips EnsureCaretVisible, which could undo the
            // scroll.
            if (!shift && firstLine_ > 0) {
                ScrollTo(firstColumn_, firstLine_ - 1);
                if (static_cast<int>(v.Caret().line) >= firstLine_ + VisibleLines())
                    v.MoveCaret(4, false);
            }
            viewport()->update();
            return;
        }
        v.MoveCaret(4, shift);
        break;
    case Qt::Key_Down:
        if (ctrl) {
            if (!shift) {
                // ScrollTo stops at the last line, so the caret is pulled along only if the view
                // really moved.
                const int before = firstLine_;
                ScrollTo(firstColumn_, firstLine_ + 1);
                if (firstLine_ != before && static_cast<int>(v.Caret().line) < firstLine_)
                    v.MoveCaret(5, false);
            }
            viewport()->update();
            return;
        }
        v.MoveCaret(5, shift);
        break;
    case Qt::Key_Home: v.MoveCaret(ctrl ? 6 : 2, shift); break;
    case Qt::Key_End: v.MoveCaret(ctrl ? 7 : 3, shift); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One row less than the window holds, so a line of the old page stays in view.
        const int step = std::max(1, VisibleLines() - 1) * (event->key() == Qt::Key_PageUp ? -1 : 1);
        const int before = firstLine_;
        ScrollTo(firstColumn_, firstLine_ + step);
        const int moved = firstLine_ - before;
        const EdDisplayPos caret = v.Caret();
        v.MoveCaretTo(static_cast<unsigned>(std::max(0, static_cast<int>(caret.line) + (moved ? moved : step))), caret.column, shift);
        break;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        const bool forward = event->key() == Qt::Key_Delete;
        // With Ctrl the selection is first extended to the next word boundary, and DeleteChar then
        // removes the selection.
        if (ctrl)
            v.SetCaretToOffset(v.NextWordBoundary(v.CaretOffset(), forward), true);
        AfterEdit(v.DeleteChar(forward, 1));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: AfterEdit(v.InsertChar(kEdLineEnd, 1, false)); return;
    case Qt::Key_Tab: AfterEdit(v.InsertChar(L'\t', 1, false)); return;
    case Qt::Key_Backtab: AfterEdit(v.InsertChar(L'\t', 1, true)); return;
    case Qt::Key_Escape:
        // Ends a mouse drag; the selection made so far stays.
        tracker_.reset();
        barTracker_.reset();
        return;
    case Qt::Key_F1: Help(); return;
    case Qt::Key_Insert:
        if (!ctrl && !shift) {
            Overwrite() = !Overwrite();
            return;
        }
        break;
    default:
        if (ctrl) {
            switch (event->key()) {
            case Qt::Key_Z: Undo(); return;
            case Qt::Key_Y: Redo(); return;
            case Qt::Key_C: Copy(); return;
            case Qt::Key_X: Cut(); return;
            case Qt::Key_V: Paste(); return;
            case Qt::Key_A: SelectAll(); return;
            case Qt::Key_F2: ToggleBookmark(); return;
            default: break;
            }
        }
        // Read as whole code points, so a character outside the 16-bit range is inserted once and
        // not as two halves. Control characters are dropped. The call stands before "&& ok", so
        // one refused character does not keep the rest from being tried.
        if (!event->text().isEmpty() && !ctrl) {
            bool ok = true;
            for (char32_t c : event->text().toUcs4()) {
                if (c >= 0x20 && c != 0x7F)
                    ok = (Overwrite() ? v.OverwriteChar(static_cast<wchar_t>(c), 1, shift) : v.InsertChar(static_cast<wchar_t>(c), 1, shift)) && ok;
            }
            AfterEdit(ok);
            return;
        }
        // Reached without Ctrl only; Ctrl+F2 was taken above to toggle the bookmark.
        if (event->key() == Qt::Key_F2) {
            NextBookmark();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    EnsureCaretVisible(false);
    viewport()->update();
}

// Only committed text is inserted. An event with an empty commit string changes nothing and does
// not beep.
void EdMfcView::inputMethodEvent(QInputMethodEvent* event)
{
    bool ok = true;
    for (char32_t c : event->commitString().toUcs4())
        ok = logic_->InsertChar(static_cast<wchar_t>(c), 1, false) && ok;
    AfterEdit(ok);
}

void EdMfcView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const EdDisplayPos pos = PointToPosition(point);
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // A right click inside the selection leaves it alone, so that a command can still act on it;
    // elsewhere in the text it moves the caret. The selection's end is exclusive.
    if (event->button() == Qt::RightButton) {
        const auto sel = logic_->GetSelection();
        const bool inSelection = sel.nonEmpty && !(pos < sel.start) && pos < sel.end;
        if (!inSelection && point.x() >= MarginsWidth())
            logic_->MoveCaretTo(pos.line, pos.column, false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    if (point.x() < MarginsWidth()) {
        if (EdBarComp* comp = bars_.At(point.x())) {
            barTracker_ = std::make_unique<EdBarMouseTracker>(*this, *comp);
            barTracker_->ButtonDown(event->modifiers(), point);
        }
        return;
    }
    const auto sel = logic_->GetSelection();
    // A plain press inside the selection drags its text; with Shift it goes on to the tracker
    // below. QDrag takes over the mime data, and exec returns only when the drag has ended.
    if (sel.nonEmpty && !shift && !(pos < sel.start) && pos < sel.end) {
        DragSelection(
            [this](QMimeData* data) {
                auto* drag = new QDrag(this);
                drag->setMimeData(data);
                return drag->exec(Qt::CopyAction | Qt::MoveAction);
            },
            point);
        return;
    }
    StartTracker(point, event->modifiers(), (event->modifiers() & Qt::ControlModifier) != 0);
}

void EdMfcView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const EdDisplayPos pos = PointToPosition(point);
    if (!(event->buttons() & Qt::LeftButton)) {
        // Over a margin the component's cursor; over the selection the arrow, since a press there
        // drags it; over the rest of the text the I-beam.
        const bool inMargins = point.x() < MarginsWidth();
        const EdBarComp* comp = inMargins ? bars_.At(point.x()) : nullptr;
        const auto sel = logic_->GetSelection();
        const bool overSelection = !inMargins && sel.nonEmpty && !(pos < sel.start) && pos < sel.end;
        const Qt::CursorShape shape = comp ? comp->Cursor() : overSelection ? Qt::ArrowCursor : Qt::IBeamCursor;
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
        // While the position differs from hoverPos_ each move restarts the half second, so the
        // timer fires only after the pointer has come to rest.
        if (!(pos == hoverPos_)) {
            if (hoverTimer_)
                killTimer(hoverTimer_);
            hoverTimer_ = startTimer(500);
        }
        return;
    }
    if (barTracker_) {
        barTracker_->MouseMove(event->modifiers(), point);
    } else if (tracker_) {
        tracker_->MouseMove(event->modifiers(), point);
    }
}

void EdMfcView::mouseReleaseEvent(QMouseEvent* event)
{
    if (barTracker_) {
        barTracker_->ButtonUp(event->modifiers(), event->position().toPoint());
        barTracker_.reset();
    }
    if (tracker_) {
        tracker_->ButtonUp(event->modifiers(), event->position().toPoint());
        tracker_.reset();
    }
}

void EdMfcView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (point.x() < MarginsWidth()) {
        // The dispatched command carries no position, so the caret is put on the clicked line
        // first.
        logic_->MoveCaretTo(PointToPosition(point).line, 0, false);
        IfGlobalCmdTarget::DispatchCmdMsg(EdRes::kCmdMarginDoubleClick);
        return;
    }
    StartTracker(point, event->modifiers(), true);
}

void EdMfcView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and scrolls three lines; turning it away from the user gives
    // +120, hence -3, towards the start of the text.
    const int lines = -event->angleDelta().y() * 3 / 120;
    ScrollTo(firstColumn_, firstLine_ + lines);
    viewport()->update();
}

void EdMfcView::Undo()
{
    document_.Buffer().Undo(logic_.get());
    // Compared with the saved position and not simply set: undoing back to the saved state clears
    // the mark, and undoing past it sets the mark again. Redo does the same in the other
    // direction.
    document_.SetModifiedFlag(!document_.Buffer().IsAtSavedPosition());
    AfterEdit(true);
}

void EdMfcView::Redo()
{
    document_.Buffer().Redo(logic_.get());
    document_.SetModifiedFlag(!document_.Buffer().IsAtSavedPosition());
    AfterEdit(true);
}

// Without a selection it returns false and leaves the clipboard and the history as they were.
bool EdMfcView::Copy()
{
    EdString text;
    if (!logic_->GetSelectedText(text))
        return false;
    EdString withEnds;
    for (wchar_t c : text) {
        if (c == kEdLineEnd)
            withEnds += L"\n";
        else
            withEnds += c;
    }
    const std::string utf8 = EdEncodeUtf8(withEnds);
    QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
    auto& history = History();
    // At ten entries the oldest goes before the new one is added. Copying the same text twice
    // stores it twice.
    if (history.size() >= 10)
        history.erase(history.begin());
    history.push_back(utf8);
    return true;
}

// Copies first, so nothing is deleted that did not reach the clipboard. With a selection,
// DeleteChar removes all of it, whatever the count.
bool EdMfcView::Cut()
{
    if (!Copy())
        return false;
    const bool ok = logic_->DeleteChar(true, 1);
    AfterEdit(ok);
    return ok;
}

bool EdMfcView::Paste()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return false;
    const bool ok = logic_->InsertText(EdTextFromOtherProgram(text));
    AfterEdit(ok);
    return ok;
}

void EdMfcView::SelectAll()
{
    // The first call drops any selection and fixes its start at 0, the second extends it to the
    // end. The caret ends up behind the last character, but the view does not scroll there.
    logic_->SetCaretToOffset(0, false);
    logic_->SetCaretToOffset(document_.Buffer().Length(), true);
}

bool EdMfcView::ToggleBookmark()
{
    document_.ToggleBookmark(logic_->Caret().line);
    viewport()->update();
    return true;
}

bool EdMfcView::NextBookmark()
{
    const long long line = document_.NextBookmark(logic_->Caret().line);
    if (line < 0)
        return false;
    logic_->MoveCaretTo(static_cast<unsigned>(line), 0, false);
    EnsureCaretVisible(true);
    return true;
}

bool EdMfcView::CommentBlock(bool comment)
{
    const bool ok = logic_->CommentBlock(comment);
    AfterEdit(ok);
    return ok;
}

// An empty search beeps; a search without a hit only returns false. The flags' bit 2 is passed
// before bit 1, in the same order as in ReplaceAll.
bool EdMfcView::FindNext(const std::string& text, bool forward)
{
    const int flags = EdGetEditorSettings().Get(EdEditorSettings::FindFlags);
    if (text.empty()) {
        Beep();
        return false;
    }
    const bool found = logic_->FindNext(EdDecodeUtf8(text), forward, (flags & 2) != 0, (flags & 1) != 0);
    if (found)
        EnsureCaretVisible(true);
    return found;
}

bool EdMfcView::ReplaceAll(const std::string& find, const std::string& replace)
{
    const int flags = EdGetEditorSettings().Get(EdEditorSettings::FindFlags);
    const bool ok = logic_->ReplaceAll(EdDecodeUtf8(find), EdDecodeUtf8(replace), (flags & 2) != 0, (flags & 1) != 0);
    AfterEdit(ok);
    return ok;
}

// Counts from 1 as the user does: 10 goes to index 9, and 0 is taken as the first line.
bool EdMfcView::GoToLine(unsigned line)
{
    logic_->MoveCaretTo(line > 0 ? line - 1 : 0, 0, false);
    EnsureCaretVisible(true);
    return true;
}

void EdMfcView::Help()
{
    // The selected text, else the word at or right before the caret; with neither, the
    // window's own topic.
    EdString keyword;
    EdOffset start = 0, length = 0;
    // The word is looked up only when nothing is selected; start and length are used only if
    // WordAt succeeded.
    if (!logic_->GetSelectedText(keyword) && logic_->WordAt(logic_->CaretOffset(), start, length))
        keyword = document_.Buffer().Substr(start, length);
    if (!keyword.empty())
        IfHelpLauncher::Instance().KeywordLookup(EdEncodeUtf8(keyword));
    else
        IfHelpLauncher::Instance().ContextHelpLookup("ED_WND_VIEW_EDITOR");
}
