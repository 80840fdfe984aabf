#include <gtest/gtest.h>

#include <string>

#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

// A label's assembler name is the name as the built-in assembler accepts it, asked of the
// assembler itself.

namespace {

TEST(OgAsmLabel, AssemblerNamesAreQuotedWhereTheAssemblerNeedsIt) {
    struct Case {
        const char* name;
        bool verbatim;
        const char* asmName;
    };
    const Case cases[] = {
        {"main", false, "main"},
        {"_x?1", false, "_x?1"},
        {"a b", false, "`a b`"},
        {"1st", false, "`1st`"},
        {"x`y\\z", false, "`x\\`y\\\\z`"},
        {"", false, "``"},
        {"TID", false, "`TID`"},  // a name the assembler knows
        {"LD", false, "`LD`"},
        {"a b", true, "a b"},     // verbatim: as it stands
    };
    OgAfe1 assembler(0, 0);
    for (const Case& c : cases) {
        OgAsmLabelConcrete label(c.name, assembler, 0, c.verbatim);
        EXPECT_EQ(label.Name(), c.name);
        EXPECT_FALSE(label.IsUsed()) << c.name;
        EXPECT_EQ(label.AsmName(), c.asmName) << c.name;
        EXPECT_TRUE(label.IsUsed()) << c.name;
    }
}

TEST(OgAsmLabel, SerialNumbersFollowCreationAndKindIsKept) {
    OgAfe1 assembler(0, 0);
    OgAsmLabelConcrete first("f", assembler, 0, false);
    OgAsmLabelConcrete second("g", assembler, OgAsmLabelConcrete::kExternal, false);
    EXPECT_EQ(second.Serial(), first.Serial() + 1);
    EXPECT_EQ(first.Kind(), 0);
    EXPECT_EQ(second.Kind(), OgAsmLabelConcrete::kExternal);
    (void)second.Name();
    EXPECT_FALSE(second.IsUsed());  // the source name is no use in assembler text
}

}  // namespace
