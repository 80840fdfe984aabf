// The editor's dialogs, driven through their buttons' operations over a real view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "common/winutil/YuCmdComboBox.h"
#include "ide/editor/EdDialogs.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/EdTemplateStore.h"
#include "ide/editor/core/EdFileIO.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// Gives a test a folder of its own, a window over a file in it and a prompt that records its texts
// and answers OK. Settings, option storage, prompt and dialog runner are process-wide, so what a
// test changes there would reach the next one.
struct Dialogs : ::testing::Test {
    Dialogs()
    {
        EdGetEditorSettings().SetDefaults();
        EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
        // The find commands read their flags from the storage: the defaults there too.
        EdGetEditorSettings().Store(IfPersistentStorage::GetGlobalOptionStorage());
        char folder[] = "/tmp/eddlgXXXXXX";
        dir = ::mkdtemp(folder);
        // The function holds this fixture's address, so it must be replaced before the fixture is
        // gone.
        EdPrompt::SetAsk([this](const std::string& text, uint32_t) -> int {
            asked.push_back(text);
            return IF_IDOK;
        });
    }
    // The order matters: the runner and the prompt are replaced before the window closes, so that
    // closing cannot call into a test's functions. The window goes explicitly, since as a member
    // it would be destroyed only after the folder with its file had been removed.
    ~Dialogs() override
    {
        EdDialogRunner::Set({});
        EdPrompt::SetAsk([](const std::string&, uint32_t) -> int { return IF_IDOK; });
        window.reset();
        EdGetEditorSettings().SetDefaults();
        std::system(("rm -rf " + dir).c_str());
    }
    // Writes the text to the file and opens it. The stream is a temporary and is closed by the end
    // of its statement, so the text is on disk before the document reads it. The returned view
    // belongs to the window and is good only until the next Open replaces that window.
    EdMfcView* Open(const std::string& text)
    {
        const std::string path = dir + "/d.c";
        std::ofstream(path, std::ios::binary) << text;
        window.reset(EdDocTemplate::OpenOrCreate(path, 1));
        window->resize(500, 300);
        window->show();
        return window->View(0);
    }
    EdTextBufferW& Buffer() { return window->Document().Buffer(); }
    void Select(EdOffset a, EdOffset b)
    {
        window->View(0)->Logic().SetCaretToOffset(a, false);
        window->View(0)->Logic().SetCaretToOffset(b, true);
    }
    std::string dir;
    std::unique_ptr<EdSplitterWnd> window;
    std::vector<std::string> asked;
};

TEST_F(Dialogs, FindListsTextsAndStoresItsOptionsOnlyAfterASearch)
{
    EdMfcView* view = Open("foo foobar\nFOO\n");
    std::vector<std::string> list{"foobar"};
    // A new text goes to the front. One that an entry already begins with, compared without regard
    // to case, is refused and the list stays as it is.
    EXPECT_TRUE(EdAddToFindList(list, "baz"));
    EXPECT_FALSE(EdAddToFindList(list, "FOO"));  // "foobar" begins with it
    EXPECT_EQ(list, (std::vector<std::string>{"baz", "foobar"}));
    // Cancelled without a search: the changed check is not stored.
    EdDialogRunner::Set([](QDialog& d) {
        static_cast<EdFindDlg&>(d).MatchCase()->setChecked(false);
        return static_cast<int>(QDialog::Rejected);
    });
    view->OnCmdMsg(EdRes::kCmdFind);
    // 6 is bits 1 and 2, the default with match case on, so the check cleared in the cancelled
    // dialog has left no trace.
    EXPECT_EQ(EdGetEditorSettings().Get(EdEditorSettings::FindFlags), 6);
    // A search with whole word on: bit 0 set, bit 2 kept.
    EdDialogRunner::Set([](QDialog& d) {
        // The function given to the runner plays the user while the command has its dialog open,
        // and its return value is the dialog's result. The cast relies on the command opening
        // exactly this dialog.
        auto& find = static_cast<EdFindDlg&>(d);
        find.WholeWord()->setChecked(true);
        find.SetText("foo");
        EXPECT_TRUE(find.Find(true));
        return find.result();
    });
    // From inside "foobar": not a whole word there, "FOO" has another case, so the search wraps.
    Select(5, 5);
    view->OnCmdMsg(EdRes::kCmdFind);
    EXPECT_EQ(EdGetEditorSettings().Get(EdEditorSettings::FindFlags), 7);
    EXPECT_EQ(view->Logic().AnchorOffset(), 0u);
    EXPECT_EQ(view->Logic().CaretOffset(), 3u);
    // An empty text beeps; a miss keeps the dialog open and says so.
    EdFindDlg find(*view, 7, {}, nullptr);
    // The beep count runs on for the whole process, so the increase is checked and not the count
    // itself.
    const int beeps = EdPrompt::BeepCount();
    find.SetText("");
    EXPECT_FALSE(find.Find(true));
    EXPECT_EQ(EdPrompt::BeepCount(), beeps + 1);
    find.SetText("nothing");
    EXPECT_FALSE(find.Find(true));
    EXPECT_EQ(asked.back(), "Text not found.");
    EXPECT_NE(find.result(), QDialog::Accepted);
    // With a one-line selection the dialog starts with it.
    Select(4, 10);
    EdFindDlg withSelection(*view, 7, {}, nullptr);
    EXPECT_EQ(withSelection.Text(), "foobar");
}

