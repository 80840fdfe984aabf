#pragma once
#include <QDialog>
#include <string>

class DlsTermIOLog;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The Terminal I/O Log File dialog: logging on or off, and the file. Confirming a file that
// exists, or replacing a log in use, asks first; the new log starts empty.
class DlsTermIOLogDlg : public QDialog {
public:
    static constexpr const char* kDefaultName = "$PROJ_DIR$\\TermIO.log";
    static constexpr const char* kExists = " %1% already exists.\nDo you want to replace it?";
    static constexpr const char* kInUse = "A log file is already in use. Replace the existing log file?";

    DlsTermIOLogDlg(DlsTermIOLog& log, QWidget* parent = nullptr);

    QCheckBox* Enable() const { return enable_; }
    QLineEdit* Name() const { return name_; }
    // OK: false keeps the dialog open.
    bool Confirm();

private:
    void EnableControls();
    void Browse();

    DlsTermIOLog& log_;
    QCheckBox* enable_;
    QLineEdit* name_;
    QPushButton* browse_;
};
