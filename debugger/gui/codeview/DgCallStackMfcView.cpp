/*
 * Shows the call stack as a list whose rows are painted by RowDelegate straight from rows_, not
 * from the list items. Refill rebuilds rows_, the items and currentFrame_ together and ends in
 * Relayout, which measures the width the delegate reports as size hint. Context handler events
 * drive refilling, repainting and greying, while keys, double clicks and menu commands act on the
 * handler in return. Row 0 is the pending call, so a frame's index is its row minus one
 * throughout.
 */
#include "debugger/gui/codeview/DgCallStackMfcView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgBreakpointIcons.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/kit/DkExecutor.h"

namespace {

// The view constructed last, or null once that one is destroyed.
DgCallStackMfcView* gInstance = nullptr;

// The icon column left of the texts.
constexpr int kIconColumn = 20;
const QColor kPendingRowColour(220, 220, 220);
// Content-storage scopes: the window's own entry, and the factory's entry shared by all layouts.
constexpr int kWindowScope = 1, kFactoryScope = 3;

}  // namespace

// Draws a row as the window shows it: the pending-call row on grey, the selection, the
// breakpoint icons, the current-frame arrow and the row's text.
class DgCallStackMfcView::RowDelegate : public QStyledItemDelegate {
public:
    // The view is also the delegate's QObject parent, so the delegate is deleted with it and the
    // reference stays valid.
    explicit RowDelegate(DgCallStackMfcView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        // The list's items and rows_ are separate containers; an item without a matching entry is
        // skipped rather than read out of bounds.
        if (row < 0 || static_cast<std::size_t>(row) >= view_.rows_.size()) return;
        const DgCallStackRow& data = view_.rows_[static_cast<std::size_t>(row)];
        const QPalette& palette = option.palette;
        const bool enabled = view_.isEnabled();
        const bool highlighted = (option.state & QStyle::State_Selected) != 0;
        QColor text = palette.color(QPalette::Text);
        painter->save();
        if (enabled) {
            if (row == 0) {
                // The extra 10000 pixels carry the grey past the row's own width to the right edge
                // of the viewport, where clipping ends it.
                painter->fillRect(option.rect.adjusted(0, 0, 10000, 0), kPendingRowColour);
                text = Qt::black;
            }
            // The highlight covers the text area only; the icon column goes back to the base
            // colour so that the icons stay readable. On row 0 this paints over the grey.
            if (highlighted) {
                QRect icons = option.rect;
                icons.setWidth(kIconColumn);
                painter->fillRect(icons, palette.color(QPalette::Base));
                painter->fillRect(option.rect.adjusted(kIconColumn, 0, 0, 0), palette.color(QPalette::Highlight));
                text = palette.color(QPalette::HighlightedText);
            } else if (row != 0) {
                painter->fillRect(option.rect, palette.color(QPalette::Base));
            }
        } else {
            // A disabled window gets no fills here, not even the grey of row 0, only the palette's
            // disabled text colour.
            text = palette.color(QPalette::Disabled, QPalette::Text);
        }
        // Centres the 13-pixel icon: in a row 15 high the offset is 7 - 6 = 1, leaving one pixel
        // free above and below.
        const int y = option.rect.top() + option.rect.height() / 2 - 6;
        const QRect iconRect(option.rect.left(), y, 16, 13);
        // All categories draw into the same rectangle in the map's name order, so later names lie
        // on top. A category without an entry in the icon table draws nothing.
        if (data.hasBreakpoints)
            for (const auto& [category, on] : data.categories)
                if (const DgBreakpointIconEntry* entry = DgBreakpointIconTable::Get().Find(category))
                    (on ? entry->enabledIcon : entry->disabledIcon).paint(painter, iconRect);
        if (row == 0 && !data.functionText.empty()) {
            // The pending call: a small arrow into the call.
            painter->setPen(QPen(Qt::darkBlue, 2));
            painter->drawLine(iconRect.left() + 3, y + 6, iconRect.left() + 12, y + 6);
            painter->drawLine(iconRect.left() + 9, y + 3, iconRect.left() + 12, y + 6);
            painter->drawLine(iconRect.left() + 9, y + 9, iconRect.left() + 12, y + 6);
        }
        // Drawn after the breakpoint icons so that the arrow stays on top. Frame 0 sits on row 1
        // and has its own icon; outer frames share the other one.
        if (row >= 1 && row - 1 == view_.currentFrame_)
            DgLoadIcon(view_.currentFrame_ == 0 ? DgIcon::kCurrentPosition : DgIcon::kFramePosition)
                .paint(painter, iconRect);
        painter->setPen(text);
        const QRect textRect = option.rect.adjusted(kIconColumn, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          QString::fromStdString(DgCallStackRows::Text(data, view_.showArguments_, false)));
        if ((option.state & QStyle::State_HasFocus) && view_.hasFocus()) {
            painter->setPen(QPen(text, 1, Qt::DotLine));
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and
            // height, hence the -1 to stay inside the row.
            painter->drawRect(option.rect.adjusted(kIconColumn, 0, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Each row reports the widest row's width, so the horizontal scroll range fits the longest
        // text. The minimum height of 15 leaves room for the icon.
        return QSize(view_.widestRow_, std::max(QFontMetrics(option.font).height(), 15));
    }

private:
    DgCallStackMfcView& view_;
};

DgCallStackMfcView::DgCallStackMfcView(QWidget* parent) : QListWidget(parent) {
    setObjectName("CallStack");
    DgInstallHelpKey(this, "DG_WND_CALLSTACK");
    // Several rows can be selected at once, so commands that need one frame have to ask
    // SelectedFrameIndex.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new RowDelegate(*this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets Qt measure one item for the whole list, which is valid because sizeHint does not depend
    // on the index.
    setUniformItemSizes(true);
    gInstance = this;
}

DgCallStackMfcView::~DgCallStackMfcView() {
    // A view created later may have taken over the pointer; destroying the older one must not
    // clear it.
    if (gInstance == this) gInstance = nullptr;
}

DgCallStackMfcView* DgCallStackMfcView::Instance() { return gInstance; }

void DgCallStackMfcView::OnInitialUpdate() {
    setWindowTitle(QString::fromStdString(DgCodeText(DgCodeTexts::kCallStackTitle)));
    Refill();
    // The window starts greyed when a function context exists, the same test that kExecuting
    // applies; kStopped enables it again.
    setEnabled(!DgContextHandler::HasFunctionContext());
}

// Rebuilding the list also drops the selection. Without a context handler the current frame is 0
// and only the pending-call row remains.
void DgCallStackMfcView::Refill() {
    clear();
    rows_ = DgCallStackRows::Fill();
    currentFrame_ = DgContextHandler::Exists() ? static_cast<int>(DgContextHandler::Instance().CurrentIndex()) : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Passing the list as parent appends the item, so item i belongs to rows_[i]. It gets no
        // text because the delegate paints from rows_.
        auto* item = new QListWidgetItem(this);
        const DgCallStackRow& row = rows_[i];
        // What the row overlay of a row too wide for the list shows.
        item->setToolTip(QString::fromStdString(DgCallStackRows::Text(row, showArguments_, true) +
                                                DgCallStackRows::OverlayExtra(row)));
    }
    Relayout();
}

// Must run whenever rows_ or showArguments_ changes, since both affect the width. A longest text
// of 180 pixels gives 180 + 20 = 200; an empty list keeps the minimum of 1.
void DgCallStackMfcView::Relayout() {
    widestRow_ = 1;
    const QFontMetrics metrics(font());
    for (const DgCallStackRow& row : rows_)
        widestRow_ = std::max(widestRow_, metrics.horizontalAdvance(QString::fromStdString(
                                              DgCallStackRows::Text(row, showArguments_, false))) +
                                              kIconColumn);
    // Size hints are taken up by a new layout; a repaint alone would keep the old scroll range.
    doItemsLayout();
    viewport()->update();
}

void DgCallStackMfcView::SetShowArguments(bool on) {
    showArguments_ = on;
    Relayout();
}

void DgCallStackMfcView::HandleEvent(const DgContextHandlerEvent& event) {
    switch (event.code) {
    case DgContextHandlerEvent::kPreviousTaken: {
        // Only the arrow moves, so a repaint is enough and the selection survives, which a refill
        // would lose.
        const int current =
            DgContextHandler::Exists() ? static_cast<int>(DgContextHandler::Instance().CurrentIndex()) : 0;
        if (current != currentFrame_) {
            currentFrame_ = current;
            viewport()->update();
        }
        break;
    }
    case DgContextHandlerEvent::kExecuting:
        if (DgContextHandler::HasFunctionContext()) setEnabled(false);
        break;
    case DgContextHandlerEvent::kStopped: setEnabled(true); break;
    case DgContextHandlerEvent::kFramesRebuilt:
    case DgContextHandlerEvent::kFramesReset:
    // Breakpoint changes need a refill too, because the rows hold copies of the categories and
    // their states.
    case DgContextHandlerEvent::kBreakpointsChanged: Refill(); break;
    }
}

// With row 3 selected, `frame` becomes 2. With row 0 it is set to -1 and the result is false; with
// none or several rows it is left untouched.
bool DgCallStackMfcView::SelectedFrameIndex(int& frame) const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.size() != 1) return false;
    frame = row(selected.front()) - 1;
    return frame >= 0;
}

