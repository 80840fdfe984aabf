/*
 * Builds the windows of source control: the comment dialog for check-in and check-out, the choice
 * of a provider, and the options page. The comment dialog works on the caller's command context
 * and writes the provider's advanced options straight into it, while the comment and the keep flag
 * are fetched through accessors. The provider dialog settles its choice in accept. The options
 * page loads its controls from the manager's options when built and writes them back only in OnOK.
 */
#include "ide/projectmanager/gui/PgSccDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccManager.h"
#include "ide/projectmanager/gui/PgSccProvider.h"

namespace {

// topic is captured as a bare pointer and used whenever help is asked for, so it must outlive the
// dialog; the callers pass string literals.
QDialogButtonBox* Buttons(QDialog* dialog, const char* topic)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    box->button(QDialogButtonBox::Ok)->setObjectName("1");
    // accept is virtual, so OK in the provider dialog runs its override and records the choice.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    const auto help = [topic] { IfHelpLauncher::Instance().ContextHelpLookup(topic); };
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, help);
    QObject::connect(new QShortcut(QKeySequence::HelpContents, dialog), &QShortcut::activated, dialog, help);
    return box;
}

}  // namespace

// Keeps a reference to context, which must therefore outlive the dialog. The widgets start without
// a parent and get one when the layouts are set.
PgSccCommentDlg::PgSccCommentDlg(const std::vector<std::string>& files, PgSccCommandContext& context, bool checkIn)
    : context_(context), files_(new QListWidget), comment_(new QPlainTextEdit),
      advanced_(new QPushButton("&Advanced..."))
{
    setObjectName(checkIn ? "1368" : "1369");
    setWindowTitle(checkIn ? "Check In" : "Check Out");
    files_->setObjectName(checkIn ? "2922" : "2928");
    comment_->setObjectName(checkIn ? "2925" : "2927");
    advanced_->setObjectName(checkIn ? "2924" : "2929");
    // Push buttons in a dialog are auto-default, so with the focus here Enter would otherwise open
    // the provider's options instead of confirming.
    advanced_->setAutoDefault(false);
    for (const std::string& file : files)
        files_->addItem(QString::fromStdString(file));
    // Comment() then returns this fixed text, so a caller that wants only the user's own words has
    // to look at commentsAccepted.
    if (!context.commentsAccepted) {
        comment_->setPlainText(QString::fromStdString(ResString(PgRes::kStrSccNoComment)));
        comment_->setEnabled(false);
    }
    // Hiding the button when there is no connection is what lets the click handler use the
    // connection without a null test.
    advanced_->setVisible(context.connection && context.connection->HasAdvancedOptions(context.command));
    connect(advanced_, &QPushButton::clicked, this,
            [this] { context_.connection->GetAdvancedOptions(context_.command, &context_.options); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Files:"));
    layout->addWidget(files_);
    layout->addWidget(new QLabel("&Comment:"));
    layout->addWidget(comment_);
    // For a check-out keep_ stays null, and KeepCheckedOut then answers false.
    if (checkIn) {
        keep_ = new QCheckBox("&Keep checked out");
        keep_->setObjectName("2926");
        keep_->setChecked(context.keep);
        layout->addWidget(keep_);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(advanced_);
    row->addWidget(Buttons(this, checkIn ? "PM_DLG_SCC_CHECKIN" : "PM_DLG_SCC_CHECKOUT"), 1);
    layout->addLayout(row);
}

std::string PgSccCommentDlg::Comment() const { return comment_->toPlainText().toStdString(); }

bool PgSccCommentDlg::KeepCheckedOut() const { return keep_ && keep_->isChecked(); }

// Stores plain pointers to the providers; the caller's vector keeps owning them and must outlive
// any use of Chosen().
PgSccSelectProviderDlg::PgSccSelectProviderDlg(const std::vector<std::unique_ptr<PgSccProvider>>& providers)
    : list_(new QListWidget)
{
    setObjectName("1367");
    setWindowTitle("Select Source Control Provider");
    list_->setObjectName("2921");
    for (const auto& provider : providers) {
        // Both lists grow in the same step, so row n of the widget is providers_[n]; sorting the
        // widget would break this.
        providers_.push_back(provider.get());
        list_->addItem(QString::fromStdString(provider->Name()));
    }
    // With no providers the current row stays -1, and accept leaves the choice null.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(Buttons(this, "PM_DLG_SCC_SELECT_PROVIDER"));
}

// Runs for OK and for a double click. Cancel doesn't come through here, so Chosen() stays null
// after it.
void PgSccSelectProviderDlg::accept()
{
    const int row = list_->currentRow();
    // A current row can still be deselected, for example by Ctrl+click, and then counts as no
    // choice. The row test comes first because item(-1) is null.
    chosen_ = row >= 0 && list_->item(row)->isSelected() ? providers_[row] : nullptr;
    QDialog::accept();
}

PgSccOptionsPage::PgSccOptionsPage()
    : IfPropertyPage("Source Control"), editorSave_(new QComboBox(this)),
      keep_(new QCheckBox("&Keep files checked out when checking in", this)),
      warn_(new QCheckBox("&Warn when closing with files checked out", this))
{
    setObjectName("1374");
    editorSave_->setObjectName("2932");
    keep_->setObjectName("2933");
    warn_->setObjectName("2934");
    // The position is the stored value of editorSave: 0 doesn't save, 1 asks for each file, 2
    // saves without asking. Reordering the entries would change what existing settings mean.
    editorSave_->addItems(
        {"Do not save editor files", "Save modified files, asking for each", "Save modified files without asking"});
    // One branch is a temporary, so this is a copy that the reference keeps alive, not the
    // manager's own object. Without a manager the page shows the defaults.
    const PgSccOptions& options = PgSccManager::Instance() ? PgSccManager::Instance()->Options() : PgSccOptions{};
    editorSave_->setCurrentIndex(options.editorSave);
    keep_->setChecked(options.keepFilesCheckedOut);
    warn_->setChecked(options.warnIfClosingWithFilesCheckedOut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Before a source control command:"));
    layout->addWidget(editorSave_);
    layout->addWidget(keep_);
    layout->addWidget(warn_);
    layout->addStretch();
    // The page has no button box from Buttons, so it sets up its help key itself.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [] { IfHelpLauncher::Instance().ContextHelpLookup("PM_PAGE_SCC_OPTIONS"); });
}

// Writes into the manager's own options through a reference; without a manager the entries are
// dropped.
void PgSccOptionsPage::OnOK()
{
    PgSccManager* manager = PgSccManager::Instance();
    if (!manager)
        return;
    PgSccOptions& options = manager->Options();
    // A combo box with nothing selected gives -1, and the previous setting then stays. The upper
    // limit 2 is the last of the three entries, so a fourth would need it raised.
    if (const int selected = editorSave_->currentIndex(); selected >= 0 && selected <= 2)
        options.editorSave = selected;
    options.keepFilesCheckedOut = keep_->isChecked();
    options.warnIfClosingWithFilesCheckedOut = warn_->isChecked();
}
