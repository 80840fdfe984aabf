/*
 * Edits the list of file viewers, where an association pairs filename extensions with a viewer
 * text: one of two fixed values or a command line. The overview dialog shows the entries of a
 * store it is given through SetStore, and opens the edit dialog for a new or existing one. Each
 * confirmed change goes to the store at once, after which the list is rebuilt from the store and a
 * row selected again. Row numbers serve as store indexes, so the list must keep the store's order.
 */
#include "ide/projectmanager/options/PgViewerDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ide/projectmanager/options/COHValueHolder.h"

// ---- One association -------------------------------------------------------------------------

PgViewerExtEditDlg::PgViewerExtEditDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1366"));
    setWindowTitle(tr("Edit Viewer"));
    extensions_ = new QLineEdit(this);
    extensions_->setObjectName(QStringLiteral("2906"));
    // The order fixes the meaning of choice_: 0, 1 and 2 are used as such in SetAssociation,
    // Choose and accept. The buttons are numbered from it too, 2907 to 2909.
    const char* const texts[] = {"&Built-in editor", "&Default program of the desktop", "&Command line:"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(tr(texts[i]), this);
        buttons_[i]->setObjectName(QString::number(2907 + i));
        connect(buttons_[i], &QRadioButton::clicked, this, [this, i] { Choose(i); });
    }
    command_ = new QLineEdit(this);
    command_->setObjectName(QStringLiteral("2910"));
    browse_ = new QPushButton(tr("..."), this);
    browse_->setObjectName(QStringLiteral("2911"));
    browse_->setAutoDefault(false);
    arguments_ = new QPushButton(tr(">"), this);
    arguments_->setObjectName(QStringLiteral("2914"));
    arguments_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, [this] {
        std::string chosen;
        // The path is put in quotes so that spaces in it do not split it, and the space at the end
        // lets arguments be typed straight after. It replaces the whole command line.
        if (COHHooks().fileDialog && COHHooks().fileDialog(this, true, "", "", "", chosen))
            command_->setText(QStringLiteral("\"%1\" ").arg(QString::fromStdString(chosen)));
    });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("&Extensions:"), this), 0, 0);
    grid->addWidget(extensions_, 0, 1, 1, 3);
    grid->addWidget(buttons_[0], 1, 0, 1, 4);
    grid->addWidget(buttons_[1], 2, 0, 1, 4);
    grid->addWidget(buttons_[2], 3, 0);
    grid->addWidget(command_, 3, 1);
    grid->addWidget(browse_, 3, 2);
    grid->addWidget(arguments_, 3, 3);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &PgViewerExtEditDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PgViewerExtEditDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);
    // choice_ is used as an index here, so it must already hold a value from 0 to 2.
    buttons_[choice_]->setChecked(true);
    command_->setEnabled(false);
}

// Loads an association into the dialog; call it before exec. A viewer text that is neither of the
// two fixed values counts as a command line, and in that case alone is it put in the command
// field.
void PgViewerExtEditDlg::SetAssociation(const std::string& extensions, const std::string& viewer)
{
    extensionsText_ = extensions;
    viewerText_ = viewer;
    choice_ = viewer == kBuiltInEditor ? 0 : viewer == kExplorerDefault ? 1 : 2;
    buttons_[choice_]->setChecked(true);
    extensions_->setText(QString::fromStdString(extensions));
    // Checking a button from code emits no clicked signal, so Choose does not run and the field is
    // switched here.
    command_->setEnabled(choice_ == 2);
    if (choice_ == 2)
        command_->setText(QString::fromStdString(viewer));
}

// Answers the stored texts, not the live fields: what SetAssociation gave until accept replaces
// it. Read it after OK to get the user's entries.
void PgViewerExtEditDlg::GetAssociation(std::string& extensions, std::string& viewer) const
{
    extensions = extensionsText_;
    viewer = viewerText_;
}

// Runs when the user clicks a radio button; the controls for a command line are usable with the
// third choice alone.
void PgViewerExtEditDlg::Choose(int choice)
{
    choice_ = choice;
    command_->setEnabled(choice == 2);
    browse_->setEnabled(choice == 2);
    arguments_->setEnabled(choice == 2);
}

// Refuses blank extensions, keeps the dialog open and puts the focus in that field. The trimming
// is for the test; the text is stored as typed. An empty command line passes here, but the
// overview then drops the entry.
void PgViewerExtEditDlg::accept()
{
    if (extensions_->text().trimmed().isEmpty()) {
        if (COHHooks().message)
            COHHooks().message(this, tr("Enter the filename extensions the viewer is for.").toStdString());
        extensions_->setFocus();
        return;
    }
    extensionsText_ = extensions_->text().toStdString();
    viewerText_ = choice_ == 0 ? kBuiltInEditor : choice_ == 1 ? kExplorerDefault : command_->text().toStdString();
    QDialog::accept();
}

