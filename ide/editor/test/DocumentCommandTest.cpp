// The editor's documents, windows and views as the user drives them through commands and
// questions: the answers are scripted, the files real.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>

#include "common/resources/ResString.h"
#include "common/winutil/YuCmdComboBox.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/EdTemplateStore.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

// A file that cannot be opened reads as an empty string, not as an error. The save-all test counts
// on this: an untitled document that was never saved has no file, and the comparison with "+"
// simply fails. Binary mode keeps carriage returns visible to the line-end checks.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed before the function returns, and the next
// statement already sees the whole file. Earlier content is replaced.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Questions answered from a script, each one recorded.
struct Script {
    // Both callbacks capture this object, so it has to stay at one address while they are
    // installed. As a member of the fixture it is built in place and never moved.
    Script()
    {
        EdPrompt::SetAsk([this](const std::string& text, uint32_t type) -> int {
            asked.push_back(text);
            types.push_back(type);
            // A question beyond the script gets OK instead of blocking, but it has been recorded
            // by then, so a test that counts questions still notices it.
            if (answers.empty())
                return IF_IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        EdPrompt::SetSaveName([this](std::string& name) {
            // The name comes in as the proposal and goes out as the choice, so it is recorded
            // before it is overwritten. With no name scripted, the callback returns false, as a
            // cancelled dialog would.
            proposed.push_back(name);
            if (saveNames.empty())
                return false;
            name = saveNames.front();
            saveNames.pop_front();
            return true;
        });
    }
    ~Script()
    {
        // The installed callbacks point into this object. They are replaced here so that a
        // question asked after the test does not reach a destroyed script.
        EdPrompt::SetAsk([](const std::string&, uint32_t) -> int { return IF_IDOK; });
        EdPrompt::SetSaveName({});
    }
    // Answers are taken from the front, one for each question. Unused ones stay for later
    // questions, which is why tests assign the whole queue instead of appending.
    std::deque<int> answers;
    std::deque<std::string> saveNames;
    std::vector<std::string> asked, proposed;
    std::vector<uint32_t> types;
};

struct Commands : ::testing::Test {
    Commands()
    {
        // The settings are shared by the whole process, so each test starts from the defaults and
        // the destructor restores them. Code templates are off unless a test switches them on.
        EdGetEditorSettings().SetDefaults();
        EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
        // mkdtemp writes the final name over the X's, so this must be a writable array. The result
        // is copied into a string before the array goes out of scope.
        char folder[] = "/tmp/edcmdXXXXXX";
        dir = ::mkdtemp(folder);
    }
    ~Commands() override
    {
        // Members are destroyed in reverse order, the script before the windows. Clearing the
        // windows here closes them while the scripted answers are still installed and their files
        // still exist.
        windows.clear();
        std::system(("chmod -R u+w " + dir + "; rm -rf " + dir).c_str());
        EdGetEditorSettings().SetDefaults();
    }
    // Rewrites the file before opening it, so a test can reuse a name once the earlier window is
    // gone. The fixture keeps ownership: the returned pointer is valid until the windows are
    // cleared.
    EdSplitterWnd* Open(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        WriteAll(path, text);
        windows.emplace_back(EdDocTemplate::OpenOrCreate(path, 1));
        windows.back()->resize(500, 300);
        windows.back()->show();
        return windows.back().get();
    }
    EdSplitterWnd* Untitled()
    {
        windows.emplace_back(EdDocTemplate::OpenOrCreate("", 1));
        return windows.back().get();
    }
    std::string dir;
    std::vector<std::unique_ptr<EdSplitterWnd>> windows;
    Script script;
};

TEST_F(Commands, SavingAReadOnlyFileAsksToMakeItWritable)
{
    EdSplitterWnd* window = Open("ro.c", "int a;\n");
    const std::string path = dir + "/ro.c";
    ::chmod(path.c_str(), 0444);
    window->Document().CheckFile();
    window->Document().UpdateFileMonitoring();
    EdMfcDocument& doc = window->Document();
    // The read-only state comes with the path: the button shows it, edits are refused.
    std::string error;
    // The same document opens its path again after the mode change, which brings the read-only
    // state into the buffer and the window.
    ASSERT_TRUE(doc.OnOpenDocument(path, error));
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_TRUE(window->ReadOnlyImageShown());
    // Lifts only the buffer's lock, so that there is an edit to save while the file on disk is
    // still read-only.
    doc.Buffer().SetReadOnly(false);
    doc.Buffer().Replace(0, 0, L"// x\r");
    // Cancel: nothing changes.
    script.answers = {IF_IDCANCEL};
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0], path + "\n" + ResString(EdRes::kStrRemoveReadOnly));
    EXPECT_EQ(ReadAll(path), "int a;\n");
    EXPECT_TRUE(doc.IsModified());
    // Yes: writable, saved in place without a file dialog.
    script.answers = {IF_IDYES};
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_TRUE(script.proposed.empty());
    // The file was written with a bare line feed, yet both lines come back with CR LF: under the
    // default settings the save does not keep the line ends that were read.
    EXPECT_EQ(ReadAll(path), "// x\r\nint a;\r\n");
    EXPECT_FALSE(doc.IsReadOnly());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Commands, SaveAsProposesANameAndRefusesAFileOpenElsewhere)
{
    EdSplitterWnd* untitled = Untitled();
    untitled->Document().SetTitle("Source 1;x");
    untitled->Document().Buffer().Replace(0, 0, L"x");
    Open("open.c", "y\n");
    // The title before its first blank (and the other cutting characters), with ".c".
    script.saveNames = {dir + "/open.c"};
    EXPECT_FALSE(untitled->Document().DoSave("", true));
    // One proposal also shows that the refusal ends the save: a second file dialog would have been
    // recorded here.
    ASSERT_EQ(script.proposed.size(), 1u);
    EXPECT_EQ(script.proposed[0], "Source.c");
    EXPECT_EQ(script.asked.back(), ResString(EdRes::kStrAlreadyOpen));
    EXPECT_EQ(ReadAll(dir + "/open.c"), "y\n");
    script.saveNames = {dir + "/new.c"};
    ASSERT_TRUE(untitled->Document().OnCmdMsg(EdRes::kCmdSaveAs));
    EXPECT_EQ(untitled->Document().PathName(), dir + "/new.c");
    EXPECT_EQ(ReadAll(dir + "/new.c"), "x");
}

