#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "ide/framework/gui/CTreePropSheet.h"

class DlsTermIOSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The input source and mode of Terminal I/O: keyboard (buffered or direct) or a file (text or
// binary), and on the options page also where input is echoed and whether target resets are
// shown. A file source needs a file that can be read; a changed name closes the input file, so
// that the next read opens the new one.
class DlsTermIOOptionsPage : public IfPropertyPage {
public:
    static constexpr const char* kDefaultName = "$PROJ_DIR$\\TermIOInput.txt";
    static constexpr const char* kNoFile = "No file selected.";
    static constexpr const char* kCannotOpen = "Terminal I/O : Can't open file %1%\nChanging input mode to keyboard.";

    // `optionsPage`: with the echo and reset boxes. `closeInputFile` is called when the name changed.
    DlsTermIOOptionsPage(DlsTermIOSettings& settings, bool optionsPage, std::function<void()> closeInputFile,
                         QWidget* parent = nullptr);

    bool Validate() override;
    void OnOK() override;

private:
    void SourceChanged();
    void Browse();
    QRadioButton* Radio(const char* text, int id);
    QCheckBox* Box(const char* text, int id);

    DlsTermIOSettings& settings_;
    bool optionsPage_;
    std::function<void()> closeInputFile_;
    std::string shownName_;
    QRadioButton *keyboard_, *file_, *buffered_, *direct_, *text_, *binary_;
    QLineEdit* name_;
    QPushButton* browse_;
    QCheckBox *echoLog_ = nullptr, *echoWindow_ = nullptr, *showReset_ = nullptr;
};

// The Input Mode dialog of the Terminal I/O window: the page's source and mode alone.
class DlsTermIOInputDlg : public QDialog {
public:
    DlsTermIOInputDlg(DlsTermIOSettings& settings, std::function<void()> closeInputFile, QWidget* parent = nullptr);
    DlsTermIOOptionsPage* Page() const { return page_; }
    // OK: false keeps the dialog open.
    bool Confirm();

private:
    DlsTermIOOptionsPage* page_;
};