// ---- The overview ----------------------------------------------------------------------------

PgViewerExtOverviewDlg::PgViewerExtOverviewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("1358"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("2917"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({tr("Extensions"), tr("Viewer")});
    auto* add = new QPushButton(tr("&New..."), this);
    add->setObjectName(QStringLiteral("2918"));
    edit_ = new QPushButton(tr("&Edit..."), this);
    edit_->setObjectName(QStringLiteral("2919"));
    remove_ = new QPushButton(tr("&Remove"), this);
    remove_->setObjectName(QStringLiteral("2920"));
    // None of the three may act as the default button, so Enter in the list does not start an edit
    // or a removal.
    for (QPushButton* button : {add, edit_, remove_})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &PgViewerExtOverviewDlg::OnAdd);
    connect(edit_, &QPushButton::clicked, this, &PgViewerExtOverviewDlg::OnEdit);
    connect(remove_, &QPushButton::clicked, this, &PgViewerExtOverviewDlg::OnRemove);
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(edit_);
    side->addWidget(remove_);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(side);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(box);
    setWindowTitle(tr("File Viewers"));
    resize(460, 260);
}

// Attaches the store and shows its entries. The pointer is kept for the later edits, so the store
// must stay valid as long as the dialog is in use. A null store gives an empty list with Edit and
// Remove disabled.
void PgViewerExtOverviewDlg::SetStore(PgViewerStore* store, const std::string& scope)
{
    store_ = store;
    if (!scope.empty())
        captionSuffix_ += QStringLiteral("  [%1]").arg(QString::fromStdString(scope));
    setWindowTitle(tr("File Viewers") + captionSuffix_);
    Fill();
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
    // The columns are fitted to their contents first, then widened to at least 70 and 80, so that
    // short or missing entries do not leave them too narrow.
    list_->setColumnWidth(0, std::max(list_->columnWidth(0), 70));
    list_->setColumnWidth(1, std::max(list_->columnWidth(1), 80));
    if (list_->topLevelItemCount() > 0)
        SelectRow(0);
}

// Rebuilds the rows so that row i shows entry i of the store. Clearing loses the current row,
// which is why the callers select one afterwards.
void PgViewerExtOverviewDlg::Fill()
{
    list_->clear();
    const size_t count = store_ ? store_->Count() : 0;
    for (size_t i = 0; i < count; ++i) {
        std::string extensions, viewer;
        store_->Get(i, extensions, viewer);
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QString::fromStdString(extensions));
        row->setText(1, QString::fromStdString(viewer));
    }
    edit_->setEnabled(count > 0);
    remove_->setEnabled(count > 0);
}

// Ignores a row out of range, so callers may pass the -1 that their arithmetic gives for an empty
// list.
void PgViewerExtOverviewDlg::SelectRow(int row)
{
    if (row < 0 || row >= list_->topLevelItemCount())
        return;
    list_->setCurrentItem(list_->topLevelItem(row));
}

void PgViewerExtOverviewDlg::OnAdd()
{
    PgViewerExtEditDlg dialog(this);
    if (!store_ || dialog.exec() != QDialog::Accepted)
        return;
    std::string extensions, viewer;
    dialog.GetAssociation(extensions, viewer);
    // An association needs both parts; one without a viewer text is dropped without a message.
    if (extensions.empty() || viewer.empty())
        return;
    store_->Add(extensions, viewer);
    Fill();
    SelectRow(list_->topLevelItemCount() - 1);
}

void PgViewerExtOverviewDlg::OnEdit()
{
    if (!store_ || store_->Count() == 0)
        return;
    // With no current row the first entry is edited. The count was checked above, so index 0
    // exists.
    const int mark = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : 0;
    const auto index = size_t(mark > 0 ? mark : 0);
    std::string extensions, viewer;
    store_->Get(index, extensions, viewer);
    PgViewerExtEditDlg dialog(this);
    dialog.SetAssociation(extensions, viewer);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetAssociation(extensions, viewer);
    if (extensions.empty() || viewer.empty())
        return;
    // The entry is replaced at its own index, so the same row can be selected again after the
    // refill.
    store_->Set(index, extensions, viewer);
    Fill();
    SelectRow(std::min(int(index), list_->topLevelItemCount() - 1));
}

// Removes the current entry without asking. Unlike OnEdit it does nothing when no row is current,
// rather than falling back to the first.
void PgViewerExtOverviewDlg::OnRemove()
{
    if (!store_)
        return;
    const int mark = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (mark < 0)
        return;
    store_->Remove(size_t(mark));
    Fill();
    // The entry that moved up takes the selection, or the new last one. Removing row 2 of three
    // leaves two rows, so min(2, 1) selects row 1; removing the sole row gives -1, which selects
    // nothing.
    SelectRow(std::min(mark, list_->topLevelItemCount() - 1));
}
