/*
 * Runs a modal choice of log file and categories and hands the result to the session's log
 * listener. The constructor fills the controls from the listener, and clicks then change only the
 * dialog's own copy of the category mask. The listener is touched in Confirm alone, which OK calls
 * and which can refuse to close the dialog. Cancel therefore leaves the listener as it was. The
 * listener is held by reference and has to outlive the dialog.
 */
#include "debugger/gui/module/DgLogFileDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <boost/format.hpp>

#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/session/DgLogHandler.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

using platform::Reporter;
// Category bits of the four boxes: output, message, warning, error.
constexpr std::array<unsigned, 4> kBits = {1, 2, 4, 8};
constexpr std::array<const char*, 4> kBoxIds = {"4202", "4203", "4204", "4205"};
constexpr std::array<const char*, 4> kBoxTexts = {"&Errors", "&Warnings", "&Messages", "&Output"};

// The questions go through the framework's reporter: a box in the IDE, a fake in tests.
bool Ask(const std::string& text, Reporter::Icon icon) {
    return IfShowPrompt({text, DgLogFileDlg::kCaption, Reporter::Buttons::OkCancel, icon}) == Reporter::Answer::Ok;
}

}  // namespace

DgLogFileDlg::DgLogFileDlg(DgLogListener& listener, QWidget* parent) : QDialog(parent), listener_(listener) {
    setObjectName("1803");
    setWindowTitle("Log File");
    DgInstallHelpKey(this, "DG_DLG_LOG");
    auto* layout = new QVBoxLayout(this);
    enable_ = new QCheckBox("&Enable log file");
    enable_->setObjectName("4139");
    enable_->setChecked(listener.Logging());
    layout->addWidget(enable_);
    auto* row = new QHBoxLayout;
    // An empty stored path means that no file has been chosen yet: the default path is shown and
    // the listener's mask is passed over, so all boxes start ticked.
    const bool stored = !listener.StoredPath().empty();
    path_ = new QLineEdit(QString::fromStdString(stored ? listener.StoredPath() : kDefaultPath));
    path_->setObjectName("4148");
    browse_ = new QPushButton("&...");
    browse_->setObjectName("4149");
    row->addWidget(path_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    auto* group = new QGroupBox("Categories to log");
    auto* boxes = new QVBoxLayout(group);
    mask_ = stored ? listener.Mask() : 0;
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        categories_[i] = new QCheckBox(kBoxTexts[i]);
        categories_[i]->setObjectName(kBoxIds[i]);
        // Mask 0 ticks each box. With mask 5, boxes 0 and 2 are ticked (5 & 1 and 5 & 4), boxes 1
        // and 3 are not.
        checked_[i] = mask_ == 0 || (mask_ & kBits[i]);
        boxes->addWidget(categories_[i]);
        // The signal is clicked, not toggled: setChecked in ShowCategories does not emit clicked,
        // so redrawing the boxes cannot flip checked_ again.
        connect(categories_[i], &QCheckBox::clicked, this, [this, i] { CategoryToggled(static_cast<int>(i)); });
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(enable_, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signals were connected after the first setChecked on the enable box, so the start state
    // has to be drawn by hand here.
    ShowCategories();
    EnableControls();
}

void DgLogFileDlg::EnableControls() {
    const bool on = enable_->isChecked();
    path_->setEnabled(on);
    browse_->setEnabled(on);
    for (QCheckBox* box : categories_) box->setEnabled(on);
}

// All four boxes mean every category (mask 0); none leaves the mask as it was, marked empty.
void DgLogFileDlg::CategoryToggled(int index) {
    const auto at = static_cast<std::size_t>(index);
    // The dialog's own flags are flipped and counted; the boxes are redrawn from the result and
    // not read back.
    checked_[at] = !checked_[at];
    const auto count = std::count(checked_.begin(), checked_.end(), true);
    none_ = count == 0;
    if (count == static_cast<long>(checked_.size())) {
        mask_ = 0;
    } else if (!none_) {
        // The mask is rebuilt from nothing. With all four ticked, a click on box 1 leaves bits 1,
        // 4 and 8, so mask_ goes from 0 to 13.
        mask_ = 0;
        for (std::size_t i = 0; i < checked_.size(); ++i)
            if (checked_[i]) mask_ |= kBits[i];
    }
    ShowCategories();
}

// none_ has to be tested first: an empty choice keeps the old mask, which would otherwise tick its
// boxes again.
void DgLogFileDlg::ShowCategories() {
    for (std::size_t i = 0; i < categories_.size(); ++i)
        categories_[i]->setChecked(!none_ && (mask_ == 0 || (mask_ & kBits[i])));
}

void DgLogFileDlg::Browse() {
    IfFileDialog dialog(false, "*.log", path_->text().toStdString().c_str(), 0,
                        "Log Files (*.log)|*.log|All Files (*.*)|*.*||", this);
    // A cancelled file choice leaves the typed path alone.
    if (dialog.DoModal() != QDialog::Accepted) return;
    std::string path;
    dialog.GetCollapsedPath(path);
    path_->setText(QString::fromStdString(path));
}

bool DgLogFileDlg::Confirm() {
    // Switching the log off needs neither a category nor a path, so this case returns before those
    // checks.
    if (!enable_->isChecked()) {
        listener_.StopLogging();
        return true;
    }
    // This test comes before any question or StopLogging, so a refusal here leaves a running log
    // untouched.
    if (none_) {
        IfShowPrompt({kNoCategory, "Save Log file", Reporter::Buttons::Ok, Reporter::Icon::Information});
        return false;
    }
    if (listener_.Logging()) {
        if (!Ask(kInUse, Reporter::Icon::Question)) return false;
        listener_.StopLogging();
    }
    const std::string path = path_->text().toStdString();
    if (DgLogListener::FileExists(path) && !Ask((boost::format(kExists) % path).str(), Reporter::Icon::Warning))
        return false;
    listener_.SetLogFile(path, mask_);
    return true;
}
