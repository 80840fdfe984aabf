#pragma once
#include "ide/framework/gui/CTreePropSheet.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QLabel;

// The stack plug-in's options page: the analysis on and off, overflow warnings above a
// threshold, stack-pointer warnings, where warnings go, the trigger function and the stack
// window's byte limit. OK copies the page into the settings and tells every handler of the
// settings event, changed or not.
class StackSettingsPage : public IfPropertyPage {
public:
    static constexpr const char* kPageName = "STACK_SETTINGS_PAGE_NAME";
    explicit StackSettingsPage(QWidget* parent = nullptr);

    // The controls' enabling from the check boxes.
    void UpdateControls();
    bool Validate() override;
    void OnOK() override;

protected:
    // F1 anywhere on the page opens its help topic.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCheckBox* Box(const char* text, int id);

    QCheckBox *enabled_, *overflow_, *sp_, *trigger_, *limit_;
    QLineEdit *threshold_, *triggerName_, *byteLimit_;
    QRadioButton *logOnly_, *alsoBox_;
    QLabel* warnHowLabel_;
};
