// The editor view's dialog commands and what the find dialogs ask of it.
#include <QApplication>
#include <set>

#include "common/winutil/YuCmdComboBox.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdTemplateStore.h"
#include "ide/editor/core/EdCppTraverser.h"
#include "ide/editor/core/EdFileIO.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

std::vector<std::string> FindHistory()
{
    // FindBox may return null; the dialogs then open with an empty history.
    YuCmdComboBox* box = EdMfcView::FindBox();
    return box ? box->History() : std::vector<std::string>();
}

// The dialog's options replace bits 0 and 1 of the search flags; the settings are written
// only when they changed.
void StoreFindFlags(int flags)
{
    EdEditorSettings& settings = EdGetEditorSettings();
    if (settings.Get(EdEditorSettings::FindFlags) == flags)
        return;
    settings.Set(EdEditorSettings::FindFlags, flags);
    settings.Store(IfPersistentStorage::GetGlobalOptionStorage());
}

// Reads the flags from the global storage anew for each dialog, the same storage StoreFindFlags
// writes them to.
int CurrentFindFlags()
{
    EdEditorSettings& settings = EdGetEditorSettings();
    settings.LoadFindFlags(IfPersistentStorage::GetGlobalOptionStorage());
    return settings.Get(EdEditorSettings::FindFlags);
}

}  // namespace

// The origin is the lower end of the selection, whichever way it was made: with the caret at 20
// and the anchor at 14, searching starts from 14.
void EdMfcView::PrepareIncrementalSearch() { logic_->SetSearchOrigin(std::min(logic_->CaretOffset(), logic_->AnchorOffset())); }

// Only a non-empty selection within one line qualifies. The caller's text is left untouched when
// the answer is false.
bool EdMfcView::SelectedTextForSearch(std::string& text) const
{
    EdString selected;
    if (!logic_->GetSelectedText(selected) || selected.empty() || selected.find(kEdLineEnd) != EdString::npos)
        return false;
    text = EdEncodeUtf8(selected);
    return true;
}

bool EdMfcView::SearchText(const std::string& text, bool forward, bool wholeWord, bool matchCase)
{
    // The text enters the history before the search, so a text that isn't found is remembered too.
    if (YuCmdComboBox* box = FindBox())
        box->AddToHistory(text);
    // FindNext takes matchCase before wholeWord, the reverse of this method's own parameters. Both
    // are bool, so the compiler won't notice a swap.
    const bool found = logic_->FindNext(EdDecodeUtf8(text), forward, matchCase, wholeWord);
    if (found)
        EnsureCaretVisible(true);
    else
        EdPrompt::Ask("Text not found.", 0);
    viewport()->update();
    return found;
}

// A miss beeps instead of opening a prompt as SearchText does, and the text isn't added to the
// find history.
bool EdMfcView::SearchIncremental(const std::string& text, bool matchCase, int mode)
{
    const bool found = logic_->FindIncremental(EdDecodeUtf8(text), matchCase, mode);
    if (found)
        EnsureCaretVisible(true);
    else
        EdPrompt::Beep();
    viewport()->update();
    return found;
}

bool EdMfcView::SelectionEquals(const std::string& text, bool matchCase) const
{
    EdString selected;
    if (!logic_->GetSelectedText(selected))
        return false;
    EdString wanted = EdDecodeUtf8(text);
    // Both sides are lowered one character at a time, so "Foo" equals "fOO", but a letter whose
    // other case takes two characters never matches that pair.
    if (!matchCase) {
        for (wchar_t& c : selected)
            c = static_cast<wchar_t>(std::towlower(c));
        for (wchar_t& c : wanted)
            c = static_cast<wchar_t>(std::towlower(c));
    }
    return selected == wanted;
}

bool EdMfcView::ReplaceSelection(const std::string& text)
{
    const bool ok = logic_->InsertText(EdDecodeUtf8(text));
    AfterEdit(ok);
    return ok;
}

bool EdMfcView::ReplaceAllText(const std::string& find, const std::string& replace, bool wholeWord, bool matchCase)
{
    // As with FindNext, matchCase goes before wholeWord here.
    const bool ok = logic_->ReplaceAll(EdDecodeUtf8(find), EdDecodeUtf8(replace), matchCase, wholeWord);
    AfterEdit(ok);
    return ok;
}

