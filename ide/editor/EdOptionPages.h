#pragma once
#include <QMenu>
#include <string>

#include "ide/editor/core/EdEditorFontInfo.h"
#include "ide/framework/gui/CTreePropSheet.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

// The editor's pages of the IDE's options dialog. Each works on a copy of the settings and
// stores it when the dialog ends with OK (the sheet's accept), then announces the change.
// Controls carry their ids as object names.
class EdOptionPage : public IfPropertyPage {
public:
    using IfPropertyPage::IfPropertyPage;
    // False, with the message shown and the field focused, when the values cannot be taken
    // (the sheet then stays open on the page).
    bool Validate() override { return true; }
    void OnOK() override = 0;
    template <class T>
    T* Control(unsigned id) const
    {
        return findChild<T*>(QString::number(id));
    }
};

// Indentation, tabs, display switches, line ends and the right margin.
class EdEditorSetupPage : public EdOptionPage {
public:
    EdEditorSetupPage();
    void UpdateEnabling();
    // Opens the indentation dialog; OK keeps its three amounts.
    void ConfigureIndent();
    void OnOK() override;
    int Brace() const { return brace_; }

private:
    int brace_, body_, label_;
};

// The user keyword file and the code template file.
class EdFileSetupPage : public EdOptionPage {
public:
    EdFileSetupPage();
    void UpdateEnabling();
    bool Validate() override;
    void OnOK() override;
    // Browsing: the file dialog's choice into field 1583 or 1589.
    void Browse(unsigned field);
};

// The base font, the fifteen styles' looks and colours, and the background.
class EdColorsFontsPage : public EdOptionPage {
public:
    EdColorsFontsPage();
    void SelectStyle(int index);
    // 0 normal, 1 bold, 2 italic.
    void SetLook(int look);
    // The colour menu's entry (33284 to 33300) for the selected style or the background.
    void ChooseColour(unsigned entry, bool background);
    void SetBaseFont(const EdLogFont& font);
    void OnOK() override;
    const EdEditorFontInfo& Copy() const { return copy_; }
    std::string FontText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFont();
    EdEditorFontInfo copy_;
    int style_ = -1;
};

// The colour menu: sixteen colours of the system's palette and "automatic", the current one
// checked ("*"), each entry drawn with its colour.
class EdColorMenu : public QMenu {
public:
    EdColorMenu(uint32_t current, bool automatic, bool background, QWidget* parent = nullptr);
    // The colour of entry ID (33284 to 33299); the automatic entry's is the system's.
    static uint32_t EntryColour(unsigned id, bool background);
};
