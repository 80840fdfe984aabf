#pragma once
#include <string>

#include <QFileDialog>

#include "common/winutil/YuExport.h"

// A folder chooser over the file dialog: files are hidden, the OK button reads "Select", the
// caption "Choose folder", and confirming takes the folder the dialog shows (or the folder
// selected in it). The chosen folder is class-wide, as one dialog runs at a time: empty from
// every construction and destruction until the user confirms.
class WINUTIL_API YuFolderDialog : public QFileDialog {
public:
    explicit YuFolderDialog(QWidget* parent = nullptr, const std::string& initialFolder = {});
    ~YuFolderDialog() override;
    static std::string GetFolder();

    void accept() override;
};
