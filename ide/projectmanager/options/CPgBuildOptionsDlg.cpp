/*
 * Runs the build options dialog for one node or, without a node, for the whole configuration. The
 * list shows the active categories; the pages of a category are built when it is first selected
 * and then hidden and shown again, so edits survive switching. `current_` indexes all categories
 * while list rows count just the active ones, and ListPosition and CategoryAt translate between
 * the two. OK runs Apply, which checks the visible page and then commits what was opened; Cancel
 * discards the contexts. A change of the output kind refills the list while the dialog is open.
 */
#include "ide/projectmanager/options/CPgBuildOptionsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/options/COHValueHolder.h"
#include "ide/projectmanager/options/PgOptionPages.h"

namespace {

// The display text of the category chosen last in any options dialog.
std::string& RememberedCategory()
{
    // Lives as long as the process, so the next dialog can open at the same category. It holds the
    // list text including its indentation.
    static std::string text;
    return text;
}

// The handle is passed by value and is gone on return, so the pointer is usable only while
// something else keeps the settings alive.
COHSettings* Classic(PmSettings settings) { return PmSettings::ClassicAccessor(&settings).COHSettings(); }

}  // namespace

COHToolSettings* DummySettingsHolder::GetToolSettings(const std::string& toolName) const
{
    // Null when the named settings are not tool settings; callers have to test for it.
    return dynamic_cast<COHToolSettings*>(Classic(configuration_->EditConfigSettings(toolName)));
}

std::string DummySettingsHolder::GetProjectName() const
{
    return configuration_->Project() ? configuration_->Project()->Name() : std::string();
}

std::string DummySettingsHolder::GetProjectPath() const
{
    std::string path;
    configuration_->ExpandVar("$PROJ_DIR$", &path);
    return path;
}

CPgBuildOptionsDlg::CPgBuildOptionsDlg(PmNode node, PmConfiguration* configuration, bool* changed, QWidget* parent)
    : QDialog(parent), node_(node), configuration_(configuration), changed_(changed),
      holder_(std::make_unique<DummySettingsHolder>(node, configuration))
{
    categories_.reserve(32);
    setObjectName(QStringLiteral("1292"));
    const std::string project = configuration_->Project() ? configuration_->Project()->Name() : std::string();
    setWindowTitle(tr("Options for node \"%1\"").arg(QString::fromStdString(node_ ? node_.Name() : project)));

    exclude_ = new QCheckBox(tr("E&xclude from build"), this);
    exclude_->setObjectName(QStringLiteral("2848"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("2828"));
    list_->setGeometry(8, 36, 150, 360);
    exclude_->setGeometry(8, 8, 200, 20);
    noSettingsIcon_ = new QLabel(this);
    noSettingsIcon_->setObjectName(QStringLiteral("2872"));
    noSettings_ = new QLabel(this);
    noSettings_->setObjectName(QStringLiteral("2873"));
    noSettings_->setWordWrap(true);
    // Pages start to the right of the list: its right edge is 8 + 150 - 1 = 157, which gives 167.
    originX_ = list_->geometry().right() + 10;
    noSettingsIcon_->setGeometry(originX_, originY_, 16, 16);
    noSettings_->setGeometry(originX_ + 24, originY_, 300, 60);
    noSettingsIcon_->hide();
    noSettings_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // BuildPages finds the button box again by this name.
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPgBuildOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPgBuildOptionsDlg::reject);
    resize(640, 440);
    buttons->setGeometry(width() - 190, height() - 40, 180, 30);

    // Only a node can be excluded from the build, so the box is hidden when the configuration
    // itself is edited.
    if (node_) {
        exclude_->setChecked(node_.IsExplicitlyExcluded());
        UpdateGrey();
        connect(exclude_, &QAbstractButton::clicked, this, &CPgBuildOptionsDlg::UpdateGrey);
    } else {
        exclude_->hide();
    }

    std::vector<std::string> names, displays;
    if (node_)
        node_.ValidSettingsOwners(names, displays);
    else
        configuration_->ValidSettingsOwners(names, displays);
    const PmToolChain chain = configuration_->ToolChain();
    for (size_t i = 0; i < names.size(); ++i) {
        // The chain's own kinds: 1 the general tool, 2 a tool, 3 the debugger, 4 its drivers.
        const int type = chain ? chain.Imp()->GetToolType(std::wstring(names[i].begin(), names[i].end())) : 0;
        // Tools and the debugger are indented by two spaces and the debugger's drivers by four;
        // everything else starts at the margin.
        const int level = type == 2 || type == 3 ? 1 : type == 4 ? 2 : 0;
        Category category;
        category.owner = names[i];
        // The display names may be fewer than the owners; the owner's name then stands in.
        category.display = std::string(size_t(2 * level), ' ') + (i < displays.size() ? displays[i] : names[i]);
        categories_.push_back(std::move(category));
    }
    {
        PmSimpleGeneralSettingsProvider provider(*configuration_);
        Fill(provider);
    }
    // Connected after the first fill; the initial selection is reported by the direct call below.
    connect(list_, &QListWidget::currentRowChanged, this, &CPgBuildOptionsDlg::OnSelectionChanged);

    int row = 0;
    // If the remembered text is not listed, row 0 stays selected.
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->text().toStdString() == RememberedCategory())
            row = i;
    }
    {
        // The signal is held back because OnSelectionChanged reads `current_`, which is set only
        // afterwards. The direct call then builds the first pages, with the old and new category
        // being the same.
        const QSignalBlocker block(list_);
        list_->setCurrentRow(row);
    }
    current_ = CategoryAt(row);
    OnSelectionChanged();
}

