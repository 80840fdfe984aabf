/*
 * Checks the hex view's editing, searching, row text, caret moves and layout, and the clipboard
 * buffer's binary form. FileView puts a view over a growable file buffer, while FixedDoc with
 * FixedView plays memory of fixed size. Edits go through the view and the bytes are read back from
 * the document, often after undo and redo. The insert mode is shared by the process, so tests that
 * type insertions, cut or delete units hold an InsertMode guard.
 */
#include <gtest/gtest.h>

#include <string>

#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/hexview/HvClipboardBuffer.h"
#include "debugger/gui/hexview/HvGroupAccessor.h"
#include "debugger/gui/hexview/HvTexts.h"
#include "debugger/gui/hexview/YbAbstractFileView.h"
#include "debugger/gui/hexview/YbFileBuffer.h"
#include "debugger/gui/hexview/test/HvTestDocs.h"

namespace {

// A file buffer of the given bytes, shown by a view of 16 units a row.
struct FileView {
    // Actions are cleared after the fill, so that undo ends at the given bytes and they count as
    // the saved position. 200 columns are enough for 16 units a row.
    explicit FileView(const std::string& bytes) {
        buffer.Insert(0, bytes.size(), bytes.data());
        buffer.ClearActions();
        view.visibleColumns = 200;
        view.SetDocument(&buffer);
    }
    std::string Bytes() const { return buffer.Image().Read(0, buffer.Image().Total()); }
    // The range is half open: Select(2, 5) covers units 2, 3 and 4, and equal ends set only the
    // caret. from becomes the anchor and to the caret.
    void Select(std::uint64_t from, std::uint64_t to, std::uint32_t area = HvPosition::kHexArea) {
        HvPosition a, c;
        a.Init(&view, from, true);
        c.Init(&view, to, true);
        a.area = c.area = area;
        view.SetSelection(a, c, false);
    }
    std::string Row(std::uint64_t row) {
        HvRow segments;
        view.BuildRow(segments, row);
        std::string text;
        for (const HvRowSegment& s : segments) text += s.text;
        return text;
    }

    // Declared before view, which points to it, so that it is destroyed after the view.
    YbFileBuffer buffer;
    YbAbstractFileView view;
};

}  // namespace

// The first digit inserts a unit with that digit as its high half, 0x40; the second fills the low
// half, giving 0x41 or A, after which the caret is at 2. Each digit is its own undo step.
TEST(HvEditActions, HexDigitsInInsertModeBuildOneUnit) {
    InsertMode insert(true);
    FileView f("AB");
    f.Select(1, 1);
    ASSERT_EQ(f.view.TypeCharacter('4'), HvAbstractView::kDone);
    // The literal is split because \x40B would be read as one hex escape.
    EXPECT_EQ(f.Bytes(), "A\x40"
                         "B");
    ASSERT_EQ(f.view.TypeCharacter('1'), HvAbstractView::kDone);
    EXPECT_EQ(f.Bytes(), "AAB");
    EXPECT_EQ(f.view.Caret().address, 2u);
    // A refused character records nothing: the next undo takes back the digit 1.
    EXPECT_EQ(f.view.TypeCharacter('g'), HvAbstractView::kRefused);
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "A\x40"
                         "B");
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "AB");
    EXPECT_TRUE(f.buffer.IsAtSavedPosition());
    f.view.Redo();
    f.view.Redo();
    EXPECT_EQ(f.Bytes(), "AAB");
}

// Typing over units 2 to 4 replaces them by one, and undo brings back the selection as well as the
// bytes.
TEST(HvEditActions, CharacterOverSelectionAndDeletion) {
    InsertMode insert(true);
    FileView f("0123456789");
    f.Select(2, 5, HvPosition::kCharArea);
    f.view.TypeCharacter('x');
    EXPECT_EQ(f.Bytes(), "01x56789");
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "0123456789");
    EXPECT_EQ(f.view.Lower().address, 2u);
    EXPECT_EQ(f.view.Higher().address, 5u);

    // Backspace at the start and Delete at the end record actions that change nothing.
    f.Select(0, 0);
    EXPECT_EQ(f.view.DeleteUnits(1), HvAbstractView::kDone);
    f.Select(10, 10);
    EXPECT_EQ(f.view.DeleteUnits(0), HvAbstractView::kDone);
    EXPECT_EQ(f.Bytes(), "0123456789");
    f.view.Undo();
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "0123456789");
    f.Select(4, 4);
    // Argument 1 deletes before the caret, 0 at it: from 4, first the 3 goes and the caret steps
    // to 3, then the 4 goes.
    f.view.DeleteUnits(1);
    f.view.DeleteUnits(0);
    EXPECT_EQ(f.Bytes(), "01256789");
    EXPECT_EQ(f.view.Caret().address, 3u);
}

