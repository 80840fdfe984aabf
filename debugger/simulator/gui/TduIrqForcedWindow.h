#pragma once
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "debugger/gui/windows/DpListWindow.h"
#include "debugger/simulator/gui/TduIrqServices.h"

class TduIrqForcedWindow;

// The bar above the Forced Interrupt list: its Trigger button follows the simulation switch.
class TduIrqForcedDialogBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarId = 25600;

    TduIrqForcedDialogBar(TduIrqForcedWindow& window, QWidget* parent);
    // The command update: when the switch changed since the last look, the button follows it
    // and the window is refreshed.
    void UpdateTrigger();
    QPushButton* Trigger() const { return trigger_; }

private:
    TduIrqForcedWindow& window_;
    QPushButton* trigger_;
    bool lastEnabled_;
};

// The Forced Interrupt window: the device's interrupt types, each of which can be raised at
// once. Descriptions may be edited in place while the simulation is on; an edit lives as long
// as the window.
class TduIrqForcedWindow : public DpListWindow {
    Q_OBJECT
public:
    TduIrqForcedWindow(TduIrqServices services, QWidget* parent = nullptr);
    ~TduIrqForcedWindow() override;

    void InitColumns() override;
    void Refresh() override;
    bool AcceptCellEdit(int row, int column, const std::string& text) override;
    void OnRowDoubleClick(int row) override;
    bool SaveState(IfContentStorage& storage) override;
    bool LoadState(IfContentStorage& storage) override;
    void IdleWork() override;

    // Raises the selected row's interrupt as a forced order; false when nothing was ordered.
    bool TriggerSelected();
    const TduInterruptList& Types() const { return types_; }
    const TduIrqServices& Services() const { return services_; }
    // The window with its bar above it, as the desktop shows it.
    static QWidget* CreatePane(TduIrqServices services, TduIrqForcedWindow** window = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TduIrqForcedDialogBar;
    TduIrqServices services_;
    TduInterruptList types_;
    TduIrqForcedDialogBar* bar_ = nullptr;
    int nameColumn_ = 0;
    int descriptionColumn_ = 1;
};
