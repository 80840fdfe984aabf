#pragma once
#include <vector>

#include <QDialog>

#include "ide/projectmanager/engine/project/PmToolChain.h"

class PmConfiguration;
class PmProject;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The configurations of one project: New and Remove act on the project at once; OK answers the
// configuration chosen in the list.
class PgConfigurationsDlg : public QDialog {
    Q_OBJECT
public:
    PgConfigurationsDlg(PmProject* project, PmConfiguration* current, QWidget* parent = nullptr);

    // The configuration chosen at OK (null before, or when the project has none).
    PmConfiguration* Result() const { return result_; }
    QListWidget* List() const { return list_; }
    QPushButton* RemoveButton() const { return remove_; }
    // The selected entry's configuration, or null.
    PmConfiguration* Selected() const;

    void OnNew();
    void OnRemove();

public slots:
    void accept() override;

private:
    void Fill();
    void UpdateRemove();
    void SelectName(const std::string& name);

    QPushButton* remove_;
    QListWidget* list_;
    PmProject* project_;
    PmConfiguration* current_;
    PmConfiguration* result_ = nullptr;
};

// One new configuration: its name, tool chain, factory-settings flavour and, optionally, the
// configuration whose settings it starts from.
class PgNewConfigurationDlg : public QDialog {
    Q_OBJECT
public:
    PgNewConfigurationDlg(PmProject* project, PmConfiguration* base, QWidget* parent = nullptr);

    PmConfiguration* Created() const { return created_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* BasedOn() const { return basedOn_; }
    QComboBox* ToolChains() const { return toolChains_; }
    QRadioButton* DebugFlavour() const { return debug_; }
    QRadioButton* ReleaseFlavour() const { return release_; }
    QPushButton* OkButton() const { return ok_; }

public slots:
    void accept() override;

private:
    void FillBasedOn();
    void UpdateFlavour();
    // The project's configurations of the selected tool chain, in the project's order.
    std::vector<PmConfiguration*> ChainConfigurations() const;
    PmToolChain SelectedChain() const;

    QRadioButton* debug_;
    QRadioButton* release_;
    QLineEdit* name_;
    QPushButton* ok_;
    QComboBox* basedOn_;
    QComboBox* toolChains_;
    std::vector<PmToolChain> chains_;
    PmProject* project_;
    PmConfiguration* base_;
    PmConfiguration* created_ = nullptr;
};