TEST(HvEditActions, CutFillsTheClipboardOnceAndPasteReplacesTheSelection) {
    InsertMode insert(true);
    FileView f("abcdefgh");
    f.Select(1, 1);
    f.view.Cut();
    EXPECT_EQ(HvClipboardBuffer::Instance().byteLength, 0u);
    f.Select(1, 3);
    f.view.Cut();
    EXPECT_EQ(f.Bytes(), "adefgh");
    EXPECT_EQ(std::string(HvClipboardBuffer::Instance().units.begin(), HvClipboardBuffer::Instance().units.end()),
              "bc");
    f.view.Undo();
    // The clipboard is changed between undo and redo to show that redo removes the units again
    // without filling the clipboard a second time.
    HvClipboardBuffer::Instance().Fill("zz", 2, true, 8, 1, 1);
    f.view.Redo();
    EXPECT_EQ(f.Bytes(), "adefgh");
    EXPECT_EQ(HvClipboardBuffer::Instance().units[0], 'z');

    f.Select(2, 5);
    ASSERT_EQ(f.view.Paste(), HvAbstractView::kDone);
    EXPECT_EQ(f.Bytes(), "adzzh");
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "adefgh");

    // Units of another layout are not pasted.
    HvClipboardBuffer::Instance().Fill("zz", 2, true, 8, 1, 2);
    EXPECT_EQ(f.view.Paste(), HvAbstractView::kRefused);
}

TEST(HvEditActions, OverwriteStopsAtTheEnd) {
    FileView f("abc");
    HvPosition end;
    // Address 4 lies one past EndAddress() of this 3-byte file, where there is no unit to
    // overwrite.
    end.Init(&f.view, 4, true);
    f.view.SetSelection(end, end, false);
    EXPECT_EQ(f.view.TypeCharacter('1'), HvAbstractView::kRefused);
    f.Select(1, 1, HvPosition::kCharArea);
    EXPECT_EQ(f.view.TypeCharacter('X'), HvAbstractView::kDone);
    EXPECT_EQ(f.Bytes(), "aXc");
    // Paste that would pass the end in overwrite mode.
    HvClipboardBuffer::Instance().Fill("1234", 4, true, 8, 1, 1);
    EXPECT_EQ(f.view.Paste(), HvAbstractView::kRefused);
    // Cut and Delete need insert mode.
    EXPECT_EQ(f.view.Cut(), HvAbstractView::kRefused);
    EXPECT_EQ(f.view.DeleteUnits(0), HvAbstractView::kRefused);
}

// In reversed order a unit sits at the mirrored place of its group of two: 1 goes to 0, 2 to 3 and
// 3 to 2, which puts 0x34 at 3 and 0x56 at 2. Reading maps the same way, so the shown bytes come
// back.
TEST(HvGroupAccessor, ReversedGroupsMirrorEachGroup) {
    FixedDoc doc(0, 8, 1);
    const HvGroupAccessor accessor(&doc, false, 2);
    const std::uint8_t shown[] = {0x12, 0x34, 0x56};
    accessor.Write(1, 3, shown);  // a trailing half group, a whole one
    EXPECT_EQ(doc.Bytes(), (std::vector<std::uint8_t>{0x12, 0, 0x56, 0x34, 0, 0, 0, 0}));
    std::uint8_t back[3] = {};
    std::uint64_t got = 0;
    accessor.Read(1, 3, back, nullptr, got, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 3), std::vector<std::uint8_t>(shown, shown + 3));
    EXPECT_EQ(got, 3u);
    std::uint64_t at = 5, count = 1;
    accessor.MapRange(at, count);
    EXPECT_EQ(at, 4u);
    at = 1, count = 2;
    accessor.MapRange(at, count);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(count, 4u);
}

