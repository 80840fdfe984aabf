/*
 * Shows one page of the model's rows in a table, with its own scroll bar, zone list and address
 * box. Positions are zone row numbers, an address divided by the bytes per row: list item i shows
 * row top_ + i, and the model is asked for top_ + i - anchorRow_, since its indexes count from the
 * anchor. Scrolling, keys and commands change top_, the anchor or the selection, and Reposition
 * rebuilds the model's rows around anchorLocation_ and redraws. Zone changes go to the model first
 * and come back through HandleEvent, which moves the view.
 */
#include "debugger/gui/memory/DgSymMemoryMfcView.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/shellkit/IfContentStorage.h"
#include "common/winutil/YuCmdComboBox.h"
#include "debugger/gui/session/DgHelpKey.h"

using dkit::DcLocation;

// One page of list items over the model's rows; changed rows are red.
class DgSymMemoryListModel : public QAbstractTableModel {
public:
    explicit DgSymMemoryListModel(DgSymMemoryMfcView& view) : view_(view) {}
    int rowCount(const QModelIndex& parent) const override {
        // The table holds just the visible page, so a zone of millions of rows costs no more than
        // a screen of items.
        return parent.isValid() ? 0 : static_cast<int>(view_.page_);
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(view_.model_.Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        DgSymMemoryAbstractView& model = view_.model_;
        // While the target runs, cells stay empty and the model is not asked for memory.
        if (!index.isValid() || model.TargetRunning()) return {};
        const std::int64_t row = view_.top_ + index.row() - view_.anchorRow_;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // While the scroll box is dragged, memory is read only once it is released.
            if (view_.tracking_ && model.IsMemoryColumn(index.column())) {
                view_.redrawPending_ = true;
                return QString();
            }
            return QString::fromStdString(model.CellText(row, index.column()));
        }
        if (role == Qt::ForegroundRole && model.GetRow(row).changed) return QColor(255, 0, 0);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const auto& columns = view_.model_.Columns();
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            static_cast<std::size_t>(section) >= columns.size())
            return {};
        return QString::fromStdString(view_.model_.FindColumn(section).title);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        DgSymMemoryAbstractView& model = view_.model_;
        const std::int64_t row = view_.top_ + index.row() - view_.anchorRow_;
        if (model.FindColumn(index.column()).editable && !model.GetRow(row).raw) flags |= Qt::ItemIsEditable;
        // A variable's row drags its name out; raw memory has none.
        if (!model.GetRow(row).raw) flags |= Qt::ItemIsDragEnabled;
        return flags;
    }
    QStringList mimeTypes() const override { return {"text/plain"}; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty()) return nullptr;
        const std::int64_t row = view_.top_ + indexes.front().row() - view_.anchorRow_;
        const DgSymMemoryRow& shown = view_.model_.GetRow(row);
        if (shown.raw) return nullptr;
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(shown.GetName()));
        return data;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        const std::int64_t row = view_.top_ + index.row() - view_.anchorRow_;
        const bool done = view_.model_.EditCell(row, index.column(), value.toString().toStdString());
        if (done) {
            view_.redrawPending_ = true;
            // The edit refreshed its own row, but other rows may show the same memory or depend on
            // it; a rebuild lays them out afresh.
            view_.Reposition(view_.top_);
        }
        return done;
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    DgSymMemoryMfcView& view_;
};

namespace {

// bar must already have a layout, which takes the button in; bar owns the button as its parent.
QToolButton* BarButton(QWidget* bar, const char* id, const char* text) {
    auto* button = new QToolButton(bar);
    button->setObjectName(id);
    button->setText(text);
    button->setAutoRaise(true);
    bar->layout()->addWidget(button);
    return button;
}

}  // namespace

