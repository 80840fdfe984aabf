#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/gui/windows/DbuBpPage.h"

namespace Dbu {

// The page of one breakpoint kind: every change in a control goes into the descriptor at once
// and is reported to the dialog; confirming saves the controls and checks the breakpoint. The
// five kinds differ only in which controls they have (the kind's data below), so one class
// serves them all.
class BreakpointPage : public DbuBpPage {
    Q_OBJECT
public:
    BreakpointPage(BpKind kind, BfUserBreakCategoryProvider& category, QWidget* parent = nullptr);

    void OnInit() override;
    void OnSetActive() override;
    bool OnApply() override;
    void ClearDescriptor() override { descr_ = nullptr; }
    BfUserBreakpointDescr* GetDescriptor() override { return descr_; }
    std::string Caption() const override;
    BpKind Kind() const { return kind_; }
    // The page's own change flag (the property page's modified state).
    bool IsPageModified() const { return pageModified_; }

    // The controls, found by their ids as object names too.
    QLineEdit* Location() const { return location_; }
    QLineEdit* SizeEdit() const { return size_; }
    QRadioButton* AutoSize() const { return auto_; }
    QRadioButton* ManualSize() const { return manual_; }
    QLineEdit* Condition() const { return condition_; }
    QRadioButton* ConditionTrue() const { return conditionTrue_; }
    QRadioButton* ConditionChanged() const { return conditionChanged_; }
    QLineEdit* SkipCount() const { return skip_; }
    QLineEdit* Action() const { return action_; }
    QLineEdit* Message() const { return message_; }
    QCheckBox* MessageStyle() const { return messageStyle_; }
    QPushButton* TaskButton() const { return task_; }
    QGroupBox* SizeGroup() const { return sizeGroup_; }

    // The Edit... button's location picker; tests answer it themselves.
    std::function<bool(std::string& location)> editLocation;
    // The Task button's dialog; tests answer it themselves.
    std::function<bool(bool& taskSpecific, std::uint32_t& task)> chooseTask;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Has(int control) const;
    void Changed(std::int32_t change);
    void OnLocationChanged(const QString& text);
    void OnSizeChanged();
    void OnSizeMode();
    void OnConditionChanged();
    void OnSkipChanged();
    void OnActionChanged();
    void OnMessageChanged();
    void OnAccessClicked();
    void OnTask();
    std::uint32_t AccessFromRadios() const;
    std::unique_ptr<UleBreakpointDescr> NewDescriptor() const;
    bool OfMyKind(BfUserBreakpointDescr* descr) const;

    BpKind kind_;
    BfUserBreakCategoryProvider& category_;
    UleBreakpointDescr* descr_ = nullptr;
    bool pageModified_ = false;
    bool loading_ = false;
    QLineEdit* location_ = nullptr;
    QPushButton* edit_ = nullptr;
    QGroupBox* sizeGroup_ = nullptr;
    QRadioButton* auto_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QLineEdit* size_ = nullptr;
    QRadioButton* readWrite_ = nullptr;
    QRadioButton* read_ = nullptr;
    QRadioButton* write_ = nullptr;
    QLineEdit* action_ = nullptr;
    QLineEdit* condition_ = nullptr;
    QRadioButton* conditionTrue_ = nullptr;
    QRadioButton* conditionChanged_ = nullptr;
    QLineEdit* skip_ = nullptr;
    QPushButton* task_ = nullptr;
    QLineEdit* message_ = nullptr;
    QCheckBox* messageStyle_ = nullptr;
};

}  // namespace Dbu

// The task dialog of the Task button: restricts a breakpoint to one of the target's tasks.
class CDbuTaskSpecificDlg : public QDialog {
    Q_OBJECT
public:
    CDbuTaskSpecificDlg(bool taskSpecific, std::uint32_t task, QWidget* parent = nullptr);
    bool TaskSpecific() const { return specific_->isChecked(); }
    // The chosen task, or -1 (as an unsigned value) with an empty task list.
    std::uint32_t Task() const;
    QComboBox* Tasks() const { return tasks_; }
    QCheckBox* Specific() const { return specific_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* tasks_;
    QCheckBox* specific_;
};

// Registers the five kinds' pages for their categories (STD_CODE, STD_SIMPLE_CODE, STD_LOG,
// STD_DATA, STD_IMM), as the breakpoint dialog finds them.
void DbuRegisterBreakpointPages();
