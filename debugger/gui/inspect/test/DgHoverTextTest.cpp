// The editor's hover values: the expression found at a point of a line, and the text shown for
// it over the program stopped in the simulator, through a view as the editor hands it over.
#include <gtest/gtest.h>

#include <cstring>

#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgHoverText.h"
#include "debugger/gui/inspect/test/DgInspectProgram.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/session/DgSrcDriver.h"
#include "ide/editor/IScribepad.h"

namespace {

// A view of one text with a selection, as the editor's view interface answers.
class TextView : public IEditorView {
public:
    std::vector<std::string> lines;
    // Lines and columns count from 1, and the end column lies just past the selection.
    EdIfPos start{1, 1}, end{1, 1};
    bool selected = false;

    void* QueryInterface(const IfGuid& iid) override { return iid == IfEditorViewCLSID() ? this : nullptr; }
    // The view is a local object of the test, so the reference count is a constant and releasing
    // never destroys it.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    uint16_t GetSelection(EdIfPos* a, EdIfPos* b, bool* nonEmpty) override {
        *a = start;
        *b = end;
        *nonEmpty = selected;
        return EdStatus::kOk;
    }
    uint16_t SetSelection(const EdIfPos*, const EdIfPos*) override { return EdStatus::kOk; }
    uint16_t MoveCaret(int, bool) override { return EdStatus::kOk; }
    // Handles a selection within one line. Columns 11 to 26 give 15 characters from offset 10,
    // which is "twice + counter" in the test below.
    uint16_t GetSelectedText(uint32_t size, char* buffer, uint32_t* needed) override {
        const std::string text =
            selected ? lines[start.line - 1].substr(start.column - 1, end.column - start.column) : "";
        return Copy(text, size, buffer, needed);
    }
    uint16_t Unused7(void*) override { return EdStatus::kOk; }
    // A line number outside the text gives an empty string rather than a failure.
    uint16_t GetLineText(int line, uint32_t size, char* buffer, uint32_t* needed) override {
        return Copy(line >= 1 && line <= static_cast<int>(lines.size()) ? lines[line - 1] : "", size, buffer, needed);
    }
    uint16_t ActivateFrame() override { return EdStatus::kOk; }
    bool IsActiveView() override { return true; }
    uint16_t SetFocus() override { return EdStatus::kOk; }
    bool HasFocus() override { return true; }
    void* GetFrameWindow() override { return nullptr; }
    uint16_t GetFileName(char*, uint32_t) override { return EdStatus::kFailed; }
    uint16_t SetCaret(const EdIfPos*) override { return EdStatus::kOk; }
    uint16_t GetLineLength(int, int32_t*) override { return EdStatus::kOk; }
    uint16_t AddPlugIn(IfUnknown*) override { return EdStatus::kOk; }
    uint16_t RemovePlugIn(IfUnknown*) override { return EdStatus::kOk; }
    uint16_t GoToMark(EdTextMark*) override { return EdStatus::kOk; }
    uint16_t ResetToolTip() override { return EdStatus::kOk; }
    uint16_t Show(bool) override { return EdStatus::kOk; }
    void NotifyHover(int, int) override {}
    bool GetToolTipText(int, int, std::string*) override { return false; }
    void OnActivate(bool) override {}
    bool GetContextMenuItems(int, int, std::vector<EdContextMenuItem>*) override { return false; }

private:
    // Fetched twice when the first buffer is too small, as the editor's callers do.
    static uint16_t Copy(const std::string& text, uint32_t size, char* buffer, uint32_t* needed) {
        *needed = static_cast<uint32_t>(text.size() + 1);
        // The needed size includes the terminator, so four characters need 5 bytes. A smaller
        // buffer is left untouched though the status is still kOk; the caller has to compare the
        // sizes to notice it.
        if (size < *needed) return EdStatus::kOk;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return EdStatus::kOk;
    }
};

class HoverValues : public InspectProgram {
protected:
    void SetUp() override {
        // The expected texts rely on default options, such as decimal integers, so they are set
        // before the program is built.
        DgSetExprOptions(DgExprOptions{});
        ASSERT_NO_FATAL_FAILURE(BuildAndStop());
    }
};

}  // namespace