CPgBuildOptionsDlg::~CPgBuildOptionsDlg()
{
    // The contexts refer to the proxies and the holder: they go first.
    for (Category& category : categories_)
        category.context.reset();
}

void CPgBuildOptionsDlg::UpdateGrey()
{
    bool grey = exclude_->isChecked();
    if (node_) {
        const PmNode parent = node_.Parent();
        // An excluded parent greys the list even when the node's own box is clear. Grey is a
        // colour only: the categories can still be selected.
        grey = grey || (parent && parent.IsExcluded());
    }
    list_->setProperty("grey", grey);
    list_->setStyleSheet(grey ? QStringLiteral("QListWidget { color: gray; }") : QString());
}

void CPgBuildOptionsDlg::Fill(const PmGeneralSettingsProvider& provider)
{
    // Clearing the list moves its current row. With signals blocked no page is switched, but the
    // caller has to select a row again afterwards.
    const QSignalBlocker block(list_);
    list_->clear();
    for (Category& category : categories_) {
        // The flag is kept as well as used here, since ListPosition and CategoryAt count with it;
        // flags and rows must be renewed together.
        category.active = node_ ? node_.ToolIsActive(category.owner, &provider)
                                : configuration_->ToolIsActive(category.owner, &provider);
        if (category.active) {
            auto* item = new QListWidgetItem(QString::fromStdString(category.display), list_);
            // The row's text is indented and meant for display, so the owner is stored separately
            // for ListedCategories.
            item->setData(Qt::UserRole, QString::fromStdString(category.owner));
        }
    }
}

int CPgBuildOptionsDlg::ListPosition(size_t category) const
{
    int position = 0;
    // With active flags 1, 0, 1, 1, category 3 is at row 2, and CategoryAt(2) leads back to 3. An
    // inactive category gives the row of the next active one.
    for (size_t i = 0; i < category && i < categories_.size(); ++i)
        position += categories_[i].active ? 1 : 0;
    return position;
}

size_t CPgBuildOptionsDlg::CategoryAt(int position) const
{
    int seen = 0;
    for (size_t i = 0; i < categories_.size(); ++i) {
        if (!categories_[i].active)
            continue;
        if (seen++ == position)
            return i;
    }
    // A row outside the list falls back to the first category.
    return 0;
}

