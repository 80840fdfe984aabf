/*
 * Edits one category of options in an open dialog: each option gets a value holder, each dialog
 * template found becomes a tab, and Commit writes the edits back. A control's report goes from its
 * page through OnControlChanged to the holder that owns the id. GetOption records which holder
 * read which option, so that Notify can recompute the readers, and a pass keeps the set of holders
 * already refreshed, which ends repeats and cycles. Open contexts are kept in a shared list,
 * through which one category reads another's edits before they are stored.
 */
#include "ide/projectmanager/options/COHSettingsContext.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/resources/ResDialog.h"
#include "common/resources/ResInstance.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/options/COHValueHolder.h"

namespace {

// Contexts stand in the order they were opened, which decides the one COHFindOpenContext returns
// when two have the same name. Pointers are not owned: a context adds itself at the end of its
// constructor and takes itself out in its destructor.
std::vector<COHSettingsContextBase*>& OpenContexts()
{
    static std::vector<COHSettingsContextBase*> contexts;
    return contexts;
}
// The open context whose own settings are the general settings themselves, or null.
COHSettingsContextBase* gGeneralContext = nullptr;
// Tab index for the next sheet to open on; -1 means none is saved. CreateSheet uses it up once it
// fits.
int gSavedPageIndex = -1;

// The option set of a settings object, or null.
COHSettingsI* OptionSet(COHSettings* settings) { return settings ? &settings->SettingsI() : nullptr; }

}  // namespace

// ---- Page ----------------------------------------------------------------------------------

COHSettingsPropertyPage::COHSettingsPropertyPage(const ResDialog& dialog, COHSettingsContextI* context)
    : COHDialogPage(dialog), context_(context)
{
    SetNotify([this](int id) { context_->OnControlChanged(id); });
}

void COHSettingsPropertyPage::InitControls()
{
    for (int id : ControlIds())
        context_->InitControl(id);
}

// Attaches the controls to their holders before the refresh, because the refresh writes values
// into them. The result tells the activation callback whether it still has to refresh the page.
bool COHSettingsPropertyPage::LoadOnce()
{
    if (loaded_)
        return false;
    // Set before the work starts, so that a call made during loading returns false instead of
    // attaching the controls twice.
    loaded_ = true;
    for (int id : ControlIds())
        context_->LoadControl(id, this);
    context_->RefreshPage(this);
    return true;
}

// ---- Sheet ---------------------------------------------------------------------------------

namespace {

// Wraps a control in a widget of its own, which becomes its parent and owner. Showing and hiding
// then work on the bar, independently of the control's enabled and checked states.
QWidget* Bar(QWidget* parent, int id, QWidget* control)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("bar%1").arg(id));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    control->setParent(bar);
    layout->addWidget(control);
    return bar;
}

}  // namespace

