#pragma once
#include <vector>

#include <QDialog>

#include "ide/projectmanager/engine/project/PmToolChain.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

// The override of one tool's input extensions: whether it is in force and its list. The list
// is kept while the override is off.
class PgExtensionOverrideDialog : public QDialog {
    Q_OBJECT
public:
    PgExtensionOverrideDialog(const PmToolChain::OverrideInfo& record, QWidget* parent = nullptr);
    const PmToolChain::OverrideInfo& Record() const { return record_; }
    QCheckBox* OverrideBox() const { return box_; }
    QLineEdit* Extensions() const { return edit_; }

public slots:
    void accept() override;

private:
    PmToolChain::OverrideInfo record_;
    QLineEdit* edit_;
    QCheckBox* box_;
    QLabel* default_;
};

// The tools of one tool chain with their own extensions and their overrides.
class PgExtensionOverviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PgExtensionOverviewDialog(std::vector<PmToolChain::OverrideInfo> records, QWidget* parent = nullptr);
    const std::vector<PmToolChain::OverrideInfo>& Records() const { return records_; }
    QTreeWidget* List() const { return list_; }
    // Opens the override dialog for the selected row.
    void EditSelected();

private:
    void ShowOverrides();

    std::vector<PmToolChain::OverrideInfo> records_;
    QTreeWidget* list_;
};

// Picks a tool chain whose extension overrides to edit; OK writes every chain's overrides.
class PgSelectToolchainDialog : public QDialog {
    Q_OBJECT
public:
    explicit PgSelectToolchainDialog(QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    void Edit();
    const std::vector<PmToolChain::OverrideInfo>& Working(size_t chain) const { return working_[chain]; }

public slots:
    void accept() override;

private:
    QString Label(size_t chain) const;

    std::vector<PmToolChain> chains_;
    std::vector<std::vector<PmToolChain::OverrideInfo>> working_;
    QListWidget* list_;
};
