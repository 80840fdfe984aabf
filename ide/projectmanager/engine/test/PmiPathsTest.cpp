/*
 * Checks the path helpers that split, join, normalise and classify Windows-style and
 * slash-separated paths, mostly through tables of inputs and results. These tests work on strings
 * alone, apart from the last one, which builds a small folder tree and searches it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ide/projectmanager/engine/PmiPaths.h"

namespace {

TEST(PmiPaths, SplitAndMake)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        const wchar_t* directory;
        const wchar_t* name;
        const wchar_t* extension;
    };
    // Only the last dot starts the extension, so a.b.c splits into a.b and .c. The directory loses
    // its closing backslash, and a file right under the drive has an empty one, but a
    // forward-slash path keeps its final slash.
    const Case cases[] = {
        {L"C:\\x\\y.c", L"C:", L"\\x", L"y", L".c"},
        {L"y.c", L"", L"", L"y", L".c"},
        {L"C:\\y.c", L"C:", L"", L"y", L".c"},
        {L"/home/me/a.b.c", L"", L"/home/me/", L"a.b", L".c"},
        {L"\\home\\me\\Makefile", L"", L"\\home\\me", L"Makefile", L""},
    };
    for (const Case& c : cases) {
        PathParts parts;
        SplitPath(c.path, parts);
        EXPECT_EQ(parts.drive, c.drive) << c.path;
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
    // The colon after the drive and the dot before the extension are added when the parts lack
    // them.
    EXPECT_EQ(MakePath({L"C", L"\\p", L"app", L"ztp"}), L"C:\\p\\app.ztp");
    EXPECT_EQ(ChangeExtension(L"C:\\p\\app.ztp", L".dep"), L"C:\\p\\app.dep");
    EXPECT_EQ(ChangeExtension(L"\\p\\app.ztp", L".dep"), L"\\p\\app.dep");
    // Only the file name of the second path is used, so its src folder is dropped. A root that
    // already ends in a separator doesn't get a second one.
    EXPECT_EQ(JoinPath(L"\\out\\obj", L"src\\main.r18"), L"\\out\\obj\\main.r18");
    EXPECT_EQ(JoinPath(L"\\", L"a.c"), L"\\a.c");
}

TEST(PmiPaths, ParentsAndNormalising)
{
    EXPECT_EQ(ParentDirectory(L"C:\\a\\b\\"), L"C:\\a");
    EXPECT_EQ(ParentDirectory(L"C:\\a\\b"), L"C:\\a");
    EXPECT_EQ(ParentDirectory(L"C:\\a"), L"C:\\");
    // A root is its own parent, and so is a bare name, so a loop that climbs upward must stop when
    // the result no longer changes.
    EXPECT_EQ(ParentDirectory(L"C:\\"), L"C:\\");
    EXPECT_EQ(ParentDirectory(L"name"), L"name");
    EXPECT_EQ(ParentDirectory(L"\\home"), L"\\");

    struct Case {
        const wchar_t* path;
        const wchar_t* result;  // null: fails
    };
    // A ".." removes the part before it, and fails when there is none left to remove below the
    // root. A single "." is kept, doubled separators shrink to one, and forward slashes turn into
    // backslashes. The server and share at the start of a network path survive.
    const Case cases[] = {
        {L"C:\\a\\.\\b\\..\\c.h", L"C:\\a\\.\\c.h"},
        {L"C:\\..\\a.h", nullptr},
        {L"\\\\srv\\share\\x\\..\\y.c", L"\\\\srv\\share\\y.c"},
        {L"\\home\\me\\p\\..\\lib\\b.c", L"\\home\\me\\lib\\b.c"},
        {L"/home/me/../x.c", L"\\home\\x.c"},
        {L"src\\..\\a.c", L"a.c"},
        {L"\\a\\..\\..\\b", nullptr},
        {L"\\a\\b.c", L"\\a\\b.c"},
        {L"C:\\x\\\\y", L"C:\\x\\y"},
    };
    for (const Case& c : cases) {
        // The path kept, and the one whose buffer may be taken.
        const std::wstring path = c.path;
        std::wstring out = L"untouched";
        EXPECT_EQ(NormalizePath(path, out), c.result != nullptr) << c.path;
        EXPECT_EQ(out, c.result ? c.result : L"untouched") << c.path;
        std::wstring taken = L"untouched";
        // The temporary selects the overload that may reuse the argument's buffer, which must give
        // the same result as the copying one, failures included.
        EXPECT_EQ(NormalizePath(std::wstring(c.path), taken), c.result != nullptr) << c.path;
        EXPECT_EQ(taken, out) << c.path;
    }
}

TEST(PmiPaths, NamesAndRelativity)
{
    EXPECT_EQ(MakeSafeFileName(L"Debug Build/1"), L"Debug_Build_1");
    // Of the characters tried here, only the space and the slash above are replaced.
    EXPECT_EQ(MakeSafeFileName(L"a-b+(c)${d}%&!#@"), L"a-b+(c)${d}%&!#@");
    EXPECT_TRUE(IsRelativePath(L"src\\a.c"));
    EXPECT_TRUE(IsRelativePath(L"src/a.c"));
    EXPECT_FALSE(IsRelativePath(L"C:\\a.c"));
    EXPECT_FALSE(IsRelativePath(L"\\dir\\a.c"));
    EXPECT_FALSE(IsRelativePath(L"/dir/a.c"));
    // A file right under the root is no more relative than one deeper down.
    EXPECT_FALSE(IsRelativePath(L"\\a.c"));
    EXPECT_FALSE(IsRelativePath(L"/a.c"));
    // A drive without a following separator still counts as not relative.
    EXPECT_FALSE(IsRelativePath(L"C:a.c"));
    std::list<std::wstring> components;
    SplitComponents(L"\\a//b\\c", components);
    // The leading and the doubled separators produce no empty components.
    EXPECT_EQ(components, (std::list<std::wstring>{L"a", L"b", L"c"}));
}

TEST(PmiPaths, FilesOnDisk)
{
    char pattern[] = "/tmp/pmi_paths_XXXXXX";
    std::string root = ::mkdtemp(pattern);
    std::wstring base = StoredPath(root);
    ASSERT_TRUE(CreateDirectoryTree(base + L"\\b\\deep"));
    ASSERT_TRUE(CreateDirectoryTree(base + L"\\a"));
    for (const char* file : {"/x.c", "/y.h", "/a/z.c", "/b/deep/w.C", "/b/v.c"})
        std::ofstream(root + file) << "x";
    std::list<std::wstring> found;
    EXPECT_EQ(FindFiles(L"*.c", base, found, true), 4);
    // The order matters, because lists compare element by element: a folder's own files come
    // before those of its subfolders, and a comes before b. The pattern ignores case, so w.C
    // matches *.c, while y.h is left out.
    std::list<std::wstring> expected = {base + L"\\x.c", base + L"\\a\\z.c", base + L"\\b\\v.c",
                                        base + L"\\b\\deep\\w.C"};
    EXPECT_EQ(found, expected);
    // A missing folder counts as no matches.
    EXPECT_EQ(FindFiles(L"*.c", base + L"\\missing", found, false), 0);
    std::filesystem::remove_all(root);
}

}  // namespace
