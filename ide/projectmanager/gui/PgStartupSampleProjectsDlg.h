#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "common/winutil/YuFolderDialog.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder dialog of the example projects: where the chosen example is copied to.
class FolderDlg : public YuFolderDialog {
public:
    explicit FolderDlg(QWidget* parent, const std::string& initialFolder);
};

// The example projects of the installed tool chains as a tree: each example folder holds a
// description (*.ztsample), found below the folders that the tool chain's *.searchpath files
// name (else its src\examples and examples). The chosen example is copied to a folder of the
// user's, and the path of its workspace in the copy is the dialog's result.
class PgStartupSampleProjectsDlg : public QDialog {
public:
    struct SearchEntry {
        std::string directory;    // relative to the tool chain's installation folder
        std::string destination;  // the prefix of the examples' folders in the copy; may be empty
    };
    struct Description {
        std::string name;
        std::vector<std::string> copyDirs;
        std::string description;
    };
    // Adds the entries of one search path file; nothing for a file that does not load or has
    // another root element.
    static void ReadSearchPathFile(const std::string& path, std::vector<SearchEntry>& entries);
    // An example's or a folder's description: false when the file does not load or has no root
    // element, true when at least one value was found.
    static bool ReadDescription(const std::string& path, Description& description);

    // How the dialog asks for the destination's parent folder: the chosen folder, empty when
    // cancelled; and how it asks whether an earlier copy is overwritten. The dialogs unless a
    // host (a test) sets others.
    using FolderChooser = std::function<std::string(const std::string& initialFolder)>;
    static void SetFolderChooser(FolderChooser chooser);

    explicit PgStartupSampleProjectsDlg(QWidget* parent = nullptr);

    // The example's label below the parent item (the tree's root when null), with folders for
    // the levels of the relative path; an example already there is not added again.
    void InsertExample(QTreeWidgetItem* parent, const std::string& file, const std::string& relative,
                       const std::string& prefix, const std::string& toolChainFolder);
    // Copies the selected example and finds its workspace in the copy; false when the dialog is
    // to stay open (nothing selected, no folder chosen, an earlier copy kept).
    bool CopyAndOpen();
    const std::string& ChosenWorkspace() const { return chosenWorkspace_; }

    QTreeWidget* Tree() const { return tree_; }
    QCheckBox* DefaultLocation() const { return defaultLocation_; }
    QPushButton* OkButton() const { return ok_; }
    int ExampleCount() const { return static_cast<int>(files_.size()); }

    void accept() override;

private:
    int SelectedExample() const;
    void UpdateOk();

    QTreeWidget* tree_;
    QCheckBox* defaultLocation_;
    QPushButton* ok_ = nullptr;
    // One row per example: its description file, its folder in the copy, its tool chain's folder.
    std::vector<std::string> files_;
    std::vector<std::string> folders_;
    std::vector<std::string> toolChainFolders_;
    std::string chosenWorkspace_;
};
