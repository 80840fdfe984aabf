/*
 * Shows the disassembly as a window: a bar with zone list, mixed mode button and address box above
 * painted lines and a scroll bar. Keys, mouse, drops and menu commands become calls to the model,
 * whose line buffer holds the text and marks; the model's events and the buffer's change notices
 * come back to move the cursor and repaint. The cursor is a row of the window, not an address, and
 * line commands act on that row. OnInitialUpdate must follow construction, since it restores the
 * saved state, computes the row counts and fills the first lines.
 */
#include "debugger/gui/codeview/DgDisasmMfcView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/session/DgBreakpointIcons.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/session/DgSessionLinks.h"

namespace {

// The view constructed last; null once that view is destroyed.
DgDisasmMfcView* gInstance = nullptr;

// Shared by the views and kept after a window closes, so a reopened window offers the same
// entries, newest first.
std::vector<std::string>& GoToHistory() {
    static std::vector<std::string> history;
    return history;
}

const QColor kMarginColour(220, 220, 220);
const QColor kPcFill(0, 255, 0), kBreakFill(255, 0, 0), kContextFill(255, 255, 0);
// Tinted fills on displays of many colours.
const QColor kDisabledBreakFill(255, 192, 192);

// Strips blanks and tabs at both ends, not line breaks; text of nothing else gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

DgDisasmMfcView::DgDisasmMfcView(QWidget* parent) : QWidget(parent), DgDisasmViewSubject::Handler(&model_) {
    setObjectName("Disassembly");
    setAcceptDrops(true);
    DgInstallHelpKey(this, "DG_WND_DISASM");
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so paintEvent has to fill the rows and the space below
    // them itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    bar_ = new QWidget(this);
    // The view paints only its lines (it is opaque): the bar paints its own background.
    bar_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(2, 2, 2, 2);
    zones_ = new QComboBox(bar_);
    zones_->setObjectName(QString::number(kZoneList));
    mixed_ = new QToolButton(bar_);
    mixed_->setObjectName(QString::number(kMixedMode));
    mixed_->setText(QString::fromStdString(DgCodeText(DgCodeTexts::kMixedMode)));
    mixed_->setCheckable(true);
    goTo_ = new QComboBox(bar_);
    goTo_->setObjectName(QString::number(kGoToBox));
    goTo_->setEditable(true);
    // GoToText keeps the list itself, so text that cannot be resolved never becomes an entry.
    goTo_->setInsertPolicy(QComboBox::NoInsert);
    goTo_->setMinimumWidth(120);
    layout->addWidget(zones_);
    layout->addWidget(mixed_);
    layout->addWidget(goTo_, 1);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // Filled before the signal is connected: the first item added to an empty combo box changes
    // its current index, which would set a zone on the model too early.
    for (const std::string& name : DgDisasmBuffer::ZoneNames()) zones_->addItem(QString::fromStdString(name));
    connect(zones_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A negative index means no selection. An index equal to zoneIndex_ was set by the program
        // or is already shown, so the model is not asked again.
        if (index < 0 || index == zoneIndex_) return;
        zoneIndex_ = index;
        model_.SetZone(zones_->itemText(index).toStdString());
    });
    // clicked, unlike toggled, is not emitted by setChecked, so OnCommand can set the button's
    // state without calling itself again.
    connect(mixed_, &QToolButton::clicked, this, [this] { OnCommand(kMixedMode); });
    connect(goTo_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { GoToText(goTo_->lineEdit()->text().toStdString()); });
    connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollAction(action); });
    model_.Lines().AddListener(this);
    gInstance = this;
}

DgDisasmMfcView::~DgDisasmMfcView() {
    // Saved while the model and its buffer are still alive and before this view stops listening.
    model_.Lines().SaveWindowState();
    model_.Lines().RemoveListener(this);
    // A newer view may have taken the place already; its pointer must stay.
    if (gInstance == this) gInstance = nullptr;
    // Back to source-level stepping, as the window leaves.
    DgFlowController::Instance().LeaveDisassemblyMode();
}

DgDisasmMfcView* DgDisasmMfcView::Instance() { return gInstance; }

const std::vector<std::string>& DgDisasmMfcView::History() { return GoToHistory(); }

