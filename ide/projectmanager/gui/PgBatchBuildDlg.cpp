/*
 * Lets the user manage the workspace's batches and clean, make or rebuild one of them.
 * PgBatchBuildDlg works on entries of its own, filled from the batch manager, and writes to the
 * manager only in Apply, which OK and the build buttons call; Cancel leaves the manager untouched.
 * PgEditBatchBuild edits one entry and, when accepted, changes the outer dialog's list, selection
 * and removed names directly. The list items carry plain pointers to the entries, so an item and
 * its entry must be added and removed together.
 */
#include "ide/projectmanager/gui/PgBatchBuildDlg.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace {

// The selection the next batch dialog of this run starts on.
int gRememberedSelection = -1;

// The role under which a list item keeps its pointer, stored as an integer.
constexpr int kDataRole = Qt::UserRole;

// Gives null for a null item. Only the address is stored, so T must be the type that SetData was
// called with; nothing checks it.
template <class T>
T* DataOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<T*>(item->data(kDataRole).value<quintptr>()) : nullptr;
}

template <class T>
void SetData(QListWidgetItem* item, T* data)
{
    item->setData(kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

// More than a label: PgEditBatchBuild matches a batch's members to the available configurations by
// this text.
QString ConfigurationText(const PmConfiguration* configuration)
{
    return QString::fromStdString(configuration->Project()->Name() + " - " + configuration->Name());
}

// The id becomes the object name, by which findChild can look the button up. Auto-default is off
// so that Enter does not trigger one of these buttons in place of OK.
QPushButton* Button(QBoxLayout* layout, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

// The lambda keeps only the topic pointer, so the text must live as long as the dialog; the
// callers pass literals.
QDialogButtonBox* OkCancelHelp(QDialog* dialog, const char* topic)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog,
                     [topic] { IfHelpLauncher::Instance().ContextHelpLookup(topic); });
    return box;
}

}  // namespace

PgBatchBuildDlg::PgBatchBuildDlg(PmWorkspace& workspace, QWidget* parent)
    : QDialog(parent), list_(new QListWidget), manager_(workspace.GetBatchManager())
{
    setObjectName("1328");
    setWindowTitle("Batch Build");
    std::list<PmWorkspace::ProjectHolder> projects;
    workspace.GetProjects(projects);
    // A workspace entry may have no project, for example when its file is missing; it has no
    // configurations to offer.
    for (const auto& holder : projects)
        if (holder.project)
            holder.project->GetConfigs(&all_);

    list_->setObjectName("2875");
    auto* buttons = new QVBoxLayout;
    Button(buttons, "&New...", 2883);
    edit_ = Button(buttons, "&Edit...", 2887);
    remove_ = Button(buttons, "&Remove", 2884);
    buttons->addSpacing(12);
    clean_ = Button(buttons, "&Clean", 2878);
    make_ = Button(buttons, "&Make", 2879);
    rebuild_ = Button(buttons, "Re&build All", 2880);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Batches:"));
    layout->addLayout(row);
    layout->addWidget(OkCancelHelp(this, "PM_DLG_BATCH_BUILD"));

    // The New button has no member of its own because it is never disabled. The lookup works only
    // after the layouts are attached to the dialog, as that is what makes the button its child.
    connect(findChild<QPushButton*>("2883"), &QPushButton::clicked, this, [this] { OnNew(); });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(clean_, &QPushButton::clicked, this, [this] { OnClean(); });
    connect(make_, &QPushButton::clicked, this, [this] { OnMake(); });
    connect(rebuild_, &QPushButton::clicked, this, [this] { OnRebuildAll(); });
    // Covers selection changes made by the user. Changes made by code run with the list's signals
    // blocked and set selected_ themselves.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        selected_ = row;
        UpdateButtons();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    Fill();
}

PgBatchBuildDlg::~PgBatchBuildDlg() = default;

void PgBatchBuildDlg::Fill()
{
    std::vector<PmBatch> batches;
    manager_->GetBatches(&batches);
    for (const PmBatch& batch : batches) {
        auto entry = std::make_unique<PgBatchEntry>();
        batch.GetConfigs(&entry->members);
        auto* item = new QListWidgetItem(QString::fromStdString(batch.Name()), list_);
        // The entry is held by a unique_ptr, so this address stays valid when it is moved into
        // entries_ and when that vector grows.
        SetData(item, entry.get());
        entries_.push_back(std::move(entry));
    }
    selected_ = -1;
    // The remembered row may come from a longer list: with 2 remembered and only two batches, row
    // 0 is selected.
    if (list_->count() > 0)
        Select(gRememberedSelection >= 0 && gRememberedSelection < list_->count() ? gRememberedSelection : 0);
    UpdateButtons();
}

// The list's signals are blocked, so the row handler does not run; callers have to call
// UpdateButtons afterwards. An index of -1 means no selection.
void PgBatchBuildDlg::Select(int index)
{
    selected_ = index;
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(index);
    if (index < 0)
        list_->clearSelection();
}