COHSettingsPropertySheet::COHSettingsPropertySheet(COHSheetMonitor* monitor, QWidget* parent)
    : QWidget(parent), monitor_(monitor)
{
    override_ = new QCheckBox(tr("&Override inherited settings"));
    override_->setObjectName(QStringLiteral("2829"));
    factory_ = new QPushButton(tr("&Factory Settings"));
    factory_->setObjectName(QStringLiteral("2830"));
    // In a QDialog a push button is an auto-default button, so Enter could press it and reset the
    // options.
    factory_->setAutoDefault(false);
    mfc_ = new QCheckBox(tr("&Multi-file compilation"));
    mfc_->setObjectName(QStringLiteral("2940"));
    mfcSyms_ = new QCheckBox(tr("&Discard unused publics"));
    mfcSyms_->setObjectName(QStringLiteral("2939"));
    overrideBar_ = Bar(this, 43, override_);
    factoryBar_ = Bar(this, 44, factory_);
    mfcBar_ = Bar(this, 45, mfc_);
    mfcSymsBar_ = Bar(this, 46, mfcSyms_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("12320"));
    tabs_->setUsesScrollButtons(true);

    // The bars keep their room when hidden, so the tabs start at the same place for every
    // category.
    for (QWidget* bar : {overrideBar_, factoryBar_, mfcBar_, mfcSymsBar_}) {
        QSizePolicy policy = bar->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        bar->setSizePolicy(policy);
    }
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 4, 4, 0);
    top->addWidget(overrideBar_);
    top->addStretch();
    top->addWidget(factoryBar_);
    auto* mfcRow = new QHBoxLayout;
    mfcRow->setContentsMargins(10, 0, 0, 0);
    mfcRow->addWidget(mfcBar_);
    mfcRow->addStretch();
    auto* symsRow = new QHBoxLayout;
    symsRow->setContentsMargins(30, 0, 0, 0);
    symsRow->addWidget(mfcSymsBar_);
    symsRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(mfcRow);
    layout->addLayout(symsRow);
    layout->addWidget(tabs_, 1);

    // The states are inverted, not read from the boxes: the context set both alike.
    connect(override_, &QAbstractButton::clicked, this, [this] {
        overrideState_ = !overrideState_;
        monitor_->OnOverrideChanged(overrideState_);
    });
    connect(mfc_, &QAbstractButton::clicked, this, [this] {
        mfcState_ = !mfcState_;
        // Discarding unused publics can be chosen only while multi-file compilation is on; SetMfc
        // keeps the same rule.
        mfcSyms_->setEnabled(mfcState_);
        monitor_->OnMfcChanged(mfcState_);
    });
    connect(mfcSyms_, &QAbstractButton::clicked, this, [this] {
        mfcSymsState_ = !mfcSymsState_;
        monitor_->OnMfcSymsChanged(mfcSymsState_);
    });
    connect(factory_, &QAbstractButton::clicked, this, [this] {
        monitor_->OnFactorySettings();
        factory_->setDefault(false);
    });
    connect(tabs_, &QTabWidget::currentChanged, this, &COHSettingsPropertySheet::OnTabChanged);
}

// Flag and box have to change together, because the click handler inverts the flag and reports
// that. setChecked does not emit clicked, so the monitor hears of user clicks but not of this
// call.
void COHSettingsPropertySheet::SetOverride(bool state)
{
    overrideState_ = state;
    override_->setChecked(state);
}

void COHSettingsPropertySheet::ShowOverride(bool show) { overrideBar_->setVisible(show); }

void COHSettingsPropertySheet::SetMfc(bool state)
{
    mfcState_ = state;
    mfc_->setChecked(state);
    mfcSyms_->setEnabled(state);
}

void COHSettingsPropertySheet::SetMfcSyms(bool state)
{
    mfcSymsState_ = state;
    mfcSyms_->setChecked(state);
}

void COHSettingsPropertySheet::ShowMfc(bool show)
{
    mfcBar_->setVisible(show);
    mfcSymsBar_->setVisible(show);
}

void COHSettingsPropertySheet::ShowFactory(bool show) { factoryBar_->setVisible(show); }

// Signals are blocked because the first tab added becomes current and would run OnTabChanged.
// shown_ is taken over by hand instead: it goes from -1 to 0 with the first page.
void COHSettingsPropertySheet::AddPage(QWidget* page, const QString& caption)
{
    const QSignalBlocker block(tabs_);
    tabs_->addTab(page, caption);
    if (shown_ < 0)
        shown_ = tabs_->currentIndex();
}

// Takes the tab away without deleting the page, which is left to the caller. No leave check and no
// activation run, since the signals are blocked.
void COHSettingsPropertySheet::RemovePage(int index)
{
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
    shown_ = tabs_->currentIndex();
}

int COHSettingsPropertySheet::PageCount() const { return tabs_->count(); }
QWidget* COHSettingsPropertySheet::Page(int index) const { return tabs_->widget(index); }
int COHSettingsPropertySheet::ActiveIndex() const { return tabs_->currentIndex(); }
QWidget* COHSettingsPropertySheet::ActivePage() const { return tabs_->currentWidget(); }