void DgDisasmMfcView::OnInitialUpdate() {
    setWindowTitle(QString::fromStdString(DgCodeText(DgCodeTexts::kDisassemblyTitle)));
    // The stored state comes first because the mixed mode read next is part of it.
    model_.Lines().RestoreWindowState();
    model_.SetMixedMode(model_.Lines().MixedMode());
    mixed_->setChecked(model_.IsMixedMode());
    // The model needs the row counts before the zone and the program counter make it fetch lines.
    RecalcLayout();
    if (zones_->count() > 0) {
        // Set ahead of setCurrentIndex so that the combo box handler finds nothing new and the
        // zone is set once, by the call below.
        zoneIndex_ = 0;
        zones_->setCurrentIndex(0);
        model_.SetZone(zones_->itemText(0).toStdString());
    }
    model_.GoToPc();
    for (const std::string& text : GoToHistory()) goTo_->addItem(QString::fromStdString(text));
    UpdateScrollBar();
}

int DgDisasmMfcView::LinesTop() const { return bar_->sizeHint().height(); }

void DgDisasmMfcView::UpdateLines() {
    // The bar and the scroll bar repaint themselves when they change; a repaint of the whole
    // view would draw them again at every stop.
    const int top = LinesTop();
    update(QRect(0, top, width() - scrollBar_->width(), std::max(0, height() - top)));
}

// Returns the laid-out text from a cache keyed by the string, so a repaint need not shape it
// again. Use the reference before the next call, which may empty the cache.
const QStaticText& DgDisasmMfcView::Shaped(const std::string& text) {
    // Bounded: a long scroll through the code shows ever new lines.
    constexpr std::size_t kMaxShaped = 4096;
    auto found = shaped_.find(text);
    if (found != shaped_.end()) return found->second;
    // The whole cache goes at once; the lines still on screen are shaped again at the next paint.
    if (shaped_.size() >= kMaxShaped) shaped_.clear();
    QStaticText shaped(QString::fromStdString(text));
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(QTransform(), font());
    return shaped_.emplace(text, std::move(shaped)).first->second;
}

// Places the bar and scroll bar, then derives the row counts from the height that is left. Must
// run again when the font or the size changes.
void DgDisasmMfcView::RecalcLayout() {
    // The entries were prepared with the font of that time and would be drawn wrongly with
    // another.
    shaped_.clear();
    lineHeight_ = std::max(1, QFontMetrics(font()).height());
    const int top = LinesTop();
    bar_->setGeometry(0, 0, width(), top);
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - barWidth, top, barWidth, std::max(0, height() - top));
    const int client = std::max(0, height() - top);
    // Rows that fit entirely; `visible` rounds up to include a cut-off last row. A height of 205
    // with 20-pixel lines gives 10 full and 11 visible rows.
    const int full = client / lineHeight_;
    const int visible = std::max(1, (client + lineHeight_ - 1) / lineHeight_);
    model_.SetLineCounts(static_cast<std::uint32_t>(visible), static_cast<std::uint32_t>(std::max(1, full)));
    const int lastFull = std::max(0, full - 1);
    // When the window shrinks below the cursor, the lines scroll on by the excess, so the cursor
    // stays on the same code. With cursor row 14 and 10 full rows, 5 lines are scrolled and the
    // cursor becomes row 9.
    if (cursorLine_ > lastFull) {
        model_.Scroll(1, static_cast<std::uint32_t>(cursorLine_ - lastFull));
        cursorLine_ = lastFull;
    }
}

void DgDisasmMfcView::resizeEvent(QResizeEvent*) {
    RecalcLayout();
    UpdateScrollBar();
    QWidget::update();
}

void DgDisasmMfcView::UpdateScrollBar() {
    const DgDisasmBuffer::Geometry geometry = model_.GetScrollInfo();
    const QSignalBlocker block(scrollBar_);
    // The last position shows the last page: maximum 1000 and page 20 give a range of 0 to 981.
    // Content no longer than a page gives an empty range.
    scrollBar_->setRange(0, geometry.maximum > geometry.page ? geometry.maximum - geometry.page + 1 : 0);
    scrollBar_->setPageStep(std::max<int>(1, geometry.page));
    scrollBar_->setValue(geometry.position);
}