TEST_F(Dialogs, ReplaceReplacesTheSelectionOnlyWhenItIsTheText)
{
    struct Case {
        bool matchCase;
        const wchar_t* line0;
    };
    // The selection is ABC and the searched text abc. Without match case they are the same and the
    // selection is replaced; with it they differ, and the line stays unchanged.
    const Case cases[] = {{false, L"xyz ABC abc"}, {true, L"ABC ABC abc"}};
    for (const Case& c : cases) {
        EdMfcView* view = Open("ABC ABC abc\n");
        Select(0, 3);
        // In the flags, 2 is match case and 1 whole word.
        EdReplaceDlg replace(*view, c.matchCase ? 2 : 0, {}, nullptr);
        replace.SetTexts("abc", "xyz");
        replace.Replace();
        EXPECT_EQ(Buffer().LineText(0), c.line0);
        EXPECT_TRUE(replace.Used());
    }
    EXPECT_EQ(EdReplaceDlg::ReplaceHistory().front(), "xyz");
    // Replace all, whole words only.
    EdMfcView* view = Open("a ab a\na\n");
    EdReplaceDlg all(*view, 1, {}, nullptr);
    all.SetTexts("a", "b");
    ASSERT_TRUE(all.ReplaceAll());
    EXPECT_EQ(Buffer().LineText(0), L"b ab b");
    EXPECT_EQ(Buffer().LineText(1), L"b");
    // The dialog sets its own bits in the flags it is given and keeps the others: 4 with whole
    // word gives 5.
    EXPECT_EQ(all.Flags(4), 5);
}

TEST_F(Dialogs, IncrementalSearchFollowsTheTextAndKeepsAHistory)
{
    EdMfcView* view = Open("abc abd abd\n");
    {
        EdIncrementalSearchDlg search(*view, nullptr);
        const int beeps = EdPrompt::BeepCount();
        // The history is shared by all these dialogs, so this beep is due only as long as no
        // earlier search in the process has left an entry.
        search.Next();  // empty text, empty history
        EXPECT_EQ(EdPrompt::BeepCount(), beeps + 1);
        search.SetText("ab");
        EXPECT_EQ(view->Logic().AnchorOffset(), 0u);
        // Each change of the text searches again at once: ab is found at 0, and abd moves on to 4.
        // Next then finds 8, and from there wraps to 4, the first abd in the line.
        search.SetText("abd");
        EXPECT_EQ(view->Logic().AnchorOffset(), 4u);
        search.Next();
        EXPECT_EQ(view->Logic().AnchorOffset(), 8u);
        search.Next();  // wraps to the start
        EXPECT_EQ(view->Logic().AnchorOffset(), 4u);
        search.SetText("abx");
        EXPECT_TRUE(search.NotFoundShown());
        // Puts back a text that can be found after the miss. The history is read after the block,
        // when the dialog is gone, and must have abd as its newest entry.
        search.SetText("abd");
    }
    ASSERT_FALSE(EdIncrementalSearchDlg::History().empty());
    EXPECT_EQ(EdIncrementalSearchDlg::History().front(), "abd");
    // Next with an empty text takes the newest history entry.
    EdIncrementalSearchDlg again(*view, nullptr);
    again.SetText("");
    again.Next();
    EXPECT_FALSE(again.NotFoundShown());
}

