#pragma once
#include <string>

#include <QFileDialog>

#include "common/winutil/YuExport.h"

// A file dialog that customised dialogs derive from (the macro file dialog): it shows and
// renames its OK and Cancel buttons, and reads the names the user selected from the file-name
// field, where several names stand each in double quotes. The dialog is the toolkit's own (not
// the desktop's), so that the field and the buttons can be reached.
class WINUTIL_API YuFileDialogHelper : public QFileDialog {
public:
    YuFileDialogHelper(bool openFileDialog, const std::string& defaultExtension, const std::string& fileName,
                       const std::string& filter, QWidget* parent = nullptr);

    // Hides the button when show is false; renames it when text is given.
    void ShowOkButton(bool show, const char* text = nullptr);
    void ShowCancelButton(bool show, const char* text = nullptr);
    QWidget* GetFileListWindow() const;
    // The number of names in the file-name field: its double-quoted parts, or one unquoted name.
    int GetSelectedCount();
    // The index-th name (from 0); empty when there is none.
    void GetSelectedName(int index, std::string& name) const;
    void EndParentDialog(int result);
    void FocusFileNameEdit();

    // The same rules on a file-name field's text, by themselves.
    static int SpecCount(const std::string& spec);
    static std::string SpecName(const std::string& spec, int index);

private:
    bool specRead_ = false;
    std::string spec_;
};