void DgDisasmMfcView::SetCursorLine(int line) {
    // Kept to the full rows, so a cut-off last row cannot hold the cursor. Counting at least one
    // row keeps clamp's upper bound from falling below 0.
    cursorLine_ = std::clamp(line, 0, static_cast<int>(std::max<std::uint32_t>(model_.FullLines(), 1)) - 1);
    UpdateLines();
}

// Direction 0 scrolls up, 1 down. With followCursor the cursor moves one row in that direction,
// however many lines are asked for, and only if the model reports that it scrolled.
void DgDisasmMfcView::ScrollLines(int direction, int lines, bool followCursor) {
    if (lines <= 0) return;
    if (model_.Scroll(direction, static_cast<std::uint32_t>(lines)) && followCursor) {
        if (direction == 1 && cursorLine_ + 1 < static_cast<int>(model_.FullLines())) ++cursorLine_;
        if (direction == 0 && cursorLine_ > 0) --cursorLine_;
    }
    UpdateScrollBar();
    UpdateLines();
}

void DgDisasmMfcView::OnScrollAction(int action) {
    // Setting the scroll bar below may raise further actions; they are dropped until this one is
    // done.
    if (scrolling_) return;
    scrolling_ = true;
    // One row less than a page, so a line of the old page stays in sight: 10 full rows move by 9.
    const int page = std::max(1, static_cast<int>(model_.FullLines()) - 1);
    const DgDisasmBuffer::Geometry geometry = model_.GetScrollInfo();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: ScrollLines(0, 1, true); break;
    case QAbstractSlider::SliderSingleStepAdd: ScrollLines(1, 1, true); break;
    case QAbstractSlider::SliderPageStepSub: ScrollLines(0, page, false); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollLines(1, page, false); break;
    // The target is given as a fraction of the maximum: 0 of it is the zone's start, all of it the
    // end.
    case QAbstractSlider::SliderToMinimum: model_.ScrollToFraction(0, geometry.maximum); break;
    case QAbstractSlider::SliderToMaximum: model_.ScrollToFraction(geometry.maximum, geometry.maximum); break;
    case QAbstractSlider::SliderMove:
        if (!scrollBar_->isSliderDown())
            model_.ScrollToFraction(static_cast<std::uint16_t>(scrollBar_->sliderPosition()), geometry.maximum);
        break;
    default: break;
    }
    // Qt takes the slider position as the new value when this handler returns, so the place the
    // model really reached is written back here.
    UpdateScrollBar();
    UpdateLines();
    scrolling_ = false;
}