DgSymMemoryMfcView::DgSymMemoryMfcView(QWidget* parent)
    : QWidget(parent), DgSymMemoryViewSubject::Handler(&model_), bar_(new QWidget(this)) {
    setObjectName("SymbolicMemory");
    DgInstallHelpKey(this, "DG_SYMMEMORY_WINDOW");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_->setObjectName("1864");
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(2, 2, 2, 2);
    goTo_ = new YuCmdComboBox(bar_);
    goTo_->setObjectName("4256");
    goTo_->setMinimumContentsLength(16);
    barLayout->addWidget(goTo_);
    zones_ = new QComboBox(bar_);
    zones_->setObjectName("4257");
    barLayout->addWidget(zones_);
    connect(BarButton(bar_, "4258", "<"), &QToolButton::clicked, this, [this] { NextVariable(true); });
    connect(BarButton(bar_, "4259", ">"), &QToolButton::clicked, this, [this] { NextVariable(false); });
    barLayout->addStretch();
    connect(goTo_, &YuCmdComboBox::EnterCommand, this, [this] { GoToTyped(goTo_->Text()); });
    // activated fires for a user's choice and not for setCurrentIndex, so the index set in
    // HandleEvent does not come back as another command.
    connect(zones_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnCommand(kCmdFirstZone + static_cast<std::uint32_t>(index)); });
    layout->addWidget(bar_);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    list_ = new QTableView(body);
    list_->setObjectName("SymbolicMemoryList");
    items_ = std::make_unique<DgSymMemoryListModel>(*this);
    list_->setModel(items_.get());
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    // Resized divides the viewport's height by this row height to get the page size.
    list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(list_->font()).height() + 4);
    // The list's own bar would span one page; scroll_ covers the whole zone instead.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Both need the filter: key presses arrive at the list, while resizes and drops arrive at its
    // viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    list_->setDragEnabled(true);
    list_->setAcceptDrops(true);
    list_->viewport()->setAcceptDrops(true);
    const QFontMetrics metrics(list_->font());
    for (const DgSymMemoryColumn& column : model_.Columns())
        list_->setColumnWidth(column.position, column.defaultWidth < 0 ? metrics.horizontalAdvance("0x00000000") + 8
                                                                       : column.defaultWidth);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
        // selecting_ is set while the code itself moves the selection, so a change that passes
        // this test is taken as the user's pick.
        if (!selecting_ && index.isValid()) selected_ = top_ + index.row();
    });
    scroll_ = new QScrollBar(Qt::Vertical, body);
    connect(scroll_, &QScrollBar::sliderPressed, this, [this] { tracking_ = true; });
    // During a drag the anchor follows the slider, and sliderReleased repeats the move with
    // tracking_ off so that the data and value cells get filled in.
    connect(scroll_, &QScrollBar::sliderMoved, this, [this](int p) { SetAnchorAndTop(p, -1, p); });
    connect(scroll_, &QScrollBar::sliderReleased, this, [this] {
        tracking_ = false;
        SetAnchorAndTop(scroll_->value(), -1, scroll_->value());
    });
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollBy(1); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollBy(-1); break;
        case QAbstractSlider::SliderPageStepAdd: ScrollBy(page_); break;
        case QAbstractSlider::SliderPageStepSub: ScrollBy(-page_); break;
        default: return;
        }
        // The bar shows the view's own top, not the step the slider took.
        QMetaObject::invokeMethod(
            this, [this] { SetScrollRange(); }, Qt::QueuedConnection);
    });
    bodyLayout->addWidget(list_);
    bodyLayout->addWidget(scroll_);
    layout->addWidget(body);

    for (const std::string& name : model_.ZoneNames()) zones_->addItem(QString::fromStdString(name));
    zones_->setCurrentIndex(model_.CurrentZoneIndex());
    anchorLocation_ = DcLocation(model_.CurrentZone(), model_.CurrentZone().GetStart());
    anchorRow_ = static_cast<std::int64_t>(anchorLocation_.GetAddress() >> model_.BytesPerRowLog2());
    Reposition(0);
}