void CPgBuildOptionsDlg::OptionChanged(const std::string& name, const std::string& value)
{
    // Other options and other values do not affect which categories are listed.
    if (name != "GOutputBinary" || (value != "Exe" && value != "Lib"))
        return;
    // The provider is given the new output kind from the dialog, so the list follows the choice
    // before OK has committed it.
    PmSimpleGeneralSettingsProvider provider(*configuration_);
    provider.SetValue(PmGeneralSettingsProvider::kLibExeKey, value == "Lib"
                                                                 ? PmGeneralSettingsProvider::kLibExeValue_Lib
                                                                 : PmGeneralSettingsProvider::kLibExeValue_Exe);
    Fill(provider);
    const QSignalBlocker block(list_);
    // The refill lost the selection. It is restored without a signal, because the visible page has
    // not changed.
    list_->setCurrentRow(ListPosition(current_));
}

void CPgBuildOptionsDlg::OnSelectionChanged()
{
    const int row = list_->currentRow();
    // An empty list or a cleared selection has no row; the shown page then stays.
    if (row < 0)
        return;
    const size_t next = CategoryAt(row);
    Category& shown = categories_[current_];
    bool refused = false;
    if (shown.owner == "CUSTOM" && customSheet_) {
        // The custom page is checked before it is left, so an invalid extension list keeps the
        // user on it.
        refused = !CustomExtensionsAccepted();
        if (!refused)
            customSheet_->hide();
    } else if (shown.owner == "BUILDACTION" && actionSheet_) {
        actionSheet_->hide();
    } else if (shown.context) {
        // Reselecting the shown category must not hide its pages. This also lets SelectCategory be
        // called for the current one.
        if (next == current_)
            return;
        // Hide can refuse, in which case the new category is not opened.
        refused = !shown.context->Hide();
    }
    if (refused) {
        const QSignalBlocker block(list_);
        // `current_` is still the old category, so the list goes back to it; the blocker prevents
        // a second run of this method.
        list_->setCurrentRow(ListPosition(current_));
    } else {
        noSettingsIcon_->hide();
        noSettings_->hide();
        Category& category = categories_[next];
        std::string text;
        // A category may have an explanatory text in place of pages. It is consulted after the
        // special categories but before any pages are shown or built.
        configuration_->ExpandVar("$NoSettingsText:" + category.owner + "$", &text);
        if (category.owner == "CUSTOM") {
            ShowCustom();
        } else if (category.owner == "BUILDACTION") {
            ShowBuildAction();
        } else if (category.owner.rfind("NULLSETTINGS:", 0) == 0) {
            noSettings_->setText(tr("There are no settings for this category."));
            noSettingsIcon_->show();
            noSettings_->show();
        } else if (!text.empty()) {
            noSettings_->setText(QString::fromStdString(text));
            noSettingsIcon_->show();
            noSettings_->show();
        } else if (category.context) {
            category.context->Show();
        } else {
            // Reached when no context exists yet. BuildPages can return without creating one, and
            // the next selection then tries again.
            BuildPages(category);
            list_->setFocus();
        }
        current_ = next;
    }
    // After a refusal the list is back at the old row, so the remembered text names the category
    // really shown.
    if (QListWidgetItem* item = list_->currentItem())
        RememberedCategory() = item->text().toStdString();
}