TEST_F(Dialogs, GoToLineAndFunction)
{
    EdMfcView* view = Open("int f(void)\n{\n  return 1;\n}\nint g(int x)\n{\n  return x;\n}\n");
    EdDialogRunner::Set([](QDialog& d) {
        auto& go = static_cast<EdGotoDlg&>(d);
        EXPECT_EQ(go.Line(), 1u);
        EXPECT_EQ(go.LineBox()->minimum(), 1);  // 0 is refused
        go.LineBox()->setValue(3);
        go.ColumnBox()->setValue(3);
        return static_cast<int>(QDialog::Accepted);
    });
    view->OnCmdMsg(EdRes::kCmdGoToLine);
    EXPECT_EQ(view->Logic().Caret().line, 2u);
    EXPECT_EQ(view->Logic().Caret().column, 2);
    // The caret in g's body preselects g; OK goes to the line of its "{".
    view->Logic().MoveCaretTo(6, 0, false);
    EdDialogRunner::Set([](QDialog& d) {
        auto& go = static_cast<EdGotoFunctionDlg&>(d);
        EXPECT_EQ(go.Selected(), 1);
        return static_cast<int>(QDialog::Accepted);
    });
    view->OnCmdMsg(EdRes::kCmdGoToFunction);
    EXPECT_EQ(view->Logic().Caret().line, 5u);
    // A click on another window cancels it.
    std::vector<EdFunctionRecord> records(1);
    EdGotoFunctionDlg dialog(records, 0, nullptr);
    dialog.show();
    QWidget other;
    other.show();
    // The press is sent straight to the other window and the dialog is not its receiver, so the
    // dialog has to notice events meant for other widgets to close itself.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &press);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isHidden());
}

TEST_F(Dialogs, TheClipboardHistoryListsShortenedTextsAndInsertsTheChosen)
{
    EdMfcView* view = Open("\n");
    for (const char* text : {"abc\ndef", "one", "t\two"}) {
        // Each text is put in as the whole buffer, selected and copied, which adds one entry to
        // the history. The last text has a tab between t and wo, shown as a space in the list.
        Buffer().Replace(0, Buffer().Length(), EdDecodeUtf8(text));
        Select(0, Buffer().Length());
        view->Copy();
    }
    Buffer().Replace(0, Buffer().Length(), L"");
    // The history is the module's: the three texts are its newest entries.
    const int n = static_cast<int>(EdMfcView::ClipboardHistory().size());
    ASSERT_GE(n, 3);
    EdDialogRunner::Set([n](QDialog& d) {
        auto& history = static_cast<EdClipBoardHistoryDlg&>(d);
        QListWidget* list = history.List();
        EXPECT_EQ(list->item(n - 3)->text(), "abc...");
        EXPECT_EQ(list->item(n - 1)->text(), "t wo");
        EXPECT_TRUE(list->item(n - 1)->isSelected());  // the newest
        // Selecting a second item keeps the first, and the chosen indices come in list order, not
        // in the order of selection.
        list->item(n - 3)->setSelected(true);
        EXPECT_EQ(history.Chosen(), (std::vector<int>{n - 3, n - 1}));
        list->clearSelection();
        EXPECT_FALSE(history.OkEnabled());
        list->item(n - 3)->setSelected(true);
        list->item(n - 2)->setSelected(true);
        return static_cast<int>(QDialog::Accepted);
    });
    view->OnCmdMsg(EdRes::kCmdPasteHistory);
    // The two chosen texts are joined in list order with nothing between them: "abc\ndef" and
    // "one" give the lines abc and defone.
    EXPECT_EQ(Buffer().LineText(0), L"abc");
    EXPECT_EQ(Buffer().LineText(1), L"defone");
}

