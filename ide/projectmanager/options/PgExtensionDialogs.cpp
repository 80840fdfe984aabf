/*
 * Lets the user edit which filename extensions each tool of a tool chain accepts, through three
 * nested modal dialogs: the chains, the tools of one chain, and the override of one tool. Each
 * level works on its own copy of the records and hands them up after OK, so Cancel at one level
 * drops what was done there and below. The tool chain manager is read once, when the outermost
 * dialog is built, and the chains are written back in that dialog's accept. List rows and vector
 * indexes match throughout, so the lists must not be sorted or filtered.
 */
#include "ide/projectmanager/options/PgExtensionDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ide/projectmanager/options/COHValueHolder.h"

namespace {

// The button box shared by the three dialogs. QDialog::accept is virtual, so connecting the base
// method still runs the accept override of the dialog passed in. The box is a child of that
// dialog, which deletes it.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- One tool's override ---------------------------------------------------------------------

PgExtensionOverrideDialog::PgExtensionOverrideDialog(const PmToolChain::OverrideInfo& record, QWidget* parent)
    : QDialog(parent), record_(record)
{
    setObjectName(QStringLiteral("1312"));
    setWindowTitle(tr("Filename Extension Override: %1").arg(QString::fromStdString(record_.toolDisplayName)));
    default_ = new QLabel(QString::fromStdString(record_.extensions), this);
    default_->setObjectName(QStringLiteral("2853"));
    box_ = new QCheckBox(tr("&Override:"), this);
    box_->setObjectName(QStringLiteral("2855"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("2854"));
    // A record without an override in force starts from the tool's own list.
    box_->setChecked(record_.overridden);
    edit_->setText(QString::fromStdString(record_.overridden ? record_.overrideExtensions : record_.extensions));
    edit_->setEnabled(box_->isChecked());
    // The state is set by hand above because this connection comes after setChecked and reports
    // later toggles alone.
    connect(box_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
    auto* form = new QFormLayout;
    form->addRow(tr("Default:"), default_);
    form->addRow(box_, edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

// Stores the widgets in record_, which the caller reads through Record() after OK. A list that
// does not parse returns before QDialog::accept, so the dialog stays open with the text as typed,
// and record_ is unchanged. That holds with or without a message hook.
void PgExtensionOverrideDialog::accept()
{
    if (box_->isChecked()) {
        const std::string text = edit_->text().toStdString();
        if (!PmToolChain::ParseExtensionString(text)) {
            if (COHHooks().message)
                COHHooks().message(this, tr("The filename extensions are not valid. Enter one or more extensions "
                                            "separated by semicolons, such as \".s18;.asm\".")
                                             .toStdString());
            return;
        }
        record_.overridden = true;
        // The text is stored as typed; the parse above serves as a check.
        record_.overrideExtensions = text;
    } else {
        // overrideExtensions is left alone, so switching the override off does not erase its list.
        record_.overridden = false;
    }
    QDialog::accept();
}

// ---- The tools of a chain --------------------------------------------------------------------

PgExtensionOverviewDialog::PgExtensionOverviewDialog(std::vector<PmToolChain::OverrideInfo> records, QWidget* parent)
    : QDialog(parent), records_(std::move(records))
{
    setObjectName(QStringLiteral("1311"));
    setWindowTitle(tr("Filename Extensions"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("2851"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({tr("Tool"), tr("Default extensions"), tr("Override")});
    list_->header()->resizeSection(0, 75);
    list_->header()->resizeSection(1, 148);
    list_->header()->resizeSection(2, 148);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const PmToolChain::OverrideInfo& record : records_) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QString::fromStdString(record.toolDisplayName));
        row->setText(1, QString::fromStdString(record.extensions));
    }
    // Fills the third column, which the loop above leaves empty; the rows must exist by now.
    ShowOverrides();
    auto* edit = new QPushButton(tr("&Edit..."), this);
    edit->setObjectName(QStringLiteral("2852"));
    // Keeps Enter from pressing Edit, so that it goes to OK.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &PgExtensionOverviewDialog::EditSelected);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &PgExtensionOverviewDialog::EditSelected);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addWidget(edit, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(OkCancel(this));
    resize(480, 240);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
}

// Rewrites the override column from records_. Row i stands for records_[i], so there must be one
// row for each record.
void PgExtensionOverviewDialog::ShowOverrides()
{
    for (size_t i = 0; i < records_.size(); ++i) {
        const PmToolChain::OverrideInfo& record = records_[i];
        list_->topLevelItem(int(i))->setText(2, record.overridden ? QString::fromStdString(record.overrideExtensions)
                                                                  : tr("<none>"));
    }
}

// Edits a copy of the current row's record and puts it back after OK. Without a current row, as in
// an empty list, it does nothing.
void PgExtensionOverviewDialog::EditSelected()
{
    QTreeWidgetItem* row = list_->currentItem();
    if (!row)
        return;
    const auto index = size_t(list_->indexOfTopLevelItem(row));
    PgExtensionOverrideDialog dialog(records_[index], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    records_[index] = dialog.Record();
    ShowOverrides();
}

// ---- The tool chains -------------------------------------------------------------------------

PgSelectToolchainDialog::PgSelectToolchainDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1310"));
    setWindowTitle(tr("Filename Extensions"));
    PmToolChainManager::Instance().GetToolChains(&chains_);
    // Builds working_ in step with chains_: working_[i] holds the records of chains_[i]. The
    // address passed on is good until the next emplace_back, which may move the elements.
    for (const PmToolChain& chain : chains_) {
        working_.emplace_back();
        chain.GetExtensionOverrides(&working_.back());
    }
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("2849"));
    for (size_t i = 0; i < chains_.size(); ++i)
        list_->addItem(Label(i));
    auto* edit = new QPushButton(tr("&Edit..."), this);
    edit->setObjectName(QStringLiteral("2850"));
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &PgSelectToolchainDialog::Edit);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PgSelectToolchainDialog::Edit);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addWidget(edit, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("&Tool chains:"), this));
    layout->addLayout(row);
    layout->addWidget(OkCancel(this));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    list_->setFocus();
}

// The chain's display name, with " *" added when at least one of its working records is
// overridden. It reads working_, so the mark shows edits that are not yet written.
QString PgSelectToolchainDialog::Label(size_t chain) const
{
    bool overridden = false;
    for (const PmToolChain::OverrideInfo& record : working_[chain])
        overridden = overridden || record.overridden;
    return QString::fromStdString(chains_[chain].DisplayName()) + (overridden ? QStringLiteral(" *") : QString());
}

void PgSelectToolchainDialog::Edit()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    PgExtensionOverviewDialog overview(working_[size_t(row)], this);
    if (overview.exec() == QDialog::Accepted) {
        working_[size_t(row)] = overview.Records();
        // The label may have gained or lost its mark, so the item is replaced. takeItem hands over
        // ownership, hence the delete; the new item goes in at the same row to keep rows and
        // chains matched.
        delete list_->takeItem(row);
        list_->insertItem(row, Label(size_t(row)));
    }
    // Taking the item out moves the current row, so it is set back here.
    list_->setCurrentRow(row);
    list_->setFocus();
}

// Writes the working records of every chain, edited or not; until this point the edits live in
// working_ alone.
void PgSelectToolchainDialog::accept()
{
    for (size_t i = 0; i < chains_.size(); ++i)
        chains_[i].SetExtensionOverrides(working_[i]);
    QDialog::accept();
}
