#pragma once
#include <QDialog>
#include <QListWidget>
#include <memory>
#include <string>

#include "debugger/gui/codeview/DgRegSfrFilterFile.h"
#include "debugger/gui/codeview/DgRegSfrInfo.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "ide/framework/gui/CTreePropSheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class DgRegSfrFilterPage;

// The member list of the filter page: its entries are reordered by dragging, and the group
// takes the new order.
class DgDragEventListBox : public QListWidget {
public:
    explicit DgDragEventListBox(QWidget* parent = nullptr);
    void SetOwner(DgRegSfrFilterPage* owner) { owner_ = owner; }

protected:
    void dropEvent(QDropEvent* event) override;

private:
    DgRegSfrFilterPage* owner_ = nullptr;
};

// Asks for the name of a new register group.
class DgRegSfrNewGrpDlg : public QDialog {
public:
    explicit DgRegSfrNewGrpDlg(QWidget* parent = nullptr);
    std::string Name() const;
    QLineEdit* NameEdit() const { return name_; }

private:
    QLineEdit* name_;
};

// The register filter's page of the options dialog: the filter file and whether it is used, the
// user's groups of registers picked from the processor's groups (members ordered by dragging),
// and display bases of single registers. OK saves the edited file and applies the settings, so
// that every Register window shows the new groups and bases.
class DgRegSfrFilterPage : public IfPropertyPage {
public:
    DgRegSfrFilterPage();
    ~DgRegSfrFilterPage() override;
    void OnOK() override;

    // The file chosen in the file dialog: created empty when it does not exist, then loaded.
    void ChooseFile(const std::string& path);
    void Browse();
    // The new-group dialog's outcome.
    void AddGroup(const std::string& name);
    void NewGroup();
    void SelectRegister(int index);
    void AddSelectedRegister();
    void RemoveSelectedMember();
    void SyncGroupFromList();
    void SetOverrideBase(int base);
    void UpdateControls();

    QCheckBox* UseFilter() const { return useFilter_; }
    QComboBox* Groups() const { return groups_; }
    DgDragEventListBox* Members() const { return members_; }
    QTreeWidget* Tree() const { return tree_; }
    QCheckBox* Override() const { return override_; }
    const DgRegSfrFilterFile* File() const { return file_.get(); }
    const std::string& Path() const { return path_; }

private:
    void InitFromSettings();
    void FillTree();
    void LoadFilterFile(const std::string& shownName);
    void FillGroupCombo();
    void ShowGroupMembers();
    void UpdateOverrideControls();
    void OnOverrideClicked();

    QLineEdit* fileName_;
    QPushButton* browse_;
    QCheckBox* useFilter_;
    QTreeWidget* tree_;
    QCheckBox* override_;
    QRadioButton* bases_[4];
    QComboBox* groups_;
    QPushButton* newGroup_;
    DgDragEventListBox* members_;
    QLabel* placeholder_;
    QPushButton* add_;
    QPushButton* remove_;
    int selectedRegister_ = -1;
    DgRegSfrInfo info_;
    std::string path_;
    std::unique_ptr<DgRegSfrFilterFile> file_;
};

// Offers the filter page in the options dialog while a session has an application loaded.
class RegFilterPageCreator : public GeEvent<DgDebugEvent>::Handler {
public:
    ~RegFilterPageCreator() override;
    void HandleEvent(const DgDebugEvent& event) override;
    bool Registered() const { return registration_ != nullptr; }

private:
    std::unique_ptr<IfRegisterGlobalOptionPage> registration_;
};
