#pragma once
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

class IScribepad;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// The Find in Files dialog: the text to find, match case and whole words, where to look (the
// project's files, with user or all include files, or a folder with or without subfolders),
// the file filter. Find starts the search and turns into Stop while it runs; a search that
// finishes closes the dialog, a stopped one leaves it open. The options, six recent folders
// and four recent filters are kept in section "Filegrep" of the Global settings; the texts
// searched for are remembered while the IDE runs. Control ids are the widgets' object names.
class FfFilegrepDlg : public QDialog {
public:
    enum Look { ProjectFiles = 0, ProjectAndUserIncludes = 1, ProjectAndAllIncludes = 2, Folder = 3 };

    explicit FfFilegrepDlg(QWidget* parent = nullptr);
    ~FfFilegrepDlg() override;

    void OnFind();
    void OnBrowse();
    void UpdateControls(bool fromSelectedItem = false);
    void FillFilterList(bool descriptions);
    void AddRecentFolder(const std::string& folder);
    const std::vector<std::string>& RecentFolders() const { return recentFolders_; }
    const std::vector<std::string>& RecentFilters() const { return recentFilters_; }

    // The texts searched for in this run of the IDE, newest first.
    static std::vector<std::string>& History();
    // The ten built-in filter masks.
    static const std::vector<const char*>& BuiltInMasks();

protected:
    void reject() override;

private:
    void OnTimer();
    int LookChoice() const;
    void SaveSettings(int folderIndex);
    std::string EditorSelection() const;

    QComboBox* find_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QComboBox* folder_;
    QCheckBox* subfolders_;
    QComboBox* filter_;
    QPushButton* findButton_;
    QPushButton* cancel_;
    QPushButton* browse_;
    QRadioButton* look_[4];
    std::vector<std::string> recentFolders_, recentFilters_;
    std::vector<std::string> candidates_[3];
    QTimer timer_;
    IScribepad* editor_ = nullptr;
};
