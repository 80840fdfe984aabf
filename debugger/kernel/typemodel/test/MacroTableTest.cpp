/*
 * Checks how a macro table pools names and texts, keeps definitions apart by module number, and
 * copies itself. The tests define macros, then look at three views of the same state: the
 * counters, the pointers that Lookup returns, and the full dump, whose last line repeats the
 * counters.
 */
#include "debugger/kernel/typemodel/MacroTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string DumpOf(const MacroTable& table) {
    std::ostringstream out;
    table.Dump(out);
    return out.str();
}

TEST(MacroTable, ModulesShareDefinitions) {
    MacroTable table;
    table.Define("FOO", "1", 0);
    table.Define("FOO", "1", 2);
    table.Define("FOO", "1", 2);  // already there
    // Three Define calls leave one definition, used by two modules, and two strings, "FOO" and
    // "1". The dump's total counts uses per module, hence 2.
    EXPECT_EQ(table.DefinitionCount(), 1u);
    EXPECT_EQ(table.StringCount(), 2u);
    EXPECT_EQ(DumpOf(table),
              "Module 0:\n  #define FOO 1\n"
              "Module 2:\n  #define FOO 1\n"
              "2 total, 2 strings, 1 defs\n");
    EXPECT_EQ(table.Lookup("FOO", 0), table.Lookup("FOO", 2));  // one shared text
    EXPECT_EQ(table.Lookup("FOO", 1), nullptr);                 // a module without definitions
}

TEST(MacroTable, LookupTakesTheSmallestTextOfTheName) {
    MacroTable table;
    table.Define("FOO", "2", 1);
    table.Define("FOO", "1", 1);
    table.Define("FOOD", "0", 1);
    table.Define("BAR", "x", 3);
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(table.Lookup("FOO", 1), nullptr);
    EXPECT_EQ(*table.Lookup("FOO", 1), "1");
    EXPECT_EQ(*table.Lookup("FOOD", 1), "0");
    EXPECT_EQ(table.Lookup("FO", 1), nullptr);   // not in the pool
    EXPECT_EQ(table.Lookup("BAR", 1), nullptr);  // a name of another module only
    EXPECT_EQ(table.Lookup("x", 1), nullptr);    // interned, but only as a text
    EXPECT_EQ(table.Lookup("FOO", 99), nullptr);
    // Text order decides, not the order of definition: "2" was defined first but is listed second.
    // The seven strings are FOO, 2, 1, FOOD, 0, BAR and x.
    EXPECT_EQ(DumpOf(table),
              "Module 1:\n  #define FOO 1\n  #define FOO 2\n  #define FOOD 0\n"
              "Module 3:\n  #define BAR x\n"
              "4 total, 7 strings, 4 defs\n");
    EXPECT_NE(table.FindString("x"), nullptr);
    EXPECT_EQ(table.FindString("y"), nullptr);
}

TEST(MacroTable, EmptyTableAndCopies) {
    MacroTable empty;
    EXPECT_EQ(DumpOf(empty), "0 total, 0 strings, 0 defs\n");
    EXPECT_EQ(empty.Lookup("FOO", 0), nullptr);

    MacroTable table;
    table.Define("A", "1", 0);
    table.Define("B", "", 1);
    // Taken before C is defined, so the copy must not see it until the assignment below.
    MacroTable copy(table);
    table.Define("C", "3", 0);
    EXPECT_EQ(DumpOf(copy), "Module 0:\n  #define A 1\nModule 1:\n  #define B \n2 total, 4 strings, 2 defs\n");
    ASSERT_NE(copy.Lookup("B", 1), nullptr);
    EXPECT_EQ(*copy.Lookup("B", 1), "");
    EXPECT_EQ(copy.Lookup("C", 0), nullptr);
    copy = table;
    EXPECT_NE(copy.Lookup("C", 0), nullptr);
    EXPECT_NE(copy.Lookup("C", 0), table.Lookup("C", 0));  // the copy has texts of its own
}

}  // namespace