void CPgBuildOptionsDlg::BuildPages(Category& category)
{
    COHSettings* general = nullptr;
    COHSettings* config = Classic(configuration_->EditConfigSettings(category.owner));
    // For the configuration all three pointers are the same settings. For a node they are replaced
    // below by what it inherits and by its own, and its own may be null.
    COHSettings* inherited = config;
    COHSettings* local = config;
    {
        PmSettings settings = configuration_->EditGeneralSettings(category.owner);
        general = PmSettings::ClassicAccessor(&settings).COHGeneralSettings();
    }
    category.local = configuration_->EditConfigSettings(category.owner);
    if (node_) {
        inherited = Classic(configuration_->EditInheritedSettings(&node_, category.owner));
        category.local = configuration_->EditLocalSettings(&node_, category.owner);
        local = Classic(category.local);
    }
    // Apply compares the committed result with this pointer to tell an edit in place from newly
    // created or dropped settings.
    category.localOptions = local;
    const PmToolChain chain = configuration_->ToolChain();
    std::vector<std::string> further, names;
    if (chain)
        chain.AdditionalGeneralSettings(category.owner, &further);
    for (const std::string& name : further) {
        // Names without classic settings in this configuration are left out of the proxy.
        if (Classic(configuration_->EditConfigSettings(name)))
            names.push_back(name);
    }
    // With neither own nor inherited settings there is nothing to edit, and the category stays
    // without a context.
    if (!local && !inherited)
        return;
    // Without its own general settings a category reads the configuration's.
    if (!general) {
        PmSettings settings = configuration_->EditGeneralSettings("General");
        general = PmSettings::ClassicAccessor(&settings).COHGeneralSettings();
    }
    // The dialog keeps the proxy because the context below gets only a plain pointer to it; the
    // destructor therefore resets the contexts first.
    proxies_.push_back(std::make_unique<ModifiedSettingsProxy>(configuration_, names));
    if (category.owner == "Probix") {
        pluginsPage_ = new PgProbixPluginsPropertyPage;
        pluginsPage_->Init(*configuration_);
    }
    COHContextParameters parameters;
    parameters.listener = this;
    parameters.proxy = proxies_.back().get();
    parameters.configuration = configuration_;
    parameters.node = node_;
    parameters.liveRefresh = chain && chain.GetYtdAttribute(0) == 1;
    if (category.owner == "Probix") {
        parameters.extraPage = pluginsPage_;
        parameters.extraCaption = tr("Plugins");
    }
    // The category owns the new context, which in turn refers to the holder, the proxy and this
    // dialog.
    category.context.reset(COHCreateSettingsContext(local, inherited, config,
                                                    dynamic_cast<COHGeneralSettings*>(general), holder_.get(), this,
                                                    originX_, originY_, parameters));
    // The box is placed from the dialog's present size, ten pixels from the right and bottom
    // edges.
    if (auto* button = findChild<QWidget*>(QStringLiteral("buttons")))
        button->move(width() - button->width() - 10, height() - button->height() - 10);
}

std::string CPgBuildOptionsDlg::CurrentCategory() const
{
    return current_ < categories_.size() ? categories_[current_].owner : std::string();
}

bool CPgBuildOptionsDlg::SelectCategory(const std::string& owner)
{
    for (size_t i = 0; i < categories_.size(); ++i) {
        if (categories_[i].owner == owner && categories_[i].active) {
            list_->setCurrentRow(ListPosition(i));
            // The page being left may have refused, in which case `current_` did not move and the
            // result is false.
            return current_ == i;
        }
    }
    return false;
}

std::vector<std::string> CPgBuildOptionsDlg::ListedCategories() const
{
    std::vector<std::string> owners;
    for (int i = 0; i < list_->count(); ++i)
        owners.push_back(list_->item(i)->data(Qt::UserRole).toString().toStdString());
    return owners;
}

COHSettingsContextBase* CPgBuildOptionsDlg::Context(const std::string& owner) const
{
    for (const Category& category : categories_) {
        // The result is null for an unknown owner and also for a category whose pages were not
        // built yet.
        if (category.owner == owner)
            return dynamic_cast<COHSettingsContextBase*>(category.context.get());
    }
    return nullptr;
}