// 0xffff means that there was no usable frame. A failed location lookup returns its own status cut
// to 16 bits, and otherwise the result is that of the run itself.
std::uint16_t DgCallStackMfcView::OnRunToCursor() {
    int frame = 0;
    if (!SelectedFrameIndex(frame) || !DgContextHandler::Exists()) return 0xffff;
    const DgContextHandler& handler = DgContextHandler::Instance();
    // The index comes from the displayed rows, so it is checked against the handler's present
    // frame count.
    if (static_cast<std::size_t>(frame) >= handler.FrameCount()) return 0xffff;
    DcLocation at;
    if (const std::int32_t status = handler.Frame(static_cast<unsigned>(frame)).GetLocation(at); status != 0)
        return static_cast<std::uint16_t>(status);
    return DkGoToLocations({at});
}

// A negative index, which row 0 yields, is ignored. currentFrame_ is not changed here; HandleEvent
// and Refill take it from the handler.
void DgCallStackMfcView::ChooseFrame(int frame) {
    if (frame >= 0 && DgContextHandler::Exists())
        DgContextHandler::Instance().SelectFrame(static_cast<unsigned>(frame));
}

// kToggleEnabled counts as enabled without a selection too; OnCommand then does nothing for it.
bool DgCallStackMfcView::IsCommandEnabled(std::uint32_t id) const {
    if (id == kShowArguments || id == kToggleEnabled) return true;
    if (id == kGoToFrame || id == kToggleBreakpoint || (id >= kToggleCategory && id <= kLastCategoryCommand))
        return HasSingleSelectedFrame();
    return false;
}