TEST(DgExpressionAt, FindsTheExpressionAroundAPoint) {
    struct Case {
        const char* line;
        int index;
        const char* expression;
    };
    // The index counts from 0. A name takes its own subscript along but not the members after it:
    // index 2 in the "s.a[i].b->c" line is the "a" and gives "s.a[i]", while index 10, the "c",
    // gives the whole chain.
    const Case cases[] = {
        {"  total += inner(total, where);", 4, "total"},
        {"  total   = 1;", 8, "total"},      // two right of the identifier
        {"  total   = 1;", 9, ""},           // three right: nothing
        {"s.a[i].b->c + 1", 7, "s.a[i].b"},  // the members to the left, not those to the right
        {"s.a[i].b->c + 1", 10, "s.a[i].b->c"},
        {"s.a[i].b->c + 1", 2, "s.a[i]"},
        {"  return table[p->tag & 3];", 11, "table[p->tag & 3]"},
        {"(x)", 1, "x"},  // the line's first character is looked at
        {"x", 9, "x"},    // limited to the last character
        {"", 0, ""},
        {"   ", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DgExpressionAt(c.line, c.index), c.expression) << c.line << " @" << c.index;
}

TEST_F(HoverValues, TypesExpressionsAndValuesTwoLevelsDeep) {
    EXPECT_EQ(DgHoverText("counter"), "int counter = 7;");
    EXPECT_EQ(DgHoverText("origin"),
              "struct point origin = { \n    int x = 3;\n    int y = -4;\n    char tag = 'o' (0x6F);\n };");
    EXPECT_EQ(DgHoverText("table"), "int [5] table = [ 10, 20, 30, 40, 50 ];");
    const std::string pointer = DgHoverText("where");
    // The first 31 characters run from the type through the pointer's value to the start of the
    // arrow; the structure it points to follows.
    EXPECT_EQ(pointer.substr(0, 31), "struct point * where = 0x0002 -");
    EXPECT_NE(pointer.find(" -> { \n    int x = 3;"), std::string::npos) << pointer;
    // A pointer to a character is not followed, so no arrow appears.
    EXPECT_EQ(DgHoverText("&letter").find(" -> "), std::string::npos);
    EXPECT_EQ(DgHoverText("1 +"), "");
    // A structure with more members than the budget: ten lines, then " ... ".
    const std::string sack = DgHoverText("sack");
    EXPECT_NE(sack.find("int count = 25;"), std::string::npos) << sack;
    // The integer format of the options applies to hover texts as well, while characters keep
    // their own form.
    DgSetExprOptions(DgExprOptions{10, 3, 1000});
    EXPECT_EQ(DgHoverText("counter"), "int counter = 0x0007;");
    EXPECT_EQ(DgHoverText("letter"), "char letter = 'Q' (0x51);");
}

TEST_F(HoverValues, TheSelectionOrTheExpressionUnderThePointer) {
    TextView view;
    // Longer than the first buffer the lines are fetched into.
    view.lines = {"  p->x += twice + counter; /* a comment long enough to need a second fetch of the line, which "
                  "the hover does */"};
    // Column 6 is the "x", and the members to its left belong to the expression.
    EXPECT_EQ(DgEditorHoverText(view, EdIfPos{1, 6}), "int p->x = 3;");
    EXPECT_EQ(DgEditorHoverText(view, EdIfPos{1, 13}), "int twice = 10;");
    view.selected = true;
    view.start = EdIfPos{1, 11};
    view.end = EdIfPos{1, 26};
    // Column 20 lies inside the selection, columns 11 to 25, so the selected text is evaluated as
    // a whole: 10 + 7.
    EXPECT_EQ(DgEditorHoverText(view, EdIfPos{1, 20}), "int twice + counter = 17;");
    // Column 6 lies outside the selection, so the expression under the pointer counts again.
    EXPECT_EQ(DgEditorHoverText(view, EdIfPos{1, 6}), "int p->x = 3;");
    EXPECT_EQ(DgEditorExpressionAtCaret(view), "twice + counter");
    view.selected = false;
    // With nothing selected the start position, column 11, decides, and "twice" begins there.
    EXPECT_EQ(DgEditorExpressionAtCaret(view), "twice");
    // The hover evaluates without side effects.
    EXPECT_EQ(DgHoverText("counter = 99"), "");
    // Confirms that the refused assignment left the program's variable alone.
    EXPECT_EQ(DgHoverText("counter"), "int counter = 7;");
}

TEST_F(HoverValues, TheEditorsPlugInShowsValuesAndCommandsWhileAnApplicationIsLoaded) {
    TextView view;
    view.lines = {"  p->x += twice;"};
    DgSessionLinks links;
    // The plug-in reaches the session through these links, so the test can play an application
    // being loaded or not without changing the stopped program.
    links.isApplicationLoaded = [] { return true; };
    links.hoverText = [](IEditorView& v, const EdIfPos& p) { return DgEditorHoverText(v, p); };
    DgSetSessionLinks(links);
    DgSrcDriver driver;
    DgEditorViewPlugIn plugIn(driver, &view);
    char buffer[1024] = {};
    // Column 12 falls inside "twice", which occupies columns 11 to 15.
    const EdIfPos onTwice{1, 12};
    EXPECT_TRUE(plugIn.GetToolTipText(nullptr, &onTwice, buffer));
    EXPECT_STREQ(buffer, "int twice = 10;");
    const std::size_t categories = DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType).size();
    EdContextMenuItem items[50];
    std::uint16_t count = 0;
    plugIn.GetContextMenuItems(nullptr, &onTwice, &count, items);
    // The number of breakpoint categories is queried rather than fixed: their toggles start at
    // item 1, and the watch command comes at categories + 6.
    ASSERT_EQ(count, categories + 10);
    EXPECT_EQ(items[0].kind, 1u);
    EXPECT_EQ(items[1].id, DgSrcDriver::kToggleCategoryFirst);
    EXPECT_EQ(items[categories + 6].id, DgSrcDriver::kAddWatch);
    // Without an application: no values, only the breakpoint commands.
    links.isApplicationLoaded = [] { return false; };
    DgSetSessionLinks(links);
    EXPECT_FALSE(plugIn.GetToolTipText(nullptr, &onTwice, buffer));
    plugIn.GetContextMenuItems(nullptr, &onTwice, &count, items);
    // Eight of the ten items beyond the categories need an application, so two are left.
    EXPECT_EQ(count, categories + 2);
    // The links are shared state, so they are cleared for the tests that follow.
    DgSetSessionLinks({});
}
