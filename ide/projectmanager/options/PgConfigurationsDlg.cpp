/*
 * Two modal Qt dialogs over a project's configurations: one lists them for choosing, adding and
 * removing, the other creates a new one. The lists hold names, not pointers, so a chosen row is
 * turned back into a configuration by asking the project again each time. The project is changed
 * at once by Remove and by the creating dialog's OK, so cancelling the list dialog afterwards does
 * not undo either. After such a change the list is filled again, a row is selected and the Remove
 * button is updated, in that order.
 */
#include "ide/projectmanager/options/PgConfigurationsDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/options/COHValueHolder.h"

namespace {

// A null project gives an empty vector, so callers can loop over the result without a check of
// their own. The list is fetched anew on each call, which keeps it right after an add or a remove.
std::vector<PmConfiguration*> Configurations(PmProject* project)
{
    std::vector<PmConfiguration*> configurations;
    if (project)
        project->GetConfigs(&configurations);
    return configurations;
}

// Without a message hook the text is dropped and the caller carries on.
void Tell(QWidget* parent, const QString& text)
{
    if (COHHooks().message)
        COHHooks().message(parent, text.toStdString());
}

// Without a question hook the answer is no, so OnRemove then leaves the project as it was.
bool Ask(QWidget* parent, const QString& text)
{
    return COHHooks().question && COHHooks().question(parent, text.toStdString());
}

}  // namespace

// ---- The list -------------------------------------------------------------------------------

PgConfigurationsDlg::PgConfigurationsDlg(PmProject* project, PmConfiguration* current, QWidget* parent)
    : QDialog(parent), project_(project), current_(current)
{
    setObjectName(QStringLiteral("1293"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("2833"));
    auto* add = new QPushButton(tr("&New..."), this);
    add->setObjectName(QStringLiteral("2834"));
    // Push buttons in a dialog are auto-default from the start; switched off, this one does not
    // take the Enter key from OK while it has the focus.
    add->setAutoDefault(false);
    remove_ = new QPushButton(tr("&Remove"), this);
    remove_->setObjectName(QStringLiteral("2835"));
    remove_->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove_);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("&Configurations:"), this));
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, &PgConfigurationsDlg::OnNew);
    connect(remove_, &QPushButton::clicked, this, &PgConfigurationsDlg::OnRemove);
    connect(list_, &QListWidget::currentRowChanged, this, &PgConfigurationsDlg::UpdateRemove);
    connect(list_, &QListWidget::itemDoubleClicked, this, &PgConfigurationsDlg::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &PgConfigurationsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PgConfigurationsDlg::reject);

    // A reject() called directly here would come before exec() has started and so would not end
    // it. Queued, it runs once the event loop does, and the dialog closes itself.
    if (!project_) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    setWindowTitle(tr("Configurations for \"%1\"").arg(QString::fromStdString(project_->Name())));
    Fill();
    if (current_)
        SelectName(current_->Name());
    // Needed even after a selection: with no current configuration, or no matching row, nothing
    // else here sets the button for the filled list.
    UpdateRemove();
}

void PgConfigurationsDlg::Fill()
{
    list_->clear();
    for (PmConfiguration* configuration : Configurations(project_))
        list_->addItem(QString::fromStdString(configuration->Name()));
}

void PgConfigurationsDlg::SelectName(const std::string& name)
{
    // The list box's own search: the first entry that begins with the name, letter case aside.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->text().startsWith(QString::fromStdString(name), Qt::CaseInsensitive)) {
            list_->setCurrentRow(i);
            return;
        }
    }
}

// Finds the configuration by the row's text, which Fill() took from Name(). Null when no row is
// current or the project has no configuration of that name any more.
PmConfiguration* PgConfigurationsDlg::Selected() const
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return nullptr;
    for (PmConfiguration* configuration : Configurations(project_)) {
        if (configuration->Name() == item->text().toStdString())
            return configuration;
    }
    return nullptr;
}

