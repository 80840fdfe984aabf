// The editor's component interfaces as other modules call them, with plug-ins of a test's own.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPositionHistory.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/EdTextMark.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// A plug-in of both kinds that records what the editor tells it and answers a fixed text.
class PlugIn : public IScribepadPlugIn, public IEditorViewPlugIn {
public:
    // Holds no reference count and no views: it keeps the pointers and flags it is handed so that
    // a test can look at them afterwards. A default-made one has an empty text and so offers no
    // tooltip.
    explicit PlugIn(std::string tip = {}) : tip_(std::move(tip)) {}
    void* QueryInterface(const IfGuid& iid) override
    {
        // The cast comes before the conversion to void*, because each interface is a separate base
        // with its own address inside the object, and the caller casts the void* straight back to
        // the interface it asked for.
        if (iid == IfScribepadPlugInCLSID())
            return static_cast<IScribepadPlugIn*>(this);
        if (iid == IfEditorViewPlugInCLSID())
            return static_cast<IEditorViewPlugIn*>(this);
        return nullptr;
    }
    // The plug-ins are locals of the tests, so counting does nothing and Release never deletes. A
    // test has to remove its plug-in before it goes out of scope.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    void ViewOpened(IfUnknown* view) override { opened.push_back(view); }
    void ViewClosed(IfUnknown* view) override { closed.push_back(view); }
    void OnHover(IfUnknown*, const EdIfPos* position) override { hover = *position; }
    void OnActivate(IfUnknown*, bool active) override { activations.push_back(active); }
    bool GetToolTipText(IfUnknown*, const EdIfPos*, char* buffer) override
    {
        // strncpy fills the rest with zeros, so all 1023 bytes are written even for a one-letter
        // text, and the caller's buffer must be at least that large.
        std::strncpy(buffer, tip_.c_str(), 1023);
        return !tip_.empty();
    }
    void GetContextMenuItems(IfUnknown*, const EdIfPos*, uint16_t* count, EdContextMenuItem* items) override
    {
        // Writes only the first slot of the array it is given and reports one item; tip_ has to
        // fit into the item's text field.
        items[0].id = 41000;
        std::strcpy(items[0].text, tip_.c_str());
        *count = 1;
    }
    std::vector<IfUnknown*> opened, closed;
    std::vector<bool> activations;
    EdIfPos hover{};

private:
    std::string tip_;
};

// PlugIn reaches IfUnknown through both interfaces, so these two helpers name the path. Adding and
// removing through the same helper hands over the same pointer.
IfUnknown* Editorwide(PlugIn& p) { return static_cast<IScribepadPlugIn*>(&p); }
IfUnknown* PerView(PlugIn& p) { return static_cast<IEditorViewPlugIn*>(&p); }

// An object that answers no plug-in interface.
class NotAPlugIn : public IfUnknown {
public:
    void* QueryInterface(const IfGuid&) override { return nullptr; }
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
};

