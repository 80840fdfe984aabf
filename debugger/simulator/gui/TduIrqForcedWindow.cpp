/*
 * Lists the simulator's interrupt types and lets the user force one to occur. Refresh turns the
 * types into rows; triggering joins the name and description of the current row into one line, has
 * the services create an interrupt from it and queues that for the engine. The bar above the list
 * holds the trigger button and is polled from the window's idle work, so both follow the
 * simulation being switched on or off.
 */
#include "debugger/simulator/gui/TduIrqForcedWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

// Packs the colour with red in the lowest byte: red 0x80, green 0x70 and blue 0x60 give 0x607080.
std::int32_t GrayText() {
    QColor gray = QPalette().color(QPalette::Disabled, QPalette::Text);
    return gray.red() | (gray.green() << 8) | (gray.blue() << 16);
}

}  // namespace

// Reads the engine through the window at once, so the window must already have its services.
TduIrqForcedDialogBar::TduIrqForcedDialogBar(TduIrqForcedWindow& window, QWidget* parent)
    : QWidget(parent), window_(window), lastEnabled_(window.Services().engine->IsSimulationEnabled()) {
    setObjectName(QString::number(kBarId));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* text = new QLabel(this);
    text->setObjectName("50200");
    trigger_ = new QPushButton("Trigger", this);
    trigger_->setObjectName("50199");
    trigger_->setEnabled(lastEnabled_);
    layout->addWidget(text, 1);
    layout->addWidget(trigger_);
    connect(trigger_, &QPushButton::clicked, this, [this] { window_.TriggerSelected(); });
}

// Runs on every idle call, so it returns early unless the state changed; otherwise the rows would
// be rebuilt all the time.
void TduIrqForcedDialogBar::UpdateTrigger() {
    bool enabled = window_.Services().engine->IsSimulationEnabled();
    if (enabled == lastEnabled_) return;
    lastEnabled_ = enabled;
    trigger_->setEnabled(enabled);
    window_.Refresh();
}

TduIrqForcedWindow::TduIrqForcedWindow(TduIrqServices services, QWidget* parent)
    : DpListWindow(parent), services_(std::move(services)) {
    setObjectName("ForcedInterrupt");
    TduEnumerateInterruptTypes(services_, types_);
}

TduIrqForcedWindow::~TduIrqForcedWindow() = default;

// The pane is the parent of the bar and the list and deletes them with itself. It has no parent of
// its own, so the caller must take it over. The window comes first because the bar needs a
// reference to it.
QWidget* TduIrqForcedWindow::CreatePane(TduIrqServices services, TduIrqForcedWindow** made) {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* window = new TduIrqForcedWindow(std::move(services), pane);
    window->bar_ = new TduIrqForcedDialogBar(*window, pane);
    layout->addWidget(window->bar_);
    layout->addWidget(window, 1);
    pane->resize(400, 400);
    if (made) *made = window;
    return pane;
}

void TduIrqForcedWindow::InitColumns() {
    nameColumn_ = InsertColumn("Interrupt", 150, kLeft);
    descriptionColumn_ = InsertColumn("Description", 250, kLeft);
}

// Adds the rows in the order of the types, so a row number is also a type index, which
// AcceptCellEdit relies on. Descriptions can be edited only if the simulation is on and interrupts
// can be created.
void TduIrqForcedWindow::Refresh() {
    DeleteAllItems();
    bool enabled = services_.engine->IsSimulationEnabled();
    bool editable = enabled && services_.CanCreateInterrupts();
    for (int i = 0; i < types_.Count(); ++i) {
        int row = InsertItem(types_.Name(i), kAppend, enabled ? -1 : GrayText());
        SetCellText(row, descriptionColumn_, TduDescriptionWithoutName(types_.Description(i)));
        SetCellEditable(row, descriptionColumn_, editable);
    }
}

void TduIrqForcedWindow::IdleWork() {
    if (bar_) bar_->UpdateTrigger();
}

// Validates the name and new text joined as TriggerSelected joins them. A refused text gives a
// warning and leaves the stored type unchanged.
bool TduIrqForcedWindow::AcceptCellEdit(int row, int column, const std::string& text) {
    if (column != descriptionColumn_) return false;
    std::string name;
    GetCellText(row, nameColumn_, name);
    std::string error = services_.Validate(name + " " + text);
    if (!error.empty()) {
        if (services_.warn) services_.warn(error);
        return false;
    }
    types_.SetText(row, text);
    return true;
}

void TduIrqForcedWindow::OnRowDoubleClick(int row) {
    // The button is disabled while the simulation is off, but a double click is not, so it needs
    // its own test.
    if (services_.engine->IsSimulationEnabled()) TriggerSelected();
}

// Returns true once the interrupt is queued. Without a current row, or if none can be created, it
// returns false; only the second case warns.
bool TduIrqForcedWindow::TriggerSelected() {
    int row = currentIndex().isValid() ? currentIndex().row() : -1;
    std::string name, description;
    if (!GetCellText(row, nameColumn_, name)) return false;
    GetCellText(row, descriptionColumn_, description);
    std::string line = name + " " + description;
    std::string error;
    std::shared_ptr<TdMaskInterrupt> interrupt = services_.Create(line, error);
    if (!interrupt) {
        if (services_.warn) services_.warn(error);
        return false;
    }
    TdInterruptSettings settings;
    settings.forced = true;
    settings.enabled = true;
    settings.infiniteHold = true;
    settings.probability = 100;
    // The order goes through the engine's queue, which the execution thread takes in before its
    // next instruction: the GUI thread never changes the engine's lists while the target runs.
    services_.engine->OrderInterrupt(std::move(interrupt), settings);
    // While the target is stopped no instruction follows to take the order in, so it is done here.
    // Without an isRunning function the target counts as stopped.
    if (!services_.isRunning || !services_.isRunning()) services_.engine->TakeOrders();
    return true;
}

void TduIrqForcedWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Tdu_IrqForcedWindow");
        return;
    }
    DpListWindow::keyPressEvent(event);
}

bool TduIrqForcedWindow::SaveState(IfContentStorage& storage) {
    DpListWindow::SaveState(storage);
    QModelIndex top = indexAt(QPoint(0, 0));
    // No selection is stored as -1, and an empty list stores 0 as its top row.
    storage.Save(1, "Selection", currentIndex().isValid() ? currentIndex().row() : -1);
    storage.Save(1, "TopItem", top.isValid() ? top.row() : 0);
    storage.Save(1, "ScrollH", horizontalScrollBar()->value());
    return true;
}

bool TduIrqForcedWindow::LoadState(IfContentStorage& storage) {
    DpListWindow::LoadState(storage);
    int top = 0, scrollH = 0, selection = -1;
    storage.Restore("TopItem", top, 0);
    storage.Restore("ScrollH", scrollH, 0);
    storage.Restore("Selection", selection, -1);
    // The list may be shorter than when it was saved, so a row that no longer exists is ignored.
    if (selection >= 0 && selection < GetRowCount()) {
        QModelIndex index = model()->index(selection, 0);
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Making a row current can scroll the view, so the scroll positions are restored after the
    // selection.
    horizontalScrollBar()->setValue(scrollH);
    if (top > 0 && top < GetRowCount()) scrollTo(model()->index(top, 0), QAbstractItemView::PositionAtTop);
    viewport()->update();
    return true;
}
