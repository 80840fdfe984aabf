#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "ide/projectmanager/engine/options/COHOptionMediatorBase.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/options/COHDialogPage.h"

class COHOptionValueHolder;
class PmConfiguration;
class PmToolChain;
class QAbstractButton;
class QCheckBox;
class QPushButton;
class QTabWidget;
struct ResDialog;

// Told of the sheet's bars: override, multi-file compilation, discard unused publics and the
// factory-settings button.
class COHSheetMonitor {
public:
    virtual ~COHSheetMonitor() = default;
    virtual void OnOverrideChanged(bool state) = 0;
    virtual void OnMfcChanged(bool) {}
    virtual void OnMfcSymsChanged(bool) {}
    virtual void OnFactorySettings() = 0;
};

// Told when an option of an open context changed (the option's name and its value as text).
class OptionNotifySubscriber {
public:
    virtual ~OptionNotifySubscriber() = default;
    virtual void OptionChanged(const std::string& name, const std::string& value) = 0;
};

// The dialog's view of a settings context.
class COHSettingsContext {
public:
    virtual ~COHSettingsContext() = default;
    virtual void Show() = 0;
    // False, with the sheet kept, when the shown page refuses to be left.
    virtual bool Hide() = 0;
    virtual void Cancel() = 0;
    virtual bool ValidateActivePage() = 0;
    // 0: nothing to store; otherwise `out` is the settings to store (null: drop the node's own).
    virtual int Commit(COHSettings*& out) = 0;
};

class COHSettingsPropertyPage;

// The pages' view of a settings context.
class COHSettingsContextI : public virtual COHOptionMediator, public virtual COHSettingsContext {
public:
    virtual void OnControlChanged(int id) = 0;
    virtual void RefreshPage(COHSettingsPropertyPage* page) = 0;
    virtual void InitControl(int id) = 0;
    virtual void AddValueHolder(COHOptionValueHolder* holder) = 0;
    virtual int LoadControl(int id, QWidget* page) = 0;
};

// One tab of the sheet: a tool's dialog template whose controls report to the context.
class COHSettingsPropertyPage : public COHDialogPage {
    Q_OBJECT
public:
    COHSettingsPropertyPage(const ResDialog& dialog, COHSettingsContextI* context);
    // Asks the context to initialise every control of the page, in window order.
    void InitControls();
    // The first time the page is shown: its controls loaded and the page refreshed. False when
    // it was loaded before.
    bool LoadOnce();

private:
    COHSettingsContextI* context_;
    bool loaded_ = false;
};

// The tabs of one category's pages and the four bars above them, a child of the dialog.
class COHSettingsPropertySheet : public QWidget {
    Q_OBJECT
public:
    explicit COHSettingsPropertySheet(COHSheetMonitor* monitor, QWidget* parent = nullptr);

    void SetOverride(bool state);
    void ShowOverride(bool show);
    void SetMfc(bool state);
    void SetMfcSyms(bool state);
    void ShowMfc(bool show);
    void ShowFactory(bool show);

    void AddPage(QWidget* page, const QString& caption);
    void RemovePage(int index);
    int PageCount() const;
    QWidget* Page(int index) const;
    int ActiveIndex() const;
    void SetActivePage(int index);
    QWidget* ActivePage() const;
    QTabWidget* Tabs() const { return tabs_; }
    // Asked before the active page is left: false keeps it.
    void SetLeaveCheck(std::function<bool()> check) { leaveCheck_ = std::move(check); }
    // Called after another page became active.
    void SetActivated(std::function<void(int)> activated) { activated_ = std::move(activated); }

private:
    void OnTabChanged(int index);

    COHSheetMonitor* monitor_;
    QWidget* overrideBar_;
    QWidget* factoryBar_;
    QWidget* mfcBar_;
    QWidget* mfcSymsBar_;
    QCheckBox* override_;
    QPushButton* factory_;
    QCheckBox* mfc_;
    QCheckBox* mfcSyms_;
    QTabWidget* tabs_;
    bool overrideState_ = false;
    bool mfcState_ = false;
    bool mfcSymsState_ = false;
    int shown_ = -1;
    std::function<bool()> leaveCheck_;
    std::function<void(int)> activated_;
};

// What the dialog hands a new context besides the settings.
struct COHContextParameters {
    OptionNotifySubscriber* listener = nullptr;
    GeneralSettingsProxy* proxy = nullptr;
    PmConfiguration* configuration = nullptr;
    PmNode node;  // invalid: the configuration itself
    QWidget* extraPage = nullptr;
    QString extraCaption;
    bool liveRefresh = false;
};

