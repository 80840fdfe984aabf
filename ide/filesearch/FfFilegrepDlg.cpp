/*
 * Runs a file search from a modal dialog. The constructor builds the controls, has the editor save
 * its files, restores the stored options and expands the three project file sets into lists.
 * OnFind checks the input, hands text, source and mask to the one shared FfSearchJob, and starts a
 * timer that polls the job until it ends. UpdateControls derives the state of the controls from
 * the job and the current input, so it has to be called after a change that sends no connected
 * signal. The folder and filter boxes mirror the recent lists, and their indexes are used to look
 * up entries, so list and box must change together.
 */
#include "ide/filesearch/FfFilegrepDlg.h"

#include <sys/stat.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "common/winutil/YuFolderDialog.h"
#include "ide/editor/IScribepad.h"
#include "ide/filesearch/FfResources.h"
#include "ide/filesearch/FfSearchJob.h"
#include "ide/framework/gui/IfHelpLauncher.h"

namespace {

constexpr const char* kSection = "Filegrep";
constexpr int kMaxFolders = 5, kMaxFilters = 4;
// Runs parallel to BuiltInMasks(): entry i describes mask i, and FillFilterList indexes both with
// the same i. A mask added there needs its description here at the same position.
constexpr unsigned kDescriptions[] = {25348, 25349, 25350, 25351, 25352, 25353, 25354, 25355, FfRes::kStrFilterIcf, 25356};

// Kept for the life of the process, so the next dialog can offer it when the editor has no
// selection.
std::string& LastSearch()
{
    static std::string text;
    return text;
}

IfPersistentStorage& Settings() { return IfPersistentStorage::GetGlobalOptionStorage(); }

// The storage holds unsigned values, so the number goes through 32 bits to get its sign back: a
// stored 4294967295 is read as -1. The fallback is returned when the key cannot be loaded.
long Read(const char* key, long fallback)
{
    unsigned long value = 0;
    return Settings().Load(kSection, key, value) ? static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value))) : fallback;
}

// Cutting to 32 bits first makes -1 the same 4294967295 whatever the width of long, which is what
// Read expects.
void Write(const char* key, long value) { Settings().Store(kSection, key, static_cast<unsigned long>(static_cast<uint32_t>(value))); }

// False for an empty path and for one that stat cannot reach. A symbolic link to a directory
// counts as a directory, since stat follows links.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A combo box that says when its list opens and closes (the filter list shows descriptions
// while it is open).
class FilterCombo : public QComboBox {
public:
    std::function<void(bool open)> toggled;
    // The callback comes before the list is shown, so it opens with the descriptions already in
    // it.
    void showPopup() override
    {
        if (toggled)
            toggled(true);
        QComboBox::showPopup();
    }
    // Here the callback comes after the list has closed, so the change back to masks is not seen.
    // The masks must be back, because OnFind takes the item's text as the mask to search with.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (toggled)
            toggled(false);
    }
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::vector<std::string>& FfFilegrepDlg::History()
{
    static std::vector<std::string> history;
    return history;
}

// The order is part of the stored settings: FilterSelection is an index into these masks followed
// by the recent filters, so moving a mask changes what a saved index selects.
const std::vector<const char*>& FfFilegrepDlg::BuiltInMasks()
{
    static const std::vector<const char*> masks = {"*.c;*.cpp;*.cc;*.h;*.hpp;*.s*;*.msa;*.asm",
                                                   "*.c;*.cpp;*.cc;*.h;*.hpp",
                                                   "*.c;*.cpp;*.cc",
                                                   "*.h;*.hpp",
                                                   "*.s*;*.msa;*.asm",
                                                   "*.ddf",
                                                   "*.mac",
                                                   "*.xcl",
                                                   "*.icf",
                                                   "*.*"};
    return masks;
}

