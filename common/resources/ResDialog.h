#pragma once
#include <span>
#include <string_view>

// A dialog template as a module carries it among its resources: the option pages of the
// tool-chain descriptors and of the debugger's driver descriptors are such templates, found by
// name in the module that the tool-chain part names, and rendered by the options dialog.
// Positions and sizes are in dialog units, as the templates were laid out.
enum class ResControlKind {
    Label,          // static text
    Edit,           // one-line edit field
    MultiLineEdit,  // edit field of several lines
    CheckBox,
    RadioButton,
    ComboBox,  // drop-down list
    GroupBox,
    Button,   // push button
    ListBox,  // list of items (a check list where an option makes it one)
};

struct ResDialogControl {
    int id;
    ResControlKind kind;
    const char* text;  // UTF-8, static storage; "" for controls without text
    short x, y, width, height;
};

struct ResDialog {
    const char* name;     // the template name the option sets use ("DEBUGGER-SETUP")
    const char* caption;  // the page's tab text
    short width, height;
    std::span<const ResDialogControl> controls;

    // The control with this id, or null.
    const ResDialogControl* FindControl(int id) const
    {
        for (const ResDialogControl& control : controls) {
            if (control.id == id)
                return &control;
        }
        return nullptr;
    }
};

// The template of this name among a module's templates, or null.
inline const ResDialog* FindResDialog(std::span<const ResDialog> dialogs, std::string_view name)
{
    for (const ResDialog& dialog : dialogs) {
        if (name == dialog.name)
            return &dialog;
    }
    return nullptr;
}
