#pragma once
#include <QDialog>
#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "ide/editor/core/EdCppTraverser.h"
#include "ide/editor/core/EdTemplateDb.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

// What the find dialogs ask of the view that opened them. Texts are UTF-8.
class EdFindServices {
public:
    virtual ~EdFindServices() = default;
    // The incremental search starts from the smaller of caret and anchor.
    virtual void PrepareIncrementalSearch() = 0;
    // The selection when it is usable as a search text (not empty, on one line).
    virtual bool SelectedTextForSearch(std::string& text) const = 0;
    // Searches with the dialog's options; the text goes to the find box list; a miss says
    // "Text not found.".
    virtual bool SearchText(const std::string& text, bool forward, bool wholeWord, bool matchCase) = 0;
    // MODE 0 from the end of the selection, above 0 from its start, below 0 from the origin;
    // wraps once to the start; a miss beeps.
    virtual bool SearchIncremental(const std::string& text, bool matchCase, int mode) = 0;
    virtual bool SelectionEquals(const std::string& text, bool matchCase) const = 0;
    virtual bool ReplaceSelection(const std::string& text) = 0;
    virtual bool ReplaceAllText(const std::string& find, const std::string& replace, bool wholeWord, bool matchCase) = 0;
};

// How the editor runs its modal dialogs; a host or a test may drive them instead.
struct EdDialogRunner {
    static int Run(QDialog& dialog);
    static void Set(std::function<int(QDialog&)> run);
};

// Puts TEXT at the top of LIST unless an entry beginning with it (case ignored) is listed.
// True when it was added.
bool EdAddToFindList(std::vector<std::string>& list, const std::string& text);

// Find: the text with whole-word and match-case options; Find Next and Find Previous search
// through the view, a hit ends the dialog with OK.
class EdFindDlg : public QDialog {
public:
    EdFindDlg(EdFindServices& view, int findFlags, std::vector<std::string> history, QWidget* parent = nullptr);
    ~EdFindDlg() override;
    // Button 1 (forward) and 1709 (backward).
    bool Find(bool forward);
    std::string Text() const;
    void SetText(const std::string& text);
    bool Searched() const { return searched_; }
    // FLAGS with bits 0 and 1 from the two checks.
    int Flags(int flags) const;
    QCheckBox* WholeWord() const { return wholeWord_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    const std::vector<std::string>& History() const { return history_; }

private:
    EdFindServices& view_;
    QComboBox* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    std::vector<std::string> history_;
    bool searched_ = false;
};

// Replace: Find Next, Replace (the selection when it is the find text, then the next match)
// and Replace All.
class EdReplaceDlg : public QDialog {
public:
    EdReplaceDlg(EdFindServices& view, int findFlags, std::vector<std::string> history, QWidget* parent = nullptr);
    ~EdReplaceDlg() override;
    bool FindNext();
    bool Replace();
    bool ReplaceAll();
    void SetTexts(const std::string& find, const std::string& with);
    bool Used() const { return used_; }
    int Flags(int flags) const;
    QCheckBox* WholeWord() const { return wholeWord_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    // The replace-with texts of the module, newest first.
    static const std::vector<std::string>& ReplaceHistory();

private:
    bool TakeTexts();
    EdFindServices& view_;
    QComboBox* find_;
    QComboBox* with_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    std::vector<std::string> history_;
    bool used_ = false;
};

// Incremental search: every edit of the text searches again; Next moves to the next match.
class EdIncrementalSearchDlg : public QDialog {
public:
    EdIncrementalSearchDlg(EdFindServices& view, QWidget* parent = nullptr);
    ~EdIncrementalSearchDlg() override;
    void SetText(const std::string& text);
    void Next();
    bool NotFoundShown() const;
    QCheckBox* MatchCase() const { return matchCase_; }
    static const std::vector<std::string>& History();

private:
    void Search(int lengthChange);
    EdFindServices& view_;
    QComboBox* text_;
    QCheckBox* matchCase_;
    QLabel* notFound_;
    int length_ = 0;
};

// Go to line: line and column, each at least 1.
class EdGotoDlg : public QDialog {
public:
    EdGotoDlg(unsigned line, unsigned column, QWidget* parent = nullptr);
    unsigned Line() const;
    unsigned Column() const;
    QSpinBox* LineBox() const { return line_; }
    QSpinBox* ColumnBox() const { return column_; }

private:
    QSpinBox* line_;
    QSpinBox* column_;
};

// Go to function: the traverser's function records; the result is the chosen record's body
// line. A click on another window ends the dialog with Cancel.
class EdGotoFunctionDlg : public QDialog {
public:
    EdGotoFunctionDlg(const std::vector<EdFunctionRecord>& records, unsigned caretLine, QWidget* parent = nullptr);
    ~EdGotoFunctionDlg() override;
    int Selected() const;
    void Select(int index);
    // The body line of the selected record; -1 without one.
    int BodyLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    std::vector<EdFunctionRecord> records_;
};

// The clipboard history: one entry per stored text, oldest first, the newest selected.
class EdClipBoardHistoryDlg : public QDialog {
public:
    EdClipBoardHistoryDlg(const std::vector<std::string>& texts, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // The indices of the entries selected, in list order.
    std::vector<int> Chosen() const;
    bool OkEnabled() const;

private:
    QListWidget* list_;
    QWidget* ok_;
};

// The three indentation amounts of the C indenter with a sample of their effect.
class EdConfigureIndentDlg : public QDialog {
public:
    EdConfigureIndentDlg(int brace, int body, int label, QWidget* parent = nullptr);
    int Brace() const { return brace_; }
    int Body() const { return body_; }
    int Label() const { return label_; }
    void SetField(int which, const std::string& text);  // 0 brace, 1 body, 2 label
    std::string Sample() const;
    std::string Legend() const;

private:
    void Update();
    int brace_, body_, label_;
    QLineEdit* fields_[3];
    QPlainTextEdit* sample_;
    QPlainTextEdit* legend_;
};

// A code template's fields and a preview of the expansion.
class EdTemplateDlg : public QDialog {
public:
    EdTemplateDlg(EdTemplate& tpl, QWidget* parent = nullptr);
    // A template without fields needs no questions (OK at once).
    bool NeedsInput() const { return !tpl_.fields.empty(); }
    void SetField(size_t index, const std::string& text);
    std::string Preview() const;
    // OK: the texts become the fields' values.
    void accept() override;

private:
    void UpdatePreview();
    EdTemplate& tpl_;
    std::vector<QLineEdit*> edits_;
    QPlainTextEdit* preview_;
};
