#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class PmBatchManager;
class PmConfiguration;
class PmWorkspace;
class QLineEdit;
class QListWidget;
class QPushButton;

// The working copy of one batch while the batch dialog runs: nothing reaches the workspace's
// batch manager before the dialog applies its changes.
struct PgBatchEntry {
    std::vector<PmConfiguration*> members;  // in build order
    bool modified = false;                  // the edit dialog ended with OK for it
    bool isNew = false;                     // made in this dialog, unknown to the manager
};

// Lists the workspace's batches; creates, edits and removes them; cleans, makes or rebuilds the
// selected batch's configurations, in the batch's order, through the build front end. Ends with
// 100 after a clean, 101 after a make and 102 after a rebuild.
class PgBatchBuildDlg : public QDialog {
public:
    enum Result { kCleaned = 100, kMade = 101, kRebuilt = 102 };

    PgBatchBuildDlg(PmWorkspace& workspace, QWidget* parent);
    ~PgBatchBuildDlg() override;

    // The selected batch (-1: none) and the texts of the list, for the edit dialog and tests.
    int SelectedIndex() const { return selected_; }
    std::vector<std::string> BatchNames() const;
    const std::vector<PmConfiguration*>& AllConfigurations() const { return all_; }

    void OnNew();
    void OnEdit();
    void OnRemove();
    void OnClean() { Build(kCleaned); }
    void OnMake() { Build(kMade); }
    void OnRebuildAll() { Build(kRebuilt); }
    void accept() override;
    bool Apply();

private:
    friend class PgEditBatchBuild;
    void Fill();
    void Select(int index);
    void UpdateButtons();
    void Build(Result what);
    PgBatchEntry* EntryAt(int index) const;
    bool RunEdit(PgBatchEntry* entry, const std::string& name);

    QListWidget* list_;
    PmBatchManager* manager_;
    std::vector<PmConfiguration*> all_;
    std::list<std::string> removed_;
    int selected_ = -1;
    std::vector<std::unique_ptr<PgBatchEntry>> entries_;
    QPushButton *clean_, *make_, *rebuild_, *remove_, *edit_;
};

// Edits one batch: its name and its members, in order (the members list is reordered by
// dragging).
class PgEditBatchBuild : public QDialog {
public:
    PgEditBatchBuild(PgBatchBuildDlg& batches, PgBatchEntry& entry, const std::string& name, QWidget* parent);

    QListWidget* Available() const { return available_; }
    QListWidget* Members() const { return members_; }
    void OnAdd() { Move(available_, members_); }
    void OnRemove() { Move(members_, available_); }
    void OnAddAll() { MoveAll(available_, members_); }
    void OnRemoveAll() { MoveAll(members_, available_); }
    void accept() override;

private:
    static void Move(QListWidget* from, QListWidget* to);
    static void MoveAll(QListWidget* from, QListWidget* to);

    QListWidget* available_;
    QListWidget* members_;
    QLineEdit* nameEdit_;
    std::string oldName_;
    PgBatchBuildDlg& batches_;
    PgBatchEntry& entry_;
};
