#pragma once
#include <functional>
#include <string>

#include "debugger/gui/windows/DbuBpPage.h"

class QLineEdit;
class QPushButton;
class TriggerBreakpointDescr;

// The breakpoint dialog's "Trigger" page for the TriggerStart and TriggerStop categories: the
// breakpoint's type and the code location it marks. Editing the location makes, changes or
// drops the descriptor the dialog holds; leaving the page refuses a location outside the code
// zone.
class TriggerBreakpointPage : public DbuBpPage {
public:
    explicit TriggerBreakpointPage(bool start, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool OnApply() override;
    void ClearDescriptor() override { descr_ = nullptr; }
    BfUserBreakpointDescr* GetDescriptor() override;
    std::string Caption() const override { return "Trigger"; }
    bool IsStartPage() const { return start_; }

    QLineEdit* TypeField() const { return type_; }
    QLineEdit* Location() const { return location_; }

    // The "&..." button's location picker; tests answer it themselves.
    std::function<bool(std::string& location)> editLocation;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnLocationEdited(const QString& text);
    void OnPick();

    bool start_;
    TriggerBreakpointDescr* descr_ = nullptr;
    QLineEdit* type_;
    QLineEdit* location_;
    QPushButton* pick_;
};

// The pages of the two trigger categories in the breakpoint dialog, while the GUI module runs.
void TriggerRegisterBreakpointPages();
void TriggerUnregisterBreakpointPages();
