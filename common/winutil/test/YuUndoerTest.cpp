/*
 * Checks that the undo stack applies actions to a view, reverts and repeats them, and knows
 * whether the view is at its saved state. The view is a string and an action adds one letter, so
 * the text itself shows which actions are in effect. The second test checks that a locked stack
 * leaves the view alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/winutil/YuUndoer.h"

namespace {

// A view that is a string; each action appends a letter.
struct Text {
    std::string value;
};

struct Append : YuAction<Text> {
    explicit Append(char c) : c(c) {}
    void OnDo(Text* t) override { t->value += c; }
    // Correct only when actions are undone in reverse order, as the last letter must be this
    // action's own.
    void OnUndo(Text* t) override { t->value.pop_back(); }
    char c;
};

TEST(YuUndoer, SavedPositionFollowsUndoAndRedo)
{
    Text text;
    YuUndoer<Text> undo;
    EXPECT_TRUE(undo.IsAtSavedPosition());
    // Adding an action also runs it, so no separate call applies the letter.
    ASSERT_TRUE(undo.AddAction(new Append('a'), &text));
    EXPECT_EQ(text.value, "a");
    EXPECT_FALSE(undo.IsAtSavedPosition());
    undo.Undo(&text);
    EXPECT_TRUE(undo.IsAtSavedPosition());
    EXPECT_EQ(text.value, "");
    undo.Redo(&text);
    EXPECT_EQ(text.value, "a");
    undo.MarkSaved();
    undo.AddAction(new Append('b'), &text);
    undo.Undo(&text);
    EXPECT_TRUE(undo.IsAtSavedPosition());

    // Undoing past the saved state and adding a new action makes the saved state unreachable.
    undo.Undo(&text);
    // The save was made with one action in place, and 'c' again makes one action. Comparing depths
    // alone would therefore report "c" as the saved "a".
    undo.AddAction(new Append('c'), &text);
    EXPECT_EQ(text.value, "c");
    EXPECT_FALSE(undo.IsAtSavedPosition());
    undo.Undo(&text);
    EXPECT_FALSE(undo.IsAtSavedPosition());
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(undo.CanRedo());
}

TEST(YuUndoer, LockedStackRefusesEverything)
{
    Text text;
    YuUndoer<Text> undo;
    undo.AddAction(new Append('a'), &text);
    undo.SetLocked(true);
    EXPECT_FALSE(undo.AddAction(new Append('b'), &text));
    EXPECT_FALSE(undo.Undo(&text));
    EXPECT_FALSE(undo.Redo(&text));
    EXPECT_EQ(text.value, "a");
    undo.SetLocked(false);
    undo.ClearActions();
    EXPECT_FALSE(undo.CanUndo());
    // Clearing makes the current state the saved one, although the text still holds "a".
    EXPECT_TRUE(undo.IsAtSavedPosition());
}

}  // namespace