// Paints from the buffer's lines alone and asks the model for nothing new. In each row the order
// matters: background, text, margin, icons, then the cursor bar, each laid over the one before.
void DgDisasmMfcView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = LinesTop();
    const int textWidth = width() - scrollBar_->width();
    const QColor background = palette().color(QPalette::Base);
    const QColor source = palette().color(QPalette::Disabled, QPalette::Text);
    const std::vector<DgDisasmBuffer::Line>& lines = model_.Lines().Lines();
    int y = top;
    const QFontMetrics metrics(font());
    for (std::size_t i = 0; i < lines.size() && y < height(); ++i, y += lineHeight_) {
        const DgDisasmBuffer::Line& line = lines[i];
        const QRect row(0, y, textWidth, lineHeight_);
        painter.fillRect(row, background);
        const int x = kMargin - horizontalOffset_;
        const int baseline = y + metrics.ascent();
        // Tested before the source and mark cases, so an unreadable line shows the fixed text
        // whatever else is set on it.
        if (DgDisasmAbstractView::Unavailable(line)) {
            painter.setPen(source);
            painter.drawText(x, baseline, QString::fromStdString(DgCodeText(DgCodeTexts::kUnavailableLine)));
        } else if (line.source) {
            painter.setPen(source);
            const QString text = QString::fromStdString(line.text);
            const int start = DgDisasmAbstractView::StartColumn(line);
            // Below 1 there is no statement part to underline, so the line can be drawn whole from
            // the cache.
            if (start < 1) {
                // drawStaticText wants the top of the text where drawText wants the baseline, so
                // the ascent is taken off again.
                painter.drawStaticText(x, baseline - metrics.ascent(), Shaped(line.text));
            } else {
                const int end = DgDisasmAbstractView::EndColumn(line);
                const QString before = text.left(start - 1);
                // Columns count from 1 and the end is included: 5 to 12 splits into 4 characters
                // before, 8 in the statement and the rest from index 12. A negative end means the
                // statement runs to the end of the line.
                const QString statement = end < 0 ? text.mid(start - 1) : text.mid(start - 1, end - start + 1);
                const QString after = end < 0 ? QString() : text.mid(end);
                painter.drawText(x, baseline, before);
                const int sx = x + metrics.horizontalAdvance(before);
                painter.drawText(sx, baseline, statement);
                const int ex = sx + metrics.horizontalAdvance(statement);
                // Underlines the statement on the row's last pixel line, between the measured
                // widths of its neighbours.
                painter.drawLine(sx, y + lineHeight_ - 1, ex, y + lineHeight_ - 1);
                painter.drawText(ex, baseline, after);
            }
        } else {
            QColor fill, text = palette().color(QPalette::Text);
            const int marks = line.marks;
            const bool enabledBreak = marks & DgDisasmBuffer::kEnabledBreakpoint;
            // The first match decides the fill; either bit of 0x21 suffices and outranks kCurrent,
            // which outranks the breakpoints. An enabled breakpoint hidden by a stronger fill
            // still shows as red text.
            if (marks & 0x21) {
                fill = kPcFill;
                text = enabledBreak ? QColor(255, 0, 0) : QColor(Qt::black);
            } else if (marks & DgDisasmBuffer::kCurrent) {
                fill = kContextFill;
                text = enabledBreak ? QColor(255, 0, 0) : QColor(Qt::black);
            } else if (enabledBreak) {
                fill = kBreakFill;
                text = Qt::black;
            } else if (marks & DgDisasmBuffer::kDisabledBreakpoint) {
                fill = kDisabledBreakFill;
                text = Qt::black;
            }
            // A colour never assigned is invalid, so an unmarked line keeps the plain background.
            if (fill.isValid()) painter.fillRect(row, fill);
            painter.setPen(text);
            painter.drawStaticText(x, baseline - metrics.ascent(), Shaped(line.text));
        }
        // The glyph margin: breakpoint icons, the program counter and executed code.
        const QRect margin(-horizontalOffset_, y, kMargin, lineHeight_);
        // Painted after the text, since text scrolled sideways would otherwise show through the
        // margin.
        painter.fillRect(margin, kMarginColour);
        const QRect icon(margin.left() + 2, y + (lineHeight_ - 13) / 2, 16, 13);
        if (!line.source && (line.marks & (DgDisasmBuffer::kEnabledBreakpoint | DgDisasmBuffer::kDisabledBreakpoint)))
            for (const auto& [category, on] : line.categories)
                if (const DgBreakpointIconEntry* entry = DgBreakpointIconTable::Get().Find(category))
                    (on ? entry->enabledIcon : entry->disabledIcon).paint(&painter, icon);
        // Several rows can share an address, such as labels above their instruction; the position
        // icon and the executed dot go only on the last of them. The window's last row counts as
        // last even if its block goes on below.
        const bool lastOfLocation =
            i + 1 >= lines.size() || lines[i + 1].location.GetAddress() != line.location.GetAddress();
        if (lastOfLocation && (line.marks & 0x01)) DgLoadIcon(DgIcon::kCurrentPosition).paint(&painter, icon);
        if (lastOfLocation && (line.marks & DgDisasmBuffer::kExecuted)) {
            painter.setBrush(QColor(0, 128, 0));
            painter.drawEllipse(icon.center(), 3, 3);
        }
        // Only the focused window shows its cursor, as a bar two pixels wide.
        if (static_cast<int>(i) == cursorLine_ && hasFocus()) painter.fillRect(0, y, 2, lineHeight_, Qt::black);
    }
    // The buffer can hold fewer lines than fit, for instance at the zone's end; the space below
    // would otherwise keep old pixels.
    if (y < height()) painter.fillRect(QRect(0, y, textWidth, height() - y), background);
}

