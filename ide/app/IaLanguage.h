#pragma once
#include <string>
#include <vector>

#include <QDialog>
#include <QStatusBar>

#include "common/shellkit/IfLanguage.h"
#include "ide/app/IaHelpPage.h"

class QComboBox;

// The language of the user interface is chosen for the next start: at the first start by the
// selection dialog, later on the options dialog's language page or by the status bar's flag.
// Both windows take the installed languages as given (the framework's list by default).

// The selection dialog at the first start (resource 293, compiled into the program: it runs
// before any language is chosen).
class IaSelectLangDlg : public QDialog {
public:
    explicit IaSelectLangDlg(std::vector<IfLangStrings> languages, QWidget* parent = nullptr);
    // Without languages, or with one (which is stored), the dialog ends at once; with more,
    // English (or the first) is selected and the first is stored meanwhile, so that closing
    // the dialog still leaves a language chosen.
    int exec() override;
    void accept() override;
    QComboBox* Combo() const { return combo_; }

private:
    std::vector<IfLangStrings> languages_;
    QComboBox* combo_;
};

// The language page of the options dialog; its choice takes effect at the next start.
class IaLanguagePage : public IaHelpPage {
public:
    explicit IaLanguagePage(std::vector<IfLangStrings> languages);
    void OnOK() override;
    QComboBox* Combo() const { return combo_; }

private:
    std::vector<IfLangStrings> languages_;
    std::string remembered_;
    QComboBox* combo_;
};

// The IDE's status bar: with more than one installed language its last pane shows the flag of
// the language of the next start, and a click on it offers the languages.
class IaStatusBar : public QStatusBar {
public:
    struct Choice {
        const char* code;
        const char* menuText;
    };
    static const std::vector<Choice>& LanguageChoices();
    // The choice the pane shows: the next-session language's, or English.
    static const Choice& Shown();

    IaStatusBar(int installedLanguages, QWidget* parent = nullptr);
    bool HasLanguagePane() const { return pane_ != nullptr; }
    QWidget* LanguagePane() const { return pane_; }
    // The language menu's choice (1 or 2, 0 for none): stores it and redraws the pane.
    void Choose(int item);

private:
    QWidget* pane_ = nullptr;
};