TEST(HvEditActions, GroupWrittenInReversedOrder) {
    FixedDoc doc(0, 16, 1);
    FixedView view;
    view.SetDocument(&doc);
    view.SetUnitsPerGroup(2);
    view.byteOrder = false;
    HvPosition p;
    p.Init(&view, 2, true);
    view.SetSelection(p, p, false);
    // The text is in shown order; with byteOrder false its first byte, 0x12, lands at the group's
    // higher address, 3.
    EXPECT_EQ(view.SetGroupHex(p, "1234"), HvAbstractView::kDone);
    EXPECT_EQ(doc.Bytes()[2], 0x34);
    EXPECT_EQ(doc.Bytes()[3], 0x12);
    // A character that is no hex digit, and a length other than the group's four digits, are
    // refused and leave the 1234 written before.
    EXPECT_EQ(view.SetGroupHex(p, "12g4"), HvAbstractView::kRefused);
    EXPECT_EQ(view.SetGroupHex(p, "123"), HvAbstractView::kRefused);
    std::string text;
    EXPECT_EQ(view.GetGroupHex(p, text), HvAbstractView::kDone);
    EXPECT_EQ(text, "1234");
}

// Each search goes on from the selection the last one made: 2, then 6, then nothing. The failed
// search keeps the selection at 6, so turning backward finds 2.
TEST(HvFindReplace, FindsForwardAndBackward) {
    FileView f("xxabxxabxx");
    HvFindRequest request{"ab", 0, nullptr, 1};
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kFound);
    EXPECT_EQ(f.view.Lower().address, 2u);
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kFound);
    EXPECT_EQ(f.view.Lower().address, 6u);
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kNotFound);
    request.forward = 0;
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kFound);
    EXPECT_EQ(f.view.Lower().address, 2u);
    // With the second field set, the text is hex digits: 61 6 does not make whole bytes, 6162 is
    // ab.
    request = {"61 6", 1, nullptr, 1};
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kBadPattern);
    request = {"6162", 1, nullptr, 1};
    f.Select(0, 0);
    EXPECT_EQ(f.view.FindPattern(request), HvAbstractView::kFound);
    EXPECT_EQ(f.view.Lower().address, 2u);
}

TEST(HvFindReplace, ReplaceSelectsThenReplacesAndLeavesTheCaretAfterTheLast) {
    FileView f("abxxab");
    f.Select(0, 0);
    const HvReplaceRequest request{"ab", "AB", 0, nullptr};
    EXPECT_EQ(f.view.ReplacePattern(request), HvAbstractView::kFound);  // selects the match
    EXPECT_EQ(f.Bytes(), "abxxab");
    EXPECT_EQ(f.view.ReplacePattern(request), HvAbstractView::kFound);  // replaces, selects the next
    EXPECT_EQ(f.Bytes(), "ABxxab");
    EXPECT_EQ(f.view.Lower().address, 4u);
    // This call still replaces the match at 4; kNotFound says only that no further one follows.
    EXPECT_EQ(f.view.ReplacePattern(request), HvAbstractView::kNotFound);
    EXPECT_EQ(f.Bytes(), "ABxxAB");
    EXPECT_EQ(f.view.Caret().address, 6u);
    EXPECT_EQ(f.view.Anchor().address, 6u);
}

