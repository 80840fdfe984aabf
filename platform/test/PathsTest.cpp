/*
 * Pins how path text changes between backslash and slash form, and how a name is resolved against
 * a base folder that the caller passes in. Both tests run tables of input and expected text, so
 * another rule is one more row.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(Paths, StoredAndPosixForms)
{
    struct Case { const char* stored; const char* posix; };
    const Case cases[] = {
        {"$PROJ_DIR$\\src\\main.c", "$PROJ_DIR$/src/main.c"},
        {"/opt/zt\\sam8\\bin\\quillc", "/opt/zt/sam8/bin/quillc"},
        {"a\\\\b//c", "a/b/c"},
        {"", ""},
        {"name.c", "name.c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToPosixPath(c.stored), c.posix) << c.stored;
    EXPECT_EQ(ToStoredPath("$TOOLKIT_DIR$/inc/io.h"), "$TOOLKIT_DIR$\\inc\\io.h");
}

TEST(Paths, ResolvesAgainstExplicitBase)
{
    struct Case { const char* base; const char* name; const char* resolved; };
    // In the second row, ".." takes proj off the base, "." adds nothing, and the result is
    // /work/lib/b.c. An absolute name, in either slash form, ignores the base.
    const Case cases[] = {
        {"/work/proj", "src\\a.c", "/work/proj/src/a.c"},
        {"/work/proj", "..\\lib\\.\\b.c", "/work/lib/b.c"},
        {"/work/proj", "/abs/c.c", "/abs/c.c"},
        {"/work/proj", "\\abs\\d.c", "/abs/d.c"},
        {"/", "../../x", "/x"},                   // never above the root
        {"rel/base", "../../../y", "../y"},       // a relative base keeps what it cannot fold
        {"/work/proj/", "", "/work/proj"},
        {"", "a/./b", "a/b"},
        {"/work", "./", "/work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.base, c.name), c.resolved) << c.base << " + " << c.name;
}

}  // namespace