// Brings the bar and cursor in line with what the model did. If no line matches the new place, the
// cursor stays on its row.
void DgDisasmMfcView::HandleEvent(const DgDisasmViewEvent& event, DgDisasmAbstractView*) {
    const std::vector<DgDisasmBuffer::Line>& lines = model_.Lines().Lines();
    switch (event.kind) {
    case DgDisasmViewEvent::kZoneChanged: {
        // Matched by beginning, because a list entry may hold more text than the zone's name.
        const int index = zones_->findText(QString::fromStdString(model_.Zone().GetName()), Qt::MatchStartsWith);
        if (index >= 0) {
            // The stored index and the blocked signals both keep the combo box from sending the
            // zone back to the model.
            zoneIndex_ = index;
            const QSignalBlocker block(zones_);
            zones_->setCurrentIndex(index);
        }
        break;
    }
    case DgDisasmViewEvent::kLinesChanged: UpdateLines(); break;
    case DgDisasmViewEvent::kMovedToPc:
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].source && (lines[i].marks & DgDisasmBuffer::kCurrent)) {
                SetCursorLine(static_cast<int>(i));
                break;
            }
        break;
    case DgDisasmViewEvent::kMovedToLocation:
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const DgDisasmBuffer::Line& line = lines[i];
            if (line.source || line.location.GetAddress() > event.location.GetAddress()) continue;
            // Picks the first line whose range holds the address: 0x102 selects a line from 0x100
            // to 0x104. A line without an end reaches to the end of the zone.
            if (!line.end || line.end->GetAddress() > event.location.GetAddress()) {
                SetCursorLine(static_cast<int>(i));
                break;
            }
        }
        break;
    default: break;
    }
    UpdateScrollBar();
}

void DgDisasmMfcView::BufferChanged(DgDisasmBuffer&) {
    // UpdateLines repaints the rows as one area, so the change marks of single lines have served
    // their purpose and are cleared.
    for (std::size_t i = 0; i < model_.Lines().Lines().size(); ++i) model_.Lines().ClearChanged(i);
    UpdateLines();
}

// checked may be null and is otherwise always written, false for commands without a state. An id
// not listed counts as enabled, so this does not tell whether a command exists.
bool DgDisasmMfcView::IsCommandEnabled(std::uint32_t id, bool* checked) const {
    if (checked) *checked = false;
    switch (id) {
    case kMixedMode:
        if (checked) *checked = model_.IsMixedMode();
        return true;
    case kEnableCovermap:
        if (checked) *checked = model_.IsCovermapEnabled();
        return model_.HasCovermap();
    case kShowCovermap:
        if (checked) *checked = model_.IsCovermapShown();
        return model_.IsCovermapEnabled();
    case kClearCovermap: return model_.IsCovermapEnabled();
    case kCopy: return hasFocus();
    default: return true;
    }
}

// Carries out commands from the button, the menu and the mouse; line commands use the cursor row,
// so the caller moves the cursor first. Returns false only for an unknown id.
bool DgDisasmMfcView::OnCommand(std::uint32_t id) {
    const auto line = static_cast<std::size_t>(cursorLine_);
    switch (id) {
    case kMixedMode:
        model_.SetMixedMode(!model_.IsMixedMode());
        // A click has already flipped the button while a menu command has not; setting it from the
        // model makes both right.
        mixed_->setChecked(model_.IsMixedMode());
        break;
    case kToggleBreakpoint: model_.Lines().ToggleBreakpointAtLine(line, -1); break;
    case kGoToPc: model_.GoToPc(); break;
    case kToggleEnabled: model_.Lines().ToggleEnabledAtLine(line); break;
    case kSetNextStatement: OnSetNextStatement(); break;
    case kEnableCovermap: model_.EnableCovermap(!model_.IsCovermapEnabled()); break;
    case kShowCovermap: model_.ShowCovermap(!model_.IsCovermapShown()); break;
    case kClearCovermap: model_.ClearCovermap(); break;
    case kCopy:
        if (hasFocus()) QApplication::clipboard()->setText(QString::fromStdString(CopyText()));
        break;
    default:
        if (id >= kToggleCategory && id <= kLastCategoryCommand) {
            // The distance from kToggleCategory is the category's index; the plain breakpoint
            // command passes -1 instead.
            model_.Lines().ToggleBreakpointAtLine(line, static_cast<int>(id - kToggleCategory));
            break;
        }
        return false;
    }
    UpdateLines();
    return true;
}

