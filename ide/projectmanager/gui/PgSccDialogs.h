#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "ide/framework/gui/CTreePropSheet.h"

class PgSccProvider;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct PgSccCommandContext;

// The check-in and check-out dialogs: the files, the comment (a fixed text in a disabled box
// when the provider takes none) and, for check-in, whether the files stay checked out. The
// Advanced button, shown when the provider has options for the command, opens the provider's
// own dialog of them.
class PgSccCommentDlg : public QDialog {
public:
    PgSccCommentDlg(const std::vector<std::string>& files, PgSccCommandContext& context, bool checkIn);

    std::string Comment() const;
    bool KeepCheckedOut() const;
    QListWidget* Files() const { return files_; }
    QPlainTextEdit* CommentBox() const { return comment_; }
    QCheckBox* KeepBox() const { return keep_; }
    QPushButton* Advanced() const { return advanced_; }

private:
    PgSccCommandContext& context_;
    QListWidget* files_;
    QPlainTextEdit* comment_;
    QCheckBox* keep_ = nullptr;
    QPushButton* advanced_;
};

class PgSccCheckinDlg : public PgSccCommentDlg {
public:
    PgSccCheckinDlg(const std::vector<std::string>& files, PgSccCommandContext& context)
        : PgSccCommentDlg(files, context, true)
    {
    }
};

class PgSccCheckoutDlg : public PgSccCommentDlg {
public:
    PgSccCheckoutDlg(const std::vector<std::string>& files, PgSccCommandContext& context)
        : PgSccCommentDlg(files, context, false)
    {
    }
};

// The choice among several installed providers; the first is selected at the start.
class PgSccSelectProviderDlg : public QDialog {
public:
    explicit PgSccSelectProviderDlg(const std::vector<std::unique_ptr<PgSccProvider>>& providers);
    PgSccProvider* Chosen() const { return chosen_; }
    QListWidget* List() const { return list_; }
    void accept() override;

private:
    std::vector<PgSccProvider*> providers_;
    QListWidget* list_;
    PgSccProvider* chosen_ = nullptr;
};

// The source-control page of the IDE's options: saving editor documents before a command,
// and the two check boxes.
class PgSccOptionsPage : public IfPropertyPage {
public:
    PgSccOptionsPage();
    void OnOK() override;
    QComboBox* EditorSave() const { return editorSave_; }
    QCheckBox* Keep() const { return keep_; }
    QCheckBox* Warn() const { return warn_; }

private:
    QComboBox* editorSave_;
    QCheckBox* keep_;
    QCheckBox* warn_;
};