void PgBatchBuildDlg::UpdateButtons()
{
    for (QPushButton* button : {clean_, make_, rebuild_, remove_, edit_})
        button->setEnabled(selected_ != -1);
}

// The position of a name equals its row in the list, which PgEditBatchBuild::accept uses to leave
// out the batch being edited.
std::vector<std::string> PgBatchBuildDlg::BatchNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i)
        names.push_back(list_->item(i)->text().toStdString());
    return names;
}

PgBatchEntry* PgBatchBuildDlg::EntryAt(int index) const { return DataOf<PgBatchEntry>(list_->item(index)); }

// The edit dialog holds a reference to the entry, which must stay alive until exec returns. By
// then an accepted edit has already updated list_, selected_ and removed_.
bool PgBatchBuildDlg::RunEdit(PgBatchEntry* entry, const std::string& name)
{
    PgEditBatchBuild edit(*this, *entry, name, this);
    return edit.exec() == QDialog::Accepted;
}

void PgBatchBuildDlg::OnNew()
{
    auto entry = std::make_unique<PgBatchEntry>();
    entry->isNew = true;
    const int kept = selected_;
    // Tells the edit dialog that there is no old row: it then checks the name against every batch
    // and adds a new item.
    selected_ = -1;
    PgBatchEntry* made = entry.get();
    // The edit dialog adds the list entry; the entry lives with the others from now on.
    entries_.push_back(std::move(entry));
    if (!RunEdit(made, {})) {
        // After a cancel the old selection returns. The new entry is still the last one, because
        // the edit dialog never adds to entries_.
        selected_ = kept;
        entries_.pop_back();
    }
    Select(selected_);
    UpdateButtons();
}

void PgBatchBuildDlg::OnEdit()
{
    if (selected_ == -1)
        return;
    RunEdit(EntryAt(selected_), list_->item(selected_)->text().toStdString());
    // A rename moves the batch to the end of the list, so selected_ may differ from the row the
    // edit began with.
    Select(selected_);
    UpdateButtons();
}

void PgBatchBuildDlg::OnRemove()
{
    if (selected_ == -1)
        return;
    QListWidgetItem* item = list_->item(selected_);
    PgBatchEntry* entry = DataOf<PgBatchEntry>(item);
    // The manager does not know a batch made in this dialog, so there is nothing to remove there
    // later. The name has to be read before the item is deleted.
    if (!entry->isNew)
        removed_.push_back(item->text().toStdString());
    {
        const QSignalBlocker quiet(list_);
        delete list_->takeItem(selected_);
    }
    std::erase_if(entries_, [entry](const auto& held) { return held.get() == entry; });
    // The row after the removed one takes its place. Removing row 2 of three leaves two rows and
    // selects row 1; removing the only row gives -1.
    if (selected_ >= list_->count())
        selected_ = list_->count() - 1;
    Select(selected_);
    UpdateButtons();
}

// Removals come first because a removed name may have been used again. If A is removed and a new A
// is made, the old batch goes and GetBatch finds none, so NewBatch creates it. In the other order
// the new A would be deleted. Entries that were not modified are skipped.
bool PgBatchBuildDlg::Apply()
{
    gRememberedSelection = selected_;
    for (const std::string& name : removed_)
        manager_->RemoveBatch(name);
    for (int i = 0; i < list_->count(); ++i) {
        const PgBatchEntry* entry = EntryAt(i);
        if (!entry->modified)
            continue;
        const std::string name = list_->item(i)->text().toStdString();
        PmBatch batch = manager_->GetBatch(name);
        if (!batch.IsValid())
            batch = manager_->NewBatch(name);
        batch.SetConfigs(entry->members);
    }
    return true;
}

void PgBatchBuildDlg::accept()
{
    Apply();
    QDialog::accept();
}

// Applies the edits first, so the batch read back from the manager is the one shown in the list.
// If the manager has no such batch, the dialog closes as rejected, but the applied edits stay.
// Otherwise the builder is called before the dialog closes, and the result code tells the caller
// which action was chosen.
void PgBatchBuildDlg::Build(Result what)
{
    Apply();
    if (selected_ == -1)
        return;
    const PmBatch batch = manager_->GetBatch(list_->item(selected_)->text().toStdString());
    if (!batch.IsValid()) {
        done(Rejected);
        return;
    }
    std::vector<PmConfiguration*> configurations;
    batch.GetConfigs(&configurations);
    PgBuilder& builder = PgBuilder::Instance();
    switch (what) {
    case kCleaned: builder.Clean(configurations); break;
    case kMade: builder.Make(configurations); break;
    case kRebuilt: builder.BuildAll(configurations); break;
    }
    done(what);
}