// Remove needs a current row and at least two entries, so the last configuration of a project
// cannot be removed from here.
void PgConfigurationsDlg::UpdateRemove() { remove_->setEnabled(list_->currentRow() >= 0 && list_->count() >= 2); }

void PgConfigurationsDlg::OnNew()
{
    PgNewConfigurationDlg dialog(project_, Selected(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Fill();
    // The creating dialog closes as accepted whatever AddConfig returned, so the pointer is tested
    // before its name is used.
    if (dialog.Created())
        SelectName(dialog.Created()->Name());
    UpdateRemove();
}

void PgConfigurationsDlg::OnRemove()
{
    const int position = list_->currentRow();
    PmConfiguration* selected = Selected();
    if (!selected) {
        QApplication::beep();
        return;
    }
    const QString name = QString::fromStdString(selected->Name());
    // The configuration passed to the constructor as current is refused here, after the click; the
    // button stays enabled for it.
    if (selected == current_) {
        Tell(this, tr("The configuration \"%1\" is the current one and cannot be removed.").arg(name));
        return;
    }
    if (!Ask(this, tr("Remove the configuration \"%1\"?").arg(name)))
        return;
    project_->RemoveConfig(selected);
    Fill();
    // Keeps the selection at the same place, or on the new last row when the last one went. With
    // three rows, removing row 2 leaves a count of 2, so row 1 is selected; removing row 0 selects
    // row 0 again. The pointer in selected must not be used after RemoveConfig.
    list_->setCurrentRow(position < list_->count() ? position : list_->count() - 1);
    UpdateRemove();
}

void PgConfigurationsDlg::accept()
{
    // With nothing selected, OK takes the first entry, so the result is null just when no
    // configuration can be found for the row or the list is empty. A double click on an entry also
    // ends here.
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
    result_ = Selected();
    QDialog::accept();
}

// ---- A new configuration ----------------------------------------------------------------------

PgNewConfigurationDlg::PgNewConfigurationDlg(PmProject* project, PmConfiguration* base, QWidget* parent)
    : QDialog(parent), project_(project), base_(base)
{
    setObjectName(QStringLiteral("1294"));
    setWindowTitle(tr("New Configuration"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("2836"));
    toolChains_ = new QComboBox(this);
    toolChains_->setObjectName(QStringLiteral("2838"));
    basedOn_ = new QComboBox(this);
    basedOn_->setObjectName(QStringLiteral("2837"));
    auto* flavour = new QGroupBox(tr("Factory settings"), this);
    debug_ = new QRadioButton(tr("&Debug"), flavour);
    debug_->setObjectName(QStringLiteral("2856"));
    release_ = new QRadioButton(tr("R&elease"), flavour);
    release_->setObjectName(QStringLiteral("2857"));
    debug_->setChecked(true);
    auto* flavourLayout = new QHBoxLayout(flavour);
    flavourLayout->addWidget(debug_);
    flavourLayout->addWidget(release_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("1"));
    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), name_);
    form->addRow(tr("&Tool chain:"), toolChains_);
    form->addRow(tr("&Based on configuration:"), basedOn_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(flavour);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PgNewConfigurationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PgNewConfigurationDlg::reject);

    // The combo box gets its entries in the order of chains_, and SelectedChain() relies on that
    // to use the combo index as the vector index.
    PmToolChainManager::Instance().GetToolChains(&chains_);
    for (const PmToolChain& chain : chains_)
        toolChains_->addItem(QString::fromStdString(chain.DisplayName()));
    toolChains_->setCurrentIndex(chains_.empty() ? -1 : 0);
    if (base_) {
        // The base's tool chain has to be selected before FillBasedOn(), which lists the
        // configurations of the selected chain alone. When no display name begins with the chain's
        // name, the first chain stays selected.
        const int chain = toolChains_->findText(QString::fromStdString(base_->ToolChain().Name()), Qt::MatchStartsWith);
        if (chain >= 0)
            toolChains_->setCurrentIndex(chain);
        FillBasedOn();
        const int entry = basedOn_->findText(QString::fromStdString(base_->Name()), Qt::MatchStartsWith);
        if (entry >= 0)
            basedOn_->setCurrentIndex(entry);
        UpdateFlavour();
    } else {
        FillBasedOn();
    }
    // The name starts empty and textChanged comes with the first edit, so the button must be
    // disabled by hand here.
    ok_->setEnabled(false);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
    // These connections come after the initial filling, so that setting up the boxes does not run
    // the handlers. The order inside matters too: UpdateFlavour() reads the index of the refilled
    // list.
    connect(toolChains_, &QComboBox::currentIndexChanged, this, [this] {
        FillBasedOn();
        UpdateFlavour();
    });
    connect(basedOn_, &QComboBox::currentIndexChanged, this, &PgNewConfigurationDlg::UpdateFlavour);
}

// With no tool chains the combo index is -1, and a default-constructed chain is returned.
PmToolChain PgNewConfigurationDlg::SelectedChain() const
{
    const int index = toolChains_->currentIndex();
    return index >= 0 && size_t(index) < chains_.size() ? chains_[size_t(index)] : PmToolChain();
}

std::vector<PmConfiguration*> PgNewConfigurationDlg::ChainConfigurations() const
{
    std::vector<PmConfiguration*> own;
    const PmToolChain chain = SelectedChain();
    for (PmConfiguration* configuration : Configurations(project_)) {
        if (configuration->ToolChain() == chain)
            own.push_back(configuration);
    }
    return own;
}

void PgNewConfigurationDlg::FillBasedOn()
{
    // Clearing and adding move the current index, which would run UpdateFlavour() on a half-filled
    // list. As the signal is blocked, a caller that changes the chain has to call UpdateFlavour()
    // itself.
    const QSignalBlocker block(basedOn_);
    basedOn_->clear();
    basedOn_->addItem(tr("<none>"));
    basedOn_->setCurrentIndex(0);
    for (PmConfiguration* configuration : ChainConfigurations())
        basedOn_->addItem(QString::fromStdString(configuration->Name()));
}

void PgNewConfigurationDlg::UpdateFlavour()
{
    bool releaseBase = false;
    const int entry = basedOn_->currentIndex();
    const std::vector<PmConfiguration*> own = ChainConfigurations();
    if (entry >= 1 && size_t(entry) <= own.size())
        releaseBase = own[size_t(entry - 1)]->FactorySettingsFlavor() == PmConfiguration::kReleaseFactorySettings;
    // Both calls are needed: Qt ignores unchecking the checked button of an auto-exclusive group.
    // Going from release to debug, the first call does nothing and the second one, checking debug,
    // clears release.
    release_->setChecked(releaseBase);
    debug_->setChecked(!releaseBase);
}

void PgNewConfigurationDlg::accept()
{
    const std::string name = name_->text().toStdString();
    for (PmConfiguration* configuration : Configurations(project_)) {
        if (configuration->Name() == name) {
            Tell(this, tr("There is already a configuration named \"%1\".").arg(name_->text()));
            name_->setFocus();
            return;
        }
    }
    // The pattern matches one forbidden character anywhere, so "a:b" is refused. As with a
    // duplicate name, the dialog stays open with the focus back in the name field.
    if (name_->text().contains(QRegularExpression(QStringLiteral("[\\\\/:?\"<>|]")))) {
        Tell(this, tr("A configuration name cannot contain any of the characters \\ / : ? \" < > |"));
        name_->setFocus();
        return;
    }
    const int flavour = debug_->isChecked() ? 0 : 1;
    const PmToolChain chain = SelectedChain();
    PmConfiguration* base = nullptr;
    const int entry = basedOn_->currentIndex();
    if (entry >= 1) {
        const std::vector<PmConfiguration*> own = ChainConfigurations();
        if (size_t(entry) > own.size())
            return;
        base = own[size_t(entry - 1)];
    }
    created_ = project_->AddConfig(name, chain.Name(), flavour, base);
    QDialog::accept();
}