TEST(HvFindReplace, ReplaceAllWithAnotherLength) {
    // The file view puts the replacement in place of each match; undo and redo are exact.
    FileView f("aXaaXa");
    EXPECT_EQ(f.view.ReplaceAllPatterns({"a", "bcd", 0, nullptr}), HvAbstractView::kFound);
    EXPECT_EQ(f.Bytes(), "bcdXbcdbcdXbcd");
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "aXaaXa");
    f.view.Redo();
    EXPECT_EQ(f.Bytes(), "bcdXbcdbcdXbcd");
    f.view.Undo();
    EXPECT_EQ(f.view.ReplaceAllPatterns({"aXa", "", 0, nullptr}), HvAbstractView::kFound);
    EXPECT_EQ(f.Bytes(), "");
    f.view.Undo();
    EXPECT_EQ(f.Bytes(), "aXaaXa");

    // A view of fixed size refuses it before anything is written or recorded.
    FixedDoc doc(0, 8, 1);
    doc.Bytes() = {'a', 'b', 'a', 'b', 0, 0, 0, 0};
    FixedView view;
    view.SetDocument(&doc);
    EXPECT_EQ(view.ReplaceAllPatterns({"ab", "c", 0, nullptr}), HvAbstractView::kLengthsDiffer);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.Bytes()[0], 'a');
    EXPECT_EQ(view.ReplaceAllPatterns({"ab", "cd", 0, nullptr}), HvAbstractView::kFound);
    EXPECT_EQ(doc.Bytes(), (std::vector<std::uint8_t>{'c', 'd', 'c', 'd', 0, 0, 0, 0}));
    EXPECT_EQ(view.ReplacePattern({"cd", "e", 0, nullptr}), HvAbstractView::kLengthsDiffer);
    // Nothing to replace: the action changes nothing either way.
    EXPECT_EQ(view.ReplaceAllPatterns({"zz", "yy", 0, nullptr}), HvAbstractView::kNotFound);
    view.Undo();
    view.Redo();
    EXPECT_EQ(doc.Bytes()[0], 'c');
}

// Twenty bytes make a row of 16 and a row of 4; row 2 has no units and gives an empty text. The
// bytes 0x80 and 0x01 show as dots.
TEST(HvViewRows, RowTextAndStatus) {
    FileView f(std::string("ABC\x80\x01", 5) + std::string(15, 'z'));
    EXPECT_EQ(f.view.unitsPerRow, 16u);
    EXPECT_EQ(f.Row(0), " 00  41 42 43 80 01 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a   ABC..zzzzzzzzzzz");
    // A short last row keeps its characters in their column.
    EXPECT_EQ(f.Row(1), " 10  7a 7a 7a 7a                                       zzzz            ");
    EXPECT_EQ(f.Row(2), "");

    FixedDoc doc(0x100000000ull, 32, 2);
    doc.badUnit = 0x100000001ull;
    doc.markedUnit = 0x100000002ull;
    FixedView view;
    view.visibleColumns = 200;
    view.SetDocument(&doc);
    HvRow segments;
    view.BuildRow(segments, 0x100000000ull / 16);
    // The marked unit has its own colour, which cuts the row into three segments: before it, the
    // unit, after it. The unreadable unit 1 shows as ---- and as - among the characters.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].text, " 00000000  0000 ---- ");
    EXPECT_EQ(segments[1].text, "0000 ");
    EXPECT_EQ(segments[1].textColour, 0xFF0000u);
    EXPECT_EQ(segments[2].text.substr(0, 5), "0000 ");
    EXPECT_EQ(segments[2].text.substr(segments[2].text.size() - 16), ".-..............");
    EXPECT_EQ(view.StatusText(), HvCaretStatusText("100000000"));
    HvPosition a, c;
    a.Init(&view, 0x100000000ull, true);
    c.Init(&view, 0x100000004ull, true);
    view.SetSelection(a, c, false);
    EXPECT_EQ(view.StatusText(), "sel 100000000-100000003");

    // A document whose end is not above its start has no rows.
    FixedDoc one(5, 1, 1);
    FixedView single;
    single.SetDocument(&one);
    EXPECT_EQ(single.RowCount(), 0u);
}

TEST(HvViewRows, GroupsHaveNoCharacterAreaAndSelectWholeGroups) {
    FixedDoc doc(0, 64, 1);
    FixedView view;
    view.SetDocument(&doc);
    view.SetUnitsPerGroup(4);
    view.RecomputeUnitsPerRow(200);
    EXPECT_EQ(view.RowWidth(), view.addressWidth + view.HexAreaWidth());
    HvPosition a, c;
    a.Init(&view, 1, true);
    c.Init(&view, 6, true);
    a.area = HvPosition::kCharArea;
    view.SetSelection(a, c, false);
    // Units 1 to 5 touch the groups 0-3 and 4-7, so the ends widen to 0 and 8, and the area
    // becomes the hex one.
    EXPECT_EQ(view.Anchor().address, 0u);
    EXPECT_EQ(view.Caret().address, 8u);
    EXPECT_EQ(view.Caret().area, HvPosition::kHexArea);
    // Every byte is zero, so 00 does occur; the view of groups still reports kNotFound.
    EXPECT_EQ(view.ReplacePattern({"00", "01", 1, nullptr}), HvAbstractView::kNotFound);
}

