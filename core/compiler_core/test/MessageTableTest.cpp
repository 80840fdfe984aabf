// The message tables transcribed into the compiler: sizes and sample rows.
#include <gtest/gtest.h>

#include <cstring>

#include "core/compiler_core/src/backend/BeMessageTable.h"
#include "core/compiler_core/src/optimizer/GoMessageTable.h"
#include "core/compiler_core/src/output/OgMessageTable.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/target/support/TaMessageTable.h"

namespace {

// Row 0 is left out and `highest` itself is read, so the table needs at least highest + 1 entries.
// A null row and an empty text both count as no message, which lets a table keep gaps in its
// numbering.
int TextCount(const char* const* table, int highest) {
    int count = 0;
    for (int i = 1; i <= highest; ++i)
        count += table[i] != nullptr && std::strlen(table[i]) > 0;
    return count;
}

}  // namespace

TEST(MessageTables, SizesAndSampleRows) {
    EXPECT_EQ(TextCount(SuMessageTable, SuMessageCount), 10);
    EXPECT_STREQ(SuMessageTable[SuCannotOpenCommandFile], "Unable to open the command file %sq");
    EXPECT_STREQ(SuMessageTable[SuParameterBeginsWithMinus],
                 "The parameter to the command line option %sq1 was %sq2, which has an initial \"-\". If that is "
                 "desired, use an initial \"---\" instead");

    // The count guards against a lost or added row, and the sample rows against a shift: a text
    // that moved by one place would leave the count right and the samples wrong.
    EXPECT_EQ(TextCount(BeMessageTable, BeMessageCount), 19);
    EXPECT_STREQ(BeMessageTable[4], "%nd has overlaid vector with %nd2, second vector deleted");
    EXPECT_STREQ(BeMessageTable[19],
                 "auto variables cannot have a stricter alignment than the stack alignment (which is %s in this case)");

    EXPECT_EQ(TextCount(TaMessageTable, TaMessageCount), 18);
    // Row 0 is an empty text here, not null, and TextCount never looks at it.
    EXPECT_STREQ(TaMessageTable[0], "");
    EXPECT_STREQ(TaMessageTable[13],
                 "__restricted is only available for __bankX and __tiny/__tiny2/__tinyPX/__tiny2Px variables");
    EXPECT_STREQ(TaMessageTable[18], "Line Info");

    // A message is found by its row, not by its rank among the texts: row 7 is null, and rows 10
    // and 11 hold texts although only nine are counted.
    EXPECT_EQ(TextCount(OgMessageTable, OgMessageCount), 9);
    EXPECT_EQ(OgMessageTable[7], nullptr);
    EXPECT_STREQ(OgMessageTable[10], "Inline assembler instruction does not have a unique size: %sq");
    EXPECT_STREQ(OgMessageTable[11], "Object format limit exceeded (value %s)");

    EXPECT_EQ(TextCount(GoMessageTable, GoMessageCount), 5);
    EXPECT_STREQ(GoMessageTable[4], "Could not inline %n");
}
