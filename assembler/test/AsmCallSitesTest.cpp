#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assembler/AsmCallSites.h"

// The places of macro calls: shared by references, recycled by their store, and safe to hold
// past the store.

namespace quilla {
namespace {

TEST(AsmCallSites, APlaceIsSharedAndRecycledWhenItsLastReferenceGoes) {
    MacroCallSites sites;
    MacroCallRef first = sites.Make(3, "a.msa", "        spin    1\n", 9);
    MacroCallRef copy = first;
    EXPECT_TRUE(copy == first);
    EXPECT_EQ(copy->line, 3);
    EXPECT_EQ(copy->text, "        spin    1\n");
    const MacroCallSite* place = first.get();
    first.reset();
    EXPECT_FALSE(first);
    // Still referenced: a new call gets a place of its own.
    MacroCallRef second = sites.Make(4, "b.msa", "        spin    2\n", 5);
    EXPECT_NE(second.get(), place);
    EXPECT_EQ(copy->file, "a.msa");
    copy.reset();
    // The place is free now and the next call has it, with the new call's values only.
    MacroCallRef third = sites.Make(7, "c.msa", "x\n", 1);
    EXPECT_EQ(third.get(), place);
    EXPECT_EQ(third->line, 7);
    EXPECT_EQ(third->file, "c.msa");
    EXPECT_EQ(third->text, "x\n");
    EXPECT_EQ(third->column, 1);
    EXPECT_FALSE(third == second);
}

TEST(AsmCallSites, ReferencesMayOutliveTheirStore) {
    // Statements and line sources are destroyed in whatever order their owners go: a place
    // still referenced when the store goes stays readable, and is freed with its last reference
    // (AddressSanitizer and its leak check watch both).
    MacroCallRef kept, moved;
    {
        MacroCallSites sites;
        MacroCallRef gone = sites.Make(1, "a.msa", "one\n", 1);
        gone.reset();  // a free place, freed with the store
        kept = sites.Make(2, "a.msa", "two\n", 1);
        moved = MacroCallRef(sites.Make(3, "a.msa", "three\n", 1));
    }
    EXPECT_EQ(kept->text, "two\n");
    MacroCallRef copy = moved;
    moved = kept;
    EXPECT_EQ(copy->text, "three\n");
    EXPECT_EQ(moved->text, "two\n");
    kept.reset();
    copy.reset();
    EXPECT_EQ(moved->line, 2);
    MacroCallRef own = MacroCallRef::Make(MacroCallSite{5, "b.msa", "own\n", 2});
    EXPECT_EQ(own->column, 2);
}

}  // namespace
}  // namespace quilla