bool EdMfcView::InsertCodeTemplate(size_t index)
{
    EdTemplate tpl;
    if (!EdTemplates().GetTemplate(index, tpl))
        return false;
    // The defaults must be in the fields before the dialog is built on tpl, and they are what gets
    // expanded when the dialog needs no input and is skipped.
    for (EdTemplate::Field& field : tpl.fields)
        field.value = field.defaultValue;
    EdTemplateDlg dialog(tpl, this);
    // Cancelling leaves here, before the text is touched.
    if (dialog.NeedsInput() && EdDialogRunner::Run(dialog) != QDialog::Accepted)
        return false;
    int line = 0, column = 0;
    std::vector<EdString> lines;
    for (const std::string& text : EdTemplateDb::Expand(tpl, line, column))
        lines.push_back(EdDecodeUtf8(text));
    // Must follow the loop: Expand is handed line and column along with the template, and they are
    // passed on here with its lines.
    const bool ok = logic_->InsertTemplate(lines, line, column);
    AfterEdit(ok);
    return ok;
}

// The result says whether the id is one of this method's commands, not whether anything was done:
// a cancelled dialog or a failed template still gives true.
bool EdMfcView::ShowDialogCommand(uint32_t id)
{
    using namespace EdRes;
    EdAbstractViewW& v = *logic_;
    // Template commands form one run of ids, so the distance from the first is the template's
    // index: kCmdTemplateFirst + 2 inserts template 2.
    if (id >= kCmdTemplateFirst && id <= kCmdTemplateLast) {
        InsertCodeTemplate(id - kCmdTemplateFirst);
        return true;
    }
    switch (id) {
    case kCmdFind: {
        const int flags = CurrentFindFlags();
        EdFindDlg dialog(*this, flags, FindHistory(), this);
        const int result = EdDialogRunner::Run(dialog);
        // A search may have run from the dialog before it was dismissed, so its options are kept
        // in that case too.
        if (result == QDialog::Accepted || dialog.Searched())
            StoreFindFlags(dialog.Flags(flags));
        return true;
    }
    case kCmdReplace: {
        const int flags = CurrentFindFlags();
        EdReplaceDlg dialog(*this, flags, FindHistory(), this);
        EdDialogRunner::Run(dialog);
        if (dialog.Used())
            StoreFindFlags(dialog.Flags(flags));
        return true;
    }
    case kCmdIncrementalSearch: {
        EdIncrementalSearchDlg dialog(*this, this);
        EdDialogRunner::Run(dialog);
        return true;
    }
    case kCmdGoToLine: {
        const EdDisplayPos caret = v.Caret();
        EdGotoDlg dialog(caret.line + 1, static_cast<unsigned>(caret.column + 1), this);
        if (EdDialogRunner::Run(dialog) == QDialog::Accepted) {
            v.MoveCaretTo(dialog.Line() - 1, dialog.Column() - 1, false);
            EnsureCaretVisible(true);
        }
        return true;
    }
    case kCmdGoToFunction: {
        std::vector<EdFunctionRecord> records;
        // Without a traverser the dialog opens on an empty list.
        if (EdCppTraverser<wchar_t>* traverser = v.Traverser()) {
            std::set<EdFunctionRecord> all;
            // Runs the remaining idle work to its end, so that the list doesn't stop at the part
            // of the text scanned so far. The interface waits meanwhile.
            while (traverser->DoIdleWork()) {
            }
            traverser->GetFunctionList(all);
            // Taken from the set, the records are sorted and free of duplicates.
            records.assign(all.begin(), all.end());
        }
        EdGotoFunctionDlg dialog(records, v.Caret().line, this);
        // A negative body line leaves the caret where it is, even after the dialog was accepted.
        if (EdDialogRunner::Run(dialog) == QDialog::Accepted && dialog.BodyLine() >= 0) {
            v.MoveCaretTo(static_cast<unsigned>(dialog.BodyLine()), 0, false);
            EnsureCaretVisible(true);
        }
        return true;
    }
    case kCmdPasteHistory: {
        const std::vector<std::string>& history = ClipboardHistory();
        EdClipBoardHistoryDlg dialog(history, this);
        if (EdDialogRunner::Run(dialog) == QDialog::Accepted) {
            for (int index : dialog.Chosen()) {
                // The history keeps clipboard text: line feeds between lines.
                EdString text;
                for (wchar_t c : EdDecodeUtf8(history[static_cast<size_t>(index)]))
                    text += c == L'\n' ? kEdLineEnd : c;
                // A refused insertion only beeps; the remaining chosen entries are still tried.
                if (!v.InsertText(text))
                    Beep();
            }
            EnsureCaretVisible(false);
            viewport()->update();
        }
        return true;
    }
    default: return false;
    }
}
