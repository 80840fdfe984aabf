/*
 * Checks a file-backed store of named values under registry-like key paths. Every test works in a
 * temporary folder of its own, except the last, which only looks at the default folder name.
 * Values go in through one store object and are read back through it, through differently spelled
 * keys, or through a second store on the same folder.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include "platform/test/TempFolder.h"

namespace {

using platform::RegistryStore;

TEST(RegistryStore, StoresValuesUnderKeyPaths)
{
    TempFolder temp;
    RegistryStore store(temp / "config/zentrio");  // created on the first write
    const char* root = "Software\\Norvik Systems\\Zentrio\\3.1";
    EXPECT_EQ(store.GetValue(root, "InstallPath"), std::nullopt);
    EXPECT_FALSE(store.KeyExists(root));

    ASSERT_TRUE(store.SetValue(root, "InstallPath", "/opt/zentrio"));
    // Other letter case, forward slashes and a trailing slash must still lead to the same key. The
    // number is the largest unsigned 32-bit value, which a signed 32-bit step would spoil.
    ASSERT_TRUE(store.SetNumber("software/norvik systems/zentrio/3.1/", "Count", 4294967295ul));
    EXPECT_EQ(store.GetValue("SOFTWARE\\Norvik Systems\\Zentrio\\3.1", "installpath"), "/opt/zentrio");
    EXPECT_EQ(store.GetNumber(root, "Count"), 4294967295ul);
    EXPECT_EQ(store.GetNumber(root, "InstallPath"), std::nullopt);
    // Names come back in the order they were first written, not sorted.
    EXPECT_EQ(store.ValueNames(root), (std::vector<std::string>{"InstallPath", "Count"}));
    EXPECT_TRUE(store.KeyExists("Software\\Norvik Systems"));

    // A second store on the same folder sees the file.
    EXPECT_EQ(RegistryStore(temp / "config/zentrio").GetValue(root, "InstallPath"), "/opt/zentrio");
    EXPECT_EQ(store.FilePath(), temp / "config/zentrio/registry.ini");
}

TEST(RegistryStore, EnumeratesAndDeletesSubkeys)
{
    TempFolder temp;
    RegistryStore store(temp.Path());
    ASSERT_TRUE(store.SetValue("Software\\Norvik Systems\\Zentrio\\3.1\\Install1", "Path", "/a"));
    // Install2 gets no value itself, only its subkey Deep does, yet it must be listed below.
    ASSERT_TRUE(store.SetValue("Software\\Norvik Systems\\Zentrio\\3.1\\Install2\\Deep", "Path", "/b"));
    ASSERT_TRUE(store.SetValue("Software\\Norvik Systems\\Zentrio\\3.1", "Version", "3.1"));
    // "3.10" begins with the text "3.1", so a plain prefix comparison would wrongly list or delete
    // it together with 3.1.
    ASSERT_TRUE(store.SetValue("Software\\Norvik Systems\\Zentrio\\3.10", "Other", "x"));
    EXPECT_EQ(store.SubKeyNames("software\\norvik systems\\zentrio\\3.1"),
              (std::vector<std::string>{"Install1", "Install2"}));
    EXPECT_EQ(store.SubKeyNames("Software\\Norvik Systems\\Zentrio"), (std::vector<std::string>{"3.1", "3.10"}));
    EXPECT_EQ(store.SubKeyNames(""), (std::vector<std::string>{"Software"}));

    EXPECT_TRUE(store.DeleteValue("Software\\Norvik Systems\\Zentrio\\3.1", "Version"));
    EXPECT_FALSE(store.DeleteValue("Software\\Norvik Systems\\Zentrio\\3.1", "Version"));
    // Install1 and Install2 must go too, since a key with anything stored below it still counts as
    // existing.
    EXPECT_TRUE(store.DeleteKey("Software\\Norvik Systems\\Zentrio\\3.1"));
    EXPECT_FALSE(store.KeyExists("Software\\Norvik Systems\\Zentrio\\3.1"));
    EXPECT_EQ(store.GetValue("Software\\Norvik Systems\\Zentrio\\3.10", "Other"), "x");
}

TEST(RegistryStore, RefusesWhatItCannotStore)
{
    TempFolder temp;
    RegistryStore store(temp.Path());
    EXPECT_FALSE(store.SetValue("", "Name", "v"));
    EXPECT_FALSE(store.SetValue("Key", "Name", "two\nlines"));
    // A regular file stands where a parent folder is needed, so the store's folder cannot be
    // created.
    WriteFileText(temp / "blocker", "");
    EXPECT_FALSE(RegistryStore(temp / "blocker/sub").SetValue("Key", "Name", "v"));
}

TEST(RegistryStore, DefaultFolderFollowsTheConfigurationVariables)
{
    const std::string folder = RegistryStore::DefaultFolder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; otherwise just the end of the path is compared,
    // because the home folder differs between machines.
    if (config && config[0] == '/')
        EXPECT_EQ(folder, std::string(config) + "/zentrio");
    else
        EXPECT_EQ(folder.substr(folder.size() - std::string("/.config/zentrio").size()), "/.config/zentrio");
}

}  // namespace