TEST_F(Commands, AModifiedDocumentAsksBeforeAnOutsideChangeReloadsIt)
{
    EdSplitterWnd* window = Open("r.c", "old\n");
    EdMfcDocument& doc = window->Document();
    doc.Buffer().Replace(0, 0, L"mine ");
    WriteAll(dir + "/r.c", "theirs, and longer\n");
    script.answers = {IF_IDNO};
    doc.ReloadCheck();
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_NE(script.asked[0].find(dir + "/r.c"), std::string::npos);
    EXPECT_EQ(doc.Buffer().LineText(0), L"mine old");
    EXPECT_TRUE(doc.IsModified());
    script.answers = {IF_IDYES};
    // Nothing has written to the file since the refusal. Answering No keeps the edits but does not
    // settle the outside change, so the next check can still reload it.
    doc.ReloadCheck();
    EXPECT_EQ(doc.Buffer().LineText(0), L"theirs, and longer");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Commands, SaveAllAsksAsTheAnswersSay)
{
    struct Case {
        // When false, documents that have a path are saved without a question, and only the
        // untitled one asks.
        bool ask;
        std::vector<int> answers;
        // False only for a cancel. Refusing to save, even for all, still counts as success, and
        // files saved before a cancel stay saved.
        bool result;
        const char* saved;  // which of a, b and the untitled one were saved
        size_t questions;
    };
    const Case cases[] = {
        {true, {IF_IDYES, IF_IDNO, IF_IDYES}, true, "a-u", 3},
        {true, {IF_IDYESTOALL}, true, "abu", 1},
        {true, {IF_IDNO, IF_IDNOTOALL}, true, "---", 2},
        {true, {IF_IDYES, IF_IDCANCEL}, false, "a--", 2},
        {false, {IF_IDNO}, true, "ab-", 1},
        {false, {IF_IDNOTOALL}, true, "ab-", 1},
        {false, {IF_IDCANCEL}, false, "ab-", 1},
    };
    for (const Case& c : cases) {
        // Saving covers the open documents, so those of the previous case must be gone before its
        // files are written again.
        windows.clear();
        EdSplitterWnd* a = Open("a.c", "a\n");
        EdSplitterWnd* b = Open("b.c", "b\n");
        EdSplitterWnd* u = Untitled();
        for (EdSplitterWnd* w : {a, b, u})
            w->Document().Buffer().Replace(0, 0, L"+");
        script.answers.assign(c.answers.begin(), c.answers.end());
        script.asked.clear();
        // Set anew for each case, since a case that does not save the untitled document leaves its
        // name unused.
        script.saveNames = {dir + "/u.c"};
        // A file left by an earlier case would read as "+" and make the untitled document look
        // saved.
        std::system(("rm -f " + dir + "/u.c").c_str());
        EXPECT_EQ(EdMfcDocument::SaveModifiedDocuments(c.ask), c.result) << c.saved;
        // Builds three characters, a letter for each saved file and a dash otherwise. After Yes,
        // No, Yes, a.c holds "+a" with CR LF, b.c is still as Open wrote it and u.c holds "+",
        // which gives "a-u".
        const std::string saved = {ReadAll(dir + "/a.c") == "+a\r\n" ? 'a' : '-', ReadAll(dir + "/b.c") == "+b\r\n" ? 'b' : '-',
                                   ReadAll(dir + "/u.c") == "+" ? 'u' : '-'};
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(script.asked.size(), c.questions) << c.saved;
    }
    // The module's save-all command is handled (stops the routing) only when saving failed.
    windows.clear();
    Open("c.c", "c\n")->Document().Buffer().Replace(0, 0, L"+");
    EdMfcDocumentCmdHandler handler;
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(EdRes::kCmdSaveAll));
    EXPECT_EQ(ReadAll(dir + "/c.c"), "+c\r\n");
    Untitled()->Document().Buffer().Replace(0, 0, L"+");
    // Only the untitled document is still modified. Cancelling its question makes the save fail,
    // so the command now counts as handled.
    script.answers = {IF_IDCANCEL};
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(EdRes::kCmdSaveAll));
    bool enabled = true;
    // The return value says that the command is known here, the reference whether it is enabled.
    // Starting from true proves that false was really written.
    ASSERT_TRUE(handler.OnUpdateCmd(EdRes::kCmdNavigateBack, enabled));
    EXPECT_FALSE(enabled);  // no history of that name
}