bool CPgBuildOptionsDlg::Apply()
{
    Category& shown = categories_[current_];
    // Only the visible page needs checking here, as the others were checked when they were left.
    // Both checks come before the first change, so a refusal leaves the configuration as it was.
    if (shown.context && !shown.context->ValidateActivePage())
        return false;
    if (shown.owner == "CUSTOM" && customSheet_ && !CustomExtensionsAccepted())
        return false;
    if (shown.context)
        COHSaveActivePageIndex(shown.context.get());
    if (node_ && exclude_->isChecked() != node_.IsExplicitlyExcluded())
        node_.SetExcluded(exclude_->isChecked());
    for (Category& category : categories_) {
        // The sheet exists only if the category was opened; otherwise there is nothing to store.
        if (category.owner == "CUSTOM" && customSheet_)
            StoreCustom();
        if (category.owner == "BUILDACTION" && actionSheet_)
            StoreBuildAction();
        if (!category.context)
            continue;
        COHSettings* settings = nullptr;
        // A non-zero result means that something must be handed over. `settings` then says what:
        // the edited settings, a new override, or null to inherit again.
        if (category.context->Commit(settings) != 0) {
            const PmNode* node = node_ ? &node_ : nullptr;
            // The node's own settings were edited where the engine keeps them: it is told of the
            // change; new settings (an override) or none (inherit again) are handed over.
            if (settings && settings == category.localOptions)
                configuration_->SetSettings(&category.local, category.owner, node);
            else
                configuration_->SetSettings(settings, category.owner, node);
            // The caller's flag is optional and is set here only for changes to the configuration
            // itself, not for those to a node.
            if (!node_ && changed_)
                *changed_ = true;
        }
    }
    // Store stands before the test of `changed_`, so the plugins are stored even when the caller
    // passed no flag.
    if (pluginsPage_ && pluginsPage_->Store(*configuration_) && changed_)
        *changed_ = true;
    return true;
}

std::unique_ptr<COHSettingsPropertySheet> CPgBuildOptionsDlg::MakeSheet(COHDialogPage* page, COHSheetMonitor* monitor,
                                                                        const QString& caption)
{
    // The caller keeps the sheet for the life of the dialog; later visits just show and hide it.
    auto sheet = std::make_unique<COHSettingsPropertySheet>(monitor, this);
    sheet->AddPage(page, caption);
    sheet->ShowFactory(false);
    sheet->ShowMfc(false);
    sheet->adjustSize();
    sheet->move(originX_, originY_);
    sheet->show();
    return sheet;
}

void CPgBuildOptionsDlg::ShowCustom()
{
    const PmNode* node = node_ ? &node_ : nullptr;
    // A node shows the custom step in effect for it, be it its own or an inherited one.
    PmSettings settings =
        node ? node_.UsedSettings(configuration_, "CUSTOM") : configuration_->EditConfigSettings("CUSTOM");
    // For a node this is true only if it has custom settings of its own, not if it merely inherits
    // them.
    const bool override = node ? bool(configuration_->EditLocalSettings(node, "CUSTOM")) : bool(settings);
    const bool first = !customSheet_;
    if (first) {
        customPage_ = new PgCustomPropertyPage;
        customSheet_ = MakeSheet(customPage_, customPage_, tr("Custom Build"));
        customSheet_->ShowOverride(node != nullptr);
    }
    if (override)
        customSheet_->SetOverride(true);
    customSheet_->show();
    // Values are loaded once. Loading them at each visit would overwrite edits that Apply has not
    // stored yet.
    if (first) {
        customPage_->SetEnabled(override);
        if (settings) {
            PmSettings::CustomAccessor custom(&settings);
            std::list<std::string> outputs, inputs;
            custom.GetOutputs(&outputs);
            custom.GetInputs(&inputs);
            customPage_->SetValues(custom.Extensions(), custom.CommandLine(), outputs, inputs);
        }
    }
}

void CPgBuildOptionsDlg::ShowBuildAction()
{
    PmSettings settings = configuration_->EditConfigSettings("BUILDACTION");
    const bool first = !actionSheet_;
    if (first) {
        actionPage_ = new PgBuildActionPropertyPage;
        actionPage_->SetProjectFolder(holder_->GetProjectPath());
        actionSheet_ = MakeSheet(actionPage_, actionPage_, tr("Build Actions"));
        actionSheet_->ShowOverride(false);
    }
    actionSheet_->show();
    if (first) {
        // Without settings the page stays disabled, which StoreBuildAction takes as nothing to
        // store.
        actionPage_->SetEnabled(bool(settings));
        if (settings) {
            PmSettings::BuildActionAccessor actions(&settings);
            actionPage_->SetCommandLines(actions.PreBuild(), actions.PostBuild());
        }
    }
}

