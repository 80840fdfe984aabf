/*
 * Drives a view without any window: text is loaded, the caret or a selection is placed, one
 * operation runs, and the buffer text, caret or returned position is compared. Two kinds of
 * position are in play: offsets count characters through the whole buffer, a line end being one,
 * while display columns count from the line's start and grow by more than one at tabs and wide
 * characters. Settings are changed through the process-wide object and apply to the view already
 * loaded.
 */
#include <gtest/gtest.h>

#include "ide/editor/core/EdAbstractView.h"
#include "ide/editor/core/EdActions.h"
#include "ide/editor/core/test/EdViewFixture.h"

namespace {

struct Fixture : EdViewFixture {
    void Load(const EdString& text, int kind = 0) { LoadAs(text, kind); }
    void Set(EdEditorSettings::IntKey key, int value) { EdGetEditorSettings().Set(key, value); }
    // The first call drops any selection and sets the anchor, the second moves the caret and keeps
    // the anchor, so the order of the calls matters.
    void Select(EdOffset anchor, EdOffset caret)
    {
        view->SetCaretToOffset(anchor, false);
        view->SetCaretToOffset(caret, true);
    }
};

using EdView = Fixture;

TEST_F(EdView, TabsAndColumns)
{
    // The tab fills columns 0 to 7 and x stands at 8, so the width is 9. A column inside the tab
    // maps to the offset behind it, even though 3 is nearer to its start.
    Load(L"\tx\rab");
    EXPECT_EQ(view->LineWidth(0), 9);
    EXPECT_EQ(view->DisplayToOffset(0, 3), 1u);
    EXPECT_EQ(view->OffsetToDisplay(1).column, 8);
    EXPECT_EQ(view->DisplayToOffset(1, 40), 5u);  // beyond the line: its end
    Set(EdEditorSettings::VirtualSpace, 1);
    // With virtual space on, the caret keeps column 20 on a line two characters long, while its
    // offset stays at the line's end.
    view->MoveCaretTo(1, 20, false);
    EXPECT_EQ(view->Caret().column, 20);
    EXPECT_EQ(view->CaretOffset(), 5u);
}

TEST_F(EdView, ALongLineIsMeasuredAndDrawnBySlices)
{
    // Tabs, wide characters and plain ones over many column checkpoints: every way of measuring
    // agrees with a walk from the line's start, and a slice of the runs with the whole line.
    EdString line;
    for (int k = 0; k < 30000; ++k)
        line += k % 97 == 0 ? L'\t' : k % 89 == 0 ? L'\u4E2D' : static_cast<wchar_t>(L'a' + k % 26);
    Load(line + L"\rshort");
    const int tab = view->TabSize();
    long long width = 0;
    std::vector<long long> columns;
    for (wchar_t c : line) {
        columns.push_back(width);
        // The plain walk the view is measured against: a tab adds what is missing to the next
        // stop, so with a tab size of 8 it adds 6 at column 10.
        width += c == L'\t' ? tab - width % tab : EdCharWidth(c);
    }
    EXPECT_EQ(view->LineWidth(0), width);
    for (size_t k : {0u, 1u, 4095u, 4096u, 4097u, 12345u, 29999u}) {
        EXPECT_EQ(view->LineWidth(0, static_cast<long long>(k)), columns[k]) << k;
        EXPECT_EQ(view->DisplayToOffset(0, columns[k]), k) << k;
        EXPECT_EQ(view->OffsetToDisplay(k).column, columns[k]) << k;
    }
    std::vector<EdLineRun> all, slice;
    EdString allText, sliceText;
    ASSERT_TRUE(view->BuildLineRuns(0, {}, all, allText, false));
    const long long from = columns[20000] + 3, count = 120;
    ASSERT_TRUE(view->BuildLineRuns(0, {}, slice, sliceText, false, from, count));
    // The bound on the text length shows that a slice of 120 columns does not build the display
    // text of all 30000 characters.
    EXPECT_LT(sliceText.size(), 200u);
    // The character drawn at each column of the window is the same either way.
    auto at = [](const std::vector<EdLineRun>& runs, const EdString& text, long long column) -> wchar_t {
        // A run as wide as it is long has one column per character, so the column picks the
        // character; in other runs the first character answers for all the columns. The 0 at the
        // end means that no run covers the column.
        for (const EdLineRun& run : runs)
            if (column >= run.x && column < run.x + run.width)
                return run.width == run.length ? text[static_cast<size_t>(run.start + (column - run.x))] : text[static_cast<size_t>(run.start)];
        return 0;
    };
    for (long long c = from; c < from + count; ++c)
        EXPECT_EQ(at(slice, sliceText, c), at(all, allText, c)) << c;
    // An edit drops the checkpoints: the columns are those of the new text.
    buffer->Replace(0, 0, L"\t");
    long long edited = 0;
    const EdString now = L"\t" + line;
    // The same walk over the new text, whose first two characters are now tabs, up to but not
    // including index 4097.
    for (size_t k = 0; k < 4097; ++k)
        edited += now[k] == L'\t' ? tab - edited % tab : EdCharWidth(now[k]);
    EXPECT_EQ(view->LineWidth(0, 4097), edited);
}

TEST_F(EdView, MarksColourTheCharactersAtTheirDisplayColumns)
{
    // Wide characters take two display columns but one place in the display text: a mark
    // after them colours its own characters, not the ones a column count would reach.
    Load(L"\u4E2Dx\u4E2Dyz\tw");
    // Colours the characters from first to last, both included, and returns the text of the
    // coloured runs. For offset 3 the mark is at column 5, since two wide characters precede y,
    // but the run must start at place 3 of the display text.
    auto marked = [&](EdOffset first, EdOffset last) {
        EdRunMark mark;
        mark.start = view->OffsetToDisplay(first);
        mark.end = view->OffsetToDisplay(last);
        mark.backgroundKind = 1;
        mark.backgroundColour = 0x0000FF;
        std::vector<EdLineRun> runs;
        EdString text;
        EXPECT_TRUE(view->BuildLineRuns(0, {mark}, runs, text, false));
        EdString coloured;
        for (const EdLineRun& run : runs)
            if (run.backgroundKind == 1)
                coloured += text.substr(static_cast<size_t>(run.start), static_cast<size_t>(run.length));
        return coloured;
    };
    EXPECT_EQ(marked(3, 3), L"y");
    EXPECT_EQ(marked(2, 4), L"\u4E2Dyz");
    EXPECT_EQ(marked(0, 0), L"\u4E2D");
    EXPECT_EQ(marked(6, 6), L"w");  // after a tab that reaches the next stop
}

TEST_F(EdView, WordBoundariesAndCollapsingSelections)
{
    Load(L"abc  def");
    EXPECT_EQ(view->NextWordBoundary(0, true), 5u);
    EXPECT_EQ(view->NextWordBoundary(8, false), 5u);
    EXPECT_EQ(view->NextWordBoundary(5, false), 0u);
    // With a selection from 2 to 6, the move goes to the selection's start at 2 instead of
    // stepping from the caret at 6.
    Select(2, 6);
    view->MoveCaret(0, false);
    EXPECT_EQ(view->CaretOffset(), 2u);
    view->MoveCaret(7, false);
    view->MoveCaret(1, false);
    EXPECT_EQ(view->CaretOffset(), 8u);
}

TEST_F(EdView, TabKeyAndIndentStops)
{
    Load(L"abcdef\rxy\rz");
    Set(EdEditorSettings::IndentSize, 4);
    view->SetCaretToOffset(6, false);  // column 6
    // From column 6 the next stop at a size of 4 is 8, so two spaces go in, not four.
    ASSERT_TRUE(view->InsertChar(L'\t', 1, false));
    EXPECT_EQ(buffer->LineText(0), L"abcdef  ");
    // A selection over two lines indents both lines instead of replacing it.
    Select(2, buffer->LineStart(1) + 1);
    ASSERT_TRUE(view->InsertChar(L'\t', 1, false));
    EXPECT_EQ(buffer->LineText(0), L"    abcdef  ");
    EXPECT_EQ(buffer->LineText(1), L"    xy");
    EXPECT_EQ(buffer->LineText(2), L"z");
    // The selection outlives the first indent, so the same key with the last argument true takes
    // the four spaces off both lines again.
    ASSERT_TRUE(view->InsertChar(L'\t', 1, true));
    EXPECT_EQ(buffer->LineText(1), L"xy");
    // Back to the indent stop: 9 -> 8 -> 4 -> 0.
    Load(L"          x");
    Set(EdEditorSettings::IndentSize, 4);
    view->SetCaretToOffset(9, false);
    // An uneven column first goes to the stop below it; at column 0 a further call changes
    // nothing.
    for (long long expected : {8, 4, 0, 0}) {
        view->BackToIndentStop();
        EXPECT_EQ(view->Caret().column, expected);
    }
}

TEST_F(EdView, BlockIndentWithAndWithoutRealTabs)
{
    struct Case {
        bool realTabs;
        int indentSize;
        bool indent;
        EdString result;
    };
    // With real tabs the step is the tab size and the indent size has no part: 6 + 4 gives 10
    // columns, written as two tabs and two spaces. Without them the step is the indent size, 6 + 2
    // = 8 spaces.
    const Case cases[] = {
        {true, 2, true, L"\t\t  x"}, {true, 2, false, L"  x"}, {false, 2, true, L"        x"}, {false, 2, false, L"    x"},
    };
    for (const Case& c : cases) {
        Load(L"      x\r      y");
        Set(EdEditorSettings::RealTabs, c.realTabs);
        Set(EdEditorSettings::TabSize, 4);
        Set(EdEditorSettings::IndentSize, c.indentSize);
        Select(0, buffer->Length());
        ASSERT_TRUE(view->IndentBlock(c.indent));
        EXPECT_EQ(buffer->LineText(0), c.result);
        buffer->Undo(view.get());
        EXPECT_EQ(buffer->LineText(0), L"      x");
    }
}

TEST_F(EdView, CommentBlocksCoverWholeLines)
{
    Load(L"l0\rl1\r  l2\rl3\r\rl5");
    // From the middle of line 1 to column 0 of line 3: lines 1 and 2.
    Select(4, buffer->LineStart(3));
    ASSERT_TRUE(view->CommentBlock(true));
    EXPECT_EQ(buffer->Text(), L"l0\r//l1\r//  l2\rl3\r\rl5");
    Select(buffer->LineStart(1) + 3, buffer->LineStart(3));
    ASSERT_TRUE(view->CommentBlock(false));
    EXPECT_EQ(buffer->Text(), L"l0\rl1\r  l2\rl3\r\rl5");
    // A block with an empty line is not commented entirely: uncommenting does nothing.
    Select(buffer->LineStart(3), buffer->Length());
    ASSERT_TRUE(view->CommentBlock(true));
    EXPECT_EQ(buffer->Text(), L"l0\rl1\r  l2\r//l3\r//\r//l5");
    // Undo brings back the three lines without marks, so the uncommenting below meets a block that
    // is not commented. It still returns true although the text stays the same.
    buffer->Undo(view.get());
    Select(buffer->LineStart(3), buffer->Length());
    ASSERT_TRUE(view->CommentBlock(false));
    EXPECT_EQ(buffer->Text(), L"l0\rl1\r  l2\rl3\r\rl5");
}

TEST_F(EdView, ReplaceAllAndTrimmingAreOneUndoStep)
{
    Load(L"ab ab xab ab");
    // The new text contains the searched one, so the search has to go on behind each replacement;
    // looking at inserted text again would never end. The ab inside xab is no whole word and
    // stays.
    ASSERT_TRUE(view->ReplaceAll(L"ab", L"abab", true, true));
    EXPECT_EQ(buffer->Text(), L"abab abab xab abab");
    buffer->Undo(view.get());
    EXPECT_EQ(buffer->Text(), L"ab ab xab ab");
    Load(L"a  \r   \rb\t");
    // Only spaces are trimmed: the tab after b stays. The second call finds nothing to trim and
    // returns false.
    ASSERT_TRUE(view->RemoveTrailingBlanks());
    EXPECT_EQ(buffer->Text(), L"a\r\rb\t");
    EXPECT_FALSE(view->RemoveTrailingBlanks());
}

TEST_F(EdView, FindWholeWordsAndWrap)
{
    Load(L"cat concat cats cat");
    // From offset 1, the cat inside concat at 7 and the one that begins cats at 11 are passed
    // over, so the whole word at 16 is found. Without the whole-word and case checks the same
    // search stops at 7.
    EXPECT_EQ(view->FindText(L"cat", 1, true, true, true, false), 16u);
    EXPECT_EQ(view->FindText(L"CAT", 1, true, false, false, false), 7u);
    Select(16, 19);
    ASSERT_TRUE(view->FindNext(L"cat", true, true, true));
    EXPECT_EQ(view->CaretOffset(), 3u);  // wrapped to the first one
    Select(0, 0);
    ASSERT_TRUE(view->FindNext(L"cat", false, true, true));
    EXPECT_EQ(view->AnchorOffset(), 16u);  // from offset 0 backwards: the last one
    Select(2, 2);
    // A miss returns false and leaves the caret where it was.
    EXPECT_FALSE(view->FindNext(L"dog", true, true, false));
    EXPECT_EQ(view->CaretOffset(), 2u);
}

TEST_F(EdView, CompletionOffersNearestWordsFirst)
{
    Load(L"alpha\ralbum\rxx al\ralpine\ralbum");
    view->SetCaretToOffset(buffer->LineStart(2) + 5, false);
    std::vector<EdString> offered;
    for (int i = 0; i < 4; ++i) {
        // Each call replaces the word offered before it. Words above the caret come first, going
        // upwards, then those below: alpha, two lines up, precedes alpine on the next line. album
        // occurs twice but is offered once, and after the last word the typed al returns.
        ASSERT_TRUE(view->CompleteWord());
        offered.push_back(buffer->LineText(2).substr(3));
    }
    EXPECT_EQ(offered, (std::vector<EdString>{L"album", L"alpha", L"alpine", L"al"}));
}

TEST_F(EdView, BracketMatchingIgnoresCommentsAndIsBounded)
{
    EdString far = L"(\r";
    for (int i = 0; i < 300; ++i)
        far += L"x\r";
    far += L")";
    Load(far, 1);
    view->SetCaretToOffset(buffer->Length(), false);
    EdDisplayPos a, b;
    // The opening bracket lies 301 lines above the caret, beyond the reach of the search, so no
    // match is reported.
    EXPECT_FALSE(view->MatchBracketAtCaret(a, b));
    Load(L"f(a[1] /* ) */, \")\");", 1);
    // The closing brackets at 10, in the comment, and at 17, in the string, are skipped, and the
    // one at 19 matches. This needs the C language, whose tokens tell them apart.
    EXPECT_EQ(view->FindMatchingBracket(1), 19u);
    view->SetCaretToOffset(5, false);
    ASSERT_TRUE(view->SelectEnclosingBrackets());
    // The selection includes both brackets, from 3 to 6. From offset 6, behind the inner pair, the
    // next pair outwards is taken.
    EXPECT_EQ(view->AnchorOffset(), 3u);
    EXPECT_EQ(view->CaretOffset(), 6u);
    view->SetCaretToOffset(6, false);
    ASSERT_TRUE(view->SelectEnclosingBrackets());
    EXPECT_EQ(view->AnchorOffset(), 1u);
}

TEST_F(EdView, AutoIndentWhileTyping)
{
    Set(EdEditorSettings::BodyIndent, 4);
    Load(L"int f(void)\r{\r    if (x)", 1);
    view->SetCaretToOffset(buffer->Length(), false);
    ASSERT_TRUE(view->InsertChar(L'\r', 1, false));
    // The if stands at column 4, so the new line gets 4 + 4 spaces. Typing the brace pulls the
    // line back to the column of the if, and the caret has to move along with the text.
    EXPECT_EQ(buffer->LineText(3), L"        ");
    ASSERT_TRUE(view->InsertChar(L'{', 1, false));
    EXPECT_EQ(buffer->LineText(3), L"    {");
    EXPECT_EQ(view->CaretOffset(), buffer->Length());
    ASSERT_TRUE(view->InsertChar(L'\r', 1, false));
    ASSERT_TRUE(view->InsertText(L"y = 1;"));
    ASSERT_TRUE(view->InsertChar(L'\r', 1, false));
    ASSERT_TRUE(view->InsertChar(L'}', 1, false));
    EXPECT_EQ(buffer->LineText(4), L"        y = 1;");
    EXPECT_EQ(buffer->LineText(5), L"    }");
    // One undo removes the brace and its re-indentation.
    buffer->Undo(view.get());
    EXPECT_EQ(buffer->LineText(5), L"        ");
}

}  // namespace