TEST_F(Commands, TheLayoutKeepsAFileItsPositionAndSelection)
{
    EdSplitterWnd* window = Open("lay.c", std::string(200, '\n'));
    EdMfcView* view = window->View(0);
    view->ScrollTo(0, 50);
    view->Logic().RestoreSelection(60, 55);
    PxXmlTree tree("Layout");
    PxXmlNode node = tree.Root();
    EdWndFactory factory;
    ASSERT_TRUE(factory.SaveContent(window, node));
    std::string value;
    ASSERT_TRUE(node.GetValue("Filename", value));
    EXPECT_EQ(value, dir + "/lay.c");
    unsigned start = 0, end = 0;
    int y = 0;
    ASSERT_TRUE(node.GetValue("SelStart", start) && node.GetValue("SelEnd", end) && node.GetValue("YPos", y));
    // The selection was given as 60, 55 but is stored in ascending order.
    EXPECT_EQ(start, 55u);
    EXPECT_EQ(end, 60u);
    EXPECT_EQ(y, 50);
    // The file is open: a second window on its document, outside the pane.
    EXPECT_FALSE(factory.RestoreContent(node));
    ASSERT_NE(factory.LastRestored(), nullptr);
    EXPECT_EQ(&factory.LastRestored()->Document(), &window->Document());
    // The caller owns the restored window even when the call returned false. It goes before the
    // others are cleared, so that no window keeps the document open and the next restore reads the
    // file.
    delete factory.LastRestored();
    windows.clear();
    ASSERT_TRUE(factory.RestoreContent(node));
    std::unique_ptr<EdSplitterWnd> restored(factory.LastRestored());
    EXPECT_EQ(restored->View(0)->FirstLine(), 50);
    // The layout holds only the ordered ends, so the anchor comes back at the lower one and the
    // caret at the higher.
    EXPECT_EQ(restored->View(0)->Logic().AnchorOffset(), 55u);
    EXPECT_EQ(restored->View(0)->Logic().CaretOffset(), 60u);
    restored.reset();
    // A file that is gone, and an untitled document, are not kept.
    std::system(("rm " + dir + "/lay.c").c_str());
    EXPECT_FALSE(factory.RestoreContent(node));
    PxXmlTree other("Layout");
    PxXmlNode empty = other.Root();
    EXPECT_FALSE(factory.SaveContent(Untitled(), empty));
    EXPECT_EQ(factory.GetDisplayNameFor(windows.back().get()), "Untitled");
}

