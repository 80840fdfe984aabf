/*
 * Checks the text buffer through its public calls: line lookup, change events, tracked positions,
 * update brackets and undo. Most tests load a short text, edit it and compare with results worked
 * out by hand; the line index is instead compared with a plain list rebuilt after each random
 * edit. Where events matter, a Recorder is attached after loading, so its list starts with the
 * first edit.
 */
#include <gtest/gtest.h>

#include <random>

#include "ide/editor/core/EdActions.h"
#include "ide/editor/core/EdTextBuffer.h"

namespace {

struct Recorder : EdTextEventW::Handler {
    explicit Recorder(EdTextBufferW* b) : EdTextEventW::Handler(b) {}
    void HandleEvent(const EdTextEvent<wchar_t>& e, EdTextBufferW*) override { events.push_back(e); }
    std::vector<EdTextEvent<wchar_t>> events;
};

// Gives the whole text as one piece and then ends the source. Read appends, so the buffer should
// be empty before.
void Load(EdTextBufferW& b, const EdString& text)
{
    bool given = false;
    b.Read([&](EdString& piece) {
        if (given)
            return false;
        piece = text;
        given = true;
        return true;
    });
}

TEST(EdTextBuffer, LinesOfEmptyAndEndedTexts)
{
    EdTextBufferW b;
    EXPECT_EQ(b.LineCount(), 1u);
    ASSERT_TRUE(b.GetLine(0));
    EXPECT_EQ(b.GetLine(0)->second, 0u);
    EXPECT_FALSE(b.GetLine(1));
    Load(b, L"ab\rcd\r");
    EXPECT_EQ(b.LineCount(), 3u);
    EXPECT_EQ(b.LineText(1), L"cd");
    EXPECT_EQ(b.LineText(2), L"");
    EXPECT_EQ(b.OffsetToLine(2), std::make_pair(0u, EdOffset(2)));  // the CR belongs to its line
    std::wstring written;
    b.Write([&](const wchar_t* p, EdOffset n) { written.append(p, n); }, [&] { written += L'|'; });
    // Three lines give two line ends; the second comes from the empty line after "cd".
    EXPECT_EQ(written, L"ab|cd|");
}

TEST(EdTextBuffer, ChangeEventsCountLines)
{
    EdTextBufferW b;
    Load(b, L"a\rb\rc\rd");
    Recorder rec(&b);
    // Two line ends go and none comes, so three lines become one and the text is "aXYc\rd".
    EXPECT_EQ(b.Replace(1, 3, L"XY"), L"\rb\r");
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].offset, 1u);
    EXPECT_EQ(rec.events[0].newSpan, 1);
    EXPECT_EQ(rec.events[0].oldSpan, 3);
    b.Replace(0, 0, L"x\ry");
    EXPECT_EQ(rec.events[1].newSpan, 2);
    EXPECT_EQ(rec.events[1].oldSpan, 1);
    EXPECT_EQ(b.Text(), L"x\ryaXYc\rd");
}

TEST(EdTextBuffer, TrackedPositionsFollowEdits)
{
    EdTextBufferW b;
    Load(b, L"0123456789");
    EdTrackedPos atStart, atEnd, inside, after;
    for (auto* p : {&atStart, &atEnd, &inside, &after})
        b.RegisterPositionAtStart(*p);
    atStart.offset = 2, atEnd.offset = 6, inside.offset = 5, after.offset = 8;
    // The end of the removed range moves with the text behind it, from 6 to 2 + 1, while 5 lies
    // inside and is pulled back to the same place.
    b.Replace(2, 4, L"X");  // [2, 6) by one character
    EXPECT_EQ(atStart.offset, 2u);
    EXPECT_EQ(atEnd.offset, 3u);
    EXPECT_EQ(inside.offset, 3u);
    EXPECT_EQ(after.offset, 5u);
    b.Replace(2, 0, L"ab");  // insertion at a position does not move it
    EXPECT_EQ(atStart.offset, 2u);
    // The positions are destroyed before the buffer, whose destructor writes to every position
    // still registered.
    for (auto* p : {&atStart, &atEnd, &inside, &after})
        b.UnregisterPosition(*p);
}

