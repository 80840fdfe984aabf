/*
 * Shows one stack as a list of rows under a bar with a stack selector and a usage gauge. Choosing
 * a stack or changing the settings marks a refresh as pending; Refresh then rebuilds rows_ through
 * StackBuildRows, fills the list from it and updates the bar. List row and rows_ index are the
 * same number, which is how an edit finds the memory or variable to write. The columns depend on
 * the variables option, so columns_ maps each kind of column to its present position, or to -1
 * while it is hidden.
 */
#include "debugger/plugins/stack/StackWindow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkValue.h"
#include "debugger/plugins/stack/StackTexts.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

constexpr int kStateLevel = 2;
constexpr std::int32_t kGreen = 0x00ff00;  // 0x00bbggrr
constexpr const char* kWidthKeys[5] = {"AddressColWidth", "StackColWidth", "SymbolColWidth", "ValueColWidth",
                                       "FrameColWidth"};

}  // namespace

// ---- the bar ----------------------------------------------------------------------------------

StackDialogBar::Progress::Progress(QWidget* parent) : QWidget(parent) {
    setObjectName("51232");
    setMinimumSize(50, 16);
}

void StackDialogBar::Progress::Set(double sp, double usage, const StackInfo& info) {
    sp_ = sp;
    usage_ = usage;
    info_ = info;
    update();
}

// A usage of -1.0, meaning none is known, is shown as 0 percent. Otherwise the fraction is cut,
// not rounded: 0.425 gives 42. The finished text is limited to 256 bytes.
std::string StackDialogBar::Progress::GetToolTipText() const {
    const std::int64_t size = info_.end - info_.start;
    const int percent = usage_ > 0 ? static_cast<int>(usage_ * 100) : 0;
    std::string text = ResFormatStr(ResFormat(kStackToolTip) % info_.used % size % percent % info_.start.ToString() %
                                    info_.end.ToString());
    if (text.size() > 256) text.resize(256);
    return text;
}

QColor StackDialogBar::Progress::FillColour() const {
    const StackSettings& settings = StackSettings::Instance();
    // The comparison is strict, so at a threshold of 90 a usage of 0.9 stays grey and 0.95 turns
    // red. The settings are read at each paint, so a new threshold shows with the next repaint.
    if (settings.OverflowWarningsEnabled && usage_ * 100 > settings.WarningThreshold) return QColor(255, 0, 0);
    return QColor(128, 128, 128);
}

void StackDialogBar::Progress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = rect();
    if (!StackData::Instance().IsActive()) {
        painter.fillRect(client, palette().color(QPalette::Button));
        return;
    }
    const QRect r = client.adjusted(1, 1, -1, -1);
    const int w = r.width();
    // -1.0 is a marker that is assigned, not computed, so the exact comparison works.
    // StackDialogBar::Update passes it when no stack is selected.
    if (usage_ != -1.0) {
        // Both rectangles include their corner points, hence the x + 1 for the free part. In a
        // client 102 pixels wide, r runs from 1 to 100; a usage of 0.25 gives x = 26, so 1 to 26
        // is used and 27 to 100 free.
        const int x = r.left() + static_cast<int>(w * usage_);
        painter.fillRect(QRect(QPoint(r.left(), r.top()), QPoint(x, r.bottom())), FillColour());
        painter.fillRect(QRect(QPoint(x + 1, r.top()), r.bottomRight()), QColor(225, 225, 225));
    }
    // Drawn after the two fills, which would otherwise cover the line. The pen width 0 gives a
    // line one pixel wide at any scale.
    if (sp_ != -1.0) {
        const int x = r.left() + static_cast<int>(w * sp_);
        painter.setPen(QPen(QColor(0, 255, 0), 0));
        painter.drawLine(x, r.top(), x, r.bottom());
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // An outline reaches one pixel beyond the rectangle's width and height, so it is made one
    // smaller to keep the right and bottom edges inside the widget.
    painter.drawRect(client.adjusted(0, 0, -1, -1));
}

bool StackDialogBar::Progress::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), QString::fromStdString(GetToolTipText()), this);
        return true;
    }
    return QWidget::event(e);
}

