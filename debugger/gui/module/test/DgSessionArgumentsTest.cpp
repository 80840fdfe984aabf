/*
 * Feeds whole command lines to the argument parser and checks how they are divided. Options the
 * module knows are stored with their values, and the rest goes to the back end in its original
 * order. Flash loader options build up one request at a time, which is kept or dropped when the
 * next loader or the end of the line closes it.
 */
#include "debugger/gui/module/DgSessionArguments.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

TEST(DgSessionArguments, KeepsTheModulesOptionsAndPassesTheRestToTheBackEnd) {
    DgSessionArguments parsed;
    // The two /plugin values differ only in their slashes and so become one entry. The empty value
    // after the second /setup still counts as a macro.
    parsed.Parse({"-d", "sim", "/setup", "a.mac", "/plugin", "x/y/rtlhook.dll", "--cycles", "/runto", "main", "/plugin",
                  "x\\y\\rtlhook.dll", "/setup", "", "/args", "one two", "/attach", "-p", "io.ddf", "/mergex"});
    EXPECT_EQ(parsed.SetupMacros(), (Strings{"a.mac", ""}));
    EXPECT_EQ(parsed.Plugins(), Strings{"x\\y\\rtlhook.dll"}) << "slashes become backslashes, each once";
    EXPECT_EQ(parsed.RunTo(), "main");
    EXPECT_TRUE(parsed.HasProgramArguments());
    EXPECT_EQ(parsed.ProgramArguments(), "one two");
    EXPECT_TRUE(parsed.Attach());
    EXPECT_TRUE(parsed.MergexImage());
    EXPECT_EQ(parsed.Backend(), (Strings{"-d", "sim", "--cycles", "-p", "io.ddf"}));
    EXPECT_TRUE(parsed.FlashLoaders().empty());

    // Names compare exactly; a value option in last place is ignored; a new parse starts afresh.
    parsed.Parse({"/SETUP", "b.mac", "/runto"});
    EXPECT_TRUE(parsed.SetupMacros().empty());
    EXPECT_EQ(parsed.RunTo(), "");
    EXPECT_FALSE(parsed.Attach());
    EXPECT_FALSE(parsed.HasProgramArguments());
    EXPECT_EQ(parsed.Backend(), (Strings{"/SETUP", "b.mac"}));
}

TEST(DgSessionArguments, FlashLoaderRequestsCloseAtTheNextLoaderAndAtTheEnd) {
    DgSessionArguments parsed;
    // Three requests: the first has no range, the second has one, and the third is lost through
    // "zz". Both range numbers are read as hexadecimal, with or without 0x: 1FFF gives 0x1fff. The
    // last /prefixargs has no value.
    parsed.Parse({"/prefix", "one.d18", "/prefixargs", "--x", "/prefixmacro", "one.mac", "/prefix", "two.d18",
                  "/prefixrange", "CODE 0x1000 1FFF", "/prefix", "bad.d18", "/prefixrange", "CODE zz", "/prefixargs"});
    ASSERT_EQ(parsed.FlashLoaders().size(), 2u) << "a request whose range is refused is dropped";
    const FlashLoaderDescription& one = parsed.FlashLoaders()[0];
    EXPECT_EQ(one.programPath, "one.d18");
    EXPECT_EQ(one.arguments, "--x");
    EXPECT_EQ(one.macroPath, "one.mac");
    EXPECT_FALSE(one.hasRange);
    const FlashLoaderDescription& two = parsed.FlashLoaders()[1];
    EXPECT_EQ(two.programPath, "two.d18");
    EXPECT_TRUE(two.hasRange);
    EXPECT_EQ(two.rangeStart, 0x1000u);
    EXPECT_EQ(two.rangeEnd, 0x1fffu);
    EXPECT_TRUE(parsed.Backend().empty());

    parsed.Parse({"/prefixargs", "--y"});
    EXPECT_TRUE(parsed.FlashLoaders().empty()) << "a request without a loader is no request";
}

}  // namespace