TEST(HvViewCaret, HomeAndEndActOnTheRowShown) {
    FileView f(std::string(40, 'q'));
    f.Select(5, 5);
    f.view.MoveCaret(HvAbstractView::kRowEnd, false, 1);
    // Address 16 is also the first unit of row 1; endOfRow keeps the caret in row 0, so that
    // kRowStart goes back to 0 and not 16.
    EXPECT_EQ(f.view.Caret().address, 16u);
    EXPECT_EQ(f.view.Caret().endOfRow, 1);
    EXPECT_EQ(f.view.Caret().Row(), 0u);
    f.view.MoveCaret(HvAbstractView::kRowStart, false, 1);
    EXPECT_EQ(f.view.Caret().address, 0u);
    f.view.MoveCaret(HvAbstractView::kDocumentEnd, false, 1);
    EXPECT_EQ(f.view.Caret().address, 41u);
    f.view.MoveCaret(HvAbstractView::kBack, true, 3);
    EXPECT_EQ(f.view.Anchor().address, 41u);
    EXPECT_EQ(f.view.Caret().address, 38u);
    f.view.MoveCaret(HvAbstractView::kBack, false, 1);  // collapses to the lower end
    EXPECT_EQ(f.view.Caret().address, 38u);
    EXPECT_EQ(f.view.Anchor().address, 38u);
}

TEST(HvViewLayout, UnitsPerRowFollowTheWidth) {
    FileView f("x");
    // Pairs of columns and expected units. By the layout of the row test, 8 units take 5 + 23 + 3
    // + 8 = 39 columns, so 40 holds them and 34 falls back to 4. Even 0 columns give 4 units.
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {{0, 4}, {40, 8}, {200, 16}, {42, 8}, {34, 4}};
    for (const auto& [columns, units] : cases) {
        f.view.RecomputeUnitsPerRow(columns);
        EXPECT_EQ(f.view.unitsPerRow, units) << columns;
    }
}

TEST(HvClipboardBuffer, BinaryDataIsCheckedBeforeUse) {
    HvClipboardBuffer& clip = HvClipboardBuffer::Instance();
    clip.Fill("\x01\x02\x03\x04", 4, false, 16, 2, 2);
    const std::string good = clip.ToBinaryData();
    ASSERT_EQ(good.size(), 16u);
    // The header is 12 bytes, low byte first: length 4, byte order 0, 16 bits a unit, 2 bytes a
    // unit, 2 units a group. The four data bytes follow.
    EXPECT_EQ(good.substr(0, 12), std::string("\x04\0\0\0\0\0\x10\0\x02\0\x02\0", 12));
    // Other contents are put in first, so that the values below can only come from the block.
    clip.Fill("zz", 2, true, 8, 1, 1);
    ASSERT_TRUE(clip.FromBinaryData(good));
    EXPECT_EQ(clip.byteLength, 4u);
    EXPECT_EQ(clip.byteOrder, 0);
    EXPECT_EQ(clip.bitsPerUnit, 16);
    EXPECT_EQ(clip.unitsPerGroup, 2);

    auto with = [&](std::size_t at, char value) {
        std::string block = good;
        block[at] = value;
        return block;
    };
    const std::string refused[] = {
        good.substr(0, 11),  // no whole header
        good.substr(0, 15),  // the stated length reads past the block
        with(0, 5),          // likewise
        with(8, 3),          // three bytes a unit
        with(8, 0),          // none
        with(0, 3),          // not a multiple of the unit width
        with(10, 0),         // no unit in a group
    };
    for (const std::string& block : refused) {
        EXPECT_FALSE(clip.FromBinaryData(block));
        // A refused block leaves the earlier length in place.
        EXPECT_EQ(clip.byteLength, 4u);
    }
    EXPECT_TRUE(clip.FromBinaryData(good + "trailing"));
    EXPECT_EQ(clip.byteLength, 4u);
}