StackDialogBar::StackDialogBar(StackWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName(QString::number(kBarId));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 7, 2);
    selector_ = new QComboBox(this);
    selector_->setObjectName("51229");
    progress_ = new Progress(this);
    layout->addWidget(selector_);
    layout->addWidget(progress_, 1);
    // The activated signal comes from a user's choice, not from setCurrentIndex, so Init can
    // refill the selector without selecting a stack again.
    connect(selector_, qOverload<int>(&QComboBox::activated), this, [this](int index) { window_.SelectStack(index); });
}

// The names are added in the order of GetStacks, so an index in the selector is also the stack's
// index. A negative selection leaves the present list alone.
void StackDialogBar::Init(int selected) {
    if (selected < 0) return;
    std::vector<std::string> names;
    window_.GetStackNames(names);
    selector_->clear();
    for (const std::string& name : names) selector_->addItem(QString::fromStdString(name));
    selector_->setCurrentIndex(selected);
}

void StackDialogBar::Update() {
    const StackData& data = StackData::Instance();
    const int stack = window_.SelectedStack();
    StackInfo info;
    if (stack >= 0) data.GetStackInfo(stack, info);
    progress_->Set(stack >= 0 ? data.GetSpPosition(stack) : -1.0, stack >= 0 ? data.GetUsage(stack) : -1.0, info);
    // Init adds nothing while no stack is selected, so the selector may still be empty when the
    // first stack becomes available.
    if (selector_->count() == 0 && stack >= 0) Init(stack);
}

// ---- the window -------------------------------------------------------------------------------

void StackWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("STACK_PLUGIN_WINDOW");
        return;
    }
    DpListWindow::keyPressEvent(event);
}

StackWindow::StackWindow(QWidget* parent)
    : DpListWindow(parent), DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)) {
    setObjectName("STACK2");
}

StackWindow::~StackWindow() = default;

// Builds the pane with the bar above the list. The pane has no parent, so the caller takes it
// over; the bar and the window are its children and are deleted with it. SelectStack has to
// precede Init, which needs a valid selected_. The made pointer may be null.
QWidget* StackWindow::CreatePane(StackWindow** made) {
    auto* pane = new QWidget;
    pane->setObjectName("StackPane");
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* window = new StackWindow(pane);
    window->bar_ = new StackDialogBar(*window, pane);
    layout->addWidget(window->bar_);
    layout->addWidget(window, 1);
    pane->resize(300, 350);
    window->OnInitialUpdate();
    window->SelectStack(0);
    window->bar_->Init(window->selected_);
    if (made) *made = window;
    return pane;
}

void StackWindow::InitColumns() { RebuildColumns(); }

void StackWindow::RebuildColumns() {
    // The present widths must be saved before the columns are deleted, so that a width the user
    // has dragged survives the rebuild. Hidden columns have position -1 and keep the width saved
    // earlier.
    for (int kind = 0; kind < 5; ++kind)
        if (columns_[kind] >= 0) widths_[kind] = GetColumnWidth(columns_[kind]);
    while (GetColumnCount() > 0) DeleteColumn(0);
    for (int& column : columns_) column = -1;
    const int shown = options_.ShowVariables ? 5 : 2;
    for (int kind = 0; kind < shown; ++kind)
        columns_[kind] = InsertColumn(kStackColumnHeaders[kind], widths_[kind], kind == 0 ? kCentre : kLeft);
}

int StackWindow::GetStackNames(std::vector<std::string>& names) const {
    std::vector<DkStackInfo> stacks;
    StackData::Instance().GetStacks(stacks);
    names.clear();
    for (const DkStackInfo& stack : stacks) names.push_back(stack.name);
    return static_cast<int>(names.size());
}

// An index out of range selects the first stack, so 5 with three stacks becomes 0; with no stacks
// the selection is -1. The direction is stored here because Refresh needs it to find the stack
// pointer's row.
void StackWindow::SelectStack(int stack) {
    std::vector<DkStackInfo> stacks;
    const int count = StackData::Instance().GetStacks(stacks);
    if (count <= 0)
        selected_ = -1;
    else
        selected_ = stack < 0 || stack >= count ? 0 : stack;
    descending_ = selected_ < 0 || StackData::IsDescendingStack(stacks[selected_].kind);
    SetRefreshPending();
}