// The caller owns the menu. Enabled and checked states are read once here, so it must be built
// afresh for each showing.
QMenu* DgDisasmMfcView::BuildContextMenu() {
    auto* menu = new QMenu(this);
    const auto add = [&](std::uint32_t id, const std::string& label) {
        QAction* action = menu->addAction(QString::fromStdString(label));
        action->setData(id);
        bool checked = false;
        action->setEnabled(IsCommandEnabled(id, &checked));
        if (checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(kGoToPc, DgCodeText(DgCodeTexts::kGoToPc));
    menu->addSeparator();
    const std::vector<std::string> categories = DgDisasmBuffer::CategoryNames();
    // Stops at the last id reserved for categories, since a higher one could not be told from
    // another command.
    for (std::size_t i = 0; i < categories.size() && kToggleCategory + i <= kLastCategoryCommand; ++i) {
        std::string label = DgCodeText(DgCodeTexts::kToggleCategoryBreakpoint);
        // The category is named only when there is more than one to choose from.
        if (categories.size() > 1) label += " (" + categories[i] + ")";
        add(static_cast<std::uint32_t>(kToggleCategory + i), label);
    }
    add(kToggleEnabled, DgCodeText(DgCodeTexts::kToggleEnabled));
    menu->addSeparator();
    add(kSetNextStatement, DgCodeText(DgCodeTexts::kSetNextStatement));
    menu->addSeparator();
    add(kCopy, DgCodeText(DgCodeTexts::kCopy));
    add(kMixedMode, DgCodeText(DgCodeTexts::kMixedMode));
    return menu;
}

std::uint16_t DgDisasmMfcView::OnRunToCursor() {
    const std::vector<DgDisasmBuffer::Line>& lines = model_.Lines().Lines();
    // The cursor row may lie behind the last line when the buffer is short; nothing runs then and
    // 0xffff is returned.
    if (static_cast<std::size_t>(cursorLine_) >= lines.size()) return 0xffff;
    model_.Lines().RunToLine(static_cast<std::size_t>(cursorLine_));
    return 0;
}

void DgDisasmMfcView::OnSetNextStatement() {
    model_.Lines().SetNextStatementAtLine(static_cast<std::size_t>(cursorLine_));
}

void DgDisasmMfcView::Synchronize(bool instructionLevel) { model_.SetInstructionMode(instructionLevel); }

std::string DgDisasmMfcView::CopyText() const {
    std::string text;
    // Copies the lines now in the buffer, not a selection, and leaves out those that could not be
    // read.
    for (const DgDisasmBuffer::Line& line : model_.Lines().Lines())
        if (!DgDisasmAbstractView::Unavailable(line)) text += line.text + "\r\n";
    return text;
}

bool DgDisasmMfcView::GoToText(const std::string& typed) {
    const std::string text = Trimmed(typed);
    if (text.empty()) return false;
    // On failure the typed text stays, selected for correction, and the history is untouched.
    if (!model_.GoToExpression(text)) {
        DgWarningBeep();
        goTo_->lineEdit()->selectAll();
        return false;
    }
    std::vector<std::string>& history = GoToHistory();
    // A repeated entry moves to the front instead of appearing twice: a, b, c with b typed again
    // becomes b, a, c.
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > kHistoryLimit) history.resize(kHistoryLimit);
    // The box is refilled from the shared history, then shows the new entry at index 0.
    goTo_->clear();
    for (const std::string& entry : history) goTo_->addItem(QString::fromStdString(entry));
    goTo_->setCurrentIndex(0);
    // Hands the keyboard from the box to the lines, which also enters instruction stepping through
    // focusInEvent.
    setFocus();
    UpdateScrollBar();
    UpdateLines();
    return true;
}

bool DgDisasmMfcView::DropText(const QMimeData& data) {
    // False only when there is no text at all. Blank or unresolvable text beeps but still counts
    // as handled, so the drop is accepted.
    if (!data.hasText()) return false;
    const std::string text = Trimmed(data.text().toStdString());
    if (text.empty()) {
        DgWarningBeep();
        return true;
    }
    GoToText(text);
    return true;
}

void DgDisasmMfcView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    setFocus();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgDisasmMfcView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgDisasmMfcView::dropEvent(QDropEvent* event) {
    if (!DropText(*event->mimeData())) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DgDisasmMfcView::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int page = std::max(1, static_cast<int>(model_.FullLines()) - 1);
    // The last row entirely in view; Down scrolls from here instead of moving the cursor.
    const int lastFull = static_cast<int>(model_.FullLines()) - 1;
    const DgDisasmBuffer::Geometry geometry = model_.GetScrollInfo();
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (!control) ScrollLines(0, page, false);
        break;
    case Qt::Key_PageDown:
        if (!control) ScrollLines(1, page, false);
        break;
    case Qt::Key_Home:
        if (control) model_.ScrollToFraction(0, geometry.maximum);
        break;
    case Qt::Key_End:
        if (control) model_.ScrollToFraction(geometry.maximum, geometry.maximum);
        break;
    case Qt::Key_Up:
        if (shift && control) break;
        // The cursor moves inside the window and the lines scroll only at its edge; with Control
        // they scroll at once and the cursor keeps its row.
        if (control || cursorLine_ == 0)
            ScrollLines(0, 1, false);
        else
            SetCursorLine(cursorLine_ - 1);
        break;
    case Qt::Key_Down:
        if (shift && control) break;
        if (control || cursorLine_ >= lastFull)
            ScrollLines(1, 1, false);
        else
            SetCursorLine(cursorLine_ + 1);
        break;
    // Keys not handled here go to the base class, which lets the parent have them, and skip the
    // repaint below.
    default: QWidget::keyPressEvent(event); return;
    }
    UpdateScrollBar();
    UpdateLines();
}

