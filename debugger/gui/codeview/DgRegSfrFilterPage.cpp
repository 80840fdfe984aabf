/*
 * Builds the options page on which register groups and display bases are edited, and registers
 * that page while an application is loaded. The page edits its own DgRegSfrFilterFile; changes to
 * groups and bases reach the disk and the shared settings in OnOK. Widget signals call methods
 * that change file_ and then refresh the widgets from it, with UpdateControls working out what is
 * enabled. Registers travel as indexes into the table behind info_, stored as item data, and
 * become names when they are put into the file.
 */
#include "debugger/gui/codeview/DgRegSfrFilterPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fcntl.h>
#include <unistd.h>

#include "common/shellkit/IfArgVars.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgRegSfrValue.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "platform/Paths.h"

namespace {

constexpr std::uint32_t kApplicationLoaded = 7, kSessionEnding = 11;
// The position in this array is also the position in bases_ and in the labels of the radio
// buttons, so the three must keep the same order.
constexpr int kBaseValues[4] = {2, 8, 10, 16};
constexpr unsigned kHideReadOnly = 0x4;
// Tree items and member list entries both keep a register index under this role; the tree's group
// headings hold -1.
constexpr int kRegisterRole = Qt::UserRole;

// Accepts both kinds of separator: "cfg\a.flt" and "cfg/a.flt" both give "a.flt", and a path
// without a separator is returned whole.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The number becomes the Qt object name, by which the widget can be looked up from its parent.
template <class T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace

DgDragEventListBox::DgDragEventListBox(QWidget* parent) : QListWidget(parent) {
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void DgDragEventListBox::dropEvent(QDropEvent* event) {
    // The base class has to move the entry first, because SyncGroupFromList reads the order from
    // the list.
    QListWidget::dropEvent(event);
    if (owner_) owner_->SyncGroupFromList();
}

DgRegSfrNewGrpDlg::DgRegSfrNewGrpDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(DgCodeText(DgCodeTexts::kNewGroupTitle)));
    DgInstallHelpKey(this, "DG_PAGE_DLG_REG_SFR_NEW");
    auto* layout = new QVBoxLayout(this);
    name_ = Named(new QLineEdit(this), 4175);
    layout->addWidget(new QLabel(QString::fromStdString(DgCodeText(DgCodeTexts::kNewGroupName)), this));
    layout->addWidget(name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string DgRegSfrNewGrpDlg::Name() const { return name_->text().toStdString(); }

DgRegSfrFilterPage::DgRegSfrFilterPage() : IfPropertyPage(DgCodeText(DgCodeTexts::kFilterPageTitle)) {
    // Counts the page as a user until the destructor's Release. The member info_ is built before
    // this body runs and holds a count of its own.
    DgRegSfrFilterSettings::Acquire();
    DgInstallHelpKey(this, "DG_PAGE_REG_SFR_FILTER");
    auto* grid = new QGridLayout(this);
    fileName_ = Named(new QLineEdit(this), 4123);
    fileName_->setReadOnly(true);
    browse_ = Named(new QPushButton("...", this), 4166);
    useFilter_ = Named(new QCheckBox(QString::fromStdString(DgCodeText(DgCodeTexts::kUseFilter)), this), 4167);
    tree_ = Named(new QTreeWidget(this), 4158);
    tree_->setHeaderHidden(true);
    // A double click adds the register to the group, so it must not open or close the branch as
    // well.
    tree_->setExpandsOnDoubleClick(false);
    override_ = Named(new QCheckBox(QString::fromStdString(DgCodeText(DgCodeTexts::kOverrideBase)), this), 4159);
    auto* bases = new QButtonGroup(this);
    const char* labels[4] = {"2", "8", "10", "16"};
    for (int i = 0; i < 4; ++i) {
        bases_[i] = Named(new QRadioButton(labels[i], this), 4160 + i);
        bases->addButton(bases_[i], i);
    }
    groups_ = Named(new QComboBox(this), 4169);
    newGroup_ = Named(new QPushButton(QString::fromStdString(DgCodeText(DgCodeTexts::kNewGroup)), this), 4170);
    members_ = Named(new DgDragEventListBox(this), 4171);
    placeholder_ = Named(new QLabel(this), 4172);
    add_ = Named(new QPushButton(">>", this), 4173);
    remove_ = Named(new QPushButton("<<", this), 4174);
    grid->addWidget(fileName_, 0, 0, 1, 3);
    grid->addWidget(browse_, 0, 3);
    grid->addWidget(useFilter_, 1, 0, 1, 4);
    grid->addWidget(tree_, 2, 0, 4, 1);
    grid->addWidget(add_, 3, 1);
    grid->addWidget(remove_, 4, 1);
    grid->addWidget(groups_, 2, 2);
    grid->addWidget(newGroup_, 2, 3);
    grid->addWidget(members_, 3, 2, 3, 2);
    // Shares its cells with the member list; UpdateControls shows one of the two at a time.
    grid->addWidget(placeholder_, 3, 2, 3, 2);
    grid->addWidget(override_, 6, 0);
    for (int i = 0; i < 4; ++i) grid->addWidget(bases_[i], 7, i);

    // A null item, as when nothing is current, is passed on as -1, the same value that a group
    // heading gives.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SelectRegister(item ? item->data(0, kRegisterRole).toInt() : -1); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelectedRegister(); });
    // The signal clicked comes only from the user and not from setChecked, so
    // UpdateOverrideControls can set the boxes without writing to the file. The same holds for the
    // radio buttons below.
    connect(override_, &QCheckBox::clicked, this, [this] { OnOverrideClicked(); });
    for (int i = 0; i < 4; ++i)
        connect(bases_[i], &QRadioButton::clicked, this, [this, i] { SetOverrideBase(kBaseValues[i]); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    // With no file chosen, turning the filter on opens the file dialog. If that is cancelled, the
    // UpdateControls call in Browse clears the check mark again.
    connect(useFilter_, &QCheckBox::clicked, this, [this] {
        if (!fileName_->text().isEmpty())
            UpdateControls();
        else
            Browse();
    });
    connect(groups_, &QComboBox::currentIndexChanged, this, [this] { ShowGroupMembers(); });
    connect(newGroup_, &QPushButton::clicked, this, [this] { NewGroup(); });
    connect(add_, &QPushButton::clicked, this, [this] { AddSelectedRegister(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelectedMember(); });
    connect(members_, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    members_->SetOwner(this);
    // These calls reach nearly every widget through UpdateControls, so they have to come after all
    // widgets are made.
    InitFromSettings();
    FillTree();
    UpdateControls();
}

DgRegSfrFilterPage::~DgRegSfrFilterPage() { DgRegSfrFilterSettings::Release(); }

void DgRegSfrFilterPage::InitFromSettings() {
    useFilter_->setChecked(DgRegSfrFilterSettings::UseFilter());
    path_ = DgRegSfrFilterSettings::FilePath();
    LoadFilterFile(FileNameOf(path_));
}

void DgRegSfrFilterPage::FillTree() {
    tree_->clear();
    // The lambda receives itself as an argument so that it can recurse into the children of a
    // register.
    const auto add = [this](auto& self, QTreeWidgetItem* parent, const DgRegSfrNode& node) -> void {
        const DgRegSfrRegister& reg = info_.GetRegister(node.registerIndex);
        auto* item = new QTreeWidgetItem(parent, {QString::fromStdString(DgRegSfrLabel(reg.name, reg.displayText))});
        item->setData(0, kRegisterRole, node.registerIndex);
        for (const auto& child : node.children) self(self, item, *child);
    };
    // The count covers processor groups only, yet the index goes into the full group list. This
    // works because the table keeps processor groups ahead of filter groups.
    for (int group = 0; group < info_.GetGroupCount(true); ++group) {
        auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(info_.GetGroupName(group))});
        root->setData(0, kRegisterRole, -1);
        for (int member = 0; member < info_.GetMemberCount(group); ++member)
            add(add, root, *info_.GetMember(group, member));
    }
}

// Afterwards file_ is either a loaded file or null. On failure the path and the shown name are
// emptied with it, and UpdateControls then switches the filter off.
void DgRegSfrFilterPage::LoadFilterFile(const std::string& shownName) {
    fileName_->setText(QString::fromStdString(shownName));
    file_ = std::make_unique<DgRegSfrFilterFile>(path_);
    if (!file_->Load()) {
        path_.clear();
        fileName_->setText(QString());
        file_.reset();
    }
    FillGroupCombo();
    UpdateControls();
}

void DgRegSfrFilterPage::ChooseFile(const std::string& path) {
    path_ = path;
    if (!path_.empty()) {
        // A file that does not exist yet is made empty: an empty filter.
        const std::string posix = platform::ToPosixPath(path_);
        if (::access(posix.c_str(), R_OK) != 0) {
            // O_EXCL makes the call fail if the path exists, so a file that is present but not
            // readable is left as it is, and the load below then decides.
            const int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) ::close(fd);
        }
    }
    LoadFilterFile(FileNameOf(path_));
    // The check mark is set after the load, and the UpdateControls call that follows takes it away
    // again if no file was loaded.
    useFilter_->setChecked(true);
    UpdateControls();
}

void DgRegSfrFilterPage::Browse() {
    std::string initial = path_.empty() ? "$TOOLKIT_DIR$\\MyFilter" : path_;
    std::string failed;
    IfExpandSingleArgVars(initial, false, failed);
    IfFileDialog dialog(true, "flt", initial.c_str(), kHideReadOnly, DgCodeText(DgCodeTexts::kFilterFiles).c_str(),
                        this);
    dialog.setWindowTitle(QString::fromStdString(DgCodeText(DgCodeTexts::kFilterDialogTitle)));
    // An accepted dialog without a selection passes an empty path, which fails to load and leaves
    // the page without a filter file.
    if (dialog.DoModal() == QDialog::Accepted)
        ChooseFile(dialog.Selection().isEmpty() ? std::string() : dialog.Selection().front().toStdString());
    UpdateControls();
}

void DgRegSfrFilterPage::FillGroupCombo() {
    // Clearing and refilling the box would call ShowGroupMembers on a half-filled list. With
    // signals blocked, it is called once by hand at the end.
    const QSignalBlocker block(groups_);
    groups_->clear();
    if (!file_) {
        members_->clear();
        return;
    }
    std::vector<std::string> names;
    file_->GetGroupNames(names);
    // The item data is the group's index in the file, which the other methods use to address the
    // group.
    for (std::size_t i = 0; i < names.size(); ++i) groups_->addItem(QString::fromStdString(names[i]), int(i));
    groups_->setCurrentIndex(groups_->count() > 0 ? 0 : -1);
    ShowGroupMembers();
}

void DgRegSfrFilterPage::ShowGroupMembers() {
    if (!file_ || groups_->currentIndex() < 0) return;
    members_->clear();
    std::vector<std::string> names;
    file_->GetGroupMembers(static_cast<std::size_t>(groups_->currentData().toInt()), names);
    for (const std::string& name : names) {
        const int index = info_.FindRegister(name);
        // A name that the current processor does not have gets no entry in the list.
        if (index < 0) continue;
        const DgRegSfrRegister& reg = info_.GetRegister(index);
        auto* item = new QListWidgetItem(QString::fromStdString(DgRegSfrLabel(reg.name, reg.displayText)), members_);
        item->setData(kRegisterRole, index);
    }
}

void DgRegSfrFilterPage::AddGroup(const std::string& name) {
    if (!file_ || name.empty()) return;
    const std::size_t index = file_->FindOrAddGroup(name);
    // Refilling selects the first group, so the wanted one must be selected afterwards. Box
    // positions equal file indexes because the names are added in file order, and a name that
    // already exists just selects its group.
    FillGroupCombo();
    if (static_cast<int>(index) < groups_->count()) {
        groups_->setCurrentIndex(static_cast<int>(index));
        ShowGroupMembers();
    }
    UpdateControls();
}

void DgRegSfrFilterPage::NewGroup() {
    if (!file_) return;
    DgRegSfrNewGrpDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) AddGroup(dialog.Name());
}

void DgRegSfrFilterPage::SelectRegister(int index) {
    selectedRegister_ = index;
    UpdateControls();
}

void DgRegSfrFilterPage::AddSelectedRegister() {
    // A double click in the tree gets here without the add button, so the conditions are tested
    // here too and not left to the button's state.
    if (!file_ || selectedRegister_ < 0 || groups_->currentIndex() < 0) return;
    file_->AddMemberIfAbsent(static_cast<std::size_t>(groups_->currentData().toInt()),
                             info_.GetRegister(selectedRegister_).name);
    ShowGroupMembers();
}

void DgRegSfrFilterPage::RemoveSelectedMember() {
    const int row = members_->currentRow();
    if (row < 0) return;
    // takeItem gives the entry to the caller, who has to delete it.
    delete members_->takeItem(row);
    // The next entry moves up into the freed row and becomes current. Of three entries, removing
    // row 1 leaves row 1 current; removing row 2 leaves two entries and none current.
    members_->setCurrentRow(row < members_->count() ? row : -1);
    SyncGroupFromList();
    UpdateControls();
}

// Here the list is the source and the file follows: the group is emptied and filled again in row
// order. ClearGroup keeps the group in place, so its index stays valid throughout.
void DgRegSfrFilterPage::SyncGroupFromList() {
    if (!file_ || groups_->currentIndex() < 0) return;
    const auto group = static_cast<std::size_t>(groups_->currentData().toInt());
    file_->ClearGroup(group);
    for (int i = 0; i < members_->count(); ++i)
        file_->AddMemberIfAbsent(group, info_.GetRegister(members_->item(i)->data(kRegisterRole).toInt()).name);
}

void DgRegSfrFilterPage::UpdateOverrideControls() {
    int base = 16;
    bool overridden = false, enabled = false;
    if (useFilter_->isChecked() && file_ && selectedRegister_ >= 0) {
        const DgRegSfrRegister& reg = info_.GetRegister(selectedRegister_);
        base = reg.displayBase;
        // The register's own base holds unless a record with a base exists; a record without one
        // does not count as an override.
        if (const DgRegSfrFilterFile::Override* o = file_->FindOverride(reg.name); o && o->hasBase) {
            base = o->base;
            overridden = true;
        }
        enabled = true;
    }
    override_->setEnabled(enabled);
    override_->setChecked(overridden);
    for (int i = 0; i < 4; ++i) {
        bases_[i]->setEnabled(overridden);
        // A base other than 2, 8 or 10 is shown as 16, so the condition is true for exactly one
        // button. A base of 0, for example, checks the last one.
        bases_[i]->setChecked(kBaseValues[i] == base || (i == 3 && base != 2 && base != 8 && base != 10));
    }
}

void DgRegSfrFilterPage::OnOverrideClicked() {
    if (file_ && selectedRegister_ >= 0) {
        const DgRegSfrRegister& reg = info_.GetRegister(selectedRegister_);
        // A new override starts with the register's own base, so what is shown does not change
        // until another base is picked.
        if (override_->isChecked())
            file_->SetOverride(reg.name, static_cast<std::int16_t>(reg.displayBase));
        else
            file_->RemoveOverride(reg.name);
    }
    UpdateOverrideControls();
}

void DgRegSfrFilterPage::SetOverrideBase(int base) {
    if (file_ && selectedRegister_ >= 0)
        file_->SetOverride(info_.GetRegister(selectedRegister_).name, static_cast<std::int16_t>(base));
    UpdateOverrideControls();
}

void DgRegSfrFilterPage::UpdateControls() {
    UpdateOverrideControls();
    // A filter cannot be on without a file. This has to come before the state is read into on,
    // from which the other controls follow.
    if (fileName_->text().isEmpty()) useFilter_->setChecked(false);
    const bool on = useFilter_->isChecked();
    fileName_->setEnabled(on);
    // Stays enabled with the filter off, so that a file can be chosen first; ChooseFile then turns
    // the filter on.
    browse_->setEnabled(true);
    tree_->setEnabled(on && !fileName_->text().isEmpty());
    newGroup_->setEnabled(on && !fileName_->text().isEmpty());
    const bool list = on && groups_->count() > 0;
    groups_->setEnabled(list);
    members_->setEnabled(list);
    members_->setVisible(list);
    placeholder_->setVisible(!list);
    add_->setEnabled(list && selectedRegister_ >= 0);
    remove_->setEnabled(list && members_->currentRow() >= 0);
}

void DgRegSfrFilterPage::OnOK() {
    // Save comes first because Apply reads the file again from disk. The edits are written even if
    // the filter is switched off.
    if (file_) file_->Save();
    DgRegSfrFilterSettings::Apply(path_, useFilter_->isChecked());
}

RegFilterPageCreator::~RegFilterPageCreator() = default;

void RegFilterPageCreator::HandleEvent(const DgDebugEvent& event) {
    // The test for an existing registration keeps a second load event from registering the page
    // twice; the end of the session drops it, and a later load registers it anew.
    if (event.code == kApplicationLoaded && !registration_)
        registration_ = std::make_unique<IfRegisterGlobalOptionPage>(DgCodeText(DgCodeTexts::kFilterPageTitle),
                                                                     [] { return new DgRegSfrFilterPage; });
    else if (event.code == kSessionEnding)
        registration_.reset();
}
