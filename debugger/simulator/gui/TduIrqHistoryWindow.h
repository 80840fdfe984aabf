#pragma once
#include <atomic>
#include <cstdint>

#include "debugger/gui/windows/DpListWindow.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/simulator/gui/TduIrqServices.h"

// The Interrupt Log window: the engine's log records, the newest last, at most 4096 rows. Rows
// come from the log's incoming queue, which the execution thread fills and this window drains
// in the GUI thread's idle time; a target reset (notification 2, on the kernel's thread) empties
// the window there too.
class TduIrqHistoryWindow : public DpListWindow, public DkNotifySubscriber {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 4096;
    static constexpr std::uint32_t kTargetReset = 2;

    explicit TduIrqHistoryWindow(TduIrqServices services, QWidget* parent = nullptr);
    ~TduIrqHistoryWindow() override;

    void InitColumns() override;
    bool OnIdle() override;
    bool SaveState(IfContentStorage& storage) override;
    bool LoadState(IfContentStorage& storage) override;
    void OnNotify(std::uint32_t code) override;

    // A header click: the same column as the last click in any log window turns the direction
    // round. The rows keep their order.
    void OnColumnClick(int column);
    bool SortDescending() const { return sortDirection_; }
    int SortColumn() const { return sortColumn_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRow(const TdInterruptLogRecord& record);

    TduIrqServices services_;
    bool sortDirection_ = false;
    int sortColumn_ = -1;
    int sortMark_ = -1;
    std::atomic<bool> resetPending_{false};
};