// Defined here because items_ deletes a DgSymMemoryListModel, which is a complete type in this
// file.
DgSymMemoryMfcView::~DgSymMemoryMfcView() = default;

void DgSymMemoryMfcView::SetPage(std::int64_t page) {
    page_ = std::max<std::int64_t>(1, std::min<std::int64_t>(page, static_cast<std::int64_t>(model_.ZoneRowCount())));
    // rowCount reads page_, so the table has to be told to drop its old items.
    items_->Reset();
}

void DgSymMemoryMfcView::SetScrollRange() {
    scrollMax_ = static_cast<std::int64_t>(model_.ZoneRowCount()) - 1;
    if (scrollMax_ < page_) page_ = static_cast<std::int64_t>(model_.ZoneRowCount());
    // With signals on, setting the bar could be taken for the user moving it.
    scroll_->blockSignals(true);
    // The largest top leaves the last page full: 16384 rows and a page of 20 give 16383 - 20 + 1 =
    // 16364, showing rows 16364 to 16383.
    scroll_->setRange(0, static_cast<int>(std::max<std::int64_t>(scrollMax_ - page_ + 1, 0)));
    scroll_->setPageStep(static_cast<int>(page_));
    scroll_->setValue(static_cast<int>(top_));
    scroll_->blockSignals(false);
}

// Testing the first and last shown row is enough, because the built rows are one unbroken run of
// indexes.
bool DgSymMemoryMfcView::HoldsShownRows() {
    return model_.IsRowIndexValid(top_ - anchorRow_) && model_.IsRowIndexValid(top_ + page_ - 1 - anchorRow_);
}

void DgSymMemoryMfcView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resized();
}

void DgSymMemoryMfcView::Resized() {
    const int rowHeight = std::max(list_->verticalHeader()->defaultSectionSize(), 1);
    const int height = list_->viewport()->height();
    const std::int64_t n = std::max(height / rowHeight, 1);
    // A resize that keeps the number of full rows needs no work: 215 pixels at 20 per row give the
    // same 10 as 200.
    if (n == page_) return;
    SetPage(n);
    model_.SetVisibleRows(static_cast<std::int32_t>(page_));
    SetScrollRange();
    if (!HoldsShownRows()) Reposition(top_);
}