TEST_F(Commands, TheWindowButtonsAndTheViewCommands)
{
    EdSplitterWnd* window = Open("btn.c", "a\nb\nc\nd\n");
    EdMfcView* view = window->View(0);
    view->Logic().MoveCaretTo(2, 0, false);
    ASSERT_TRUE(view->OnCmdMsg(EdRes::kCmdToggleBookmark));
    view->Logic().MoveCaretTo(3, 0, false);
    window->Button(1)->click();
    EXPECT_EQ(view->Logic().Caret().line, 2u);
    // Enabling: copy needs a selection; undo follows the buffer; close-file is never the view's.
    bool enabled = true;
    ASSERT_TRUE(view->OnUpdateCmd(EdRes::kCmdCopy, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(view->OnUpdateCmd(EdRes::kCmdUndo, enabled));
    EXPECT_FALSE(enabled);
    view->OnCmdMsg(EdRes::kCmdSelectAll);
    view->OnCmdMsg(EdRes::kCmdComment);
    EXPECT_EQ(window->Document().Buffer().LineText(0), L"//a");
    ASSERT_TRUE(view->OnUpdateCmd(EdRes::kCmdUndo, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(view->OnCmdMsg(EdRes::kCmdCloseFile));
    std::string text;
    ASSERT_TRUE(view->OnUpdateCmd(EdRes::kCmdPositionIndicator, enabled, &text));
    // Four line ends make a fifth, empty line, where selecting all leaves the caret. Lines and
    // columns count from zero inside the view and from one in this text.
    EXPECT_EQ(text, "Ln 5, Col 1");
    // Split: the buttons move below the lower view.
    ASSERT_TRUE(window->Split());
    EXPECT_TRUE(window->View(1)->isAncestorOf(window->Button(0)));
}

TEST_F(Commands, TheFindBoxSearchesAndKeepsItsHistory)
{
    EdSplitterWnd* window = Open("find.c", "alpha beta\ngamma beta\n");
    EdMfcView* view = window->View(0);
    QWidget main;
    auto* box = new YuCmdComboBox(&main);
    // The view is never handed the box: it finds it by this object name, the command's number in
    // decimal.
    box->setObjectName(QString::number(EdRes::kCmdFindBox));
    main.show();
    // The count runs on through the process, so only the difference is compared.
    const int beeps = EdPrompt::BeepCount();
    EXPECT_FALSE(view->FindBoxSearch(true));  // an empty box beeps and searches nothing
    EXPECT_EQ(EdPrompt::BeepCount(), beeps + 1);
    box->setEditText("beta");
    ASSERT_TRUE(view->OnCmdMsg(EdRes::kCmdFindNext));
    // "beta" covers offsets 6 to 10 of the first line, and a match leaves the caret at its end.
    EXPECT_EQ(view->Logic().CaretOffset(), 10u);
    EXPECT_EQ(box->History(), std::vector<std::string>{"beta"});
    view->OnCmdMsg(EdRes::kCmdFindNext);
    EXPECT_EQ(view->Logic().Caret().line, 1u);
    box->setEditText("delta");
    EXPECT_FALSE(view->FindBoxSearch(true));
    EXPECT_EQ(script.asked.back(), "Text not found.");
    // The selected text, backwards: from the second "beta" to the first.
    view->Logic().SetCaretToOffset(17, false);
    // The second line starts at 11, after ten characters and one line end, so its "beta" runs from
    // 17 to 21.
    view->Logic().SetCaretToOffset(21, true);
    EXPECT_TRUE(view->FindSelected(false));
    EXPECT_EQ(view->Logic().AnchorOffset(), 6u);
}

TEST_F(Commands, TextDraggedWithinAViewMovesAndCopiesAndLeavesForOthers)
{
    EdSplitterWnd* window = Open("drag.c", "one two three\n");
    EdMfcView* view = window->View(0);
    EdTextBufferW& buffer = window->Document().Buffer();
    // Gives the left edge of a column, halfway down the first row. It holds only while the view is
    // not scrolled.
    auto pointAt = [&](long long column) { return QPoint(view->MarginsWidth() + static_cast<int>(column) * view->CharWidth(), view->LineHeight() / 2); };
    auto select = [&](EdOffset a, EdOffset b) {
        view->Logic().SetCaretToOffset(a, false);
        view->Logic().SetCaretToOffset(b, true);
    };
    // "one " dropped after "three": moved.
    select(0, 4);
    // The callback stands in for the system's drag loop: it receives the data, has to delete it,
    // and returns the action that the drop ended with. Column 13 is counted before the move; once
    // "one " is taken out, the text lands at 9, behind "two three".
    view->DragSelection([&](QMimeData* data) {
        EXPECT_EQ(data->text(), "one ");
        EXPECT_TRUE(view->DropAt(pointAt(13), *data, false));
        delete data;
        return Qt::MoveAction;
    }, pointAt(1));
    EXPECT_EQ(buffer.LineText(0), L"two threeone ");
    EXPECT_EQ(buffer.PendingDrag(), nullptr);
    // With Ctrl, copied.
    select(0, 3);
    view->DragSelection([&](QMimeData* data) {
        view->DropAt(pointAt(4), *data, true);
        delete data;
        return Qt::CopyAction;
    }, pointAt(1));
    EXPECT_EQ(buffer.LineText(0), L"two twothreeone ");
    // Moved into another program: the text leaves this one.
    select(0, 4);
    // No drop reached this view, so the move result alone makes it remove "two ". In the first
    // drag the same result came after a drop here, and the text was still removed only once.
    view->DragSelection([](QMimeData* data) { delete data; return Qt::MoveAction; }, pointAt(1));
    EXPECT_EQ(buffer.LineText(0), L"twothreeone ");
    // A click without a drag puts the caret at the click.
    select(0, 4);
    view->DragSelection([](QMimeData* data) { delete data; return Qt::IgnoreAction; }, pointAt(2));
    EXPECT_FALSE(view->Logic().GetSelection().nonEmpty);
    EXPECT_EQ(view->Logic().CaretOffset(), 2u);
    // Data without text is not the view's.
    QMimeData none;
    EXPECT_FALSE(view->DropAt(pointAt(0), none, false));
}

TEST_F(Commands, TheContextMenuOffersTemplatesAndPlugInItems)
{
    const std::string file = dir + "/tpl.txt";
    WriteAll(file, "#TEMPLATE first\nA%c\n#TEMPLATE second, x\nB %1\n");
    EdGetEditorSettings().Set(EdEditorSettings::CodeTemplateFile, file);
    EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 1);
    // The template store is shared and does not pick up settings changed directly, so it is told
    // to read them, here and again at the end.
    EdTemplates().Reload();
    ASSERT_EQ(EdTemplates().Templates().size(), 2u);
    EdSplitterWnd* window = Open("menu.c", "x\n");
    EdMfcView* view = window->View(0);
    view->contextItems = [](unsigned, long long) {
        return std::vector<EdMfcView::ContextItem>{{false, 40000, "Run to here"}, {true, 0, ""}};
    };
    std::unique_ptr<QMenu> menu = view->BuildContextMenu(QPoint(view->MarginsWidth() + 5, 5), false);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // Relies on the submenu being the seventh entry: an entry added above it shifts this index.
    QMenu* templates = actions[6]->menu();
    ASSERT_NE(templates, nullptr);
    ASSERT_EQ(templates->actions().size(), 2);
    // An entry carries the first template command plus its position, so the second template has
    // the first command plus one.
    EXPECT_EQ(templates->actions()[1]->data().toUInt(), EdRes::kCmdTemplateFirst + 1u);
    EXPECT_EQ(actions.back()->data().toUInt(), static_cast<unsigned>(EdRes::kCmdOptions));
    bool plugIn = false;
    for (QAction* action : actions)
        plugIn = plugIn || action->text() == "Run to here";
    EXPECT_TRUE(plugIn);
    // A margin has no menu.
    EXPECT_EQ(view->BuildContextMenu(QPoint(2, 5), false), nullptr);
    // The file changes on disk: the templates follow.
    WriteAll(file, "#TEMPLATE only\nC\n");
    // Sets the modification time five seconds ahead, so that it differs from the first write even
    // when both fall within one tick of the file system's clock.
    struct timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 5, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), later, 0);
    EdTemplates().CheckFile();
    EXPECT_EQ(EdTemplates().Templates().size(), 1u);
    EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
    EdTemplates().Reload();
}

TEST_F(Commands, TheShippedTemplatesAreCopiedOnceForTheUser)
{
    // A local settings object, so that the template path set below does not reach the shared
    // settings.
    EdEditorSettings settings;
    settings.SetDefaults();
    const std::string shipped = dir + "/shipped.txt", folder = dir + "/user";
    ::mkdir(folder.c_str(), 0700);
    WriteAll(shipped, "#TEMPLATE t\nx\n");
    EdTemplateStore::ProvideDefaultFile(settings, shipped, folder);
    const std::string copy = settings.Get(EdEditorSettings::CodeTemplateFile);
    EXPECT_EQ(copy.substr(0, folder.size()), folder);
    EXPECT_EQ(ReadAll(copy), "#TEMPLATE t\nx\n");
    // An existing copy is the user's: never overwritten.
    WriteAll(copy, "mine");
    settings.Set(EdEditorSettings::CodeTemplateFile, "");
    EdTemplateStore::ProvideDefaultFile(settings, shipped, folder);
    EXPECT_EQ(ReadAll(copy), "mine");
    // Nothing shipped, nothing named: templates are switched off.
    EdEditorSettings none;
    none.SetDefaults();
    // The folder still holds the copy made above, but it does not make up for the missing shipped
    // file.
    EdTemplateStore::ProvideDefaultFile(none, dir + "/missing.txt", folder);
    EXPECT_FALSE(none.On(EdEditorSettings::UseCodeTemplates));
}

}  // namespace
