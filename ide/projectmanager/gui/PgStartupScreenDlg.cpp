/*
 * Builds the start-up dialog in its constructor and ends it with a workspace path, a queued
 * command or neither. Open, Close, a double click, a chosen example and the command buttons all
 * finish in CloseWithOk, which saves the check box and accepts; Cancel skips that and leaves
 * checkBoxFlag alone. Opening a recent or example workspace sets chosenPath_ first, while the
 * command buttons leave it as it was. A caller sets checkBoxFlag, runs exec, then reads the flag
 * and ChosenPath.
 */
#include "ide/projectmanager/gui/PgStartupScreenDlg.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/gui/PgRecentWorkspaces.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgStartupSampleProjectsDlg.h"

namespace {

constexpr const char* kHelpTopic = "PM_DLG_START_SCREEN";

// The file name without folder and extension.
std::string Label(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // taken.
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    // Only the last extension goes, and a leading dot does not start one: "a.b.eww" gives "a.b",
    // while ".eww" stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

// Item and path are appended together, so row n belongs to paths_[n]; sorting the list or removing
// a row alone would break PathAt.
void MyListCtrl::AddPath(const std::string& path)
{
    auto* item = new QListWidgetItem(QString::fromStdString(Label(path)), this);
    item->setToolTip(QString::fromStdString(path));
    paths_.push_back(path);
}

std::string MyListCtrl::PathAt(int row) const
{
    // The sign is tested before the cast, because -1 (no current row) would turn into a huge
    // index.
    return row >= 0 && static_cast<size_t>(row) < paths_.size() ? paths_[row] : std::string();
}

PgStartupScreenDlg::PgStartupScreenDlg(QWidget* parent)
    : QDialog(parent), list_(new MyListCtrl), checkBox_(new QCheckBox("&Do not show this screen at start-up"))
{
    setObjectName("1349");
    setWindowTitle("Start-up Screen");
    list_->setObjectName("2902");
    checkBox_->setObjectName("2903");

    struct Entry {
        Button id;
        const char* text;
        QStyle::StandardPixmap icon;
    };
    const Entry entries[] = {
        {kCreateProject, "Create new project in current workspace", QStyle::SP_FileIcon},
        {kAddProject, "Add existing project to current workspace", QStyle::SP_FileLinkIcon},
        {kOpenWorkspace, "Open existing workspace", QStyle::SP_DirOpenIcon},
        {kExamples, "Example applications", QStyle::SP_DirHomeIcon},
    };
    auto* buttons = new QVBoxLayout;
    for (const Entry& entry : entries) {
        auto* button = new QPushButton(style()->standardIcon(entry.icon), QString::fromUtf8(entry.text));
        button->setObjectName(QString::number(entry.id));
        button->setIconSize(QSize(32, 32));
        // Otherwise a focused button of this column would take the Enter key from Open.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (entry.id == kExamples)
            connect(button, &QPushButton::clicked, this, [this] { OnExamples(); });
        else
            connect(button, &QPushButton::clicked, this, [this, entry] {
                // The index follows the order of this table: kAddProject picks 1,
                // kCmdAddExistingProject. The lambda holds a copy of entry, since the array is
                // gone by the time of a click.
                static constexpr uint32_t kCommands[] = {PgRes::kCmdCreateProject, PgRes::kCmdAddExistingProject,
                                                         PgRes::kCmdOpenWorkspace};
                PostAndClose(kCommands[entry.id == kCreateProject ? 0 : entry.id == kAddProject ? 1 : 2]);
            });
    }
    buttons->addStretch();

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = box->button(QDialogButtonBox::Ok);
    ok_->setObjectName("1");
    ok_->setText("&Open");
    // The box emits neither accepted nor rejected for an ActionRole button, so Close needs its own
    // connection. Unlike Cancel it keeps the state of the check box.
    auto* close = box->addButton("C&lose", QDialogButtonBox::ActionRole);
    close->setObjectName(QString::number(kClose));
    connect(close, &QPushButton::clicked, this, [this] { CloseWithOk(); });
    connect(box, &QDialogButtonBox::accepted, this, [this] { OpenSelected(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [] { IfHelpLauncher::Instance().ContextHelpLookup(kHelpTopic); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { OnDoubleClick(item); });

    auto* columns = new QHBoxLayout;
    auto* recent = new QVBoxLayout;
    recent->addWidget(list_);
    columns->addLayout(recent, 1);
    columns->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(checkBox_);
    layout->addWidget(box);

    std::vector<std::string> workspaces;
    ListExistingRecentWorkspaces(workspaces);
    for (const std::string& path : workspaces)
        list_->AddPath(path);
    // Making the first row current also selects it, so OpenSelected works without a click; with no
    // rows there is nothing to open.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    else
        ok_->setEnabled(false);
    list_->setFocus();
}

// Searches by the object names given in the constructor, so those must stay the decimal ids.
QPushButton* PgStartupScreenDlg::ButtonOf(Button id) const { return findChild<QPushButton*>(QString::number(id)); }

int PgStartupScreenDlg::exec()
{
    // Read here and not in the constructor, because the caller sets the flag on the finished
    // dialog.
    checkBox_->setChecked(checkBoxFlag != 0);
    return QDialog::exec();
}

void PgStartupScreenDlg::CloseWithOk()
{
    checkBoxFlag = checkBox_->isChecked() ? 1 : 0;
    QDialog::accept();
}

void PgStartupScreenDlg::PostAndClose(uint32_t command)
{
    // The main window handles the command once this screen has gone.
    QMetaObject::invokeMethod(
        qApp, [command] { IfGlobalCmdTarget::DispatchCmdMsg(command); }, Qt::QueuedConnection);
    CloseWithOk();
}

void PgStartupScreenDlg::OpenSelected()
{
    const int row = list_->currentRow();
    // A row can stay current after Ctrl+click has deselected it; then nothing is opened and the
    // screen stays.
    if (row < 0 || !list_->item(row)->isSelected())
        return;
    chosenPath_ = list_->PathAt(row);
    CloseWithOk();
}

void PgStartupScreenDlg::OnDoubleClick(QListWidgetItem* item)
{
    if (!item)
        return;
    // Takes the row of the clicked item itself, whatever row is current.
    chosenPath_ = list_->PathAt(list_->row(item));
    CloseWithOk();
}

void PgStartupScreenDlg::OnExamples()
{
    PgStartupSampleProjectsDlg examples(this);
    // Cancelling the examples returns to this screen, which is still open.
    if (examples.exec() != QDialog::Accepted)
        return;
    chosenPath_ = examples.ChosenWorkspace();
    CloseWithOk();
}
