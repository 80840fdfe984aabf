#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "ide/projectmanager/engine/options/COHOptionMediator.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/options/COHSettingsContext.h"

class PgBuildActionPropertyPage;
class PgCustomPropertyPage;
class PgProbixPluginsPropertyPage;
class PmGeneralSettingsProvider;
class QCheckBox;
class QLabel;
class QListWidget;

// The settings holder of option pages that are not bound to a file: the configuration's tool
// settings, its project's name and folder, fixed texts for the input and output.
class DummySettingsHolder : public COHSettingsHolder {
public:
    DummySettingsHolder(PmNode node, PmConfiguration* configuration) : node_(node), configuration_(configuration) {}
    COHToolSettings* GetToolSettings(const std::string& toolName) const override;
    std::string GetProjectName() const override;
    std::string GetProjectPath() const override;
    std::string GetInputPath() const override { return "DUMMY_GetInputPath"; }
    std::string GetOutputPath() const override { return "DUMMY_GetOutputPath"; }

private:
    PmNode node_;
    PmConfiguration* configuration_;
};

// The options of one configuration, or of one group or file in it: the categories of its
// settings owners on the left (the tools that apply to the output kind only), the pages of the
// selected one on the right. Edits stay in each category's settings context until OK stores
// them; Cancel stores nothing.
class CPgBuildOptionsDlg : public QDialog, public OptionNotifySubscriber {
    Q_OBJECT
public:
    // `node` invalid: the configuration itself. `changed` is set when configuration-level
    // settings were stored.
    CPgBuildOptionsDlg(PmNode node, PmConfiguration* configuration, bool* changed, QWidget* parent = nullptr);
    ~CPgBuildOptionsDlg() override;

    void OptionChanged(const std::string& name, const std::string& value) override;

    // The category shown (its owner name), and showing another by owner name: false when the
    // one shown refused to be left or the category is not in the list.
    std::string CurrentCategory() const;
    bool SelectCategory(const std::string& owner);
    // The owner names in the list, in order.
    std::vector<std::string> ListedCategories() const;
    // The settings context of a category, once its pages were built.
    COHSettingsContextBase* Context(const std::string& owner) const;
    QListWidget* CategoryList() const { return list_; }
    // The dialog's own pages, once their categories were shown.
    PgCustomPropertyPage* CustomPage() const { return customPage_; }
    COHSettingsPropertySheet* CustomSheet() const { return customSheet_.get(); }
    PgBuildActionPropertyPage* BuildActionPage() const { return actionPage_; }
    COHSettingsPropertySheet* BuildActionSheet() const { return actionSheet_.get(); }
    PgProbixPluginsPropertyPage* PluginsPage() const { return pluginsPage_; }

    // OK's work: false when the dialog stays open.
    bool Apply();

public slots:
    void accept() override;
    void reject() override;

private:
    struct Category {
        std::string owner;
        std::string display;
        bool active = false;
        std::unique_ptr<COHSettingsContext> context;
        // The settings the node keeps itself as the engine holds them, when it has any.
        PmSettings local{nullptr};
        COHSettings* localOptions = nullptr;
    };

    void Fill(const PmGeneralSettingsProvider& provider);
    void OnSelectionChanged();
    void BuildPages(Category& category);
    int ListPosition(size_t category) const;
    size_t CategoryAt(int position) const;
    void UpdateGrey();
    void ShowCustom();
    void ShowBuildAction();
    // A sheet of one page of this dialog, placed where the categories' pages go.
    std::unique_ptr<COHSettingsPropertySheet> MakeSheet(COHDialogPage* page, COHSheetMonitor* monitor,
                                                        const QString& caption);
    // False, with the message shown, when the custom step's extension list is refused.
    bool CustomExtensionsAccepted();
    void StoreCustom();
    void StoreBuildAction();

    PmNode node_;
    PmConfiguration* configuration_;
    bool* changed_;
    size_t current_ = 0;
    int originX_ = 0;
    int originY_ = 36;
    std::vector<Category> categories_;
    std::unique_ptr<DummySettingsHolder> holder_;
    std::vector<std::unique_ptr<ModifiedSettingsProxy>> proxies_;
    std::unique_ptr<COHSettingsPropertySheet> customSheet_;
    PgCustomPropertyPage* customPage_ = nullptr;
    std::unique_ptr<COHSettingsPropertySheet> actionSheet_;
    PgBuildActionPropertyPage* actionPage_ = nullptr;
    PgProbixPluginsPropertyPage* pluginsPage_ = nullptr;
    QCheckBox* exclude_;
    QListWidget* list_;
    QLabel* noSettingsIcon_;
    QLabel* noSettings_;
};