void StackWindow::Refresh() {
    // Building the rows reads target memory, which needs a stopped target. While it runs, the old
    // rows stay on show but disabled.
    if (DkIsTargetExecuting()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    setUpdatesEnabled(false);
    rows_.clear();
    std::vector<DkStackInfo> stacks;
    StackData& data = StackData::Instance();
    // GetStacks fills stacks as part of the condition, and the bound on selected_ is tested before
    // it is used as an index. Without a valid stack pointer the list stays empty.
    if (selected_ >= 0 && selected_ < data.GetStacks(stacks) && data.IsSpValid())
        StackBuildRows(stacks[selected_], options_, rows_);
    // The scroll position must be taken before DeleteAllItems discards it. With 100 rows and 20 to
    // a page, a top row of 80 or more counts as being at the end.
    const int oldTop = indexAt(QPoint(0, 0)).isValid() ? indexAt(QPoint(0, 0)).row() : 0;
    const int perPage = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
    const bool atEnd = oldTop + perPage >= GetRowCount();
    DeleteAllItems();
    for (const StackRow& row : rows_) {
        const int index = InsertItem(row.texts[0], kAppend);
        for (size_t c = 1; c < row.texts.size(); ++c) SetCellText(index, static_cast<int>(c), row.texts[c]);
        SetCellFontStyle(index, columns_[StackRow::kLocation], 4);
        SetCellFontStyle(index, columns_[StackRow::kData], 4);
        if (options_.ShowVariables) {
            const std::string& value = row.texts[StackRow::kValue];
            // Padding and rows without a value have no variable to assign to, so their value cell
            // stays read-only.
            if (!value.empty() && row.texts[StackRow::kVariable].find("<pad>") == std::string::npos)
                SetCellEditable(index, columns_[StackRow::kValue], true);
        }
        SetCellEditable(index, columns_[StackRow::kData], true);
    }
    if (!rows_.empty()) {
        // Rows are in address order. A descending stack has its stack pointer at the low end of
        // the live part, so in the first row; an ascending one has it in the last.
        const int spRow = descending_ ? 0 : static_cast<int>(rows_.size()) - 1;
        SetCellBackColor(spRow, columns_[StackRow::kLocation], kGreen);
    }
    const int count = GetRowCount();
    auto show = [this](int row) { scrollTo(model()->index(row, 0)); };
    if (count > 0) {
        // A view that was resting at the stack pointer's end stays there as the stack grows or
        // shrinks; otherwise the old top row is restored.
        if (descending_ && oldTop == 0)
            show(0);
        else if (!descending_ && atEnd)
            show(count - 1);
        else if (oldTop < count) {
            // scrollTo moves no further than it must to make a row visible. Going a page below
            // first and then back puts the old row at the top: with oldTop 30 and 20 rows a page,
            // row 50 is shown, then row 30.
            show(std::min(count - 1, oldTop + perPage));
            show(oldTop);
        } else {
            show(0);
        }
    }
    if (bar_) bar_->Update();
    setUpdatesEnabled(true);
}

bool StackWindow::AcceptCellEdit(int row, int column, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    const DkContext context = DkContext::GetCurrentContext();
    DkExpression expression;
    // The typed text is an expression, not just a number, evaluated in the debugger's current
    // context. If it fails to compile or evaluate, the edit is refused before anything is written.
    if (expression.CompileIn(text, context, false) != 0) return false;
    DkValue value;
    if (expression.EvaluateIn(value, context, false) != 0) return false;
    const StackRow& target = rows_[row];
    if (column == columns_[StackRow::kData]) {
        std::uint64_t number = 0;
        if (!value.GetInteger(&number)) return false;
        switch (target.width) {
        case 1: {
            // The casts keep the low bytes that fit the row's unit: 0x1234 typed into a one-byte
            // row writes 0x34.
            const auto unit = static_cast<std::uint8_t>(number);
            return DkWriteMemory8(target.location, 1, &unit, 8, nullptr) == 0;
        }
        case 2: {
            const auto unit = static_cast<std::uint16_t>(number);
            return DkWriteMemory16(target.location, 1, &unit, 16, nullptr) == 0;
        }
        case 4: {
            const auto unit = static_cast<std::uint32_t>(number);
            return DkWriteMemory32(target.location, 1, &unit, 32, nullptr) == 0;
        }
        default: return false;
        }
    }
    // While the variables are hidden this column's position is -1, so the second test keeps a
    // column of -1 from matching it.
    if (column == columns_[StackRow::kValue] && column >= 0) return target.value.Assign(value) == 0;
    return false;
}

bool StackWindow::IsChecked(std::uint32_t id) const {
    switch (id) {
    case kShowVariables: return options_.ShowVariables;
    case kShowOffsets: return options_.ShowOffsets;
    case kUnitWidth1: return options_.UnitWidth == 1;
    case kUnitWidth2: return options_.UnitWidth == 2;
    case kUnitWidth4: return options_.UnitWidth == 4;
    default: return false;
    }
}

void StackWindow::OnCommand(std::uint32_t id) {
    switch (id) {
    case kShowVariables:
        options_.ShowVariables = !options_.ShowVariables;
        // Must follow the flip of the option, which it reads, and precede the Refresh below, which
        // fills the columns by their new positions.
        RebuildColumns();
        break;
    case kShowOffsets: options_.ShowOffsets = !options_.ShowOffsets; break;
    case kUnitWidth1: options_.UnitWidth = 1; break;
    case kUnitWidth2: options_.UnitWidth = 2; break;
    case kUnitWidth4: options_.UnitWidth = 4; break;
    case kOptions: IfShowGlobalOptionsDialog("STACK_SETTINGS_PAGE_NAME"); break;
    default: return;
    }
    Refresh();
}

bool StackWindow::OnContextMenu(int, const QPoint& point) {
    QMenu menu(this);
    struct Entry {
        std::uint32_t id;
        const char* text;
    };
    const Entry entries[] = {{kShowVariables, "Show &Variables"}, {kShowOffsets, "Show &Offsets"},
                             {kUnitWidth1, "&1 Byte Units"},      {kUnitWidth2, "&2 Byte Units"},
                             {kUnitWidth4, "&4 Byte Units"},      {kOptions, "O&ptions..."}};
    for (const Entry& entry : entries) {
        if (entry.id == kUnitWidth1 || entry.id == kOptions) menu.addSeparator();
        QAction* action = menu.addAction(entry.text);
        if (entry.id != kOptions) {
            action->setCheckable(true);
            action->setChecked(IsChecked(entry.id));
        }
        const std::uint32_t id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // exec returns when the menu closes, so the menu on the stack outlives its actions while a
    // chosen command runs.
    menu.exec(point);
    return true;
}

bool StackWindow::SaveState(IfContentStorage& storage) {
    storage.Save(kStateLevel, "ShowVariables", options_.ShowVariables);
    storage.Save(kStateLevel, "ShowOffsets", options_.ShowOffsets);
    storage.Save(kStateLevel, "UnitWidth", options_.UnitWidth);
    storage.Save(kStateLevel, "SelectedStack", selected_);
    // With the variables hidden, the widths of the last three columns are not saved, and a later
    // load gives those without a stored value their defaults.
    const int saved = options_.ShowVariables ? 5 : 2;
    for (int kind = 0; kind < saved; ++kind)
        storage.Save(kStateLevel, kWidthKeys[kind],
                     columns_[kind] >= 0 ? GetColumnWidth(columns_[kind]) : widths_[kind]);
    return true;
}

bool StackWindow::LoadState(IfContentStorage& storage) {
    storage.Restore("ShowVariables", options_.ShowVariables, true);
    storage.Restore("ShowOffsets", options_.ShowOffsets, true);
    int width = 1, stack = 0;
    storage.Restore("UnitWidth", width, 1);
    // A stored width other than 2 or 4 becomes 1, so a 3 or an 8 is shown as single bytes.
    options_.UnitWidth = width == 2 || width == 4 ? width : 1;
    storage.Restore("SelectedStack", stack, 0);
    const int defaults[5] = {95, 95, 90, 60, 60};
    for (int kind = 0; kind < 5; ++kind) storage.Restore(kWidthKeys[kind], widths_[kind], defaults[kind]);
    // The widths just read are the ones to show: no column's present width replaces them.
    for (int& column : columns_) column = -1;
    while (GetColumnCount() > 0) DeleteColumn(0);
    // Needs ShowVariables and the widths restored above, since they decide which columns are made
    // and how wide.
    RebuildColumns();
    // The stored index may not fit the present stacks, so the bar is given the corrected selected_
    // and not the stored number.
    SelectStack(stack);
    if (bar_) {
        bar_->Init(selected_);
        bar_->Update();
    }
    return true;
}

// The byte limit changes the rows and the threshold changes the bar's colour; the pending refresh
// brings both up to date.
void StackWindow::HandleEvent(const StackSettingsEvent&) { SetRefreshPending(); }
