#pragma once
#include <memory>
#include <string>

#include <QDialog>
#include <QLineEdit>

#include "ide/app/IaHelpPage.h"
#include "ide/app/IaKeyBindingsModel.h"

class IaAccelManager;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The key capture field: every key pressed in it (shortcuts and system keys included) only
// changes the combination it shows.
class IaAcceleratorEdit : public QLineEdit {
public:
    explicit IaAcceleratorEdit(QWidget* parent = nullptr);
    bool GetAccel(AccelKey& key) const { return capture_.GetAccel(key); }

protected:
    bool event(QEvent* event) override;

private:
    IaKeyCapture capture_;
};

// Asks whether a key already in use moves to the command chosen: the message and two radio
// buttons, keep (288) or move (289).
class IaShortcutCollisionDlg : public QDialog {
public:
    IaShortcutCollisionDlg(const std::string& message, QWidget* parent = nullptr);
    // The index of the radio button chosen when the dialog ended with OK; 0 otherwise.
    int Answer() const;
};

// The key bindings page of the options dialog: categories of commands from the main menu,
// their primary and secondary keys, assign, add, remove and reset; OK hands the bindings to
// the accelerator manager.
class IaKeyBindingsPage : public IaHelpPage {
public:
    IaKeyBindingsPage(IaAccelManager& manager, const IfMenu& menu);
    ~IaKeyBindingsPage() override;

    const IaKeyBindingsModel& Model() const { return *model_; }
    void OnOK() override;

private:
    void ShowCategory();
    void UpdateButtons();
    void Assign(bool primary);
    void RemovePrimary();
    void RemoveSecondary();
    void Reset();
    int SelectedRow() const;

    IaAccelManager& manager_;
    std::unique_ptr<IaKeyBindingsModel> model_;
    QComboBox* categories_;
    QTreeWidget* list_;
    IaAcceleratorEdit* capture_;
};