void DgDisasmMfcView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A wheel notch is 120 units and moves 3 lines; 240 gives 6 and 40 gives 1.
    const int lines = 3 * std::abs(delta) / 120;
    // One line per call, because the cursor follows by a single row for each call.
    for (int i = 0; i < lines; ++i) ScrollLines(delta > 0 ? 0 : 1, 1, true);
}

void DgDisasmMfcView::mousePressEvent(QMouseEvent* event) {
    const int y = event->pos().y() - LinesTop();
    // A negative y lies in the bar. A click on a cut-off last row is brought back to the last full
    // one.
    if (y >= 0) SetCursorLine(y / lineHeight_);
    setFocus();
}

void DgDisasmMfcView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this event in place of the second press, so the cursor is set here before the
    // breakpoint is toggled on its row.
    mousePressEvent(event);
    const int x = event->pos().x();
    if (x >= -horizontalOffset_ && x < kMargin - horizontalOffset_) OnCommand(kToggleBreakpoint);
}

void DgDisasmMfcView::contextMenuEvent(QContextMenuEvent* event) {
    // exec returns after the choice was carried out, so the menu can be freed at the end of this
    // function.
    std::unique_ptr<QMenu> menu(BuildContextMenu());
    // Opened by key, the menu appears just below the cursor row; by mouse, at the pointer.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? mapToGlobal(QPoint(0, LinesTop() + (cursorLine_ + 1) * lineHeight_))
                          : event->globalPos();
    menu->exec(at);
}

void DgDisasmMfcView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // While the window has the focus the debugger steps by instructions.
    DgFlowController::Instance().EnterDisassemblyMode();
    // The cursor bar is drawn only with the focus, so the lines need a repaint.
    UpdateLines();
}

bool DgDisasmMfcView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int y = help->pos().y() - LinesTop();
        std::string text;
        // Only the glyph margin has tips. The row comes from the height below the bar: 45 pixels
        // with 20-pixel lines is row 2.
        if (y >= 0 && help->pos().x() < kMargin - horizontalOffset_ &&
            model_.Lines().BreakpointTextAtLine(static_cast<std::size_t>(y / lineHeight_), text)) {
            // Limits the tip to 1023 bytes, counted before conversion to a QString.
            if (text.size() > 1023) text.resize(1023);
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}