// Gives each test fresh settings and a folder of its own with two small files. The editor object
// is one shared instance, so plug-ins, extensions and mark types added by a test stay until that
// test takes them out.
struct Interfaces : ::testing::Test {
    Interfaces()
    {
        EdGetEditorSettings().SetDefaults();
        EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/edifXXXXXX";
        dir = ::mkdtemp(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it. The tab on the second line makes byte and display columns differ.
        std::ofstream(dir + "/a.c", std::ios::binary) << "int a;\n\tint b;\n";
        std::ofstream(dir + "/b.c", std::ios::binary) << "b\nb\nb\n";
        // A module loaded and unloaded by an earlier test took the name with it.
        IfComponentRegistry::Register("scribepad", &EdEditorInterfaceObj::Instance());
    }
    ~Interfaces() override
    {
        // Windows left open by a test go first, then the folder with their files. topLevelWidgets
        // returns a list of its own, so deleting widgets does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EdSplitterWnd*>(w))
                delete w;
        std::system(("rm -rf " + dir).c_str());
    }
    IEditorView* Open(const std::string& name, uint32_t flags = 1)
    {
        IfUnknown* unknown = nullptr;
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void; a
        // failed opening gives the caller null.
        EXPECT_EQ(editor.OpenFile((dir + "/" + name).c_str(), flags, &unknown), EdStatus::kOk);
        return unknown ? static_cast<IEditorView*>(unknown->QueryInterface(IfEditorViewCLSID())) : nullptr;
    }
    std::string dir;
    IScribepad& editor = EdEditorInterfaceObj::Instance();
};

TEST_F(Interfaces, TheEditorIsFoundByNameAndAnswersItsStatuses)
{
    IfUnknown* found = IfComponentRegistry::Lookup("scribepad");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->QueryInterface(IfScribepadCLSID()), static_cast<void*>(&editor));
    // Starts as a non-null value so that the check for null below proves GetView clears it on
    // failure.
    IfUnknown* out = reinterpret_cast<IfUnknown*>(1);
    EXPECT_EQ(editor.GetView(0, nullptr, &out), EdStatus::kNoView);
    EXPECT_EQ(out, nullptr);
    // Selector 3 is known but not supported, while 7 is not known at all; the two get different
    // statuses.
    EXPECT_EQ(editor.GetView(3, nullptr, &out), EdStatus::kNotSupported);
    EXPECT_EQ(editor.GetView(7, nullptr, &out), EdStatus::kUnknownSelector);
    EXPECT_EQ(editor.Unsupported11(nullptr, nullptr), EdStatus::kNotSupported);
    EXPECT_EQ(editor.Unsupported20(nullptr, nullptr, nullptr, nullptr), EdStatus::kNotSupported);
    for (int language : {0, 1, 2})
        EXPECT_EQ(editor.Unsupported23(language, nullptr, nullptr, nullptr), EdStatus::kLanguageZero);
    EXPECT_EQ(editor.Unsupported23(3, nullptr, nullptr, nullptr), EdStatus::kUnknownLanguage);
    // The call fails on "cpp", yet ".c51" before it has already been added for language 1. The
    // lookup with "x.C51" also shows that case is ignored.
    EXPECT_EQ(editor.AddFileExtensions(1, ".c51;cpp"), EdStatus::kBadExtension);
    EXPECT_EQ(EdMfcDocument::LanguageOf("x.C51"), 1);  // the entry before the bad one stays
    // Language 0 here still removes the extension that was added for language 1, which also leaves
    // the shared editor as it was for later tests.
    EXPECT_EQ(editor.RemoveFileExtensions(0, ".c51"), EdStatus::kOk);
    EXPECT_EQ(EdMfcDocument::LanguageOf("x.c51"), 0);
    NotAPlugIn none;
    PlugIn never;
    EXPECT_EQ(editor.AddPlugIn(&none), EdStatus::kNoPlugInInterface);
    EXPECT_EQ(editor.RemovePlugIn(&none), EdStatus::kNoPlugInInterface);
    // This one does answer the interface but was never added, hence a different status from the
    // object above.
    EXPECT_EQ(editor.RemovePlugIn(Editorwide(never)), EdStatus::kFailed);
    EXPECT_EQ(editor.AddKeywordFile(0, "k.txt"), EdStatus::kLanguageZero);
    EXPECT_EQ(editor.AddKeywordFile(3, "k.txt"), EdStatus::kUnknownLanguage);
    EXPECT_EQ(editor.RemoveKeywordFile(1, "never.txt"), EdStatus::kNotFound);
}