TEST_F(Dialogs, TheIndentationDialogReadsItsFieldsAsTheSampleShows)
{
    EdConfigureIndentDlg dialog(0, 2, 0);
    EXPECT_EQ(dialog.Sample().substr(0, 28), "int f(int x)\n{\n  switch (x)\n");
    EXPECT_EQ(dialog.Legend(), "\na\nb\na\nc\nb\nc\nb\n");
    struct Case {
        int field;
        const char* text;
        int brace, body, label;
    };
    // The cases run on one dialog and build on each other, so their order matters: the brace
    // amount 3 set by the third case is still expected in the last two. Fields 0, 1 and 2 are
    // brace, body and label. A leading space is skipped, so " 4" gives 4.
    const Case cases[] = {
        {1, "16", 0, 2, 0},  // out of range: kept
        {1, "", 0, 0, 0},    // empty: 0 at once
        {0, "3x", 3, 0, 0},  // digits, then a letter
        {2, "-1", 3, 0, 0},  // negative: kept
        {2, " 4", 3, 0, 4},
    };
    for (const Case& c : cases) {
        dialog.SetField(c.field, c.text);
        EXPECT_EQ(dialog.Brace(), c.brace) << c.text;
        EXPECT_EQ(dialog.Body(), c.body) << c.text;
        EXPECT_EQ(dialog.Label(), c.label) << c.text;
    }
}

TEST_F(Dialogs, ATemplateIsFilledInPreviewedAndInserted)
{
    const std::string file = dir + "/t.txt";
    std::ofstream(file) << "#TEMPLATE \"&For loop\", var = i, limit\nfor (%1 = 0; %1 < %2; %1++)\n{%c}\n#TEMPLATE plain\nx\n";
    EdGetEditorSettings().Set(EdEditorSettings::CodeTemplateFile, file);
    EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 1);
    // The templates are read when Reload is called, so the file has to be written and both
    // settings made before it.
    EdTemplates().Reload();
    EdMfcView* view = Open("\n");
    EdDialogRunner::Set([](QDialog& d) {
        auto& tpl = static_cast<EdTemplateDlg&>(d);
        EXPECT_EQ(d.windowTitle(), "Code template: For loop");
        // The second field has no default, so its place in the preview stays empty until the field
        // is filled. Fields are counted from 0 here, which makes limit number 1.
        EXPECT_EQ(tpl.Preview(), "for (i = 0; i < ; i++)\n{}");
        tpl.SetField(1, "10");
        EXPECT_EQ(tpl.Preview(), "for (i = 0; i < 10; i++)\n{}");
        tpl.accept();
        return static_cast<int>(QDialog::Accepted);
    });
    view->OnCmdMsg(EdRes::kCmdTemplateFirst);
    EXPECT_EQ(Buffer().LineText(0), L"for (i = 0; i < 10; i++)");
    EXPECT_EQ(Buffer().LineText(1), L"{}");
    // The caret goes where %c stood, between the braces of the second inserted line.
    EXPECT_EQ(view->Logic().Caret().line, 1u);
    EXPECT_EQ(view->Logic().Caret().column, 1);
    // Without fields there is nothing to ask.
    EdDialogRunner::Set([](QDialog&) -> int {
        ADD_FAILURE() << "no dialog expected";
        return QDialog::Rejected;
    });
    // Index 1 is the template named plain, which has no fields and is inserted at once.
    EXPECT_TRUE(view->InsertCodeTemplate(1));
    // The loaded templates are process-wide and the fixture resets only the settings, so the list
    // is reloaded here with templates switched off, lest later tests meet the entries of this
    // file.
    EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
    EdTemplates().Reload();
}

}  // namespace