FfFilegrepDlg::FfFilegrepDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("4866");
    setWindowTitle("Find in Files");
    // Stays null without the component or its interface, so each use checks it first. The
    // destructor releases the interface obtained here.
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad"))
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));

    auto* grid = new QGridLayout(this);
    // Gives the widget its id as object name. It returns a plain QWidget, hence the casts back to
    // the real type at the calls.
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    find_ = static_cast<QComboBox*>(named(new QComboBox, 11277));
    find_->setEditable(true);
    find_->setInsertPolicy(QComboBox::NoInsert);
    matchCase_ = static_cast<QCheckBox*>(named(new QCheckBox("Match &case"), 11278));
    wholeWord_ = static_cast<QCheckBox*>(named(new QCheckBox("Match &whole word"), 11279));
    auto* lookBox = new QGroupBox("Look in");
    auto* lookGrid = new QGridLayout(lookBox);
    const char* lookTexts[] = {"&Project files", "Project files and &user include files", "Project files and &all include files", "F&older:"};
    // The loop index is the Look value, and the ids run from 11284 to 11287. The folder button
    // takes one column instead of three, leaving room in its row for the folder box and the browse
    // button.
    for (int i = 0; i < 4; ++i) {
        look_[i] = static_cast<QRadioButton*>(named(new QRadioButton(lookTexts[i]), 11284 + i));
        lookGrid->addWidget(look_[i], i, 0, 1, i == 3 ? 1 : 3);
        connect(look_[i], &QRadioButton::clicked, this, [this] { UpdateControls(); });
    }
    folder_ = static_cast<QComboBox*>(named(new QComboBox, 11280));
    folder_->setEditable(true);
    folder_->setInsertPolicy(QComboBox::NoInsert);
    folder_->setMinimumWidth(260);
    browse_ = static_cast<QPushButton*>(named(new QPushButton("..."), 11283));
    subfolders_ = static_cast<QCheckBox*>(named(new QCheckBox("Look in &subfolders"), 11281));
    lookGrid->addWidget(folder_, 3, 1);
    lookGrid->addWidget(browse_, 3, 2);
    lookGrid->addWidget(subfolders_, 4, 1);
    auto* filterCombo = new FilterCombo;
    filter_ = static_cast<QComboBox*>(named(filterCombo, 11282));
    filter_->setEditable(true);
    filter_->setInsertPolicy(QComboBox::NoInsert);
    filterCombo->toggled = [this](bool open) { FillFilterList(open); };
    // Made without a text: UpdateControls writes Find or Stop on it.
    findButton_ = static_cast<QPushButton*>(named(new QPushButton, 1));
    findButton_->setDefault(true);
    cancel_ = static_cast<QPushButton*>(named(new QPushButton("Cancel"), 2));
    auto* help = static_cast<QPushButton*>(named(new QPushButton("&Help"), 11275));

    grid->addWidget(new QLabel("Fi&nd what:"), 0, 0);
    grid->addWidget(find_, 0, 1);
    grid->addWidget(findButton_, 0, 2);
    grid->addWidget(matchCase_, 1, 1);
    grid->addWidget(cancel_, 1, 2);
    grid->addWidget(wholeWord_, 2, 1);
    grid->addWidget(help, 2, 2);
    grid->addWidget(lookBox, 3, 0, 1, 3);
    grid->addWidget(new QLabel("File &types:"), 4, 0);
    grid->addWidget(filter_, 4, 1, 1, 2);

    connect(findButton_, &QPushButton::clicked, this, &FfFilegrepDlg::OnFind);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &FfFilegrepDlg::OnBrowse);
    connect(help, &QPushButton::clicked, this, [] { IfHelpLauncher::Instance().ContextHelpLookup("FF_DLG_FILEGREP"); });
    // Choosing an entry and typing a path are separate signals, and either can decide whether Find
    // is allowed.
    connect(folder_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(folder_, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
    connect(find_, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
    connect(find_, &QComboBox::activated, this, [this] { UpdateControls(true); });
    connect(&timer_, &QTimer::timeout, this, &FfFilegrepDlg::OnTimer);

    // Opening: files saved, so the search reads what the editor shows; the settings read.
    if (editor_)
        editor_->SaveAll(true);
    matchCase_->setChecked(Read("MatchCase", 0) != 0);
    wholeWord_->setChecked(Read("WholeWord", 0) != 0);
    subfolders_->setChecked(Read("LookInSubdirs", 1) != 0);
    std::string value;
    // SaveSettings writes unused places as empty strings, so empty values are skipped here.
    for (int i = 0; i <= kMaxFolders; ++i)
        if (Settings().Load(kSection, ("RecentDir" + std::to_string(i)).c_str(), value) && !value.empty())
            recentFolders_.push_back(value);
    // The key is spelled the same way in SaveSettings. Changing it in one place would lose the
    // stored filters.
    for (int i = 0; i <= kMaxFilters; ++i)
        if (Settings().Load(kSection, ("RecentFiter" + std::to_string(i)).c_str(), value) && !value.empty())
            recentFilters_.push_back(value);
    const std::string selected = EditorSelection();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const char* sets[] = {"$PROJ_FILES$", "$PROJ_AND_USER_INCLUDE_FILES$", "$PROJ_AND_ALL_INCLUDE_FILES$"};
    // The index equals the Look value of the set, which is how OnFind picks its list. A set that
    // cannot be expanded leaves its list empty.
    for (int i = 0; i < 3; ++i) {
        std::string text = sets[i], failed;
        if (IfExpandSingleArgVars(text, false, failed) && !text.empty())
            for (size_t start = 0; start < text.size();) {
                // Without a further line break the end is the text's size. For "a\n\nb" the pieces
                // are "a", an empty one that is skipped, and "b"; start then becomes 5, past the
                // size of 4, and the loop ends.
                const size_t end = std::min(text.find('\n', start), text.size());
                if (end > start)
                    candidates_[i].push_back(text.substr(start, end - start));
                start = end + 1;
            }
    }
    for (const std::string& text : History())
        find_->addItem(Q(text));
    // Set after the items are added, because adding the first item to an empty box makes it
    // current and would replace the text.
    find_->setEditText(Q(selected.empty() ? LastSearch() : selected));
    // A stored value outside 0 to 3, such as the -1 saved when nothing was chosen, leaves all four
    // buttons unchecked.
    const long look = std::min(Read("LookWhereSelection", 0), 5L);
    if (look >= 0 && look < 4)
        look_[look]->setChecked(true);
    for (const std::string& f : recentFolders_)
        folder_->addItem(Q(f));
    const long folderIndex = Read("RecentDirSelection", 0);
    // A stored index can be beyond the folders that were loaded; then no folder is selected.
    folder_->setCurrentIndex(folderIndex >= 0 && folderIndex < folder_->count() ? static_cast<int>(folderIndex) : -1);
    FillFilterList(false);
    // Read after the list is filled, since the index is checked against the number of items. An
    // index that no longer fits falls back to the first mask.
    const long filterIndex = Read("FilterSelection", 0);
    filter_->setCurrentIndex(filterIndex >= 0 && filterIndex < filter_->count() ? static_cast<int>(filterIndex) : 0);
    UpdateControls();
    QApplication::restoreOverrideCursor();
}

FfFilegrepDlg::~FfFilegrepDlg()
{
    if (editor_)
        editor_->Release();
}

std::string FfFilegrepDlg::EditorSelection() const
{
    if (!editor_)
        return {};
    IfUnknown* newest = nullptr;
    if (editor_->GetView(0, nullptr, &newest) != EdStatus::kOk || !newest)
        return {};
    auto* view = static_cast<IEditorView*>(newest->QueryInterface(IfEditorViewCLSID()));
    if (!view)
        return {};
    // Most selections fit the first 100 bytes. If the view reports that it needs more, say 250,
    // the buffer grows to that size and the text is fetched again. The final resize cuts it at the
    // first zero byte.
    std::string text(100, '\0');
    uint32_t needed = 0;
    if (view->GetSelectedText(static_cast<uint32_t>(text.size()), text.data(), &needed) != EdStatus::kOk)
        return {};
    if (needed > text.size()) {
        text.assign(needed, '\0');
        if (view->GetSelectedText(static_cast<uint32_t>(text.size()), text.data(), &needed) != EdStatus::kOk)
            return {};
    }
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns -1 when no button is checked; UpdateControls then does not ask for a folder, and OnFind
// does not start.
int FfFilegrepDlg::LookChoice() const
{
    for (int i = 0; i < 4; ++i)
        if (look_[i]->isChecked())
            return i;
    return -1;
}

void FfFilegrepDlg::UpdateControls(bool fromSelectedItem)
{
    const bool running = FfSearchJob::Instance().IsRunning();
    const bool folderGiven = folder_->currentIndex() >= 0 || !folder_->currentText().isEmpty();
    // When an entry has just been picked from the list, its item text is used instead of the edit
    // field's.
    const QString text = fromSelectedItem && find_->currentIndex() >= 0 ? find_->itemText(find_->currentIndex()) : find_->currentText();
    findButton_->setText(Q(ResString(running ? FfRes::kStrStop : FfRes::kStrFind)));
    // Not tied to the running state, because during a search this button is Stop and must stay
    // usable.
    findButton_->setEnabled(!text.isEmpty() && (LookChoice() != Folder || folderGiven));
    const bool folderChosen = LookChoice() == Folder && !running;
    folder_->setEnabled(folderChosen);
    subfolders_->setEnabled(folderChosen);
    // Browse is available whatever the choice of place, since OnBrowse switches to Folder itself.
    for (QWidget* w : {static_cast<QWidget*>(find_), static_cast<QWidget*>(matchCase_), static_cast<QWidget*>(wholeWord_),
                       static_cast<QWidget*>(browse_), static_cast<QWidget*>(filter_), static_cast<QWidget*>(cancel_)})
        w->setEnabled(!running);
}

// Swaps the list between masks and descriptions without losing the choice. Both forms have the
// same number of entries in the same order, so an index stays valid across the swap. Text that
// differs from the current item was typed, and is put back as text with no item selected.
void FfFilegrepDlg::FillFilterList(bool descriptions)
{
    const int index = filter_->currentIndex();
    const QString typed = filter_->currentText();
    const bool typedText = index < 0 || filter_->itemText(index) != typed;
    QSignalBlocker block(filter_);
    filter_->clear();
    for (size_t i = 0; i < BuiltInMasks().size(); ++i)
        filter_->addItem(descriptions ? Q(ResString(kDescriptions[i])) : QString(BuiltInMasks()[i]));
    for (const std::string& f : recentFilters_)
        filter_->addItem(Q(f));
    if (typedText) {
        filter_->setCurrentIndex(-1);
        filter_->setEditText(typed);
    } else {
        filter_->setCurrentIndex(index);
    }
}

// Moves the folder to the front without duplicates: adding c to a, b, c gives c, a, b. The
// argument must not refer to an element of recentFolders_, because the removal shifts the elements
// before the insertion reads it.
void FfFilegrepDlg::AddRecentFolder(const std::string& folder)
{
    recentFolders_.erase(std::remove(recentFolders_.begin(), recentFolders_.end(), folder), recentFolders_.end());
    recentFolders_.insert(recentFolders_.begin(), folder);
    if (static_cast<int>(recentFolders_.size()) > kMaxFolders)
        recentFolders_.pop_back();
    // Keeps the refill from calling UpdateControls for each step; OnFind and OnBrowse call it once
    // afterwards.
    QSignalBlocker block(folder_);
    folder_->clear();
    for (const std::string& f : recentFolders_)
        folder_->addItem(Q(f));
    folder_->setCurrentIndex(0);
}

void FfFilegrepDlg::OnFind()
{
    FfSearchJob& job = FfSearchJob::Instance();
    // During a search the same button means Stop. This only asks for the stop; OnTimer notices
    // when the job has ended.
    if (job.IsRunning()) {
        job.RequestStop();
        return;
    }
    UpdateControls();
    const std::string text = find_->currentText().toStdString();
    if (text.empty()) {
        QApplication::beep();
        find_->setFocus();
        return;
    }
    const int look = LookChoice();
    // A folder typed rather than chosen: an existing one joins the recent folders.
    const bool typedFolder = folder_->currentIndex() < 0 || folder_->itemText(folder_->currentIndex()) != folder_->currentText();
    if (look == Folder && typedFolder) {
        const std::string typed = folder_->currentText().toStdString();
        if (!IsDirectory(typed)) {
            QApplication::beep();
            folder_->setFocus();
            return;
        }
        // Also makes the new folder the current item, which the lookup by index further down
        // relies on.
        AddRecentFolder(typed);
        UpdateControls();
    }
    const bool typedFilter = filter_->currentIndex() < 0 || filter_->itemText(filter_->currentIndex()) != filter_->currentText();
    if (typedFilter && filter_->currentText().isEmpty()) {
        QApplication::beep();
        filter_->setFocus();
        return;
    }
    if (look < 0)
        return;
    FfSearchJob::Source source;
    if (look == Folder) {
        // The box lists recentFolders_ in the same order, so its index fits the vector. It cannot
        // be -1 here, because that counts as typed and was replaced above.
        source.folder = recentFolders_.at(static_cast<size_t>(folder_->currentIndex()));
        source.subfolders = subfolders_->isChecked();
    } else {
        // These lists were expanded when the dialog opened, so later changes to the project are
        // not in them.
        source.files = candidates_[look];
    }
    if (typedFilter) {
        const std::string typed = filter_->currentText().toStdString();
        recentFilters_.erase(std::remove(recentFilters_.begin(), recentFilters_.end(), typed), recentFilters_.end());
        recentFilters_.insert(recentFilters_.begin(), typed);
        if (static_cast<int>(recentFilters_.size()) > kMaxFilters)
            recentFilters_.pop_back();
        filter_->setCurrentIndex(0);
        FillFilterList(false);
        // The typed filter now leads the recent ones, which follow the ten built-in masks, so its
        // index is 10. The mask is read from that item next.
        filter_->setCurrentIndex(static_cast<int>(BuiltInMasks().size()));
    }
    const std::string mask = filter_->itemText(filter_->currentIndex()).toStdString();
    job.Start(text, matchCase_->isChecked(), wholeWord_->isChecked(), std::move(source), mask);
    // The dialog learns of the job's end by polling every 10 milliseconds.
    timer_.start(10);
    UpdateControls();
    // The options are stored when a search starts, so closing the dialog without searching keeps
    // the earlier ones.
    SaveSettings(folder_->currentIndex());
    // Removing the text first moves a repeated search to the front instead of listing it twice.
    // The box itself shows the new order in the next dialog.
    History().erase(std::remove(History().begin(), History().end(), text), History().end());
    History().insert(History().begin(), text);
    LastSearch() = text;
}

void FfFilegrepDlg::SaveSettings(int folderIndex)
{
    // The entries go to the settings file together (not at all when none changed), not with a
    // write of the whole file for each while the search starts.
    IfPersistentStorage::Batch settings;
    Write("MatchCase", matchCase_->isChecked());
    Write("WholeWord", wholeWord_->isChecked());
    Write("LookInSubdirs", subfolders_->isChecked());
    Write("LookWhereSelection", LookChoice());
    Write("RecentDirSelection", folderIndex);
    // All places are written, the unused ones empty, so that a shorter list leaves no older entry
    // behind.
    for (int i = 0; i < kMaxFolders; ++i)
        Settings().Store(kSection, ("RecentDir" + std::to_string(i)).c_str(), i < static_cast<int>(recentFolders_.size()) ? recentFolders_[i] : "");
    for (int i = 0; i < kMaxFilters; ++i)
        Settings().Store(kSection, ("RecentFiter" + std::to_string(i)).c_str(), i < static_cast<int>(recentFilters_.size()) ? recentFilters_[i] : "");
    Write("FilterSelection", std::max(filter_->currentIndex(), 0));
}

void FfFilegrepDlg::OnTimer()
{
    FfSearchJob& job = FfSearchJob::Instance();
    if (job.IsRunning())
        return;
    timer_.stop();
    // A requested stop brings the controls back for another search, while a search that ran to its
    // end closes the dialog.
    if (job.IsStopRequested())
        UpdateControls();
    else
        accept();
}

// The Cancel button is disabled during a search, but Escape and the window's close button still
// lead here. The wait blocks until the job has ended.
void FfFilegrepDlg::reject()
{
    // Closing while a search runs stops it first; the dialog waits for its end.
    FfSearchJob& job = FfSearchJob::Instance();
    if (job.IsRunning()) {
        job.RequestStop();
        job.Wait();
    }
    QDialog::reject();
}

void FfFilegrepDlg::OnBrowse()
{
    // Checking a button from code does not send clicked, so UpdateControls has to be called by
    // hand.
    look_[Folder]->setChecked(true);
    UpdateControls();
    // Starts from the selected folder, then from the typed text, then from the project's
    // directory. If that cannot be expanded, the folder dialog gets an empty start.
    std::string initial = folder_->currentIndex() >= 0 ? folder_->itemText(folder_->currentIndex()).toStdString() : folder_->currentText().toStdString();
    if (initial.empty()) {
        std::string dir = "$PROJ_DIR$", failed;
        if (IfExpandSingleArgVars(dir, false, failed))
            initial = dir;
    }
    YuFolderDialog dialog(this, initial);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddRecentFolder(YuFolderDialog::GetFolder());
    UpdateControls();
}
