/*
 * Checks how source names in the debug information are matched with files on disk, in both
 * directions. The resolver gets two callbacks, one that probes for a file and one that asks for an
 * alias, and the fixture backs them with a small in-memory disk and a map. Both record what they
 * were asked, so the tests can tell a fresh search from a remembered answer. The last test uses
 * the kernel's shared resolver with real files instead.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "debugger/kernel/model/test/FakeModel.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "platform/Paths.h"

namespace {

FakeModel* installed = nullptr;
// Lives outside the fixture because the reader factory is a plain function and cannot capture
// anything. It has to be filled before LoadDebugInfo, which is when the model copies it.
std::vector<std::string> knownSources;

std::unique_ptr<DuDebugInfo> SourceReader(std::uint8_t) {
    auto model = std::make_unique<FakeModel>();
    model->sources = knownSources;
    installed = model.get();
    return model;
}

// A disk of a few files; names in either separator, relative ones under the application folder.
struct Disk {
    std::set<std::string> files;
    std::vector<std::string> probes;
    // Records the path before looking it up, so misses count as well. A relative path is taken
    // under the directory: "src\main.c" with /home/u/build becomes /home/u/build/src/main.c. The
    // result is written only on a hit.
    bool Probe(const std::string& directory, const std::string& path, std::string& full) {
        probes.push_back(path);
        const std::string resolved = platform::ResolvePath(platform::ToPosixPath(directory), path);
        if (!files.count(resolved)) return false;
        full = resolved;
        return true;
    }
};

struct DuResolver : ::testing::Test {
    void SetUp() override {
        previousFactory = DuSetReaderFactory(&SourceReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        knownSources = {"C:\\work\\proj\\src\\main.c", "C:\\work\\proj\\src\\util\\list.c", "C:\\work\\proj\\inc\\list.h",
                        "__dbg_startup.c"};
        InitDebugInfo();
        // The factory ignores the first byte, so any single byte makes a loadable file.
        std::istringstream file("S");
        ASSERT_EQ(LoadDebugInfo("app.out", file, 0), 0);
        // The path is that of the application file; relative names are looked up in its folder,
        // /home/u/build.
        resolver.SetApplicationDirectory("/home/u/build/app.out");
    }
    void TearDown() override {
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }

    FakeTarget target;
    Disk disk;
    std::vector<std::string> aliasQuestions;
    std::map<std::string, std::string> aliases;
    // The callbacks capture the fixture, not its contents, so a test can fill the disk and the
    // aliases after the resolver is built.
    DuSourceResolver resolver{
        [this](const std::string& d, const std::string& p, std::string& f) { return disk.Probe(d, p, f); },
        [this](const std::string& name, std::string& located) {
            // Noted before the lookup, so questions without an answer are counted too.
            aliasQuestions.push_back(name);
            const auto found = aliases.find(name);
            if (found == aliases.end()) return false;
            located = found->second;
            return true;
        }};
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST(DuSourcePaths, SplitTailsAndRoots) {
    std::string directory, file;
    SplitPath("C:\\work\\src\\main.c", directory, file);
    // The directory keeps its trailing separator, so directory and file joined give the path
    // again.
    EXPECT_EQ(directory, "C:\\work\\src\\");
    EXPECT_EQ(file, "main.c");
    SplitPath("main.c", directory, file);
    EXPECT_EQ(directory, "");
    EXPECT_TRUE(IsDebuggerFile("C:\\x\\__dbg_42.c"));
    // Only the file name decides; a folder that starts like a debugger file does not count.
    EXPECT_FALSE(IsDebuggerFile("C:\\__dbg\\x.c"));

    std::string a, b;
    // The folders both paths share are removed whatever their case, here C:\Work\src\, and the
    // tails keep their own spelling.
    RelativeTails("C:\\Work\\src\\util\\list.c", "c:\\work\\SRC\\main.c", a, b);
    EXPECT_EQ(a, "util\\list.c");
    EXPECT_EQ(b, "main.c");
    // Paths on different drives share nothing, so the tail is the whole path.
    RelativeTails("D:\\a\\x.c", "C:\\a\\y.c", a, b);
    EXPECT_EQ(a, "D:\\a\\x.c");
    // When the path ends in the given tail, ignoring case and separator, the part before it comes
    // back with backslashes. When it does not, as with other.c below, the result is the file's own
    // folder, unchanged.
    EXPECT_EQ(RootFor("/home/u/proj/src/main.c", "src\\MAIN.C"), "\\home\\u\\proj\\");
    EXPECT_EQ(RootFor("/home/u/proj/src/main.c", "src\\other.c"), "/home/u/proj/src/");
}

TEST_F(DuResolver, NamesRelativeToTheApplicationResolveWithoutAsking) {
    disk.files = {"/home/u/build/src/main.c"};
    std::string disk_;
    EXPECT_TRUE(resolver.ResolveDebugName("src\\main.c", disk_));
    EXPECT_EQ(disk_, "/home/u/build/src/main.c");
    // The probe under the application folder already succeeded, so no alias was needed.
    EXPECT_TRUE(aliasQuestions.empty());
}

TEST_F(DuResolver, MovedTreesRelocateAfterOneFileWasLocated) {
    disk.files = {"/home/u/proj/src/main.c", "/home/u/proj/src/util/list.c", "/home/u/proj/inc/list.h"};
    // The only alias in this test; the two files after it must be found by comparing their paths
    // with this pair.
    aliases["C:\\work\\proj\\src\\main.c"] = "/home/u/proj/src/main.c";
    std::string found;
    ASSERT_TRUE(resolver.ResolveDebugName("C:\\work\\proj\\src\\main.c", found));
    EXPECT_EQ(found, "/home/u/proj/src/main.c");
    ASSERT_TRUE(resolver.ResolveDebugName("c:\\WORK\\proj\\src\\util\\list.c", found));  // case of drive and folders ignored
    EXPECT_EQ(found, "/home/u/proj/src/util/list.c");
    ASSERT_TRUE(resolver.ResolveDebugName("C:\\work\\proj\\inc\\list.h", found));
    EXPECT_EQ(found, "/home/u/proj/inc/list.h");
    EXPECT_EQ(aliasQuestions, std::vector<std::string>{"C:\\work\\proj\\src\\main.c"});

    // And back: a disk file of the tree finds the model's spelling.
    std::string debug;
    ASSERT_TRUE(resolver.ResolveDiskName("/home/u/proj/src/util/list.c", debug));
    // The spelling is the one used in the earlier query, lower-case drive included, not the one in
    // the model's list.
    EXPECT_EQ(debug, "c:\\WORK\\proj\\src\\util\\list.c");  // the mapping made above
}

TEST_F(DuResolver, MissesAreRememberedAndDebuggerFilesNeverAsked) {
    std::string found;
    EXPECT_FALSE(resolver.ResolveDebugName("C:\\gone\\x.c", found));
    // An unchanged count after the second call shows that the miss came from memory and the disk
    // was not probed again.
    const std::size_t probes = disk.probes.size();
    EXPECT_FALSE(resolver.ResolveDebugName("C:\\gone\\x.c", found));
    EXPECT_EQ(disk.probes.size(), probes);
    EXPECT_EQ(aliasQuestions, std::vector<std::string>{"C:\\gone\\x.c"});
    EXPECT_FALSE(resolver.ResolveDebugName("C:\\tmp\\__dbg_startup.c", found));
    EXPECT_EQ(aliasQuestions.size(), 1u);
    // Clear forgets misses as well, so the same name leads to a second alias question.
    resolver.Clear();
    EXPECT_FALSE(resolver.ResolveDebugName("C:\\gone\\x.c", found));
    EXPECT_EQ(aliasQuestions.size(), 2u);
}

TEST_F(DuResolver, DiskNamesFindTheModelsSpelling) {
    disk.files = {"/home/u/proj/src/main.c", "/home/u/other/util/list.c"};
    aliases["C:\\work\\proj\\src\\main.c"] = "/home/u/proj/src/main.c";
    std::string debug;
    // Known to the model by its file name: resolved through the debug name.
    ASSERT_TRUE(resolver.ResolveDiskName("/home/u/proj/src/main.c", debug));
    // The alias ties the model's name to this very file, so the full path matches and not just the
    // name.
    EXPECT_EQ(debug, "C:\\work\\proj\\src\\main.c");
    // A file elsewhere with a name the model knows: matched by its file name alone.
    ASSERT_TRUE(resolver.ResolveDiskName("/home/u/other/util/list.c", debug));
    EXPECT_EQ(debug, "C:\\work\\proj\\src\\util\\list.c");
    // No source of the model is called nowhere.c, so there is no spelling to return.
    EXPECT_FALSE(resolver.ResolveDiskName("/home/u/nowhere.c", debug));
}

TEST_F(DuResolver, KernelResolverProbesTheRealFileSystem) {
    const std::string folder = std::string(ZT_TEST_BINARY_DIR) + "/resolver_app";
    std::filesystem::create_directories(folder + "/src");
    std::ofstream(folder + "/src/main.c") << "int main;\n";
    // The kernel's resolver is shared by the whole process; clearing it here and at the end keeps
    // remembered names from passing between tests.
    ClearResolver();
    SetApplicationDirectory(folder + "/app.out");
    std::string found;
    ASSERT_TRUE(ResolveDebugName("src\\main.c", found));
    EXPECT_EQ(found, folder + "/src/main.c");
    EXPECT_FALSE(ResolveDebugName("src\\none.c", found));  // the fake target has no alias client answer
    EXPECT_EQ(target.aliasQuestions, std::vector<std::string>{"src\\none.c"});
    ClearResolver();
}

}  // namespace
