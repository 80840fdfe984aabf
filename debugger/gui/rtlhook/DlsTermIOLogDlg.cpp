/*
 * Lets the user turn the terminal log on or off and choose its file. The controls start from the
 * log's present state, and nothing reaches the log until OK calls Confirm. Confirm asks before
 * replacing a file or a running log, and its answer decides whether the dialog closes.
 */
#include "debugger/gui/rtlhook/DlsTermIOLogDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <boost/format.hpp>
#include <fstream>

#include "common/shellkit/IfArgVars.h"
#include "debugger/gui/rtlhook/DlsTermIOLog.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// kOkCancel and kOk are both 1 but serve differently: one is a flag passed to the message box, the
// other the answer that comes back.
constexpr unsigned kOkCancel = 1, kQuestion = 0x20, kSecondDefault = 0x100, kOk = 1;

// The variables are expanded first, as the log does, so the test looks at the file that would be
// written.
bool Readable(const std::string& name) {
    std::string text = name, failed;
    IfExpandSingleArgVars(text, false, failed);
    return std::ifstream(text).good();
}

// The flags add up to 0x121, with Cancel as the default button, so pressing Enter replaces
// nothing.
bool Ask(const std::string& text) { return IfMessageBox(text.c_str(), kOkCancel | kQuestion | kSecondDefault) == kOk; }

}  // namespace

DlsTermIOLogDlg::DlsTermIOLogDlg(DlsTermIOLog& log, QWidget* parent) : QDialog(parent), log_(log) {
    setObjectName("26625");
    setWindowTitle("Terminal I/O Log File");
    auto* layout = new QVBoxLayout(this);
    enable_ = new QCheckBox("&Enable Terminal I/O log file");
    enable_->setObjectName("52228");
    // Set before toggled is connected, which is why the constructor calls EnableControls itself at
    // the end.
    enable_->setChecked(log.Enabled());
    layout->addWidget(enable_);
    auto* row = new QHBoxLayout;
    name_ = new QLineEdit(QString::fromStdString(log.Name().empty() ? kDefaultName : log.Name()));
    name_->setObjectName("52232");
    browse_ = new QPushButton("&...");
    browse_->setObjectName("52234");
    row->addWidget(name_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(enable_, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    // OK goes through Confirm and not straight to accept, so a refused question leaves the dialog
    // open with its entries.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    EnableControls();
}

void DlsTermIOLogDlg::EnableControls() {
    name_->setEnabled(enable_->isChecked());
    browse_->setEnabled(enable_->isChecked());
}

void DlsTermIOLogDlg::Browse() {
    if (!enable_->isChecked()) return;
    IfFileDialog dialog(false, "log", name_->text().toStdString().c_str(), 0,
                        "Log Files (*.log)|*.log| All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    std::string path;
    dialog.GetCollapsedPath(path);
    name_->setText(QString::fromStdString(path));
}

bool DlsTermIOLogDlg::Confirm() {
    if (!enable_->isChecked()) {
        // Close notifies the listeners even when no file is open, hence the check.
        if (log_.Enabled()) log_.Close();
        return true;
    }
    const std::string name = name_->text().toStdString();
    // Both questions come before any change: Cancel at either leaves the running log as it was.
    // Choosing the file now being logged to can bring up both.
    if (Readable(name) && !Ask((boost::format(kExists) % name).str())) return false;
    if (log_.Enabled()) {
        if (!Ask(kInUse)) return false;
        log_.Close();
    }
    // Open shows its own message when it fails, so the dialog closes in either case.
    log_.Open(name);
    return true;
}
