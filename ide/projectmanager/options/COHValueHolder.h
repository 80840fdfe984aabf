#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class COHOption;
class COHOptionMediator;
class QWidget;

// The dialog side of one option while a page edits it: a working copy of the option that the
// controls change, written into the page's controls (ToDialog), read back when a control is
// used (OnControl), checked before the page is left (Validate). The working copy is carried
// into the settings by the settings context (CopyValueTo) only when the dialog's OK commits.
//
// `page` is the window whose children are named by control id (COHDialogPage); `set` is the
// mediator through which behaviours read other options and changes are announced (Notify).
class COHOptionValueHolder {
public:
    virtual ~COHOptionValueHolder() = default;
    // The working copy the page edits (the holder owns it).
    virtual COHOption* GetWorkingCopy() = 0;
    // Shows the working value and enables the controls unless the holder is read-only.
    virtual void ToDialog(QWidget& page, COHOptionMediator& set) = 0;
    // A control of the option was used: its value goes into the working copy, silently.
    virtual void OnControl(int id, QWidget& page, COHOptionMediator& set) = 0;
    // 1 accepts; 0 has shown the behaviour's message and put the focus on the control.
    virtual int Validate(QWidget& page, COHOptionMediator& set) = 0;
    virtual void SetReadOnly(int readOnly) = 0;
    // Lets the holder take over a control when its page is built; 1 unless it failed.
    virtual int AttachControl(int id, QWidget& page) = 0;
};

// The value holder of an option's kind: a working copy of `option`; `settingsOption` is the
// option of the same descriptor in the settings the dialog shows while the holder is read-only
// (not owned, may be null). Null for an option of no known kind.
std::unique_ptr<COHOptionValueHolder> COHNewValueHolder(const COHOption& option, const COHOption* settingsOption);

// The user interactions the holders start, replaceable so that tests answer them.
struct COHDialogHooks {
    // A warning box with an OK button.
    std::function<void(QWidget* parent, const std::string& text)> message;
    // A file dialog: open (true) or save, the start path, the default extension, the filter in
    // the form "Library Files (*.r18) | *.r18||"; the chosen path or nothing when cancelled.
    std::function<bool(QWidget* parent, bool open, const std::string& start, const std::string& extension,
                       const std::string& filter, std::string& chosen)>
        fileDialog;
    // A question with Yes and No buttons: true for Yes.
    std::function<bool(QWidget* parent, const std::string& text)> question;
    // A pop-up menu below `button` of (command, text) entries: the chosen command or 0.
    std::function<unsigned(QWidget* button, const std::vector<std::pair<unsigned, std::string>>& entries)> menu;
};
COHDialogHooks& COHHooks();
// The Qt forms of the hooks (message box, file dialog, menu).
void COHResetHooks();
