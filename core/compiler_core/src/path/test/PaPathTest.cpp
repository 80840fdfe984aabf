/*
 * Checks the path functions against fixed strings and against real files in a temporary folder.
 * The first two tests are pure string work; the other two create files or directories, because
 * those answers depend on what exists. The folder object comes first in such a test, so its
 * contents are removed when the test ends, whatever the outcome of the checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "core/compiler_core/src/path/PaPath.h"

namespace {

// A fresh folder of the test's own, removed with everything in it.
class FreshFolder {
public:
    // mkdtemp replaces the X's in the string's own buffer, so `pattern` holds the real name
    // afterwards. On failure the path is empty.
    FreshFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "papath-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~FreshFolder() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(PaPath, SplitsPathsAtEitherSeparatorAndTheDriveColon) {
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* stem;
    };
    // "dir.x/name" checks that a dot in a directory is no extension, and "a/b\c.d" that the last
    // separator wins when both kinds occur.
    const Case cases[] = {
        {"c:\\src\\a.b.c", "c:\\src\\", "a.b.c", "a.b"},
        {"c:a.c", "c:", "a.c", "a"},
        {"a.c", "", "a.c", "a"},
        {"src/main.c", "src/", "main.c", "main"},
        {"dir.x/name", "dir.x/", "name", "name"},
        {"a/b\\c.d", "a/b\\", "c.d", "c"},
        {"-", "", "-", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaPathDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(PaPathFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(PaPathStem(c.path), c.stem) << c.path;
    }
}

TEST(PaPath, ExtensionsAndCombination) {
    EXPECT_EQ(PaPathWithExtension("src/main.c", ".r18"), "main.r18");
    EXPECT_EQ(PaPathWithExtension("src/main.c", ""), "main");
    EXPECT_EQ(PaPathReplaceExtension("src/main.c", ".i"), "src/main.i");
    EXPECT_EQ(PaPathDefaultExtension("src/main", ".c"), "src/main.c");
    EXPECT_EQ(PaPathDefaultExtension("src/main.h", ".c"), "src/main.h");
    // The only dot is in the directory, so the name still gets the default extension.
    EXPECT_EQ(PaPathDefaultExtension("dir.x/name", ".xcl"), "dir.x/name.xcl");
    EXPECT_EQ(PaPathCombine("", "a"), "a");
    EXPECT_EQ(PaPathCombine("out/", "a"), "out/a");
    EXPECT_EQ(PaPathCombine("out", "a"), "out/a");
    EXPECT_EQ(PaPathCombine("c:\\out", "a"), "c:\\out\\a");
}

TEST(PaPath, OutputFileNames) {
    const FreshFolder folder;
    const std::filesystem::path& dir = folder.Path();
    std::filesystem::create_directories(dir / "existing");
    const std::string existing = (dir / "existing").string();
    struct Case {
        std::string value;
        const char* result;
    };
    // "out/" passes as a directory by its trailing slash alone. "x" and "x.y" are looked up in the
    // working directory, so a directory of that name there would change the result.
    const Case cases[] = {
        {"", "main.abc"}, {"out/", "out/main.abc"}, {"x", "x.abc"}, {"x.y", "x.y"}, {"-", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaOutputFileName(c.value, "src/main.c", "abc"), c.result) << c.value;
    // Written without a trailing slash, so only the file system can tell that this is a directory.
    EXPECT_EQ(PaOutputFileName(existing, "src/main.c", "abc"), existing + "/main.abc");
    EXPECT_EQ(PaOutputFileName("", "stdin", "r18"), "stdin.r18");
}

TEST(PaPath, FileQueriesDeletionAndIdentity) {
    const FreshFolder folder;
    const std::filesystem::path& dir = folder.Path();
    const std::string file = (dir / "f.c").string();
    // The temporary stream closes at the end of the statement, so the file is on disk for the
    // queries below.
    std::ofstream(file) << "x";
    EXPECT_TRUE(PaFileExists(file));
    EXPECT_FALSE(PaFileExists(dir.string()));
    EXPECT_TRUE(PaIsDirectory(dir.string()));
    EXPECT_TRUE(PaIsDirectory("no-such-dir/"));
    EXPECT_FALSE(PaIsDirectory(file));

    // Both spellings reach an existing file, so the comparison goes by device and inode.
    EXPECT_TRUE(PaSameFile(file, (dir / "." / "f.c").string()));
    // A file that does not exist yet is the same when its directory and name are.
    EXPECT_TRUE(PaSameFile((dir / "g.c").string(), (dir / "." / "g.c").string()));
    // Only one of the two exists, so directories and names are compared; the directories agree and
    // the names do not.
    EXPECT_FALSE(PaSameFile(file, (dir / "g.c").string()));
    EXPECT_FALSE(PaSameFile("-", "-"));

    // Deletion comes last because the identity checks above need the file to exist.
    EXPECT_TRUE(PaDeleteFile(file));
    EXPECT_FALSE(PaFileExists(file));
    EXPECT_TRUE(PaDeleteFile(file));  // a missing file counts as deleted
}