TEST_F(Interfaces, ViewsTheirOrderTextAndPlugIns)
{
    PlugIn watcher;
    ASSERT_EQ(editor.AddPlugIn(Editorwide(watcher)), EdStatus::kOk);
    IEditorView* a = Open("a.c");
    IEditorView* b = Open("b.c");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(watcher.opened.size(), 2u);
    IfUnknown* out = nullptr;
    ASSERT_EQ(editor.GetView(0, nullptr, &out), EdStatus::kOk);
    // Selector 0 gives the front view, which is the one opened last; selector 4 gives the view
    // after the one passed in, and kNoView after the last.
    EXPECT_EQ(out, static_cast<IfUnknown*>(b));
    ASSERT_EQ(editor.GetView(4, b, &out), EdStatus::kOk);
    EXPECT_EQ(out, static_cast<IfUnknown*>(a));
    EXPECT_EQ(editor.GetView(4, a, &out), EdStatus::kNoView);
    // Opening a file that is open brings its view forward.
    EXPECT_EQ(Open("a.c"), a);
    // Text: the needed size even when nothing fits.
    uint32_t needed = 0;
    // Filled with x so that a call with size 0 can be seen to leave it alone. The needed size of 7
    // is the six characters of "int a;" plus the terminator; with four bytes, three characters and
    // the terminator fit.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(a->GetLineText(1, 0, buffer, &needed), EdStatus::kOk);
    EXPECT_EQ(needed, 7u);
    EXPECT_EQ(buffer[0], 'x');
    a->GetLineText(1, sizeof buffer, buffer, &needed);
    EXPECT_STREQ(buffer, "int");
    // Byte columns in, display columns out: after the tab of line 2.
    const EdIfPos caret{2, 2};
    ASSERT_EQ(a->SetCaret(&caret), EdStatus::kOk);
    EdIfPos start, end;
    // Starts true so that the false below must have been written by GetSelection.
    bool nonEmpty = true;
    a->GetSelection(&start, &end, &nonEmpty);
    EXPECT_EQ(end.line, 2);
    // The caret stands behind one tab, which reaches to display column 8, so the 1-based column is
    // 9 although the byte column passed in was 2.
    EXPECT_EQ(end.column, 9);
    EXPECT_FALSE(nonEmpty);
    // Extends the selection from behind the tab to the end of the line, giving "int b;".
    a->MoveCaret(3, true);
    char selected[32];
    a->GetSelectedText(sizeof selected, selected, &needed);
    EXPECT_STREQ(selected, "int b;");
    int32_t length = 0;
    EXPECT_EQ(a->GetLineLength(1, &length), EdStatus::kOk);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(a->GetLineLength(1, nullptr), EdStatus::kNullArgument);
    EXPECT_EQ(a->GetFileName(nullptr, 10), EdStatus::kNullArgument);
    EXPECT_EQ(a->Unused7(nullptr), EdStatus::kOk);
    // View plug-ins: tooltip texts joined in order, menu items appended, hover passed 1-based.
    PlugIn x("x"), y("y");
    a->AddPlugIn(PerView(x));
    a->AddPlugIn(PerView(y));
    std::string tip;
    EXPECT_TRUE(a->GetToolTipText(0, 0, &tip));
    EXPECT_EQ(tip, "xy");
    std::vector<EdContextMenuItem> items;
    ASSERT_TRUE(a->GetContextMenuItems(0, 0, &items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[1].text, "y");
    a->NotifyHover(4, 2);
    EXPECT_EQ(x.hover.line, 5);
    EXPECT_EQ(x.hover.column, 3);
    EXPECT_EQ(a->RemovePlugIn(PerView(x)), EdStatus::kOk);
    a->RemovePlugIn(PerView(y));
    // Closing reports the views to the editor's plug-ins.
    editor.CloseAll();
    EXPECT_EQ(watcher.closed.size(), 2u);
    EXPECT_EQ(editor.GetView(0, nullptr, &out), EdStatus::kNoView);
    // Removed only after CloseAll, since the closings are reported to plug-ins still registered;
    // the editor outlives this local object.
    editor.RemovePlugIn(Editorwide(watcher));
}

TEST_F(Interfaces, MarksThroughTheEditor)
{
    EdTextMark* mark = reinterpret_cast<EdTextMark*>(1);
    const EdIfPos start{2, 2}, end{2, 5};
    EXPECT_EQ(editor.CreateMark((dir + "/a.c").c_str(), &start, &end, 9999, &mark), EdStatus::kUnknownMarkType);
    EXPECT_EQ(mark, nullptr);
    int32_t type = -1;
    ASSERT_EQ(editor.RegisterMarkType(1, 0x0000FF, 0, 0, 3, 0, nullptr, &type), EdStatus::kOk);
    ASSERT_EQ(editor.CreateMark((dir + "/a.c").c_str(), &start, &end, type, &mark), EdStatus::kOk);
    EXPECT_FALSE(mark->IsBound());
    // Showing it opens the file with the caret at its start.
    ASSERT_EQ(editor.ShowMark(mark, 1), EdStatus::kOk);
    EXPECT_TRUE(mark->IsBound());
    IfUnknown* out = nullptr;
    editor.GetView(0, nullptr, &out);
    auto* view = static_cast<EdViewInterfaceObj*>(out);
    EXPECT_EQ(view->View().Logic().CaretOffset(), 8u);
    // GetMarkInfo is not told the size of this buffer, so the path must fit.
    char path[260];
    EdIfPos s, e;
    ASSERT_EQ(editor.GetMarkInfo(mark, path, &s, &e), EdStatus::kOk);
    EXPECT_EQ(std::string(path), dir + "/a.c");
    // Mark columns come back as the byte columns they were given in, not widened by the tab as in
    // GetSelection.
    EXPECT_EQ(e.column, 5);
    int32_t got = -1;
    editor.GetMarkType(mark, &got);
    EXPECT_EQ(got, type);
    EXPECT_EQ(editor.DeleteMark(mark), EdStatus::kOk);
    EXPECT_EQ(editor.DeleteMark(nullptr), EdStatus::kOk);
    // The type goes last, once the mark that uses it is deleted.
    editor.UnregisterMarkType(type);
}

TEST_F(Interfaces, ThePositionHistoryGoesBackAndForward)
{
    EdPositionHistory history;
    history.AddPosition();  // no view: nothing recorded
    EXPECT_FALSE(history.CanGoBack());
    IEditorView* a = Open("b.c");
    auto* view = static_cast<EdViewInterfaceObj*>(a);
    EdAbstractViewW& logic = view->View().Logic();
    logic.MoveCaretTo(0, 0, false);
    history.AddPosition();  // A
    logic.MoveCaretTo(1, 0, false);
    history.AddPosition();  // B
    // This place is never recorded by AddPosition, yet after the first GoBack there is a way
    // forward.
    logic.MoveCaretTo(2, 1, false);  // C
    // Text above B moves it.
    view->View().Document().Buffer().Replace(0, 0, L"new\r");
    history.GoBack();
    EXPECT_EQ(logic.Caret().line, 2u);  // B, moved down one line
    EXPECT_TRUE(history.CanGoForward());
    history.GoBack();
    EXPECT_EQ(logic.Caret().line, 0u);  // A: the insertion was at its offset, so it stayed
    history.GoForward();
    EXPECT_EQ(logic.Caret().line, 2u);
    // Recording after going back empties the forward list.
    history.AddPosition();
    EXPECT_FALSE(history.CanGoForward());
    // The module's commands use the history registered under the editor's name.
    EXPECT_EQ(IfPositionHistoryDB::Instance().GetHistory("NorvikScribepad"), &history);
    EdMfcDocumentCmdHandler commands;
    bool enabled = false;
    commands.OnUpdateCmd(EdRes::kCmdNavigateBack, enabled);
    EXPECT_TRUE(enabled);
}

}  // namespace
