/*
 * Checks the path helpers against literal inputs and the exact text expected back: parent folders,
 * joining a base with a path, file names and extensions. A further test works on a real folder
 * tree under the temporary directory, which it removes before and after use. The last test covers
 * the helpers that take single names out of the text of several selected files. The string tests
 * use Windows paths next to some slash-separated ones, because the helpers accept both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/winutil/YuFileDialogHelper.h"
#include "common/winutil/YuPath.h"

namespace {

// Turns a thrown C string into ordinary text, so that results and failures fit in one table. The
// prefix keeps an error from passing for a path.
std::string ParentOrError(const char* path)
{
    try {
        return YuParentDirectoryA(path);
    } catch (const char* error) {
        return std::string("throws ") + error;
    }
}

}  // namespace

TEST(YuPath, ParentDirectory)
{
    // A trailing separator adds no empty component: "C:\\a\\b\\" and "C:\\a\\b" both give "C:\\a".
    // The parent of "C:\\dir" keeps its backslash, since "C:" alone would not name the root.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\", "throws path is at root level"},
        {"dir", "throws invalid path"},
        {"\\dir", "throws invalid path"},
        {"C:\\a\\b\\", "C:\\a"},
        {"C:\\a\\b", "C:\\a"},
        {"C:\\dir", "C:\\"},
        {"C:\\dir\\", "C:\\"},
        {"a\\b", "a"},
        {"/tmp/x", "/tmp"},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(ParentOrError(path), parent) << path;
}

TEST(YuPath, MakeFullPath)
{
    ::setenv("YU_PATH_TEST_ROOT", "D:\\root", 1);
    ::setenv("YU_PATH_TEST_SUB", "sub", 1);
    struct Case {
        const char* base;
        const char* path;
        const char* full;
    };
    // A leading backslash still counts as relative to the base, while a drive, a server, a leading
    // slash or $PROJ_DIR$ leaves the path as it is. "..\\" goes up one level, but a bare ".." is
    // appended like a name. The root variable holds "D:\\root", an absolute path, so its reference
    // comes back unreplaced; an unset variable is joined as plain text.
    const Case cases[] = {
        {"C:\\proj", "..\\x\\y.mac", "C:\\x\\y.mac"},
        {"C:\\proj\\", "\\sub", "C:\\proj\\sub"},
        {"C:\\proj", "..\\", "C:\\"},
        {"C:\\proj", "..", "C:\\proj\\.."},
        {"C:\\proj", "a.mac", "C:\\proj\\a.mac"},
        {"C:\\proj", "$PROJ_DIR$\\a.mac", "$PROJ_DIR$\\a.mac"},
        {"C:\\proj", "E:\\a.mac", "E:\\a.mac"},
        {"C:\\proj", "\\\\server\\a.mac", "\\\\server\\a.mac"},
        {"/home/u", "/etc/a.mac", "/etc/a.mac"},
        {"", "a.mac", "a.mac"},
        // A reference is replaced only where the path is resolved.
        {"C:\\proj", "$_YU_PATH_TEST_SUB_$\\a.mac", "C:\\proj\\sub\\a.mac"},
        {"C:\\proj", "$_YU_PATH_TEST_ROOT_$\\a.mac", "$_YU_PATH_TEST_ROOT_$\\a.mac"},
        {"C:\\proj", "$_YU_PATH_TEST_UNSET_$\\a.mac", "C:\\proj\\$_YU_PATH_TEST_UNSET_$\\a.mac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YuMakeFullPath(c.base, c.path), c.full) << c.base << " + " << c.path;
    std::wstring name;
    EXPECT_TRUE(YuMatchEnvReference(L"$_HOME_$\\x", name));
    EXPECT_EQ(name, L"HOME");
    // A reference counts only at the start of the text.
    EXPECT_FALSE(YuMatchEnvReference(L"x$_HOME_$", name));
}

TEST(YuPath, NamesAndExtensions)
{
    EXPECT_EQ(YuPathFileNameA("C:\\a\\b.mac"), "b.mac");
    EXPECT_EQ(YuPathFileNameA("b.mac"), "b.mac");
    // The dot belongs to the folder "a.d", so the search for an extension must not go past the
    // last separator.
    EXPECT_EQ(YuPathExtensionA("C:\\a.d\\b"), "");
    EXPECT_EQ(YuPathExtensionA("C:\\a\\b.tar.gz"), "gz");
    EXPECT_EQ(YuPathRemoveExtension("C:\\a.d\\b"), "C:\\a.d\\b");
    EXPECT_EQ(YuPathRemoveExtension("C:\\a\\b.mac"), "C:\\a\\b");
}

TEST(YuPath, CreatesAndFindsFolders)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "yu-path-test";
    // A run that stopped at a failed ASSERT leaves its folder behind, and leftover files would
    // change the count below.
    std::filesystem::remove_all(root);
    const std::string deep = (root / "a" / "b").string();
    // Neither the root nor "a" exists at this point, so the call has to create the missing parents
    // too.
    ASSERT_TRUE(YuCreateDirectory(deep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    std::ofstream(root / "a" / "one.mac") << "x";
    std::ofstream(root / "a" / "b" / "two.mac") << "x";
    std::ofstream(root / "a" / "b" / "other.txt") << "x";
    EXPECT_TRUE(YuFileExists((root / "a" / "one.mac").string()));
    EXPECT_FALSE(YuFileExists(deep));
    // A file where a folder is asked for is no folder.
    EXPECT_FALSE(YuCreateDirectory((root / "a" / "one.mac").string().c_str()));

    std::list<std::string> found;
    EXPECT_EQ(YuFindFilesRecursive("*.mac", (root / "a").string(), found), 2);
    // Sorting makes the comparison independent of the order in which the search visits the
    // folders.
    found.sort();
    EXPECT_EQ(found,
              (std::list<std::string>{(root / "a").string() + "\\b\\two.mac", (root / "a").string() + "\\one.mac"}));
    std::filesystem::remove_all(root);
}

TEST(YuFileDialogHelper, SelectedNames)
{
    EXPECT_EQ(YuFileDialogHelper::SpecCount("\"a.mac\" \"b.mac\""), 2);
    EXPECT_EQ(YuFileDialogHelper::SpecCount("a.mac"), 1);
    EXPECT_EQ(YuFileDialogHelper::SpecCount(""), 0);
    EXPECT_EQ(YuFileDialogHelper::SpecName("\"a.mac\" \"b.mac\"", 1), "b.mac");
    // An index past the last name gives an empty string, not an error.
    EXPECT_EQ(YuFileDialogHelper::SpecName("\"a.mac\" \"b.mac\"", 2), "");
    EXPECT_EQ(YuFileDialogHelper::SpecName("a.mac", 0), "a.mac");
    EXPECT_EQ(YuFileDialogHelper::SpecName("a.mac", 1), "");
}
