/*
 * Checks that $NAME$ variables are replaced in texts and command lines, that directories are
 * turned back into variables, and that path parts go in front of the saved PATH. The functions
 * under test take no expander, so the MapExpander objects a test creates are what they consult.
 * The tables compare the changed text, the answer and, for single texts, the variable that failed.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPathVariableMgr.h"

namespace {

// Answers only for a text equal to a whole key, dollar signs included; on a miss the text stays
// unchanged.
class MapExpander : public IfArgVarExpander {
public:
    explicit MapExpander(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    bool Expand(std::string& text) override
    {
        auto it = values_.find(text);
        if (it == values_.end())
            return false;
        text = it->second;
        return true;
    }

private:
    std::map<std::string, std::string> values_;
};

TEST(IfExpandSingleArgVars, Cases)
{
    MapExpander first({{"$PROJ_DIR$", " /home/me/my proj\t"},
                       {"$TOOLKIT_DIR$", "/opt/zt/sam8"},
                       {"$NESTED$", "$TOOLKIT_DIR$/inc"},
                       {"$LOOP$", "x$LOOP$"},
                       {"$_a1$", "A"}});
    // Repeats $TOOLKIT_DIR$ to show which expander wins: the one created earlier, so "shadowed"
    // must not appear in a result.
    MapExpander second({{"$TOOLKIT_DIR$", "shadowed"}, {"$OTHER$", "other"}});
    struct Case {
        const char* text;
        bool quote;
        bool ok;
        const char* result;
        const char* failed;
    };
    // The blank and tab around the $PROJ_DIR$ value are dropped, and quotes already present are
    // not doubled. $1ABC$ stays as text because a digit cannot start a name, yet the search goes
    // on to the $TOOLKIT_DIR$ behind it.
    const Case cases[] = {
        {"$PROJ_DIR$\\a.c", true, true, "\"/home/me/my proj\\a.c\"", ""},
        {"$PROJ_DIR$\\a.c", false, true, "/home/me/my proj\\a.c", ""},
        {"\"$PROJ_DIR$\"", true, true, "\"/home/me/my proj\"", ""},
        {"$NESTED$", false, true, "/opt/zt/sam8/inc", ""},
        {"$OTHER$$_a1$", false, true, "otherA", ""},
        {"$1ABC$ and $TOOLKIT_DIR$", false, true, "$1ABC$ and /opt/zt/sam8", ""},
        {"$TOOLKIT_DIR$abc$", false, true, "/opt/zt/sam8abc$", ""},
        {"cost $5 and $TOOLKIT_DIR$", false, true, "cost $5 and /opt/zt/sam8", ""},
        {"$OTHER$/$UNKNOWN$", false, false, "other/$UNKNOWN$", "$UNKNOWN$"},
        {"$LOOP$", false, false, nullptr, "$LOOP$"},
        {"no variables", true, true, "\"no variables\"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string failed;
        EXPECT_EQ(IfExpandSingleArgVars(text, c.quote, failed), c.ok) << c.text;
        // $LOOP$ has no expected text because each replacement yields $LOOP$ again; just the
        // failure and the name are checked.
        if (c.result) {
            EXPECT_EQ(text, c.result) << c.text;
        }
        EXPECT_EQ(failed, c.failed) << c.text;
    }
}

TEST(IfExpandArgVars, SplitsExpandsAndJoins)
{
    MapExpander values({{"$A$", "a value"}, {"$B$", "b"}});
    struct Case {
        const char* line;
        bool ok;
        const char* result;
    };
    // A quote starts a new argument, so -I"$A$" becomes -I and a separate quoted value, and runs
    // of blanks shrink to one.
    const Case cases[] = {
        {"   $B$  -x  $B$/y ", true, "b -x b/y"},
        {"-I\"$A$\" $A$", true, "-I \"a value\" \"a value\""},
        {"\"unterminated $B$", true, "\"unterminated b\""},
        {"ok $NOPE$", false, "ok $NOPE$"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        std::string failed;
        EXPECT_EQ(IfExpandArgVars(line, true, failed), c.ok) << c.line;
        EXPECT_EQ(line, c.result) << c.line;
    }
}

TEST(IfReverseExpand, ReplacesTheValueAndPrefersTheLongerDirectory)
{
    MapExpander values({{"$PROJ_DIR$", "/opt/zt/sam8/examples/p1"}, {"$TOOLKIT_DIR$", "/opt/zt/sam8"}});
    std::string out = "unchanged";
    EXPECT_TRUE(IfReverseExpandSingleArgVars("$TOOLKIT_DIR$", "-I/opt/zt/sam8/inc", out));
    EXPECT_EQ(out, "-I$TOOLKIT_DIR$/inc");
    out = "unchanged";
    EXPECT_FALSE(IfReverseExpandSingleArgVars("$TOOLKIT_DIR$", "/usr/include", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(IfReverseExpandSingleArgVars("no variable", "/opt/zt/sam8", out));

    IfParamOfBrowsedFiles("$PROJ_DIR$", "/opt/zt/sam8/examples/p1/main.c", out);
    EXPECT_EQ(out, "$PROJ_DIR$/main.c");
    // This path lies outside p1, so the other directory's variable is used although $PROJ_DIR$ was
    // passed.
    IfParamOfBrowsedFiles("$PROJ_DIR$", "/opt/zt/sam8/inc/io.h", out);
    EXPECT_EQ(out, "$TOOLKIT_DIR$/inc/io.h");
    IfParamOfBrowsedFiles("$PROJ_DIR$", "/elsewhere/x.c", out);
    EXPECT_EQ(out, "/elsewhere/x.c");
}

TEST(IfPathVariableMgr, LastInstalledPartComesFirstAndTheProcessIsUntouched)
{
    IfPathVariableMgr& manager = IfPathVariableMgr::Instance();
    const std::string saved = manager.SavedPath();
    const char* before = ::getenv("PATH");
    {
        IfPathVariablePart a;
        a.AddNewPath("a");
        a.Install();
        IfPathVariablePart b;
        b.AddNewPath("b");
        manager.InstallNewPart(&b);
        EXPECT_EQ(manager.Path(), "b;a;" + saved);
        std::optional<std::string> child = manager.ChildEnvironment().Get("PATH");
        EXPECT_EQ(child.value_or(""), "b:a:" + saved);
        // This compares pointers, not texts: getenv must still return the very same string.
        EXPECT_EQ(::getenv("PATH"), before);
    }
    // Leaving the block destroys both parts, which must take their paths out again.
    EXPECT_EQ(manager.Path(), saved);
}

}  // namespace
