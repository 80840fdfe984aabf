/*
 * Files and line sources are tested as separate piles of one stack. For files, reading stops at
 * the end of the innermost one, and the caller must pop that include before its includer yields
 * more lines. For line sources, the tests check which entry is on top, which macro expansions are
 * innermost and outermost, and how far a pop reaches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/AsmSourceStack.h"
#include "assembler/MemoryStreams.h"

// The source stack reads the innermost file, returns to the includer where it stood, and keeps
// its line sources in the order macro expansions need.

namespace quilla {
namespace {

// Collects what is left of the innermost file only, since a false return marks its end and pops
// nothing. Each view is copied into a string, so later reads cannot change the result.
std::vector<std::string> Drain(AsmSourceStack& stack) {
    std::vector<std::string> lines;
    std::string_view line;
    bool broken = false;
    while (stack.NextPhysical(line, broken)) lines.emplace_back(line);
    return lines;
}

TEST(AsmSourceStack, IncludeFilesNestAndReturnToTheirIncluder) {
    AsmSourceStack stack;
    EXPECT_FALSE(stack.HasMain());
    std::string_view line;
    bool broken = false;
    EXPECT_FALSE(stack.NextPhysical(line, broken));  // nothing open: no line
    stack.OpenMain(std::make_unique<TextInput>("m1\nm2\nm3"), false);
    ASSERT_TRUE(stack.NextPhysical(line, broken));
    EXPECT_EQ(line, "m1");
    // The level describes the includer to go back to, not the file being opened: a1 and a2 are
    // read while "main.msa" is stored.
    stack.PushInclude(std::make_unique<TextInput>("a1\na2\n"), IncludeLevel{"main.msa", 1, 0, 2, true});
    stack.PushInclude(std::make_unique<TextInput>("b1"), IncludeLevel{"a.inc", 2, 1, 3, false});
    EXPECT_EQ(stack.IncludeDepth(), 2);
    EXPECT_EQ(Drain(stack), std::vector<std::string>{"b1"});
    IncludeLevel back = stack.PopInclude();
    EXPECT_EQ(back.name, "a.inc");
    EXPECT_EQ(back.line, 2);
    EXPECT_EQ(Drain(stack), (std::vector<std::string>{"a1", "a2"}));
    back = stack.PopInclude();
    EXPECT_EQ(back.name, "main.msa");
    EXPECT_EQ(back.condLevel, 2);
    EXPECT_TRUE(back.inComment);
    EXPECT_EQ(stack.IncludeDepth(), 0);
    EXPECT_EQ(Drain(stack), (std::vector<std::string>{"m2", "m3"}));  // the main file goes on where it stood
    stack.CloseFiles();
    EXPECT_FALSE(stack.HasMain());
}

TEST(AsmSourceStack, StandardInputIsKnownOnlyWhileItIsRead) {
    AsmSourceStack stack;
    stack.OpenMain(std::make_unique<TextInput>("x\n"), true);
    EXPECT_TRUE(stack.ReadingStandardInput());
    stack.PushInclude(std::make_unique<TextInput>(""), IncludeLevel{"stdin.c", 1, 0, 0, false});
    EXPECT_FALSE(stack.ReadingStandardInput());
    stack.PopInclude();
    EXPECT_TRUE(stack.ReadingStandardInput());
}

// Supplies no text; only its macro flag matters here. The flag belongs to the base, so the
// constructor body sets it.
struct Marked final : LineSource {
    explicit Marked(bool macro) { isMacro = macro; }
    bool NextLine(std::string&) override { return false; }
};

TEST(AsmSourceStack, LineSourcesAndTheirMacroExpansions) {
    AsmSourceStack stack;
    EXPECT_EQ(stack.InnermostMacro(), nullptr);
    EXPECT_EQ(stack.OutermostMacro(), nullptr);
    // The stack owns the sources, so these pointers may be dereferenced only until their source is
    // popped.
    std::vector<LineSource*> made;
    for (bool macro : {false, true, false, true, false}) {
        auto s = std::make_unique<Marked>(macro);
        made.push_back(s.get());
        stack.Push(std::move(s));
    }
    EXPECT_EQ(stack.OutermostMacro(), made[1]);
    EXPECT_EQ(stack.InnermostMacro(), made[3]);
    EXPECT_EQ(&stack.Top(), made[4]);
    // Removes made[4] and then made[3] itself, leaving made[2] on top.
    stack.PopThrough(made[3]);  // the end of the inner expansion takes what it pushed with it
    EXPECT_EQ(&stack.Top(), made[2]);
    EXPECT_EQ(stack.InnermostMacro(), made[1]);
    stack.PopThrough(made[1]);
    EXPECT_EQ(&stack.Top(), made[0]);
    stack.Pop();
    EXPECT_FALSE(stack.HasLines());
}

}  // namespace
}  // namespace quilla
