/*
 * Pins down the help listing character by character: the order of options, the column layout and
 * the treatment of hidden ones. The first test builds options of different shapes, nests one group
 * in another and compares the whole text that ClPrintHelp writes; the second asks a hidden option
 * for its own entry.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClPrintHelp.h"
#include "ToolUtil/cmdline/ClStringArg.h"

namespace {

TEST(ClPrintHelp, ListsOptionsSortedWithIndentedHelp) {
    // With true the value name follows after a blank, as in "--output file"; with false an equals
    // sign joins it, as in "--Abc=x".
    ClStringArg output("output", 'o', true, "file", "Output file");
    ClFlagArg verbose("verbose", 0, "Be verbose");
    ClFlagArg quiet(nullptr, 'v', "Letter only");
    ClStringArg abc("Abc", 0, false, "x", "First\nsecond line");
    ClStringArg longName("long_option_name_here", 0, true, "value", "Help");
    ClStringArg exact("exactly_fifteen", 0, false, "", "Fits");  // 17 characters with dashes
    ClStringArg fourteen("fourteen_ch", 0, false, "", "Same line");  // 13 plus a blank: column 14
    ClFlagArg hidden("secret", 0, "Not listed");
    hidden.SetHidden(true);

    // The nested group checks that its options are sorted in among the outer ones instead of
    // forming a block of their own.
    ClAny inner;
    inner.AddOption(verbose, false);
    inner.AddOption(hidden, false);
    ClAny options;
    options.AddOption(output, false);
    options.AddOption(quiet, false);
    options.Add(inner);
    options.AddOption(abc, false);
    options.AddOption(longName, true);
    options.AddOption(exact, false);
    options.AddOption(fourteen, false);

    std::ostringstream text;
    ClPrintHelp(text, options);
    EXPECT_EQ(text.str(),
              "Available command line options:\n"
              "--Abc=x         First\n"
              "                second line\n"
              "--exactly_fifteen \n"  // the blank before the help stays
              "                Fits\n"
              "--fourteen_ch   Same line\n"
              "--long_option_name_here value \n"
              "                Help\n"
              "--output file\n"
              "-o file         Output file\n"
              "--verbose       Be verbose\n"
              "-v              Letter only\n"
              "\n");
}

// Hiding affects the listing only: Usage() still returns the entry, with the marker line before
// the help.
TEST(ClPrintHelp, HiddenOptionsAreMarkedInTheirEntry) {
    ClFlagArg hidden("secret", 's', "Not listed");
    hidden.SetHidden(true);
    EXPECT_EQ(hidden.Usage(),
              "--secret\n"
              "-s              *** ONLY VISIBLE IN DEBUG VERSION ***\n"
              "                Not listed");
}

}  // namespace