PgEditBatchBuild::PgEditBatchBuild(PgBatchBuildDlg& batches, PgBatchEntry& entry, const std::string& name,
                                   QWidget* parent)
    : QDialog(parent), available_(new QListWidget), members_(new QListWidget), nameEdit_(new QLineEdit), oldName_(name),
      batches_(batches), entry_(entry)
{
    setObjectName("1329");
    setWindowTitle("Edit Batch");
    available_->setObjectName("2876");
    members_->setObjectName("2877");
    nameEdit_->setObjectName("2885");
    // The members' order is the build order: the user drags them into it.
    members_->setDragDropMode(QAbstractItemView::InternalMove);
    members_->setDefaultDropAction(Qt::MoveAction);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    QPushButton* add = Button(moves, "&Add >", 2882);
    QPushButton* remove = Button(moves, "< &Remove", 2881);
    QPushButton* addAll = Button(moves, "Add A&ll >>", 2888);
    QPushButton* removeAll = Button(moves, "<< Remo&ve All", 2889);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(available_, 1);
    lists->addLayout(moves);
    lists->addWidget(members_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Batch &name:"));
    layout->addWidget(nameEdit_);
    layout->addLayout(lists);
    layout->addWidget(OkCancelHelp(this, "PM_DLG_EDIT_BATCH_BUILD"));
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(addAll, &QPushButton::clicked, this, [this] { OnAddAll(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(members_, &QListWidget::itemDoubleClicked, this, [this] { OnRemove(); });

    // Every configuration starts on the available side; the loop below then takes out those that
    // are already members.
    for (PmConfiguration* configuration : batches.AllConfigurations())
        SetData(new QListWidgetItem(ConfigurationText(configuration), available_), configuration);
    for (PmConfiguration* member : entry.members) {
        const QString text = ConfigurationText(member);
        auto* item = new QListWidgetItem(text, members_);
        const QList<QListWidgetItem*> found = available_->findItems(text, Qt::MatchFixedString);
        // A member with no match on the available side still stays in the batch, with its own
        // pointer. With a match, the pointer is taken over before the item is deleted, and the
        // deletion also removes it from the available list.
        if (found.isEmpty()) {
            SetData(item, member);
        } else {
            SetData(item, DataOf<PmConfiguration>(found.front()));
            delete found.front();
        }
    }
    nameEdit_->setText(QString::fromStdString(name));
}

// Does nothing unless the current row is also selected. takeItem gives up the item and addItem
// hands it to the other list, so its pointer travels along and nothing is deleted. The selection
// stays near the old place for repeated clicks: taking row 4 of five selects row 3.
void PgEditBatchBuild::Move(QListWidget* from, QListWidget* to)
{
    const int row = from->currentRow();
    if (row < 0 || !from->item(row) || !from->item(row)->isSelected())
        return;
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
    item->setSelected(false);
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
}

// Taking the first item each time keeps the order; the items go after those already in the target.
void PgEditBatchBuild::MoveAll(QListWidget* from, QListWidget* to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}

void PgEditBatchBuild::accept()
{
    const std::string name = nameEdit_->text().toStdString();
    const std::vector<std::string> names = batches_.BatchNames();
    bool taken = false;
    // The batch's own row is skipped, so keeping its name is allowed. For a new batch selected_ is
    // -1 and no row is skipped.
    for (int i = 0; i < int(names.size()); ++i)
        if (i != batches_.selected_ && names[i] == name)
            taken = true;
    if (name.empty() || taken) {
        PgWorkspace::Ask(ResString(name.empty() ? PgRes::kStrBatchNameEmpty : PgRes::kStrBatchNameTaken), 0);
        nameEdit_->setFocus();
        return;
    }
    QListWidget* list = batches_.list_;
    if (name != oldName_) {
        // For the manager a rename is a removal plus a new batch. The old name is noted only if
        // the manager has it.
        if (!entry_.isNew && batches_.manager_->GetBatch(oldName_).IsValid())
            batches_.removed_.push_back(oldName_);
        if (batches_.selected_ != -1) {
            // Without the blocker, taking the current item out would run the outer dialog's row
            // handler and overwrite selected_ in the middle of the change.
            const QSignalBlocker quiet(list);
            delete list->takeItem(batches_.selected_);
        }
    }
    // A renamed or new batch goes to the end: renaming A in A, B, C to D gives B, C, D with
    // selected_ at 2. An unchanged name keeps its row.
    if (name != oldName_ || batches_.selected_ == -1) {
        auto* item = new QListWidgetItem(QString::fromStdString(name));
        SetData(item, &entry_);
        const QSignalBlocker quiet(list);
        list->addItem(item);
        batches_.selected_ = list->count() - 1;
    }
    // The entry is touched only after the name has passed the checks, so a cancelled edit leaves
    // it as it was. Reading the list from top to bottom carries the dragged order over as the
    // build order.
    entry_.members.clear();
    for (int i = 0; i < members_->count(); ++i)
        entry_.members.push_back(DataOf<PmConfiguration>(members_->item(i)));
    // Set on every accepted edit, even one that changed nothing, since Apply writes only the
    // entries marked this way.
    entry_.modified = true;
    QDialog::accept();
}