// The options of one category of a node while the options dialog shows them: one value holder
// per option of the edited settings (the node's own, else those it inherits), the category's
// pages from the tool chain's templates, the override and factory-settings bars, and the
// recomputation of options that depend on one the user changed. Edits stay in the holders
// until Commit.
class COHSettingsContextBase : public COHOptionMediatorBase,
                               public virtual COHSettingsContextI,
                               public COHSheetMonitor {
public:
    COHSettingsContextBase(COHSettings* local, COHSettings* inherited, COHSettings* config, COHGeneralSettings* general,
                           COHSettingsHolder* holder, QWidget* parent, int x, int y,
                           const COHContextParameters& parameters);
    ~COHSettingsContextBase() override;

    // COHSettingsContext
    void Show() override;
    bool Hide() override;
    void Cancel() override {}
    bool ValidateActivePage() override;
    int Commit(COHSettings*& out) override;

    // COHSettingsContextI
    void OnControlChanged(int id) override;
    void RefreshPage(COHSettingsPropertyPage* page) override;
    void InitControl(int id) override;
    void AddValueHolder(COHOptionValueHolder* holder) override;
    int LoadControl(int id, QWidget* page) override;

    // COHOptionMediator
    COHOption* GetOption(const COHOptionDescriptor* descriptor) override;
    void Notify(COHOption* option) override;

    // COHSheetMonitor
    void OnOverrideChanged(bool state) override;
    void OnMfcChanged(bool state) override { mfcNow_ = state; }
    void OnMfcSymsChanged(bool state) override { mfcSymsNow_ = state; }
    void OnFactorySettings() override;

    COHSettingsPropertySheet& Sheet() { return *sheet_; }
    const std::vector<COHOptionValueHolder*>& ValueHolders() const { return holders_; }
    COHOptionValueHolder* FindValueHolder(int id) const;
    // The name of the settings the context edits first (its category).
    const std::string& CategoryName() const;
    COHSettings* FirstSettings() const { return first_; }
    bool IsGeneralContext() const;

protected:
    void GetOutputFile(std::string& out, const std::string& category, const COHToolSettings* settings) const override;

private:
    class Pass;
    void RefreshValueHolder(COHOptionValueHolder* holder);
    void AttachSettings(COHSettings* settings, COHSettings* parent);
    void CreateSheet(QWidget* parent, int x, int y, COHSettings* settings, const PmToolChain& chain);
    COHSettings* CreateLocalSettings();
    int StoreEditedValues(COHSettingsI& target);
    int PageIndexOf(COHOptionValueHolder* holder) const;

    std::map<const COHOptionDescriptor*, std::set<COHOptionValueHolder*>> dependents_;
    std::set<COHOptionValueHolder*>* pass_ = nullptr;
    std::vector<COHOptionValueHolder*> holders_;
    COHSettings* local_;
    COHSettings* first_;
    COHSettings* config_;
    COHGeneralSettings* general_;
    OptionNotifySubscriber* listener_;
    GeneralSettingsProxy* proxy_;
    bool liveRefresh_;
    COHOptionValueHolder* current_ = nullptr;
    std::unique_ptr<COHSettingsPropertySheet> sheet_;
    std::map<COHOptionValueHolder*, int> pageOf_;
    bool override_;
    bool configLevel_;
    bool overrideOffered_ = false;
    bool mfcNow_ = false, mfcRead_ = false, mfcSymsNow_ = false, mfcSymsRead_ = false;
    PmConfiguration* configuration_;
    PmNode node_;
    bool mfcOffered_ = false;
    int state_ = 0;
    QWidget* extraPage_;
};

COHSettingsContext* COHCreateSettingsContext(COHSettings* local, COHSettings* inherited, COHSettings* config,
                                             COHGeneralSettings* general, COHSettingsHolder* holder, QWidget* parent,
                                             int x, int y, const COHContextParameters& parameters);
// The active page of the context's sheet becomes the page the next context opens on.
void COHSaveActivePageIndex(COHSettingsContext* context);
// The first open context whose category has this name (case-sensitive), or null.
COHSettingsContextBase* COHFindOpenContext(const std::string& name);

// The further general settings of a category as the dialog edits them: each category's
// options from its open context when there is one, else from the configuration.
class ModifiedSettingsProxy : public GeneralSettingsProxy {
public:
    ModifiedSettingsProxy(PmConfiguration* configuration, std::vector<std::string> names);
    COHOption* FindOption(const COHOptionDescriptor* descriptor) const override;

private:
    PmConfiguration* configuration_;
    std::vector<std::string> names_;
};
