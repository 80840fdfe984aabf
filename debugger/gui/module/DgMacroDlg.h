#pragma once
#include <string>

#include <QDialog>

#include "debugger/gui/module/DgMacroModel.h"

class QListWidget;
class QTreeWidget;

// The macro configuration dialog: macro files chosen from the disk are listed, registered with
// the kernel in list order, and the kernel's macro functions browsed by kind; a function's file
// opens in the editor with a double click.
class DgMacroDlg : public QDialog {
public:
    DgMacroDlg(DgMacroKernel& kernel, QWidget* parent = nullptr);
    // The files chosen in the file part; relative names are the folder's.
    void AddFiles(const std::vector<std::string>& names, const std::string& folder);
    DgMacroModel& Model() { return model_; }

private:
    void ShowFiles();
    void ShowFunctions();

    DgMacroModel model_;
    QListWidget* files_;
    QTreeWidget* functions_;
    std::string folder_;
};
