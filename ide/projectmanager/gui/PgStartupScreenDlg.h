#pragma once
#include <string>
#include <vector>

#include <QDialog>
#include <QListWidget>

class QCheckBox;
class QPushButton;

// The list of recent workspaces: each row shows the file name without folder and extension,
// and its tool tip the full path.
class MyListCtrl : public QListWidget {
public:
    explicit MyListCtrl(QWidget* parent = nullptr) : QListWidget(parent) {}
    void AddPath(const std::string& path);
    // The full path of the row; empty outside the rows.
    std::string PathAt(int row) const;

private:
    std::vector<std::string> paths_;
};

// The screen the IDE opens with: the recent workspaces that still exist, the usual first steps
// (create a project, add a project, open a workspace) as buttons that post the main window's
// commands, and the example projects. It ends with the path of a workspace to open, or none.
class PgStartupScreenDlg : public QDialog {
public:
    enum Button : int {
        kCreateProject = 2899,
        kAddProject = 2900,
        kExamples = 2901,
        kOpenWorkspace = 2905,
        kClose = 2906,
    };

    explicit PgStartupScreenDlg(QWidget* parent = nullptr);

    // Whether the screen is not to be shown at start-up: set before the dialog runs, taken from
    // the check box when the dialog ends with OK.
    int checkBoxFlag = 0;
    const std::string& ChosenPath() const { return chosenPath_; }

    MyListCtrl* List() const { return list_; }
    QPushButton* ButtonOf(Button id) const;
    QPushButton* OkButton() const { return ok_; }

    int exec() override;
    void OpenSelected();
    void OnExamples();
    void OnDoubleClick(QListWidgetItem* item);

private:
    void PostAndClose(uint32_t command);
    void CloseWithOk();

    MyListCtrl* list_;
    QCheckBox* checkBox_;
    QPushButton* ok_ = nullptr;
    std::string chosenPath_;
};