// The result tells whether the id belongs to this window, not whether anything happened: a frame
// command without a single selected frame still returns true.
bool DgCallStackMfcView::OnCommand(std::uint32_t id) {
    int frame = 0;
    const bool single = SelectedFrameIndex(frame);
    if (id == kShowArguments) {
        SetShowArguments(!showArguments_);
        return true;
    }
    if (id != kGoToFrame && id != kToggleBreakpoint && id != kToggleEnabled &&
        !(id >= kToggleCategory && id <= kLastCategoryCommand))
        return false;
    if (!single || !DgContextHandler::Exists()) return true;
    DgContextHandler& handler = DgContextHandler::Instance();
    // The plain toggle passes -1 as category, while a category command passes its offset: id 34431
    // gives 34431 - 34429 = 2, the index BuildContextMenu used.
    if (id == kGoToFrame)
        ChooseFrame(frame);
    else if (id == kToggleBreakpoint)
        handler.ToggleBreakpointAtFrame(static_cast<unsigned>(frame), -1);
    else if (id == kToggleEnabled)
        handler.ToggleEnabledAtFrame(static_cast<unsigned>(frame));
    else
        handler.ToggleBreakpointAtFrame(static_cast<unsigned>(frame), static_cast<int>(id - kToggleCategory));
    return true;
}

