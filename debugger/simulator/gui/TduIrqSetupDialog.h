#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "debugger/simulator/gui/TduIrqServices.h"

// The Interrupt Setup dialog: the engine's orders as copies, edited in a list and handed back
// on OK; the simulation switch acts at once.
class TduIrqSetupDialog : public QDialog {
    Q_OBJECT
public:
    TduIrqSetupDialog(TduIrqServices services, std::uint64_t now, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    const std::vector<TduIrqEntry>& Orders() const { return orders_; }
    // The row texts as the list shows them (interrupt, type, status, next activation).
    std::vector<std::string> RowTexts(int row) const;
    // The status text of an order, as the Status column shows it.
    std::string StatusText(const TduIrqEntry& order) const;

    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnDeleteAll();
    void accept() override;

    // The settings dialog of New and Edit; tests answer it themselves.
    std::function<bool(class TduIrqSettingsDialog&)> runSettings;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();
    void Fill();
    void SetButtons();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    int SelectedRow() const;
    // A running instance of an order that was removed elsewhere.
    bool StandsForInstance(const TduIrqEntry& order) const { return order.rearmed; }
    bool AddFromSettings(const TdInterruptSettings& settings, const std::string& name, const std::string& description);
    void Warn(const std::string& text) const;

    TduIrqServices services_;
    std::uint64_t now_;
    std::vector<TduIrqEntry> orders_;
    std::vector<TduIrqEntry> instances_;
    QCheckBox* simulation_;
    QTreeWidget* list_;
    QPushButton *new_, *edit_, *delete_, *deleteAll_;
    bool filling_ = false;
};

// The Edit Interrupt dialog: one order's interrupt, description and timing.
class TduIrqSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TduIrqSettingsDialog(TduIrqServices services, TdInterruptSettings& settings, std::string& name,
                         std::string& description, bool editMode, QWidget* parent = nullptr);

    QComboBox* Interrupt() const { return interrupt_; }
    QLineEdit* Description() const { return description_; }
    QLineEdit* FirstActivation() const { return first_; }
    QLineEdit* RepeatInterval() const { return repeat_; }
    QSpinBox* Variance() const { return variance_; }
    QSpinBox* Probability() const { return probability_; }
    QRadioButton* InfiniteHold() const { return infinite_; }
    QRadioButton* FiniteHold() const { return finite_; }
    QLineEdit* HoldTime() const { return hold_; }
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowTypeDescription(int index);

    TduIrqServices services_;
    TduInterruptList types_;
    TdInterruptSettings& settings_;
    std::string& name_;
    std::string& descriptionText_;
    QComboBox* interrupt_;
    QLineEdit* description_;
    QLineEdit *first_, *repeat_, *hold_;
    QSpinBox *variance_, *probability_;
    QRadioButton *infinite_, *finite_;
};
