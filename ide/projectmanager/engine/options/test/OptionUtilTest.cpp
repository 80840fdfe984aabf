/*
 * Checks the helpers that turn option texts into command line arguments, numbers and full paths.
 * Tables of cases cover switches, number ranges and path joining, where the edge cases matter
 * most. One test adds several options to a TestOptionSet, because the behaviours it covers look up
 * another option's value through the set at the time arguments are made.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/projectmanager/engine/options/test/OptionTestSupport.h"

namespace {

TEST(COHSwitch, KindsMakeZeroOneOrTwoArguments)
{
    struct Case {
        COHSwitch theSwitch;
        const char* parameter;
        COHArgList expected;
    };
    // A switch made from one text is joined with its parameter into one argument; one made from
    // two texts gives two arguments, even when the second is empty. A default or null switch gives
    // none and drops the parameter.
    const Case cases[] = {
        {COHSwitch("--module_name="), "main", {"--module_name=main"}},
        {COHSwitch("--module_name="), "", {"--module_name="}},
        {COHSwitch("-d", "sim"), "", {"-d", "sim"}},
        {COHSwitch("-o", ""), "a.r18", {"-o", "a.r18"}},
        {COHSwitch("-o", ""), "", {"-o", ""}},
        {COHSwitch(), "ignored", {}},
        {COHSwitch(nullptr), "ignored", {}},
    };
    for (const Case& c : cases) {
        COHArgList args;
        c.theSwitch.AppendArgs(args, c.parameter);
        EXPECT_EQ(args, c.expected) << c.theSwitch.text << " " << c.parameter;
    }
}

TEST(COHUtil, LinesAndCommaItems)
{
    COHArgList args;
    util::AppendLinesAsArgs("  NAME  \r\n\r\nSECOND", COHSwitch("-D"), args, false);
    EXPECT_EQ(args, (COHArgList{"-DNAME", "-DSECOND"}));
    args.clear();
    // With true, each line is made to end in exactly one backslash: the first gets one and the
    // second keeps its own. Without it, as above, lines are only trimmed; blank lines are skipped
    // either way.
    util::AppendLinesAsArgs("$PROJ_DIR$\\inc\r\n$TOOLKIT_DIR$\\inc\\\r\n", COHSwitch("-I"), args, true);
    EXPECT_EQ(args, (COHArgList{"-I$PROJ_DIR$\\inc\\", "-I$TOOLKIT_DIR$\\inc\\"}));
    args.clear();
    util::AppendLinesAsArgs("\r\n  \r\n", COHSwitch("-I"), args, true);
    EXPECT_TRUE(args.empty());

    // Here the flag means something else: true joins the items into one argument, false makes one
    // argument for each. Items are trimmed and empty ones dropped, and if none are left not even
    // the bare switch is added.
    util::AppendCommaItemsAsArgs(" a , b,, c ", COHSwitch("-e"), args, true);
    EXPECT_EQ(args, (COHArgList{"-ea,b,c"}));
    args.clear();
    util::AppendCommaItemsAsArgs(" , ,", COHSwitch("-e"), args, true);
    EXPECT_TRUE(args.empty());
    util::AppendCommaItemsAsArgs("a, b", COHSwitch("-e"), args, false);
    EXPECT_EQ(args, (COHArgList{"-ea", "-eb"}));
}

TEST(COHUtil, NumberRange)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Both limits are allowed. 4294967306 is 2^32 + 10 and would pass as 10 if cut to 32 bits, so
    // it must be refused before any narrowing.
    const Case cases[] = {{"0x10", true}, {"10", true}, {"150", true}, {"020", true}, {"", false},
                          {"12abc", false}, {"9", false}, {"151", false}, {"99999999999999999999999", false},
                          {"4294967306", false}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(util::CheckNumberRange(c.text, 10, 150, message), c.ok) << c.text;
        EXPECT_EQ(message.empty(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(message.find("10"), std::string::npos);
            EXPECT_NE(message.find("150"), std::string::npos);
        }
    }
    EXPECT_EQ(util::TextToULong("0x100"), 256u);
    // A leading zero means octal, so "010" is 8, and "020" in the table above is 16.
    EXPECT_EQ(util::TextToULong("010"), 8u);
    EXPECT_TRUE(util::OnToFlag("On"));
    EXPECT_FALSE(util::OnToFlag("on"));
}

TEST(COHUtil, BehavioursThatReadOtherOptions)
{
    COHConf::Check listFile("List", 0, 1, COHSwitch("-l"), uint8_t(0));
    COHConf::Edit listDir("ListDir", 0, {2}, COHSwitch("-l"), "List", "List");
    // The ifChecked behaviour lets this option make arguments only while listFile is checked, so
    // listFile has to be in the same set.
    COHConf::Edit guarded("Guarded", 0, {3}, COHSwitch("-x"), "value", "value",
                          new util::ifChecked<COHConf::Edit>(listFile));
    COHConf::Check withPath("WithPath", 0, 4, COHSwitch("-l"), uint8_t(1), uint8_t(1),
                            new util::pathBehavior(listDir));
    TestOptionSet set;
    set.Add(listFile.Descriptor());
    set.Add(listDir.Descriptor());
    COHOption* guardedOption = set.Add(guarded.Descriptor());
    COHOption* pathOption = set.Add(withPath.Descriptor());

    COHArgList args;
    EXPECT_EQ(guardedOption->AppendArgs(args, set), 0);
    listFile.ValueRef(set) = 1;
    EXPECT_EQ(guardedOption->AppendArgs(args, set), 1);
    pathOption->AppendArgs(args, set);
    listDir.ValueRef(set) = "$PROJ_DIR$\\lst\\";
    pathOption->AppendArgs(args, set);
    // The arguments pile up over the calls, and the first call added none. The relative "List" is
    // joined to the project path and gets a closing backslash; the text starting with $PROJ_DIR$
    // stays as written, and its backslash is not doubled.
    EXPECT_EQ(args, (COHArgList{"-xvalue", "-l\\home\\me\\app\\List\\", "-l$PROJ_DIR$\\lst\\"}));

    COHConf::Check absent("Absent", 0, 5, COHSwitch("-a"), uint8_t(0));
    try {
        // ValueRef on an option the set does not hold throws with the option's name instead of
        // returning a reference to nothing.
        absent.ValueRef(set);
        ADD_FAILURE() << "an option the set does not hold was found";
    } catch (const CGiMessageException& error) {
        EXPECT_EQ(error.GetMessage(), "Unknown option: Absent");
    }
}

TEST(COHUtil, FullPaths)
{
    struct Case {
        const char* base;
        const char* path;
        bool ok;
        const char* result;
    };
    // A leading "..\" removes one folder from the base and fails once the root is reached, but a
    // plain ".." without a backslash is just appended. References are never expanded:
    // $PROJ_DIR$\x.d18 counts as full already, while $FILE_BNAME$.r18 is only a file name and is
    // joined to the base.
    const Case cases[] = {
        {"\\proj", "..\\x\\y.mac", true, "\\x\\y.mac"},
        {"\\proj\\", "\\sub", true, "\\sub"},
        {"C:\\proj", "..\\x\\y.mac", true, "C:\\x\\y.mac"},
        {"C:\\proj", "..\\", true, "C:\\"},
        {"C:\\proj", "..", true, "C:\\proj\\.."},
        {"\\p\\app", "Debug\\Exe", true, "\\p\\app\\Debug\\Exe"},
        {"\\p\\app", "$PROJ_DIR$\\x.d18", true, "$PROJ_DIR$\\x.d18"},
        {"\\p\\app", "$FILE_BNAME$.r18", true, "\\p\\app\\$FILE_BNAME$.r18"},
        {"\\p\\app", "$FILE_BNAME$\\$OBJ_DIR$.r18", true, "$FILE_BNAME$\\$OBJ_DIR$.r18"},
        {"\\p\\app", "a$b\\$EXE_DI$.r18", true, "\\p\\app\\a$b\\$EXE_DI$.r18"},
        {"", "rel", true, "rel"},
        {"\\", "..\\x", false, nullptr},
        {"C:\\", "..\\..\\x", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(util::TryMakeFullPath(c.base, c.path, out), c.ok) << c.base << " + " << c.path;
        // The failing cases have no expected result, so what is left in out after a failure is not
        // checked.
        if (c.result) {
            EXPECT_EQ(out, c.result) << c.base << " + " << c.path;
        }
    }
    // A path that starts with an environment reference whose value is absolute is absolute
    // and kept as written; a name that starts with a digit or is not set is no such
    // reference, and the text is relative.
    const char* home = std::getenv("HOME");
    // The check below relies on HOME being set to an absolute path, so the test stops here if it
    // is not.
    ASSERT_TRUE(home != nullptr && home[0] == '/');
    std::string out;
    EXPECT_TRUE(util::TryMakeFullPath("\\p", "$_HOME_$\\x", out));
    EXPECT_EQ(out, "$_HOME_$\\x");
    // The last two are malformed: one lacks the underscore before the closing dollar sign, the
    // other has no name at all.
    for (const char* text : {"$_1HOME_$\\x", "$_ZT_NOT_SET_ANYWHERE_$\\x", "$_HOME$\\x", "$__$\\x"}) {
        EXPECT_TRUE(util::TryMakeFullPath("\\p", text, out));
        EXPECT_EQ(out, std::string("\\p\\") + text) << text;
    }
}

}  // namespace
