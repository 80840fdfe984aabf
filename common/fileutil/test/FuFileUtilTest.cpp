/*
 * Checks the path functions on plain strings, and folder creation, file search, tree copying,
 * emptying and the documents-folder lookup on real files. The path tests run through tables of
 * input and expected result. The tests on files share a fixture that makes a new temporary folder
 * for each and deletes it afterwards. The documents-folder test changes environment variables of
 * the whole process and sets them back at its end.
 */
#include "common/fileutil/FuFileUtil.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FuFileUtil, PathParts) {
    EXPECT_EQ(FuReplaceExtension("C:\\a\\b.elf", "sim"), "C:\\a\\b.sim");
    // The dot in a.d belongs to the folder, so b has no extension and .sim is appended.
    EXPECT_EQ(FuReplaceExtension("C:\\a.d\\b", ".sim"), "C:\\a.d\\b.sim");
    EXPECT_EQ(FuReplaceExtension("/x/prog.d18", "sim"), "/x/prog.sim");
    EXPECT_EQ(FuGetDirectory("C:\\a\\b.elf"), "C:\\a\\");
    // A drive colon ends the directory part just as a separator does.
    EXPECT_EQ(FuGetDirectory("C:b.elf"), "C:");
    EXPECT_EQ(FuGetFileName("C:\\a\\b.elf"), "b.elf");
    EXPECT_EQ(FuGetFileName("a/b/c.d"), "c.d");
}

TEST(FuFileUtil, ParentDirectories) {
    struct Case {
        std::string path, parent;
    };
    for (const Case& c :
         {Case{"C:\\a\\b", "C:\\a"}, Case{"C:\\a\\b\\", "C:\\a"}, Case{"C:\\a", "C:\\"}, Case{"C:\\", "C:\\"},
          Case{"b", "b"}, Case{"a\\\\b", "a\\\\"}, Case{"x/y/z", "x/y"}, Case{"", ""}, Case{"/tmp", "/"}})
        EXPECT_EQ(FuParentDirectory(c.path), c.parent) << c.path;
    EXPECT_EQ(FuParentDirectoryW(L"C:\\a\\b"), L"C:\\a");
}

TEST(FuFileUtil, NormalisesAndCombines) {
    struct Case {
        std::string path, out;
        bool ok;
    };
    // The first component cannot be removed: a\..\b fails, while \\server\share\..\x drops the
    // share and keeps the server. A doubled separator inside the path stays.
    for (const Case& c : {Case{"C:/a/./b/../c", "C:\\a\\c", true}, Case{"C:\\a\\", "C:\\a", true},
                          Case{"\\\\srv\\share\\x\\..", "\\\\srv\\share", true}, Case{"C:\\..", "", false},
                          Case{"a\\..\\b", "", false}, Case{"\\\\server\\share\\..\\x", "\\\\server\\x", true},
                          Case{"\\\\server\\..\\x", "", false}, Case{"C:\\a\\\\b", "C:\\a\\\\b", true}}) {
        // Filled beforehand so that a failing case shows the result being emptied.
        std::string out = "old";
        EXPECT_EQ(FuNormalizePath(c.path, out), c.ok) << c.path;
        EXPECT_EQ(out, c.out) << c.path;
    }
    struct Combine {
        std::string base, path, out;
    };
    // The last case climbs too far: the first .. removes p and the second would remove C:, so the
    // result is empty.
    for (const Combine& c :
         {Combine{"C:\\p", "src\\a.c", "C:\\p\\src\\a.c"}, Combine{"C:\\p\\obj", "..\\a.c", "C:\\p\\a.c"},
          Combine{"C:\\p", "$PROJ_DIR$\\a.c", "$PROJ_DIR$\\a.c"}, Combine{"C:\\p", "D:\\x", "D:\\x"},
          Combine{"", "a\\.\\b", "a\\b"}, Combine{"/home/u", "/tmp/x", "\\tmp\\x"},
          Combine{"C:\\p", "..\\..\\..\\x", ""}})
        EXPECT_EQ(FuCombinePath(c.base, c.path), c.out) << c.base << " + " << c.path;
}