bool CPgBuildOptionsDlg::CustomExtensionsAccepted()
{
    std::string extensions, commandLine;
    std::list<std::string> outputs, inputs;
    customPage_->GetValues(extensions, commandLine, outputs, inputs);
    // An empty list is allowed and is not parsed; any other text has to pass the tool chain's
    // parser.
    if (extensions.empty() || PmToolChain::ParseExtensionString(extensions))
        return true;
    if (COHHooks().message)
        COHHooks().message(this, tr("The list of filename extensions is not valid: use extensions such as "
                                    "\".c;.h\", separated by semicolons.")
                                     .toStdString());
    return false;
}

void CPgBuildOptionsDlg::StoreCustom()
{
    const PmNode* node = node_ ? &node_ : nullptr;
    // A disabled page means no override: a node hands over null, and the configuration is left
    // alone.
    if (!customPage_->IsEnabled()) {
        // The node uses the custom step it inherits again.
        if (node)
            configuration_->SetSettings(static_cast<COHSettings*>(nullptr), "CUSTOM", node);
        return;
    }
    PmSettings used =
        node ? node_.UsedSettings(configuration_, "CUSTOM") : configuration_->EditConfigSettings("CUSTOM");
    if (!used)
        return;
    const bool own = node ? bool(configuration_->EditLocalSettings(node, "CUSTOM")) : true;
    PmSettings copy = used;
    PmSettings::CustomAccessor custom(&copy);
    // Precedes the setters, so that the edits go to the copy and `used` remains as the state to
    // compare with.
    custom.CreateOverride();
    std::string extensions, commandLine;
    std::list<std::string> outputs, inputs;
    customPage_->GetValues(extensions, commandLine, outputs, inputs);
    custom.SetExtensions(extensions);
    custom.SetCommandLine(commandLine);
    custom.SetOutputs(outputs);
    custom.SetDependencies(inputs);
    // Unchanged settings are not stored again if they are the node's own. A node that has just
    // started to override is stored even with equal values, since the override itself is the
    // change.
    if (own && copy.Equal(&used))
        custom.RevokeOverride();
    else
        configuration_->SetSettings(&copy, "CUSTOM", node);
}

void CPgBuildOptionsDlg::StoreBuildAction()
{
    if (!actionPage_->IsEnabled())
        return;
    PmSettings stored = configuration_->EditConfigSettings("BUILDACTION");
    if (!stored)
        return;
    PmSettings copy = stored;
    PmSettings::BuildActionAccessor actions(&copy);
    // As with the custom step, the override comes first so that `stored` can still serve for the
    // comparison.
    actions.CreateOverride();
    std::string preBuild, postBuild;
    actionPage_->GetCommandLines(preBuild, postBuild);
    actions.SetPreBuild(preBuild);
    actions.SetPostBuild(postBuild);
    // A node's dialog shows the configuration's build actions but leaves them as they are.
    if (node_ || copy.Equal(&stored))
        actions.RevokeOverride();
    else
        configuration_->SetSettings(&copy, "BUILDACTION", nullptr);
}

void CPgBuildOptionsDlg::accept()
{
    // A refused Apply keeps the dialog open at the page concerned.
    if (Apply())
        QDialog::accept();
}

void CPgBuildOptionsDlg::reject()
{
    Category& shown = categories_[current_];
    // The page last shown is remembered after Cancel too, as Apply does for OK.
    if (shown.context)
        COHSaveActivePageIndex(shown.context.get());
    for (Category& category : categories_) {
        // Only contexts need cancelling: the custom and build action pages write to the
        // configuration solely from Apply.
        if (category.context)
            category.context->Cancel();
    }
    QDialog::reject();
}
