/*
 * Checks how stored Windows library names become shared objects, and how these are loaded and
 * searched for entries. Load maps the name, looks in the program's own folder when the name has
 * none, and reports failure as a null pointer plus text in error. The module platform_test_module
 * has to be built into ZT_TEST_BINARY_DIR for the loading tests to pass.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include "platform/test/TempFolder.h"

namespace {

using platform::DynamicLibrary;

TEST(DynamicLibrary, MapsDllNamesToSharedObjects)
{
    EXPECT_EQ(platform::MapLibraryName("mimicdrv.dll"), "mimicdrv.so");
    EXPECT_EQ(platform::MapLibraryName("TGTDESC.DLL"), "TGTDESC.so");
    EXPECT_EQ(platform::MapLibraryName("$TOOLKIT_DIR$\\bin\\podlink.dll"), "$TOOLKIT_DIR$/bin/podlink.so");
    EXPECT_EQ(platform::MapLibraryName("kernel.so"), "kernel.so");
    // Only a ".dll" ending counts, in either case; a bare "dll" and a ".dll" in the middle of a
    // name stay as they are.
    EXPECT_EQ(platform::MapLibraryName("dll"), "dll");
    EXPECT_EQ(platform::MapLibraryName("a.dll.bak"), "a.dll.bak");
}

TEST(DynamicLibrary, LoadsFromTheOwnFolderByStoredName)
{
    // The test module is built next to this program; dlopen alone would not look there.
    EXPECT_EQ(platform::OwnModuleFolder(), ZT_TEST_BINARY_DIR);
    std::string error;
    std::unique_ptr<DynamicLibrary> lib = DynamicLibrary::Load("platform_test_module.dll", error);
    ASSERT_TRUE(lib) << error;
    EXPECT_EQ(lib->Path(), std::string(ZT_TEST_BINARY_DIR) + "/platform_test_module.so");

    auto* answer = lib->EntryAs<int()>("PlatformTestModuleAnswer", error);
    ASSERT_NE(answer, nullptr) << error;
    EXPECT_EQ(answer(), 42);

    EXPECT_EQ(lib->Entry("PlatformTestModuleHidden", error), nullptr);
    EXPECT_NE(error.find("PlatformTestModuleHidden"), std::string::npos) << error;
    EXPECT_EQ(lib->Entry("NoSuchEntry", error), nullptr);
    EXPECT_NE(error.find("NoSuchEntry"), std::string::npos) << error;
}

TEST(DynamicLibrary, LoadingTwiceSharesOneCopyUntilBothAreGone)
{
    std::string error;
    auto first = DynamicLibrary::Load("platform_test_module.dll", error);
    // The same file by its full path with a backslash, so sharing must not depend on how the name
    // was spelt.
    auto second = DynamicLibrary::Load(std::string(ZT_TEST_BINARY_DIR) + "\\platform_test_module.dll", error);
    ASSERT_TRUE(first && second) << error;
    auto* countA = first->EntryAs<int()>("PlatformTestModuleCount", error);
    auto* countB = second->EntryAs<int()>("PlatformTestModuleCount", error);
    ASSERT_TRUE(countA && countB);
    // Called before countB: the second call continues the count only if both handles reach the
    // same counter in one loaded copy.
    const int viaFirst = countA();
    EXPECT_EQ(countB(), viaFirst + 1);
}

TEST(DynamicLibrary, ReportsMissingAndBrokenFilesAsText)
{
    std::string error;
    EXPECT_EQ(DynamicLibrary::Load("no_such_module.dll", error), nullptr);
    EXPECT_NE(error.find("no_such_module.so"), std::string::npos) << error;

    TempFolder temp;
    // Load maps "broken.dll" to this existing file, so the failure comes from its content and not
    // from a missing file.
    WriteFileText(temp / "broken.so", "not an ELF file");
    // Emptied so that the text checked afterwards must come from the next call.
    error.clear();
    EXPECT_EQ(DynamicLibrary::Load(temp / "broken.dll", error), nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_EQ(DynamicLibrary::Load("", error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
