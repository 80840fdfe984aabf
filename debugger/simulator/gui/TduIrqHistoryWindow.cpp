/*
 * Turns the engine's interrupt log records into list rows. Rows are made in AddRow, fed by OnIdle
 * from the engine's queue and by LoadState from its history. A reset notice, which comes on
 * another thread, just sets resetPending_; OnIdle does the clearing, so the list itself is touched
 * in the GUI thread. Header clicks record a sort column and direction without moving a row.
 */
#include "debugger/simulator/gui/TduIrqHistoryWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <cinttypes>
#include <cstdio>

#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfGuiThread.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

// The column clicked last in any log window of the module.
int g_lastClickedColumn = -1;

const char* EventText(std::uint32_t event) {
    switch (event) {
    case TdInterruptLogRecord::Triggered: return "Triggered";
    case TdInterruptLogRecord::Forced: return "Forced";
    case TdInterruptLogRecord::Expired: return "Expired";
    case TdInterruptLogRecord::Executing: return "Executing";
    case TdInterruptLogRecord::Finished: return "Finished";
    default: return "";
    }
}

}  // namespace

TduIrqHistoryWindow::TduIrqHistoryWindow(TduIrqServices services, QWidget* parent)
    : DpListWindow(parent), DkNotifySubscriber(kDkSubscribeLater), services_(std::move(services)) {
    setObjectName("InterruptLog");
    connect(header(), &QHeaderView::sectionClicked, this, &TduIrqHistoryWindow::OnColumnClick);
    header()->setSectionsClickable(true);
    // Subscribing comes last so that OnNotify, which runs on another thread, cannot reach a window
    // still under construction.
    Subscribe();
}

// Ends the notices before resetPending_ and the base classes are destroyed.
TduIrqHistoryWindow::~TduIrqHistoryWindow() { Unsubscribe(); }

void TduIrqHistoryWindow::InitColumns() {
    InsertColumn("Cycles", 95, kLeft);
    InsertColumn("PC", 105, kLeft);
    InsertColumn("Interrupt", 150, kLeft);
    InsertColumn("Number", 80, kLeft);
    InsertColumn("Status", 150, kLeft);
}

void TduIrqHistoryWindow::OnNotify(std::uint32_t code) {
    if (code != kTargetReset) return;
    resetPending_.store(true, std::memory_order_release);
    // The empty task just gives the GUI thread something to process, so that idle work follows
    // even when no other event is due.
    IfPostToGuiThread([] {});
}

bool TduIrqHistoryWindow::OnIdle() {
    DpListWindow::OnIdle();
    // Clearing comes before draining, so records still queued are shown after a reset instead of
    // being wiped with the old rows. The exchange reads and clears the flag in one step, so a
    // reset arriving later is kept for the next pass.
    if (resetPending_.exchange(false, std::memory_order_acq_rel)) DeleteAllItems();
    if (!IsInitialUpdateDone()) return false;
    for (TdInterruptLogRecord record; services_.engine->DrainLog(record);) AddRow(record);
    return false;
}

void TduIrqHistoryWindow::AddRow(const TdInterruptLogRecord& record) {
    char cycles[24], pc[16], number[16];
    std::snprintf(cycles, sizeof cycles, "%" PRIu64, record.cycles);
    // The low 32 bits are shown: 0x100000010 appears as 0x00000010.
    std::snprintf(pc, sizeof pc, "0x%.8X", static_cast<unsigned>(record.pc & 0xffffffffu));
    std::snprintf(number, sizeof number, "%d", record.id);
    int row = InsertItem(cycles, kAppend);
    SetCellText(row, 1, pc);
    SetCellText(row, 2, record.name);
    SetCellText(row, 3, number);
    SetCellText(row, 4, EventText(record.event));
    scrollTo(model()->index(row, 0));
    // The row added at index 4096 is the 4097th, so the oldest goes and 4096 remain.
    if (row == kMaxRows) DeleteItem(0);
}

void TduIrqHistoryWindow::OnColumnClick(int column) {
    // The shared column starts at -1, so the first click just picks a column; a second click on
    // the same one turns the direction.
    if (column == g_lastClickedColumn) sortDirection_ = !sortDirection_;
    sortColumn_ = g_lastClickedColumn = column;
    sortMark_ = currentIndex().isValid() ? currentIndex().row() : -1;
}

void TduIrqHistoryWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Tdu_Irqlogpane");
        return;
    }
    DpListWindow::keyPressEvent(event);
}

bool TduIrqHistoryWindow::SaveState(IfContentStorage& storage) {
    QModelIndex top = indexAt(QPoint(0, 0));
    storage.Save(1, "Sort", sortDirection_);
    storage.Save(1, "SortIx", sortColumn_);
    storage.Save(1, "TopItem", top.isValid() ? top.row() : 0);
    storage.Save(1, "ScrollH", horizontalScrollBar()->value());
    return DpListWindow::SaveState(storage);
}

bool TduIrqHistoryWindow::LoadState(IfContentStorage& storage) {
    DpListWindow::LoadState(storage);
    storage.Restore("Sort", sortDirection_, false);
    storage.Restore("SortIx", sortColumn_, -1);
    DeleteAllItems();
    for (const TdInterruptLogRecord& record : services_.engine->History()) AddRow(record);
    return true;
}