void DgSymMemoryMfcView::Redraw() {
    // Resetting the items loses the table's selection, so it is set again below when the selected
    // row is on the page.
    items_->Reset();
    if (selected_ >= top_ && selected_ < top_ + page_) {
        selecting_ = true;
        list_->selectionModel()->setCurrentIndex(items_->index(static_cast<int>(selected_ - top_), 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selecting_ = false;
    }
}

// A top of -1 asks for the anchor in the middle: anchor row 1000 with a page of 20 gives 990, held
// between 0 and the last full page. Another top is taken as it is. The rows are rebuilt around the
// anchor and not around top, so callers must keep the two close or the page falls outside the
// built rows.
void DgSymMemoryMfcView::Reposition(std::int64_t top) {
    if (top == -1) {
        top = anchorRow_ - page_ / 2;
        top = std::max<std::int64_t>(top, 0);
        top = std::min<std::int64_t>(top, std::max<std::int64_t>(scrollMax_ - page_ + 1, 0));
    }
    top_ = top;
    model_.RebuildRows(anchorLocation_);
    redrawPending_ = false;
    Redraw();
    SetScrollRange();
}

// The anchor's address comes from its row number, so row 16 at 4 bytes per row is 0x40. The number
// is first clamped to the zone, against a freshly computed scrollMax_. The row is selected last,
// since Reposition may set a different top_ and SelectRow needs the final page.
void DgSymMemoryMfcView::SetAnchorAndTop(std::int64_t anchor, std::int64_t selected, std::int64_t top) {
    scrollMax_ = static_cast<std::int64_t>(model_.ZoneRowCount()) - 1;
    anchor = std::clamp<std::int64_t>(anchor, 0, std::max<std::int64_t>(scrollMax_, 0));
    anchorRow_ = anchor;
    anchorLocation_ = DcLocation(model_.CurrentZone(), static_cast<std::uint64_t>(anchor) << model_.BytesPerRowLog2());
    Reposition(top);
    SelectRow(selected);
}

// A row off the page is remembered but not highlighted; -1 clears the selection and leaves the
// focus where it is.
void DgSymMemoryMfcView::SelectRow(std::int64_t row) {
    selected_ = row;
    selecting_ = true;
    if (row < top_ || row >= top_ + page_)
        list_->selectionModel()->clearSelection();
    else
        list_->selectionModel()->setCurrentIndex(items_->index(static_cast<int>(row - top_), 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selecting_ = false;
    if (row >= 0) list_->setFocus();
}

DgSymMemoryRow& DgSymMemoryMfcView::RowOfItem(int item) { return model_.GetRow(top_ + item - anchorRow_); }

DcLocation DgSymMemoryMfcView::SelectedLocation() {
    // A selection off the page gives way to the first shown row.
    const int item = selected_ >= top_ && selected_ < top_ + page_ ? static_cast<int>(selected_ - top_) : 0;
    return RowOfItem(item).location;
}

void DgSymMemoryMfcView::GoTo(const DcLocation& location) {
    const std::int64_t first = top_ - anchorRow_, last = top_ + page_ - 1 - anchorRow_;
    if (model_.IsRowIndexValid(first) && model_.IsRowIndexValid(last)) {
        const std::uint64_t a = location.GetAddress();
        // A location well inside the page is merely selected, without scrolling. With rows from
        // 0x100 to 0x14C, 0x104 passes both tests; 0x14C fails, as 0x14F lies past the last row's
        // address, so the view centres on it instead.
        if (a >= model_.GetRow(first).location.GetAddress() + 3 && a + 3 <= model_.GetRow(last).location.GetAddress()) {
            SelectRow(anchorRow_ + model_.RowIndexOf(location));
            return;
        }
    }
    anchorLocation_ = location;
    anchorRow_ = static_cast<std::int64_t>(location.GetAddress() >> model_.BytesPerRowLog2());
    Reposition(-1);
    SelectRow(anchorRow_);
}

void DgSymMemoryMfcView::ScrollBy(std::int64_t n) {
    if (n == 0) return;
    const std::int64_t previous = selected_;
    const std::int64_t top = top_ + n;
    const std::int64_t oldTop = top_;
    // top_ is changed on trial so that HoldsShownRows tests the new page. If the built rows cover
    // it, redrawing is enough; if not and the page would leave the zone, the old top comes back;
    // otherwise the rows are rebuilt around the new top.
    top_ = top;
    if (HoldsShownRows()) {
        Redraw();
        SetScrollRange();
    } else if (top < 0 || top + page_ - 1 > scrollMax_) {
        top_ = oldTop;
    } else {
        SetAnchorAndTop(top, previous, top);
    }
    if (previous >= 0) SelectRow(previous);
}

void DgSymMemoryMfcView::MoveSelection(std::int64_t n) {
    const std::int64_t from = selected_ < 0 ? top_ : selected_;
    std::int64_t target = std::clamp<std::int64_t>(from + n, 0, std::max<std::int64_t>(scrollMax_, 0));
    if (target < top_ || target >= top_ + page_) {
        const std::int64_t index = target - anchorRow_;
        if (model_.IsRowIndexValid(index)) {
            // Scrolls just far enough: a target above the page becomes its first row, one below
            // becomes its last, so target 40 with a page of 20 gives top 21.
            top_ = target < top_ ? target : target - page_ + 1;
            Redraw();
            SetScrollRange();
        } else if (target >= top_ + page_) {
            const DcLocation at = SelectedLocation();
            // Below the built rows the move goes by address, n rows of the current width on from
            // the selected location.
            GoTo(DcLocation(at.GetZone(), at.GetAddress() + static_cast<std::uint64_t>(n * model_.BytesPerRow())));
            return;
        } else {
            SetAnchorAndTop(target, target, target);
        }
    }
    SelectRow(target);
}

void DgSymMemoryMfcView::NextVariable(bool backward) {
    const DcLocation from = SelectedLocation();
    DcLocation found;
    if (model_.FindSymbolLocation(from, backward, found)) {
        GoTo(found);
        return;
    }
    QApplication::beep();
    GoTo(from);
}

// The view moves when the model answers with kZoneChanged; text it cannot resolve brings no event,
// and the view stays where it is.
void DgSymMemoryMfcView::GoToTyped(const std::string& text) { model_.GoToExpression(text); }

bool DgSymMemoryMfcView::OnCommand(std::uint32_t id) {
    if (id == kCmdNextVariable || id == kCmdPreviousVariable) {
        NextVariable(id == kCmdPreviousVariable);
        return true;
    }
    if (id >= kCmdBytesPerRow1 && id <= kCmdBytesPerRow4) {
        // The location is kept because row numbers change meaning with the row width: row 16 is
        // 0x40 at 4 bytes but 0x20 at 2. GoTo brings the view back to it after the rebuild.
        const DcLocation at = SelectedLocation();
        // The id's distance from kCmdBytesPerRow1 is the exponent: 0, 1 and 2 give 1, 2 and 4
        // bytes.
        model_.SetBytesPerRow(1 << (id - kCmdBytesPerRow1));
        redrawPending_ = true;
        SetScrollRange();
        Reposition(top_);
        GoTo(at);
        if (!HoldsShownRows()) SetAnchorAndTop(scrollMax_, -1, -1);
        return true;
    }
    if (id >= kCmdFirstZone && id < kCmdFirstZone + 50) {
        model_.SelectZone(static_cast<int>(id - kCmdFirstZone));
        return true;
    }
    return false;
}

void DgSymMemoryMfcView::HandleEvent(const DgSymMemoryViewEvent& event, DgSymMemoryAbstractView*) {
    switch (event.kind) {
    case DgSymMemoryViewEvent::kZoneChanged: {
        zones_->setCurrentIndex(event.zoneIndex);
        redrawPending_ = true;
        // Must come before GoTo, whose Reposition(-1) limits the top by scrollMax_ and would
        // otherwise use the old zone's size.
        scrollMax_ = static_cast<std::int64_t>(model_.ZoneRowCount()) - 1;
        // An explicit destination comes first, then the position saved when this zone was last
        // left, then the zone's start.
        if (event.goTo) {
            GoTo(event.location);
        } else if (const auto saved = savedPositions_.find(event.zone.GetId()); saved != savedPositions_.end()) {
            const auto [anchor, top, selected] = saved->second;
            SetAnchorAndTop(anchor, selected, top);
        } else {
            GoTo(DcLocation(event.zone, event.zone.GetStart()));
        }
        break;
    }
    case DgSymMemoryViewEvent::kZoneChanging:
        // The event still carries the old zone, so the position is filed under the zone being
        // left.
        savedPositions_[event.zone.GetId()] = {anchorRow_, top_, selected_};
        break;
    case DgSymMemoryViewEvent::kContentChanged:
        redrawPending_ = true;
        // Rebuilding around the unchanged anchor fetches the values again and lets the model mark
        // those that differ.
        Reposition(top_);
        break;
    default: setEnabled(!model_.TargetRunning()); break;
    }
}

bool DgSymMemoryMfcView::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_PageUp: MoveSelection(-page_); return true;
    case Qt::Key_PageDown: MoveSelection(page_); return true;
    // The last row becomes the anchor, and -1 lets Reposition limit the top so that the last page
    // is full.
    case Qt::Key_End: SetAnchorAndTop(scrollMax_, scrollMax_, -1); return true;
    case Qt::Key_Home: SetAnchorAndTop(0, 0, -1); return true;
    case Qt::Key_Up:
        if (modifiers & Qt::ShiftModifier)
            NextVariable(true);
        else
            MoveSelection(-1);
        return true;
    case Qt::Key_Down:
        if (modifiers & Qt::ShiftModifier)
            NextVariable(false);
        else
            MoveSelection(1);
        return true;
    default: return false;
    }
}

bool DgSymMemoryMfcView::DropText(const QMimeData& data) {
    if (!data.hasText()) return false;
    GoToTyped(data.text().trimmed().toStdString());
    return true;
}

bool DgSymMemoryMfcView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == list_->viewport()) Resized();
    if (watched == list_->viewport()) {
        // The list takes drops itself only to go to what they name.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasText()) {
                if (event->type() == QEvent::DragEnter) list_->setFocus();
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (DropText(*drop->mimeData())) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            }
            // Drops are consumed even without text, so the table does not handle them itself.
            return true;
        }
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == list_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDown(key->key(), key->modifiers())) return true;
    }
    if (event->type() == QEvent::Wheel) {
        // Caught for both the list and its viewport, since the table's own scrolling knows just
        // the current page.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DgSymMemoryMfcView::wheelEvent(QWheelEvent* event) {
    const int lines = QApplication::wheelScrollLines();
    // One notch is 120 units, negative when the wheel turns towards the user. With 3 lines per
    // notch, -120 / -120 = 1, times 3, moves the page down 3 rows.
    ScrollBy(static_cast<std::int64_t>(static_cast<std::int16_t>(event->angleDelta().y()) / -120) * lines);
    event->accept();
}