// The menu is a child of the view, but the caller may delete it sooner, as contextMenuEvent does.
// Item states are fixed when the menu is built.
QMenu* DgCallStackMfcView::BuildContextMenu() {
    auto* menu = new QMenu(this);
    const auto add = [&](std::uint32_t id, const std::string& label) {
        QAction* action = menu->addAction(QString::fromStdString(label));
        action->setData(id);
        action->setEnabled(IsCommandEnabled(id));
        // The id is captured by value because the parameter is gone by the time the action fires.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    add(kGoToFrame, DgCodeText(DgCodeTexts::kGoToFrame));
    QAction* arguments = add(kShowArguments, DgCodeText(DgCodeTexts::kShowArguments));
    arguments->setCheckable(true);
    arguments->setChecked(showArguments_);
    menu->addSeparator();
    add(kToggleBreakpoint, DgCodeText(DgCodeTexts::kToggleBreakpoint));
    const std::vector<DkBreakCategoryHandle*> categories = DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType);
    // The ids 34429 to 34438 leave room for ten categories; further ones get no entry.
    for (std::size_t i = 0; i < categories.size() && kToggleCategory + i <= kLastCategoryCommand; ++i) {
        std::string label = DgCodeText(DgCodeTexts::kToggleCategoryBreakpoint);
        if (categories.size() > 1) label += " (" + DgBreakQueries::CategoryName(categories[i]) + ")";
        add(static_cast<std::uint32_t>(kToggleCategory + i), label);
    }
    add(kToggleEnabled, DgCodeText(DgCodeTexts::kToggleEnabled));
    return menu;
}

void DgCallStackMfcView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QListWidget::keyPressEvent(event);
        return;
    }
    const QList<QListWidgetItem*> selected = selectedItems();
    // Enter on a selection chooses its first row's frame. With nothing selected, a count above 1
    // means that there is a frame below the pending call, and the innermost one is chosen.
    if (!selected.empty())
        ChooseFrame(row(selected.front()) - 1);
    else if (count() > 1)
        ChooseFrame(0);
}

void DgCallStackMfcView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    // A double click below the last row hits no item and chooses nothing; one on row 0 passes -1,
    // which ChooseFrame ignores.
    if (QListWidgetItem* hit = itemAt(event->pos())) ChooseFrame(row(hit) - 1);
}

void DgCallStackMfcView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(BuildContextMenu());
    // A menu opened from the keyboard has no useful mouse position, so it appears near the view's
    // top left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : event->globalPos();
    menu->exec(at);
}

bool DgCallStackMfcView::SaveContent(IfContentStorage* storage) const {
    if (!storage) return false;
    storage->Save(kFactoryScope, "ViewArgs", showArguments_);
    // currentRow() is -1 when there is none, the same value RestoreContent takes as its default.
    storage->Save(kWindowScope, "Selection", currentRow());
    storage->Save(kWindowScope, "TopItem", verticalScrollBar()->value());
    storage->Save(kWindowScope, "ScrollH", horizontalScrollBar()->value());
    return true;
}

bool DgCallStackMfcView::RestoreContent(IfContentStorage* storage) {
    if (!storage) return false;
    bool arguments = true;
    int selection = -1, top = 0, scroll = 0;
    storage->Restore("ViewArgs", arguments, true);
    storage->Restore("Selection", selection, -1);
    storage->Restore("TopItem", top, 0);
    storage->Restore("ScrollH", scroll, 0);
    // The order matters: the argument display changes the row width and thus the scroll range, and
    // setting the current row may scroll the list. The scroll positions therefore come last.
    SetShowArguments(arguments);
    // The list may be shorter than when the layout was saved; a row that no longer exists is
    // ignored.
    if (selection != -1 && selection < count()) setCurrentRow(selection);
    horizontalScrollBar()->setValue(scroll);
    verticalScrollBar()->setValue(top);
    viewport()->update();
    return true;
}