struct FuFiles : ::testing::Test {
    FuFiles() {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array.
        char folder[] = "/tmp/fileutilXXXXXX";
        dir = ::mkdtemp(folder);
    }
    ~FuFiles() override {
        // Errors are stored here because an exception leaving a destructor would end the process.
        std::error_code ignored;
        // This reaches the top folder alone; a test that locks a subfolder has to unlock it
        // itself, or its files may stay behind.
        fs::permissions(dir, fs::perms::all, ignored);
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

TEST_F(FuFiles, CreatesFoldersAndFindsFiles) {
    const std::string deep = (dir / "x" / "y" / "z").string();
    EXPECT_TRUE(FuCreateDirectories(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    std::ofstream(dir / "file") << "x";
    EXPECT_TRUE(FuCreateDirectories((dir / "file").string())) << "an existing file counts";
    EXPECT_TRUE(FuFileExists((dir / "file").string()));
    EXPECT_FALSE(FuFileExists(dir.string())) << "a folder is no file";
    EXPECT_FALSE(FuFileExists((dir / "none").string()));

    fs::create_directories(dir / "src" / "s");
    std::ofstream(dir / "src" / "a.c") << "";
    std::ofstream(dir / "src" / "b.h") << "";
    std::ofstream(dir / "src" / "s" / "c.c") << "";
    std::vector<std::string> found;
    EXPECT_EQ(FuFindFiles("*.c", (dir / "src").string(), found, true), 2);
    std::vector<std::string> names;
    for (const std::string& path : found) names.push_back(FuGetFileName(path));
    // The order in which a folder lists its files is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.c", "c.c"}));
    found.clear();
    EXPECT_EQ(FuFindFiles("*.c", (dir / "src").string(), found, false), 1);
}

TEST_F(FuFiles, CopiesATreeSkippingDotNamesAndEmptiesIt) {
    const fs::path from = dir / "from", to = dir / "to";
    fs::create_directories(from / "sub");
    fs::create_directories(from / ".svn");
    std::ofstream(from / "a.txt") << "a";
    std::ofstream(from / ".profile") << "p";
    std::ofstream(from / "sub" / "b.txt") << "b";
    std::ofstream(from / ".svn" / "entries") << "e";
    // The source is read-only, so write permission on the copy must come from the copying.
    fs::permissions(from / "a.txt", fs::perms::owner_read, fs::perm_options::replace);
    std::string error = "untouched";
    ASSERT_TRUE(FuCopyDirectory(from.string(), to.string(), &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(fs::exists(to / "a.txt"));
    EXPECT_TRUE(fs::exists(to / "sub" / "b.txt"));
    EXPECT_FALSE(fs::exists(to / ".profile"));
    EXPECT_FALSE(fs::exists(to / ".svn"));
    EXPECT_TRUE((fs::status(to / "a.txt").permissions() & fs::perms::owner_write) != fs::perms::none)
        << "a read-only source gives a writable copy";

    // A file that cannot be written names itself and the reason.
    fs::permissions(to / "a.txt", fs::perms::owner_read, fs::perm_options::replace);
    // With a.txt read-only and its folder closed to writing, the copy can neither be overwritten
    // nor deleted and made again.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    // Root passes the permission checks, so the copy would succeed there.
    if (::geteuid() != 0) {
        EXPECT_FALSE(FuCopyDirectory(from.string(), to.string(), &error));
        EXPECT_NE(error.find(" Failed to copy file: \""), std::string::npos) << error;
        EXPECT_NE(error.find(" Reason: "), std::string::npos) << error;
    }
    // Deleting needs write permission on the folder, not on the files in it, so a.txt may stay
    // read-only.
    fs::permissions(to, fs::perms::owner_all, fs::perm_options::replace);

    EXPECT_TRUE(FuEmptyDirectory(to.string()));
    EXPECT_TRUE(fs::is_directory(to));
    EXPECT_TRUE(fs::is_empty(to));
    EXPECT_FALSE(FuEmptyDirectory((dir / "none").string()));
}

TEST_F(FuFiles, DocumentsFolderComesFromTheUsersFolderList) {
    const std::string home = (dir / "home").string();
    fs::create_directories(dir / "home" / "Docs");
    fs::create_directories(dir / "config");
    // $HOME stands literally in the list; the lookup has to put the variable's value in.
    std::ofstream(dir / "config" / "user-dirs.dirs") << "# folders\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    // setenv may invalidate what getenv returned, so both values are copied before the change.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    std::string out;
    EXPECT_TRUE(FuShellFolderApi::Instance().GetPersonalFolder(out));
    EXPECT_EQ(out, home + "/Docs");
    // The second call has to look again: an answer kept from the first would still name Docs.
    fs::remove(dir / "config" / "user-dirs.dirs");
    EXPECT_TRUE(FuShellFolderApi::Instance().GetPersonalFolder(out));
    EXPECT_EQ(out, home);
    ::setenv("HOME", oldHome.c_str(), 1);
    // `oldConfig` is just tested for null here: it tells an unset variable, to be removed again,
    // from an empty one.
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