bool DgSymMemoryMfcView::SaveContent(IfContentStorage& storage) {
    // Widths are stored under the column titles, so a changed title loses its saved width.
    for (const DgSymMemoryColumn& column : model_.Columns())
        storage.Save(3, column.title.c_str(), list_->columnWidth(column.position));
    storage.Save(1, "zone", model_.CurrentZoneIndex());
    storage.Save(1, "scrollPos", static_cast<std::int64_t>(top_));
    storage.Save(1, "selectedRow", static_cast<std::int64_t>(selected_));
    storage.Save(1, "bytesPerRow", model_.BytesPerRow());
    storage.Save(1, "bytesPerRowLn2", model_.BytesPerRowLog2());
    return true;
}

bool DgSymMemoryMfcView::RestoreContent(IfContentStorage& storage) {
    const QFontMetrics metrics(list_->font());
    for (const DgSymMemoryColumn& column : model_.Columns()) {
        int width = 0;
        storage.Restore(column.title.c_str(), width, column.defaultWidth);
        // -1 is the default of the columns sized by the font, so the width is computed rather than
        // applied.
        list_->setColumnWidth(column.position, width == -1 ? metrics.horizontalAdvance("0x00000000") + 8 : width);
    }
    int zone = 0, bytes = 4, log2 = 2;
    std::int64_t top = 0, selected = -1;
    storage.Restore("zone", zone, 0);
    storage.Restore("scrollPos", top, std::int64_t{0});
    storage.Restore("selectedRow", selected, std::int64_t{-1});
    storage.Restore("bytesPerRow", bytes, 4);
    storage.Restore("bytesPerRowLn2", log2, 2);
    // The two stored forms must agree: 2 bytes with a log of 1 is accepted, 2 with a log of 2
    // falls back to 4 bytes per row.
    if (!model_.SetBytesPerRow(bytes) || model_.BytesPerRowLog2() != log2) model_.SetBytesPerRow(4);
    model_.SelectZone(zone);
    // Comes last: the row numbers depend on the row width and the zone, and SelectZone may itself
    // move the view through HandleEvent, which the stored position then overrides.
    SetAnchorAndTop(top, selected, top);
    return true;
}