TEST(EdTextBuffer, UpdateBracketSendsOneEventInOldNumbering)
{
    EdTextBufferW b;
    Load(b, L"l0\rl1\rl2\rl3\rl4\rl5");
    Recorder rec(&b);
    b.BeginUpdate();
    b.Replace(b.LineStart(1), 0, L"new\r");  // line 1 becomes two lines
    b.Replace(b.LineStart(5), 0, L"x");      // old line 4
    EXPECT_TRUE(rec.events.empty());
    b.EndUpdate();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].offset, 3u);
    EXPECT_EQ(rec.events[0].oldSpan, 4);  // old lines 1 to 4
    EXPECT_EQ(rec.events[0].newSpan, 5);
}

TEST(EdLineIndex, MatchesANaiveListUnderRandomEdits)
{
    // Enough line ends for many blocks, edits that erase across block borders.
    std::mt19937 random(7);
    // The fixed seed makes every run repeat the same edits. About a third of the 6000 characters
    // are line ends.
    EdTextBufferW b;
    EdString text;
    for (int i = 0; i < 6000; ++i)
        text += (random() % 3 == 0) ? L'\r' : L'x';
    Load(b, text);
    for (int round = 0; round < 400; ++round) {
        // A start equal to the size is allowed, so some edits append at the end.
        const EdOffset start = random() % (text.size() + 1);
        const EdOffset count = std::min<EdOffset>(random() % 3000, text.size() - start);
        EdString insert;
        for (int k = random() % 40; k > 0; --k)
            insert += (random() % 4 == 0) ? L'\r' : L'y';
        b.Replace(start, count, insert);
        // The plain string gets the same edit and is the reference for everything compared below.
        text.replace(start, count, insert);
        std::vector<EdOffset> ends;
        for (EdOffset k = 0; k < text.size(); ++k)
            if (text[k] == L'\r')
                ends.push_back(k);
        ASSERT_EQ(b.LineCount(), ends.size() + 1) << round;
        // A sample of the line ends is enough per round; the line after end k starts one character
        // behind it.
        for (size_t k = 0; k < ends.size(); k += 97)
            ASSERT_EQ(b.LineStart(static_cast<unsigned>(k + 1)), ends[k] + 1) << round;
        const EdOffset probe = random() % (text.size() + 1);
        // The index of the first end at or after the probe, which is the line number that
        // OffsetToLine should give.
        const unsigned expected = static_cast<unsigned>(std::lower_bound(ends.begin(), ends.end(), probe) - ends.begin());
        ASSERT_EQ(b.OffsetToLine(probe).first, expected) << round;
    }
    EXPECT_EQ(b.Text(), text);
}

TEST(EdTextBuffer, UndoToTheSavedStateAndReadOnly)
{
    EdTextBufferW b;
    Load(b, L"abc");
    // Marked after loading, so undoing the one action must lead back to the saved state.
    b.MarkSaved();
    ASSERT_TRUE(b.AddAction(new EdActionReplace(&b, 1, 1, L"XYZ"), nullptr));
    EXPECT_EQ(b.Text(), L"aXYZc");
    EXPECT_FALSE(b.IsAtSavedPosition());
    b.Undo(nullptr);
    EXPECT_EQ(b.Text(), L"abc");
    EXPECT_TRUE(b.IsAtSavedPosition());
    // While read-only, both a new action and a redo must answer false and leave the text alone.
    b.SetReadOnly(true);
    EXPECT_FALSE(b.AddAction(new EdActionDelete(&b, 1, false, 1), nullptr));
    EXPECT_FALSE(b.Redo(nullptr));
    EXPECT_EQ(b.Text(), L"abc");
}

}  // namespace