// Switches without asking the leave check. The activation callback runs even when the index is
// already current, and CreateSheet relies on that to load the first page.
void COHSettingsPropertySheet::SetActivePage(int index)
{
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    shown_ = tabs_->currentIndex();
    if (activated_)
        activated_(shown_);
}

// The tab widget has already switched: the page left is put back while it is asked, and kept
// when it refuses (its holder has shown why and holds the focus).
void COHSettingsPropertySheet::OnTabChanged(int index)
{
    if (shown_ >= 0 && shown_ < tabs_->count() && shown_ != index && leaveCheck_) {
        {
            // The leave check validates whichever tab is active, so the old one must be active
            // while it runs. Going from tab 0 to tab 2, the index is set to 0, the check runs, and
            // then either 0 stays or 2 is set again. Without the blocker each of these changes
            // would call this method again.
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(shown_);
        }
        if (!leaveCheck_())
            return;
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    shown_ = index;
    if (activated_)
        activated_(index);
}

// ---- Context -------------------------------------------------------------------------------

// A refresh pass: every holder is refreshed at most once while it runs. A pass inside a pass
// keeps the outer one's set.
class COHSettingsContextBase::Pass {
public:
    Pass(COHSettingsContextBase& context, bool fresh) : context_(context), kept_(context.pass_)
    {
        // A fresh pass starts with an empty set even inside another pass, so holders already
        // refreshed there are recomputed. Otherwise a running pass is shared and set_ stays null.
        if (fresh || context_.pass_ == nullptr) {
            set_ = std::make_unique<std::set<COHOptionValueHolder*>>();
            context_.pass_ = set_.get();
        }
    }
    ~Pass()
    {
        // A null set_ means the outer pass is being shared, and that one must stay in place until
        // its own end.
        if (set_)
            context_.pass_ = kept_;
    }

private:
    COHSettingsContextBase& context_;
    std::set<COHOptionValueHolder*>* kept_;
    std::unique_ptr<std::set<COHOptionValueHolder*>> set_;
};

namespace {

// Sets the current value holder for a scope, putting the previous one back.
class CurrentHolder {
public:
    CurrentHolder(COHOptionValueHolder*& slot, COHOptionValueHolder* holder) : slot_(slot), kept_(slot)
    {
        slot_ = holder;
    }
    ~CurrentHolder() { slot_ = kept_; }

private:
    COHOptionValueHolder*& slot_;
    COHOptionValueHolder* kept_;
};

}  // namespace

// Builds the context in a fixed order: holders, their read-only state, then the sheet, which needs
// both. `local` is the node's own settings and may be null, in which case the inherited ones are
// shown and override starts off. Equal `local` and `inherited` pointers mark the configuration
// level, where options that are not local can be edited too.
COHSettingsContextBase::COHSettingsContextBase(COHSettings* local, COHSettings* inherited, COHSettings* config,
                                               COHGeneralSettings* general, COHSettingsHolder* holder, QWidget* parent,
                                               int x, int y, const COHContextParameters& parameters)
    : COHOptionMediatorBase(general, holder), local_(local), first_(local ? local : inherited), config_(config),
      general_(general), listener_(parameters.listener), proxy_(parameters.proxy), liveRefresh_(parameters.liveRefresh),
      sheet_(std::make_unique<COHSettingsPropertySheet>(this)), override_(local != nullptr),
      configLevel_(local == inherited), configuration_(parameters.configuration), node_(parameters.node),
      extraPage_(parameters.extraPage)
{
    holders_.reserve(8);
    PmToolChain chain = configuration_ ? configuration_->ToolChain() : PmToolChain();
    const PmNode* node = node_ ? &node_ : nullptr;
    // Offered when this category is the tool chain's C compiler and that compiler supports it; a
    // file node never gets the bars. Without a configuration the chain is empty and the result is
    // false.
    mfcOffered_ = chain && config_ && chain.GetCCompilerName() == config_->Name() && chain.CompilerSupportsMFC();
    if (node_ && node_.IsFile())
        mfcOffered_ = false;
    if (configuration_) {
        // The value read is kept beside the edited one, so that Commit writes to the configuration
        // only on a difference.
        mfcNow_ = mfcRead_ = configuration_->IsMfcEnabled(node);
        mfcSymsNow_ = mfcSymsRead_ = configuration_->IsMfcSymsEnabled(node);
    }
    AddSettings(first_);
    AddSettings(config_);
    if (general_ && local_ && static_cast<COHSettings*>(general_) == local_)
        gGeneralContext = this;
    // Has to come before OnOverrideChanged, which walks the holders, and before CreateSheet, which
    // loads the first page through them.
    AttachSettings(first_, inherited);
    OnOverrideChanged(override_);
    CreateSheet(parent, x, y, first_, chain);
    if (parameters.extraPage)
        sheet_->Tabs()->setTabText(sheet_->Tabs()->indexOf(parameters.extraPage), parameters.extraCaption);
    // CreateSheet gave the sheet a new parent, and QWidget::setParent hides a widget.
    sheet_->show();
    // When CreateSheet has already loaded and refreshed a page, state_ is 1 and this returns at
    // once.
    RefreshPage(nullptr);
    state_ = 2;
    // Entered last, so that COHFindOpenContext cannot return a context that is still being built.
    OpenContexts().push_back(this);
}

// Leaves the shared list first, so that no lookup finds a context being taken apart. The sheet is
// a Qt child of the dialog but is owned by sheet_, so the context must be destroyed before the
// dialog.
COHSettingsContextBase::~COHSettingsContextBase()
{
    auto& open = OpenContexts();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (gGeneralContext == this)
        gGeneralContext = nullptr;
    // Back to front, so the remaining indexes stay valid. An extra page passed in by the dialog is
    // one of these tabs and is deleted here as well.
    for (int i = sheet_->PageCount() - 1; i >= 0; --i) {
        QWidget* page = sheet_->Page(i);
        sheet_->RemovePage(i);
        delete page;
    }
    for (COHOptionValueHolder* holder : holders_)
        delete holder;
    holders_.clear();
}

const std::string& COHSettingsContextBase::CategoryName() const
{
    static const std::string none;
    return first_ ? first_->Name() : none;
}

bool COHSettingsContextBase::IsGeneralContext() const { return gGeneralContext == this; }

// Makes one holder per option, paired with the parent's option of the same descriptor, or with the
// option itself when the parent has none. Options for which COHNewValueHolder returns null get no
// holder, so GetOption has to find them elsewhere.
void COHSettingsContextBase::AttachSettings(COHSettings* settings, COHSettings* parent)
{
    COHSettingsI* set = OptionSet(settings);
    if (!set)
        return;
    COHSettingsI* parentSet = OptionSet(parent);
    for (const std::unique_ptr<COHOption>& option : set->Options()) {
        const COHOption* shown = parentSet ? parentSet->FindOption(option->GetDescriptor()) : nullptr;
        if (auto holder = COHNewValueHolder(*option, shown ? shown : option.get()))
            AddValueHolder(holder.release());
    }
}

// Takes ownership: the destructor deletes the holder.
void COHSettingsContextBase::AddValueHolder(COHOptionValueHolder* holder) { holders_.push_back(holder); }

void COHSettingsContextBase::CreateSheet(QWidget* parent, int x, int y, COHSettings* settings, const PmToolChain& chain)
{
    COHSettingsI* set = OptionSet(settings);
    // The libraries come as untyped pointers, and each one that is not null is cast to
    // ResInstance, so it must really be one.
    std::vector<const void*> modules;
    if (chain)
        chain.GetResourceModules(&modules);
    if (set && set->Descriptor()) {
        for (const std::string& name : set->Descriptor()->Pages()) {
            // The last library that holds the template wins.
            const ResDialog* found = nullptr;
            for (const void* module : modules) {
                if (const ResDialog* dialog =
                        module ? static_cast<const ResInstance*>(module)->FindDialog(name) : nullptr)
                    found = dialog;
            }
            // A page name that no library has a template for gets no tab, so tab indexes can
            // differ from positions in the descriptor's list.
            if (found)
                sheet_->AddPage(new COHSettingsPropertyPage(*found, this), QString::fromUtf8(found->caption));
        }
    }
    if (extraPage_)
        sheet_->AddPage(extraPage_, QString());
    sheet_->SetLeaveCheck([this] { return ValidateActivePage(); });
    sheet_->SetActivated([this](int index) {
        // A page loaded just now was refreshed by its loading.
        if (auto* page = dynamic_cast<COHSettingsPropertyPage*>(sheet_->Page(index)); page && !page->LoadOnce())
            RefreshPage(page);
    });
    // Done before the first activation and the size calculation; the sheet stays hidden until the
    // constructor shows it.
    sheet_->setParent(parent);
    // An index beyond this sheet's tabs is left for a later context: with 3 saved and two tabs,
    // this sheet opens on its first tab and 3 remains. The saved index is cleared before
    // activation, so it serves one sheet.
    if (gSavedPageIndex >= 0 && gSavedPageIndex < sheet_->PageCount()) {
        const int index = gSavedPageIndex;
        gSavedPageIndex = -1;
        sheet_->SetActivePage(index);
    } else if (sheet_->PageCount() > 0) {
        sheet_->SetActivePage(sheet_->ActiveIndex());
    }
    sheet_->SetOverride(override_);
    sheet_->ShowOverride(overrideOffered_);
    sheet_->ShowMfc(mfcOffered_);
    sheet_->SetMfc(mfcNow_);
    sheet_->SetMfcSyms(mfcSymsNow_);
    // No factory settings for the general category.
    sheet_->ShowFactory(!(general_ && first_ == static_cast<COHSettings*>(general_)));
    // The dialog grows when the sheet does not fit.
    sheet_->adjustSize();
    if (parent) {
        // A sheet of 500 by 300 at (160, 10) needs 160+500+7 = 667 by 10+300+48 = 358. A parent of
        // 700 by 350 then becomes 700 by 358, since neither side is ever made smaller.
        const QSize need(x + sheet_->width() + 7, y + sheet_->height() + 48);
        if (parent->width() < need.width() || parent->height() < need.height())
            parent->resize(std::max(parent->width(), need.width()), std::max(parent->height(), need.height()));
    }
    sheet_->move(x, y);
}

int COHSettingsContextBase::LoadControl(int id, QWidget* page)
{
    if (id == 0 || !page)
        return 0;
    if (COHOptionValueHolder* holder = FindValueHolder(id))
        return holder->AttachControl(id, *page);
    return 0;
}

// Recomputes and shows the holders of a page; null means the active one. state_ is 0 before the
// first refresh, 1 from then until the constructor ends, and 2 afterwards. While it is 1 further
// calls return, so construction refreshes once.
void COHSettingsContextBase::RefreshPage(COHSettingsPropertyPage* page)
{
    if (state_ == 1)
        return;
    if (state_ == 0)
        state_ = 1;
    if (!page)
        page = dynamic_cast<COHSettingsPropertyPage*>(sheet_->ActivePage());
    Pass pass(*this, true);
    if (page)
        page->InitControls();
}

// Works on the active tab, whichever page called, so a page must be active when its InitControls
// runs. Otherwise pageOf_ would record the wrong tab for the holder.
void COHSettingsContextBase::InitControl(int id)
{
    const int k = sheet_->ActiveIndex();
    QWidget* page = sheet_->Page(k);
    if (!page)
        return;
    COHOptionValueHolder* holder = FindValueHolder(id);
    if (!holder) {
        // No option stands behind this control, so it is greyed out.
        COHControls::Enable(*page, id, false);
        return;
    }
    // A holder with several controls comes by once per control; the set lets the first one through
    // and skips the rest.
    if (pass_ && pass_->insert(holder).second)
        RefreshValueHolder(holder);
    // The first time, RefreshValueHolder found no page for the holder and did not show it, so it
    // is shown here. In later passes emplace fails and RefreshValueHolder does the showing.
    if (pageOf_.emplace(holder, k).second) {
        CurrentHolder current(current_, holder);
        holder->ToDialog(*page, *this);
    }
}

// Reports for an id that the active page lacks, or that no holder owns, are dropped. With live
// refresh on, the whole page is recomputed after each change, not just the recorded readers.
void COHSettingsContextBase::OnControlChanged(int id)
{
    QWidget* page = sheet_->ActivePage();
    if (!page || !COHControls::Find(*page, id))
        return;
    COHOptionValueHolder* holder = FindValueHolder(id);
    if (!holder)
        return;
    holder->OnControl(id, *page, *this);
    if (liveRefresh_)
        RefreshPage(nullptr);
}

COHOptionValueHolder* COHSettingsContextBase::FindValueHolder(int id) const
{
    for (COHOptionValueHolder* holder : holders_) {
        if (holder->GetWorkingCopy()->GetDescriptor()->HasControl(id))
            return holder;
    }
    return nullptr;
}

int COHSettingsContextBase::PageIndexOf(COHOptionValueHolder* holder) const
{
    auto it = pageOf_.find(holder);
    return it == pageOf_.end() ? -1 : it->second;
}

// Recomputes the working copy with this holder as the current reader, so each GetOption call made
// by Update is recorded as a dependency. Controls are written only if the holder's tab is active;
// a holder on another tab is shown when that tab is next activated.
void COHSettingsContextBase::RefreshValueHolder(COHOptionValueHolder* holder)
{
    CurrentHolder current(current_, holder);
    holder->GetWorkingCopy()->Update(*this);
    const int page = PageIndexOf(holder);
    if (page >= 0 && page == sheet_->ActiveIndex())
        holder->ToDialog(*sheet_->Page(page), *this);
}

// Looks for the option among this context's working copies first, so that edits count before they
// are stored, then in the attached settings, the proxy and the general settings. Throws when none
// has it, so the result is never null.
COHOption* COHSettingsContextBase::GetOption(const COHOptionDescriptor* descriptor)
{
    for (COHOptionValueHolder* holder : holders_) {
        COHOption* working = holder->GetWorkingCopy();
        if (working->GetDescriptor() != descriptor)
            continue;
        // Only a recomputation records what it read.
        if (current_)
            dependents_[descriptor].insert(current_);
        // Brings the option up to date before its reader uses it. The holder is marked before it
        // is refreshed, so if A reads B and B reads A, the second request for A returns its
        // working copy as it stands instead of recursing.
        if (pass_ && pass_->insert(holder).second)
            RefreshValueHolder(holder);
        return working;
    }
    if (COHOption* option = FindOption(descriptor))
        return option;
    // The general context does not go on to the proxy, because ModifiedSettingsProxy starts with
    // the open context named General and could lead straight back here.
    if (!IsGeneralContext()) {
        if (proxy_) {
            if (COHOption* option = proxy_->FindOption(descriptor))
                return option;
        }
        if (general_) {
            if (COHOption* option = general_->OptionContainer().FindOption(descriptor))
                return option;
        }
    }
    ThrowMessageException("Unknown option: " + descriptor->GetName());
}

// Refreshes the holders recorded as readers of this option, then tells the listener its new text.
// Called during a refresh, it joins the running pass, so holders already done there are not
// repeated.
void COHSettingsContextBase::Notify(COHOption* option)
{
    const COHOptionDescriptor* descriptor = option->GetDescriptor();
    auto it = dependents_.find(descriptor);
    if (it != dependents_.end()) {
        Pass pass(*this, false);
        // A copy: refreshing may record further dependents of this option.
        const std::set<COHOptionValueHolder*> readers = it->second;
        for (COHOptionValueHolder* holder : readers) {
            if (pass_->insert(holder).second)
                RefreshValueHolder(holder);
        }
    }
    if (listener_) {
        std::string text;
        option->GetText(text);
        listener_->OptionChanged(descriptor->GetName(), text);
    }
}

void COHSettingsContextBase::GetOutputFile(std::string& out, const std::string& category,
                                           const COHToolSettings* settings) const
{
    // While the category is open, its own context serves as the mediator, so the name follows the
    // edits shown there.
    if (COHSettingsContextBase* open = COHFindOpenContext(category)) {
        settings->GetOutputOptionValue(out, open);
        return;
    }
    COHOptionMediatorBase::GetOutputFile(out, category, settings);
}

// At the configuration level every holder is editable while `state` is true, and the override box
// is not offered. Below it only local options follow `state`, the others stay read-only, and the
// box is offered if there is at least one local option.
void COHSettingsContextBase::OnOverrideChanged(bool state)
{
    override_ = state;
    overrideOffered_ = false;
    for (COHOptionValueHolder* holder : holders_) {
        const bool eligible = configLevel_ || holder->GetWorkingCopy()->GetDescriptor()->IsLocal();
        holder->SetReadOnly(!(state && eligible));
        if (eligible && !configLevel_)
            overrideOffered_ = true;
    }
    // During construction there is no page to refresh yet.
    if (state_ != 0)
        RefreshPage(nullptr);
}

// Resets the working copies only; the settings themselves change at Commit. The debug flag of the
// edited settings is handed to each Reset.
void COHSettingsContextBase::OnFactorySettings()
{
    COHSettingsI* set = OptionSet(first_);
    const bool debug = set ? set->Debug() != 0 : false;
    for (COHOptionValueHolder* holder : holders_)
        holder->GetWorkingCopy()->Reset(*this, debug);
    RefreshPage(nullptr);
}

void COHSettingsContextBase::Show()
{
    sheet_->show();
    RefreshPage(nullptr);
}

bool COHSettingsContextBase::Hide()
{
    if (!ValidateActivePage())
        return false;
    sheet_->hide();
    return true;
}

// Asks the holders shown on the active tab and stops at the first that refuses. Holders whose tab
// was never opened have no entry in pageOf_ and are not asked. A sheet without pages passes.
bool COHSettingsContextBase::ValidateActivePage()
{
    const int k = sheet_->ActiveIndex();
    QWidget* page = sheet_->Page(k);
    if (!page)
        return true;
    for (COHOptionValueHolder* holder : holders_) {
        if (PageIndexOf(holder) == k && !holder->Validate(*page, *this))
            return false;
    }
    return true;
}

// Without own settings, the result is 0 if override is off, else 1 with a new copy. With own
// settings and override off it is 1 and `out` is null. Otherwise the edits go straight into the
// own settings and StoreEditedValues gives the result.
int COHSettingsContextBase::Commit(COHSettings*& out)
{
    int result = 1;
    COHSettings* local = local_;
    if (!local) {
        if (!override_)
            result = 0;
        else
            local = CreateLocalSettings();
    } else if (!override_) {
        local = nullptr;
    } else {
        result = StoreEditedValues(local->SettingsI());
    }
    out = local;
    const PmNode* node = node_ ? &node_ : nullptr;
    // Written straight to the configuration, whatever the result is, so a result of 0 does not
    // mean that these two were unchanged.
    if (configuration_ && mfcNow_ != mfcRead_)
        configuration_->SetMfcEnabled(node, mfcNow_);
    if (configuration_ && mfcSymsNow_ != mfcSymsRead_)
        configuration_->SetMfcSymsEnabled(node, mfcSymsNow_);
    return result;
}

// Reached when the node has no settings of its own, so first_ is the inherited set and the copy
// starts from its values. Gives null if those are not tool settings. The result of storing is
// ignored, because a new copy has to be stored even without an edit.
COHSettings* COHSettingsContextBase::CreateLocalSettings()
{
    auto* tool = dynamic_cast<COHToolSettings*>(first_);
    if (!tool)
        return nullptr;
    COHToolSettings* copy = tool->Clone(false);
    StoreEditedValues(copy->SettingsI());
    return copy;
}

// Gives 0 when no copy reported a change, 1 when only local options did, and 2 as soon as an
// option that is not local did. The 2 sticks: a local change after it does not lower it to 1.
// Options that are not local are copied at the configuration level only, and options the target
// lacks are skipped.
int COHSettingsContextBase::StoreEditedValues(COHSettingsI& target)
{
    int result = 0;
    for (COHOptionValueHolder* holder : holders_) {
        COHOption* option = holder->GetWorkingCopy();
        const COHOptionDescriptor* descriptor = option->GetDescriptor();
        COHOption* stored = target.FindOption(descriptor);
        if (!stored)
            continue;
        if (descriptor->IsLocal()) {
            if (option->CopyValueTo(*stored) && result == 0)
                result = 1;
        } else if (configLevel_ && option->CopyValueTo(*stored)) {
            result = 2;
        }
    }
    return result;
}

// The caller owns the new context and has to delete it.
COHSettingsContext* COHCreateSettingsContext(COHSettings* local, COHSettings* inherited, COHSettings* config,
                                             COHGeneralSettings* general, COHSettingsHolder* holder, QWidget* parent,
                                             int x, int y, const COHContextParameters& parameters)
{
    return new COHSettingsContextBase(local, inherited, config, general, holder, parent, x, y, parameters);
}

// Does nothing for a null context. The sheet must still have its tabs, so call this before the
// context is destroyed.
void COHSaveActivePageIndex(COHSettingsContext* context)
{
    if (auto* base = dynamic_cast<COHSettingsContextBase*>(context))
        gSavedPageIndex = base->Sheet().ActiveIndex();
}

COHSettingsContextBase* COHFindOpenContext(const std::string& name)
{
    for (COHSettingsContextBase* context : OpenContexts()) {
        if (context->FirstSettings() && context->FirstSettings()->Name() == name)
            return context;
    }
    return nullptr;
}

// ---- Proxy ---------------------------------------------------------------------------------

ModifiedSettingsProxy::ModifiedSettingsProxy(PmConfiguration* configuration, std::vector<std::string> names)
    : configuration_(configuration), names_(std::move(names))
{
    // General comes first, so an option found there wins over the named categories.
    names_.insert(names_.begin(), "General");
}

// Goes through the names in order and returns the first match, or null. An open context answers
// with its working copy; a closed category is read from the configuration, except General, which
// is skipped when it is not open.
COHOption* ModifiedSettingsProxy::FindOption(const COHOptionDescriptor* descriptor) const
{
    for (size_t i = 0; i < names_.size(); ++i) {
        const std::string& name = names_[i];
        COHOption* found = nullptr;
        if (COHSettingsContextBase* open = COHFindOpenContext(name)) {
            try {
                // GetOption throws for an option it cannot find; here that just means trying the
                // next name.
                found = open->GetOption(descriptor);
            } catch (const CGiMessageException&) {
                found = nullptr;
            }
        } else if (name != "General" && configuration_) {
            PmSettings settings = configuration_->EditConfigSettings(name);
            COHSettings* options = PmSettings::ClassicAccessor(&settings).COHSettings();
            if (options)
                found = options->SettingsI().FindOption(descriptor);
        }
        if (found)
            return found;
    }
    return nullptr;
}
