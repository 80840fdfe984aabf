/*
 * Checks the path helpers on Windows paths given as plain strings: parent directory, relative path
 * joined to a base, and file name, with the inputs that must throw.
 */
#include "debugger/gui/module/DgPathFunctions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DgPathFunctions, ParentsResolvedPathsAndFileNames) {
    // A parent that is a drive's root keeps its backslash; a deeper one loses it.
    EXPECT_EQ(DgParentDirectory("C:\\x"), "C:\\");
    EXPECT_EQ(DgParentDirectory("C:\\dir\\x"), "C:\\dir");
    EXPECT_EQ(DgParentDirectory("\\x"), "");
    EXPECT_THROW(DgParentDirectory("x.c"), std::invalid_argument);

    struct Case {
        const char* base;
        const char* path;
        const char* resolved;
    };
    const Case cases[] = {
        {"C:\\a\\b", "..\\..\\c.txt", "C:\\c.txt"},
        {"C:\\a", "\\\\srv\\x", "\\\\srv\\x"},
        {"C:\\a", "D:\\y", "D:\\y"},
        {"C:\\a", "b\\c", "C:\\a\\b\\c"},
        {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"C:\\a\\", "b", "C:\\a\\b"},
        {"C:\\a", "\\b", "C:\\a\\b"},
        {"C:\\a\\b", "..\\", "C:\\a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DgResolveRelativePath(c.base, c.path), c.resolved) << c.base << " + " << c.path;
    // The base "a" has no parent to climb to.
    EXPECT_THROW(DgResolveRelativePath("a", "..\\b"), std::invalid_argument);

    EXPECT_EQ(DgPathFileName("C:\\dir\\x.c"), "x.c");
    EXPECT_EQ(DgPathFileName("x.c"), "x.c");
    EXPECT_EQ(DgPathFileName("C:\\dir\\"), "");
}

}  // namespace
